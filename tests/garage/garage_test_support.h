/*
 * Runs tests against a whole Host instead of a scene built in code: load switches scene and plays
 * one frame, click queues a click on a named object and plays the frame that follows, and the rest
 * read state back by object path.
 */
#pragma once
// The game's own front-end scenes ("CarSelection", "LevelSelection") with the real assets.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/host.h"
#include "platform/core/scene.h"
#include "platform/prefs/prefs_store.h"
#include "platform/ui/widgets.h"

namespace garage_test {

struct SceneFixture : ::testing::Test {
  std::unique_ptr<app::Host> host;

  void SetUp() override {
    app::HostOptions o;
    o.memoryPrefs = true;
    o.echoLog = false;
    host = std::make_unique<app::Host>(o);
    // The main menu gets an empty builder, so a test can leave for it without building the real
    // one.
    rt().scenes().registerScene("MainMenu", [](sg::Scene&) {});
  }
  sg::Runtime& rt() { return host->runtime(); }
  void load(const std::string& scene) {
    std::string error;
    ASSERT_TRUE(rt().scenes().loadNow(scene, &error)) << error;
    rt().frames(1);
  }
  void click(const std::string& name) {
    rt().queueClick(name);
    rt().frames(1);
  }
  sg::GameObject* object(const std::string& path) { return rt().scenes().findAny(path); }
  // A missing object counts as not shown, whereas text and fill need the object and its widget to
  // exist.
  bool shown(const std::string& path) {
    sg::GameObject* o = object(path);
    return o && o->activeInHierarchy();
  }
  std::string text(const std::string& path) { return object(path)->getComponent<sg::Text>()->text; }
  float fill(const std::string& path) { return object(path)->getComponent<sg::Image>()->fillAmount; }
};

}  // namespace garage_test
