/*
 * Checks the main menu's prompts, links and sound switch by loading a small menu scene, sending
 * key events or calling the handlers, and reading back panels, prefs, device and audio. The
 * builder given to registerScene remakes the menu objects and re-points buttons at each open(),
 * while the runtime, and with it the prefs and the listener volume, lasts for the whole test. A
 * stored choice that the start has to see must therefore be set before open().
 */
#include "frontend/main_menu_buttons.h"

#include <gtest/gtest.h>

#include <string>

#include "ads/ads_ids.h"
#include "audio/sound_controller.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs_store.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/widgets.h"

namespace {

class MenuPrompts : public ::testing::Test {
 protected:
  void SetUp() override {
    rt.log().setEcho(false);
    AdsIds::more_games = "https://example.com/more";
    AdsIds::rates_us = "https://example.com/rate";
    AdsIds::privacy_policy = "https://example.com/privacy";
    rt.scenes().registerScene("Mainmenu", [this](sg::Scene& s) {
      sg::GameObject* menu = s.createObject("MainMenu");
      buttons = menu->addComponent<MainMenuButtons>();
      buttons->ExistPanel = panel(s, "ExitPanel");
      buttons->RateUs = panel(s, "RatePanel");
      buttons->GDPRPanel = panel(s, "GDPRPanel");
      buttons->soundon = "sound_on";
      buttons->soundoff = "sound_off";
      // No field set here points at this object, although SoundHandle changes its sprite, and the
      // tests look it up by this name too.
      s.createObject("sound-ON")->addComponent<sg::Image>()->sprite = "sound_on";
      auto* rate = s.createObject("RateMenu")->addComponent<more_game>();
      rate->RateusObj = panel(s, "AutoRatePanel");
    });
  }
  static sg::GameObject* panel(sg::Scene& s, const std::string& name) {
    sg::GameObject* o = s.createObject(name);
    // Hidden from the start, so a panel found showing was opened by the code under test.
    o->setActive(false);
    return o;
  }
  void open() {
    ASSERT_TRUE(rt.scenes().loadNow("Mainmenu"));
    rt.frame();
  }
  // Press and release go in separate frames because the prompts answer the release, so one call
  // opens or closes once.
  void backKey() {
    rt.input().queueKeyDown(sg::Key::Escape);
    rt.frame();
    rt.input().queueKeyUp(sg::Key::Escape);
    rt.frame();
  }
  bool shown(const std::string& name) { return rt.scenes().findAny(name)->activeInHierarchy(); }

