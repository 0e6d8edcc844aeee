/*
 * Builds a complete HUD scene in code and drives it for tests. HudTest registers a scene whose
 * builder calls buildLevel; loading it creates the objects, wires the buttons and menus to the HUD
 * component and stores raw pointers to them in the fixture's Level. Those pointers hold only for
 * the scene last built, because the next load fills the same Level again. Clicks and key presses
 * are queued and take effect in the frame that the helper runs right after.
 */
#pragma once
// A stunt level's HUD, level-complete panel and sound controller built in code, as the level
// scene lays them out, for the HUD, panel and start-point tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/sound_controller.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/prefs/prefs_store.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/widgets.h"
#include "stunt/game_end.h"
#include "stunt/ingame_ui_control.h"

namespace hud_test {

inline const sg::AudioClip kClick{"click", 0.2f};
inline const sg::AudioClip kClaps{"claps", 2.0f};

// What a level scene built by `buildLevel` holds.
struct Level {
  Zor_IngameUiControl* hud = nullptr;
  SoundController* sound = nullptr;
  GameEnd* panel = nullptr;
  sg::GameObject* overlay = nullptr;       // pausemenuparent
  sg::GameObject* pauseMenu = nullptr;     // Resumemenuparent
  sg::GameObject* gameOverMenu = nullptr;  // gameendmenuparent
  sg::GameObject* finishMenu = nullptr;    // gamefinishmenuparent
  sg::GameObject* buttons = nullptr;       // the panel's buttonGroup
  sg::GameObject* retry = nullptr;
  sg::Text* score = nullptr;
  sg::Text* chances = nullptr;
  sg::Text* finalTime = nullptr;
  sg::Text* bestTime = nullptr;
  sg::Image* nitrousBar = nullptr;
  sg::AudioSource* oneShot[2] = {nullptr, nullptr};
  sg::AudioSource* bg = nullptr;
  sg::AudioSource* engine = nullptr;
  sg::AudioSource* nitrous = nullptr;
};

inline sg::Text* label(sg::Scene& s, const char* name, sg::GameObject* parent) {
  return s.createObject(name, parent)->addComponent<sg::Text>();
}

// A button named `name` whose click calls the HUD's OnbuttonClick with its own name.
inline void button(sg::Scene& s, const std::string& name, sg::GameObject* parent, sg::GameObject* hudObject) {
  auto* b = s.createObject(name, parent)->addComponent<sg::Button>();
  // The binding names component and method as strings, so a renamed OnbuttonClick breaks the
  // buttons at run time, not at compile time.
  b->onClick.push_back(sg::ButtonBinding{hudObject, "Zor_IngameUiControl", "OnbuttonClick", name, true});
}

inline sg::AudioSource* loop(sg::Scene& s, const char* name, sg::GameObject* parent, const char* clip) {
  auto* a = s.createObject(name, parent)->addComponent<sg::AudioSource>();
  a->clip = sg::AudioClip{clip, 10.0f};
  a->loop = true;
  a->playOnAwake = true;
  return a;
}

inline SoundController* buildSoundController(sg::Scene& s, Level& out) {
  sg::GameObject* o = s.createObject("SoundController");
  for (int k = 0; k < 2; ++k) {
    out.oneShot[k] = s.createObject("OneShot" + std::to_string(k), o)->addComponent<sg::AudioSource>();
    out.oneShot[k]->playOnAwake = false;
  }
  out.bg = loop(s, "BgSound", o, "bg");
  out.engine = loop(s, "CarEngine", o, "engine");
  out.nitrous = loop(s, "NitrousBG", o, "nitrous");
  // Disabled although loop() set it to play on awake, so the nitrous sound is silent until
  // something enables it.
  out.nitrous->setEnabled(false);
  auto* c = o->addComponent<SoundController>();
  c->ClickSound = kClick;
  c->audioSources = {out.oneShot[0], out.oneShot[1]};
  // Clips and ClipsName are parallel: the name at an index belongs to the clip at the same index,
  // so entries are added to both and in the same order.
  c->Clips = {kClaps, sg::AudioClip{"CheckPoint", 0.8f}, sg::AudioClip{"start", 1.5f}, sg::AudioClip{"carHit", 0.6f}};
  c->ClipsName = {"claps", "CheckPoint", "start", "carHit"};
  c->bgSound = out.bg;
  c->carEngine = out.engine;
  c->nitrousBG = out.nitrous;
  out.sound = c;
  return c;
}

// The HUD with its overlay and three menus, and (unless told otherwise) a sound controller.
inline void buildLevel(sg::Scene& s, Level& out, bool withSound = true) {
  // Clears the pointers of an earlier load first; with withSound false, the sound pointers would
  // otherwise still point at destroyed objects.
  out = Level{};
  sg::GameObject* hudObject = s.createObject("HUD");
  auto* hud = hudObject->addComponent<Zor_IngameUiControl>();

  out.overlay = s.createObject("PauseOverlay", hudObject);
  out.score = label(s, "Score", out.overlay);
  out.chances = label(s, "chances", out.overlay);
  out.nitrousBar = s.createObject("NitrousBar", out.overlay)->addComponent<sg::Image>();
  button(s, "Pause", out.overlay, hudObject);

  out.pauseMenu = s.createObject("PauseMenu", hudObject);
  out.pauseMenu->setActive(false);
  button(s, "Resume", out.pauseMenu, hudObject);
  button(s, "Home", out.pauseMenu, hudObject);
  button(s, "Replay", out.pauseMenu, hudObject);
  // button() returns nothing, so the object is looked up by the name it was just given.
  out.retry = out.pauseMenu->findChild("Replay");

  out.gameOverMenu = s.createObject("GameOverMenu", hudObject);
  out.gameOverMenu->setActive(false);
  button(s, "PlayAgain", out.gameOverMenu, hudObject);
  button(s, "Home", out.gameOverMenu, hudObject);

  out.finishMenu = s.createObject("LevelCompleteMenu", hudObject);
  // Inactive before GameEnd is added below, which keeps the panel from starting until a test or
  // the finish shows the menu.
  out.finishMenu->setActive(false);
  out.finalTime = label(s, "FinalTime", out.finishMenu);
  out.bestTime = label(s, "BestTime", out.finishMenu);
  out.buttons = s.createObject("Buttons", out.finishMenu);
  for (const char* name : {"NextLevel", "PlayAgain", "Home"}) button(s, name, out.buttons, hudObject);
  out.panel = out.finishMenu->addComponent<GameEnd>();
  out.panel->finalTime = out.finalTime;
  out.panel->bestTime = out.bestTime;
  out.panel->buttonGroup = out.buttons;

  hud->Resumemenuparent = out.pauseMenu;
  hud->pausemenuparent = out.overlay;
  hud->gameendmenuparent = out.gameOverMenu;
  hud->gamefinishmenuparent = out.finishMenu;
  hud->Score = out.score;
  hud->chances = out.chances;
  hud->NitrousBar = out.nitrousBar;
  hud->RetryButton = out.retry;
  // Energy starts full; at a count of 100 the refill is 100 / 2000 = 0.05 a second, and a test
  // that wants to see it lowers the energy first.
  hud->nitrousEnergy = 1.0f;
  hud->nitrousReduceCount = 100.0f;
  out.hud = hud;
  if (withSound) buildSoundController(s, out);
}

// A runtime with the level registered as "Level1" (list position 0), plus what the test adds.
class HudTest : public ::testing::Test {
 protected:
  HudTest() { rt.log().setEcho(false); }

