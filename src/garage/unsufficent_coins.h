#pragma once
// The two insufficient-coins popups of the one-scene menu: the player garage's ("ok") and the one
// the rest of the menu opens ("Ok"). Closing one shows again the panel the purchase was tried
// from, when the scene names it, so the player is not left on an empty screen.
#include <string>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

class UnsufficentCoinsForPlayerselection : public sg::Component {
 public:
  sg::Handle<sg::GameObject> UnsufficentCoinsForPlayerselectionMenu;
  // The panel shown again when the popup closes (the player garage).
  sg::Handle<sg::GameObject> returnToPanel;

  void OnButtonClick(const std::string& ButtonName);
};

class UnsufficentCoinsMenu : public sg::Component {
 public:
  sg::Handle<sg::GameObject> UnsufficentMenu;
  // The panel shown again when the popup closes (the upgrade store, the showroom).
  sg::Handle<sg::GameObject> returnToPanel;

  void OnButtonClick(const std::string& ButtonName);
};
