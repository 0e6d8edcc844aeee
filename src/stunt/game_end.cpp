/*
 * Copies the HUD's times onto the level-complete labels and records the level as finished. start
 * publishes the panel, fills in the run time and hides the buttons; update then refreshes both
 * labels and calls showButtons, which also schedules lateShow to notify the showAds listeners.
 */
#include "stunt/game_end.h"

#include "platform/core/scene_manager.h"
#include "platform/core/type_registry.h"
#include "platform/prefs/prefs_store.h"
#include "progress/prefs_keys.h"

sg::Handle<GameEnd> GameEnd::Static;
stunt::RunNotification GameEnd::showAds;

SG_COMPONENT(GameEnd) {
  t.staticField("Static", &GameEnd::Static)
      .classWide(&GameEnd::showAds)
      .field("finalTime", &GameEnd::finalTime)
      .field("bestTime", &GameEnd::bestTime)
      .field("buttonGroup", &GameEnd::buttonGroup)
      .staticReadOnly("showAds", sg::FieldKind::Int,
                      [] { return sg::Value::ofInt(static_cast<long long>(GameEnd::showAds.listenerCount())); })
      .method("FinalTime", &GameEnd::FinalTime)
      .method("showButtons", &GameEnd::showButtons)
      .method("lateShow", &GameEnd::lateShow);
}

void GameEnd::start() {
  Static = this;
  FinalTime();
  // The buttons come in with the panel's first frame.
  if (sg::GameObject* buttons = buttonGroup.get()) buttons->setActive(false);
}

void GameEnd::update() {
  if (const Zor_IngameUiControl* hud = Zor_IngameUiControl::Static.get()) {
    if (sg::Text* label = finalTime.get()) label->text = stunt::formatRaceTime(hud->currentRaceTime);
    // The HUD's GameFinish sets BestRaceTime from the store before it shows its finish menu.
    if (sg::Text* label = bestTime.get()) label->text = stunt::formatRaceTime(hud->BestRaceTime);
  }
  showButtons();
}

void GameEnd::FinalTime() {
  const Zor_IngameUiControl* hud = Zor_IngameUiControl::Static.get();
  sg::Text* label = finalTime.get();
  // Without a HUD or a label the text stays as it was.
  if (hud && label) label->text = stunt::formatRaceTime(hud->currentRaceTime);
}

void GameEnd::showButtons() {
  if (sg::GameObject* buttons = buttonGroup.get()) buttons->setActive(true);
  // Keyed by the active scene's name, the same mark the HUD's GameFinish writes, so repeating it
  // changes nothing.
  prefs().setInt(keys::levelFinished(scenes().activeSceneName()), 1);
  invoke("lateShow", 1.0f);
}

void GameEnd::lateShow() {
  if (showAds.hasListeners()) showAds.raise(nullptr, nullptr);
}
