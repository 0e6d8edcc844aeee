#include "stunt/game_controller.h"

#include "platform/core/type_registry.h"

sg::Handle<GameController> GameController::Static;

SG_COMPONENT(GameController) {
  t.field("checkPoints", &GameController::checkPoints).staticField("Static", &GameController::Static);
}

// The registry of whichever level was activated last.
void GameController::onEnable() { Static = this; }
