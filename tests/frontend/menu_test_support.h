#pragma once
// A one-scene menu built in code for the menu and garage tests: a scene "Menu" with a coin wallet
// and a click sound, plus whatever panels the test adds. The runtime starts the class-wide menu
// state afresh, as a new run of the game has it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "audio/sound_controller.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/prefs/prefs_store.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/widgets.h"
#include "progress/total_coins.h"

namespace menu_test {

class MenuFixture : public ::testing::Test {
 protected:
  void SetUp() override { rt.log().setEcho(false); }

  // Builds and loads the scene `name` (the wallet and click sound, then `fill`) and runs its first
  // frame, so every component has started.
  void open(const std::function<void(sg::Scene&)>& fill, const std::string& name = "Menu") {
    rt.scenes().registerScene(name, [this, fill](sg::Scene& s) {
      scene_ = &s;
      sg::GameObject* w = s.createObject("CoinDisplay");
      wallet = w->addComponent<TotalCoins>();
      wallet->TotalCoinstext = s.createObject("TotalCoinsText", w)->addComponent<sg::Text>();
      sg::GameObject* sound = s.createObject("SoundController");
      auto* oneShot = s.createObject("OneShot0", sound)->addComponent<sg::AudioSource>();
      oneShot->playOnAwake = false;
      auto* c = sound->addComponent<SoundController>();
      c->ClickSound = sg::AudioClip{"click", 0.0f};
      c->audioSources = {oneShot};
      fill(s);
    });
    ASSERT_TRUE(rt.scenes().loadNow(name));
    rt.frame();
  }

  sg::GameObject* panel(const std::string& name, bool active = true, sg::GameObject* parent = nullptr) {
    sg::GameObject* o = scene_->createObject(name, parent);
    o->setActive(active);
    return o;
  }
  sg::Text* label(const std::string& name, sg::GameObject* parent) {
    return scene_->createObject(name, parent)->addComponent<sg::Text>();
  }

  void setCoins(int coins) {
    rt.prefs().setInt("TotalCoins", coins);
    wallet->UpdateCoins();
  }
  int coins() { return rt.prefs().getInt("TotalCoins", 0); }
  int clicks() { return rt.audio().playedCount(); }
  static bool shown(const sg::GameObject* o) { return o->activeInHierarchy(); }

  sg::Runtime rt{sg::PrefsStore::inMemory()};
  TotalCoins* wallet = nullptr;

 private:
  sg::Scene* scene_ = nullptr;
};

}  // namespace menu_test
