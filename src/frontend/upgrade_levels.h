#pragma once
// The "coming soon" screen that the stunt finish leads to after the last level.
#include <string>

#include "platform/core/component.h"

class Upgradelevels : public sg::Component {
 public:
  // "Home" goes back to the main menu (loaded in the background), "Exit" quits.
  void OnbuttonClick(const std::string& buttonname);
};
