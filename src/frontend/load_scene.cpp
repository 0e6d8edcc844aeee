/*
 * Delays a scene change: start queues LoadScene by its registered name, and LoadScene asks for
 * "GamePlay".
 */
#include "frontend/load_scene.h"

#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/type_registry.h"

SG_COMPONENT(loadScene) { t.method("LoadScene", &loadScene::LoadScene); }

void loadScene::start() { invoke("LoadScene", 1.0f); }

void loadScene::LoadScene() {
  scenes().loadScene("GamePlay");
  log().line("Call Load");
}
