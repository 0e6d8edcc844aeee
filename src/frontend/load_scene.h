#pragma once
// A loading screen's loader: one second after its object first runs, the race scene loads.
#include "platform/core/component.h"

class loadScene : public sg::Component {
 public:
  void start() override;
  void LoadScene();
};
