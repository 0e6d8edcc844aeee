/*
 * Drives the menu's prompts, outside links and sound switch. MainMenuButtons uses ispanel to
 * decide whether a back-key release closes prompts or opens one, while more_game counts its own
 * starts. The two share the stored kRateUs value: following a rate link in either sets it, which
 * changes the back-key prompt and ends more_game's automatic one.
 */
#include "frontend/main_menu_buttons.h"

#include "ads/ads_ids.h"
#include "platform/audio/audio.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/core/type_registry.h"
#include "platform/device/device.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs_store.h"
#include "platform/ui/widgets.h"
#include "progress/prefs_keys.h"

int more_game::counter = 1;

SG_COMPONENT(MainMenuButtons) {
  t.field("ExistPanel", &MainMenuButtons::ExistPanel)
      .field("RateUs", &MainMenuButtons::RateUs)
      .field("GDPRPanel", &MainMenuButtons::GDPRPanel)
      .field("ispanel", &MainMenuButtons::ispanel)
      .field("soundon", &MainMenuButtons::soundon)
      .field("soundoff", &MainMenuButtons::soundoff)
      .method("ClosePanel", &MainMenuButtons::ClosePanel)
      .method("ExitApplication", &MainMenuButtons::ExitApplication)
      .method("RateUsPanelOpen", &MainMenuButtons::RateUsPanelOpen)
      .method("CloseGDPRPanel", &MainMenuButtons::CloseGDPRPanel)
      .method("MoreGames", &MainMenuButtons::MoreGames)
      .method("RateUsLink", &MainMenuButtons::RateUsLink)
      .method("PrivacyPolicyLink", &MainMenuButtons::PrivacyPolicyLink)
      .method("SoundHandle", &MainMenuButtons::SoundHandle);
}

SG_COMPONENT(more_game) {
  t.staticField("counter", &more_game::counter)
      .field("RateusObj", &more_game::RateusObj)
      .method("Rate", &more_game::Rate)
      .method("Later", &more_game::Later);
}

namespace {
// A handle that resolves to nothing is skipped, so a scene may leave out a prompt.
void setShown(const sg::Handle<sg::GameObject>& o, bool shown) {
  if (sg::GameObject* g = o.get()) g->setActive(shown);
}
}  // namespace

void MainMenuButtons::start() {
  // 0, also what an unset value reads as, means the notice has not been accepted; CloseGDPRPanel
  // stores 1.
  if (prefs().getInt(keys::kPrivacy, 0) == 0) {
    setShown(GDPRPanel, true);
    ispanel = true;
  }
}

void MainMenuButtons::update() {
  if (!input().getKeyUp(sg::Key::Escape)) return;
  // One release does one thing: without the return here, closing would fall through and open a
  // prompt again at once.
  if (ispanel) {
    ClosePanel();
    return;
  }
  ispanel = true;
  // The rate prompt until the player has followed a rate link, the exit prompt after that.
  if (prefs().getInt(keys::kRateUs, 0) != 0)
    setShown(ExistPanel, true);
  else
    setShown(RateUs, true);
}

void MainMenuButtons::ClosePanel() {
  setShown(RateUs, false);
  setShown(ExistPanel, false);
  ispanel = false;
}

void MainMenuButtons::ExitApplication() { device().quit(); }

void MainMenuButtons::RateUsPanelOpen() { setShown(RateUs, true); }

void MainMenuButtons::CloseGDPRPanel() {
  prefs().setInt(keys::kPrivacy, 1);
  setShown(GDPRPanel, false);
}

void MainMenuButtons::MoreGames() { device().openUrl(AdsIds::more_games); }

void MainMenuButtons::RateUsLink() {
  prefs().setInt(keys::kRateUs, 1);
  device().openUrl(AdsIds::rates_us);
}

void MainMenuButtons::PrivacyPolicyLink() { device().openUrl(AdsIds::privacy_policy); }

void MainMenuButtons::SoundHandle(int no) {
  if (no != 1 && no != 2) return;
  const bool on = no == 2;
  // The picture is changed on an Image if the object has one, otherwise on a SpriteRenderer; the
  // volume below changes even when the switch is not found.
  if (sg::GameObject* sw = scenes().find("sound-ON")) {
    const std::string& picture = on ? soundon : soundoff;
    if (auto* image = sw->getComponent<sg::Image>())
      image->sprite = picture;
    else if (auto* sprite = sw->getComponent<sg::SpriteRenderer>())
      sprite->sprite = picture;
  }
  if (sg::Audio* a = audio()) a->setListenerVolume(on ? 1.0f : 0.0f);
}

void more_game::start() {
  if (prefs().getInt(keys::kRateUs, 0) != 0) return;
  ++counter;
  // The counter begins at 1, so the third counted start makes it 4 and shows the prompt. Going
  // back to 2 rather than 1 makes later prompts come every second start: 3, then 4.
  if (counter % 4 == 0) {
    counter = 2;
    setShown(RateusObj, true);
  }
}

void more_game::Rate() {
  prefs().setInt(keys::kRateUs, 1);
  device().openUrl(AdsIds::rates_us);
}

void more_game::Later() { setShown(RateusObj, false); }