  sg::Runtime rt{sg::PrefsStore::inMemory()};
  MainMenuButtons* buttons = nullptr;
};

TEST_F(MenuPrompts, TheFirstRunShowsThePrivacyNoticeAndAcceptingItLeavesThePromptCountedOpen) {
  open();
  EXPECT_TRUE(shown("GDPRPanel"));
  EXPECT_TRUE(buttons->ispanel);
  buttons->CloseGDPRPanel();
  EXPECT_EQ(rt.prefs().getInt("privacy", 0), 1);
  EXPECT_FALSE(shown("GDPRPanel"));
  // The flag stays true with no panel in view, so the next release takes the closing branch and
  // RatePanel comes only at the second.
  EXPECT_TRUE(buttons->ispanel);
  backKey();  // only closes
  EXPECT_FALSE(buttons->ispanel);
  EXPECT_FALSE(shown("RatePanel"));
  backKey();  // opens the rate prompt
  EXPECT_TRUE(buttons->ispanel);
  EXPECT_TRUE(shown("RatePanel"));
  // Accepted once, the notice stays away.
  open();
  EXPECT_FALSE(shown("GDPRPanel"));
  EXPECT_FALSE(buttons->ispanel);
}

TEST_F(MenuPrompts, BackKeyReleasesAlternateAndAfterTheRateLinkTheExitPromptComes) {
  // Without the stored acceptance the privacy notice would open at the start and set ispanel, and
  // the first back key would close instead of open.
  rt.prefs().setInt("privacy", 1);
  open();
  rt.input().queueKeyDown(sg::Key::Escape);
  rt.frame();
  EXPECT_FALSE(shown("RatePanel"));  // the release counts, not the press
  rt.input().queueKeyUp(sg::Key::Escape);
  rt.frame();
  EXPECT_TRUE(shown("RatePanel"));
  backKey();
  EXPECT_FALSE(shown("RatePanel"));
  // The last back key left ispanel false, so the next release opens a prompt, and with rateus
  // stored as 1 that is ExitPanel instead of RatePanel.
  buttons->RateUsLink();
  EXPECT_EQ(rt.prefs().getInt("rateus", 0), 1);
  EXPECT_EQ(rt.device().lastUrl(), "https://example.com/rate");
  backKey();
  EXPECT_TRUE(shown("ExitPanel"));
  EXPECT_FALSE(shown("RatePanel"));
  backKey();
  EXPECT_FALSE(shown("ExitPanel"));
}

TEST_F(MenuPrompts, TheRatePromptOpenedByItsButtonDoesNotCountAsOpen) {
  rt.prefs().setInt("privacy", 1);
  open();
  buttons->RateUsPanelOpen();
  EXPECT_TRUE(shown("RatePanel"));
  // The handler shows the panel without setting the flag, so the next release only sets ispanel
  // and leaves the panel up.
  EXPECT_FALSE(buttons->ispanel);
  backKey();  // takes the opening branch
  EXPECT_TRUE(buttons->ispanel);
  EXPECT_TRUE(shown("RatePanel"));
}

TEST_F(MenuPrompts, TheLinksOpenTheirAddresses) {
  open();
  buttons->MoreGames();
  EXPECT_EQ(rt.device().lastUrl(), "https://example.com/more");
  buttons->PrivacyPolicyLink();
  EXPECT_EQ(rt.device().lastUrl(), "https://example.com/privacy");
  buttons->ExitApplication();
  EXPECT_TRUE(rt.device().hasQuit());
}

TEST_F(MenuPrompts, TheAutomaticRatePromptComesAtTheThirdFifthAndSeventhStartUntilRated) {
  rt.prefs().setInt("privacy", 1);
  for (int start = 1; start <= 8; ++start) {
    open();
    const bool expected = start == 3 || start == 5 || start == 7;
    EXPECT_EQ(shown("AutoRatePanel"), expected) << "start " << start;
  }
  open();
  rt.scenes().findObjectOfType<more_game>()->Later();
  EXPECT_FALSE(shown("AutoRatePanel"));
  rt.scenes().findObjectOfType<more_game>()->Rate();
  EXPECT_EQ(rt.prefs().getInt("rateus", 0), 1);
  EXPECT_EQ(rt.device().lastUrl(), "https://example.com/rate");
  // Read after Rate() so the four starts below can show that a rated start no longer counts;
  // otherwise the value would have grown by four.
  const int counter = more_game::counter;
  for (int start = 0; start < 4; ++start) {
    open();
    EXPECT_FALSE(shown("AutoRatePanel"));
  }
  EXPECT_EQ(more_game::counter, counter);
}

TEST_F(MenuPrompts, SoundOffSilencesLoopsAndOneShotsThroughTheListenerUntilSoundOn) {
  open();
  sg::Scene& s = *rt.scenes().activeScene();
  sg::GameObject* so = s.createObject("SoundController");
  auto* shot = s.createObject("OneShot", so)->addComponent<sg::AudioSource>();
  auto* loop = s.createObject("Loop", so)->addComponent<sg::AudioSource>();
  loop->loop = true;
  loop->clip = sg::AudioClip{"bg", 10.0f};
  loop->play();
  auto* controller = so->addComponent<SoundController>();
  controller->ClickSound = sg::AudioClip{"click", 0.2f};
  controller->audioSources = {shot, shot};
  buttons->SoundHandle(1);
  EXPECT_FLOAT_EQ(rt.audio().listenerVolume(), 0.0f);
  EXPECT_EQ(rt.scenes().find("sound-ON")->getComponent<sg::Image>()->sprite, "sound_off");
  // Muting works at the listener: the click is still played and the loop still runs, both at an
  // audible volume of zero, so the checks ask for playing and silent together.
  controller->PlayClickSound();
  EXPECT_EQ(rt.audio().lastPlayed(), "click");
  EXPECT_FLOAT_EQ(rt.audio().lastPlayedVolume(), 0.0f);
  EXPECT_TRUE(loop->isPlaying());
  EXPECT_FLOAT_EQ(loop->audibleVolume(), 0.0f);
  buttons->SoundHandle(5);  // not a switch position: nothing
  EXPECT_FLOAT_EQ(rt.audio().listenerVolume(), 0.0f);
  open();  // a new scene keeps the last choice
  EXPECT_FLOAT_EQ(rt.audio().listenerVolume(), 0.0f);
  // The volume is kept by the runtime, but this image was just made by the scene builder, which
  // gives it sound_on.
  EXPECT_EQ(rt.scenes().find("sound-ON")->getComponent<sg::Image>()->sprite, "sound_on");
  buttons->SoundHandle(2);
  EXPECT_FLOAT_EQ(rt.audio().listenerVolume(), 1.0f);
  EXPECT_EQ(rt.scenes().find("sound-ON")->getComponent<sg::Image>()->sprite, "sound_on");
}

}  // namespace
