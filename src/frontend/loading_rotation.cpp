/*
 * Turns the loading image by a fixed step on each update, and separately offers the static call
 * with which ControlSelection loads the chosen level.
 */
#include "frontend/loading_rotation.h"

#include "garage/level_selection.h"
#include "platform/core/scene_manager.h"
#include "platform/core/type_registry.h"

SG_COMPONENT(LoadingRotation) { t.field("LoadinBg", &LoadingRotation::LoadinBg); }

void LoadingRotation::update() {
  if (sg::GameObject* bg = LoadinBg.get()) bg->transform().rotate(sg::Vector3{0.0f, 0.0f, kDegreesPerFrame});
}

void LoadingRotation::gameplay(sg::SceneManager& scenes) { scenes.loadSceneAsync(levelSelection::levelName); }