  void registerLevel(const std::string& name = "Level1", bool withSound = true) {
    // The builder runs at each load, not at registration, and writes into the fixture's level each
    // time.
    rt.scenes().registerScene(name, [this, withSound](sg::Scene& s) { buildLevel(s, level, withSound); });
  }
  void registerEmpty(const std::string& name) {
    rt.scenes().registerScene(name, [](sg::Scene&) {});
  }
  // Loads the level and runs its first frame (the HUD's start).
  void loadLevel(const std::string& name = "Level1") {
    std::string error;
    // A failed ASSERT returns from this helper only; the calling test goes on, with level perhaps
    // unfilled.
    ASSERT_TRUE(rt.scenes().loadNow(name, &error)) << error;
    rt.frame();
  }
  void click(const std::string& name) {
    rt.queueClick(name);
    rt.frame();
  }
  void pressBack() {
    rt.input().queueKeyDown(sg::Key::Escape);
    rt.frame();
  }
  int coins() { return rt.prefs().getInt("TotalCoins", 0); }
  const std::string& lastSound() { return rt.audio().lastPlayed(); }

  // In-memory preferences: GoogleTest makes a new fixture per test, so coins and best times do not
  // carry over between tests, while they do persist across loads within one.
  sg::Runtime rt{sg::PrefsStore::inMemory()};
  Level level;
};

}  // namespace hud_test
