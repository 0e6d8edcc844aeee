/*
 * Checks how cameras, particle systems and animators answer as components of a live scene. The
 * fixture loads an empty scene into a runtime with in-memory preferences, and each test adds the
 * objects it needs. Components are switched or moved and then read back at once, with no frame run
 * in between, so the tests also show that such changes take effect immediately.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/prefs/prefs_store.h"
#include "platform/runtime/runtime.h"
#include "platform/scene3d/components.h"

namespace {

struct Render : ::testing::Test {
  sg::Runtime rt{sg::PrefsStore::inMemory()};
  void SetUp() override {
    rt.log().setEcho(false);
    rt.scenes().registerScene("View", [](sg::Scene&) {});
    ASSERT_TRUE(rt.scenes().loadNow("View"));
  }
  sg::Scene& scene() { return *rt.scenes().activeScene(); }
  sg::Camera* makeCamera(const char* name, bool tagged) {
    sg::GameObject* o = scene().createObject(name);
    if (tagged) o->setTag("MainCamera");
    return o->addComponent<sg::Camera>();
  }
};

TEST_F(Render, MainCameraIsTheFirstEnabledOneTaggedMainCamera) {
  makeCamera("Untagged", false);
  // This one has the tag and was made before "Main", so being disabled is all that makes the
  // search pass over it.
  sg::Camera* off = makeCamera("Off", true);
  off->setEnabled(false);
  sg::Camera* main = makeCamera("Main", true);
  EXPECT_EQ(sg::Camera::main(rt.scenes()), main);
  // The camera component itself stays enabled; an inactive object is enough to rule it out. With
  // no candidate left the result is null, so callers have to check it.
  main->gameObject().setActive(false);
  EXPECT_EQ(sg::Camera::main(rt.scenes()), nullptr);
}

TEST_F(Render, ScreenPointRaysGoThroughTheViewAndBackToTheSamePixel) {
  sg::Camera* cam = makeCamera("Main", true);
  cam->transform().setPosition({2, 3, -10});
  cam->transform().setRotation(sg::Quaternion::fromEuler(10, 30, 0));
  // The screen centre looks straight ahead.
  const sg::Ray centre = cam->screenPointToRay({cam->pixelWidth() / 2, cam->pixelHeight() / 2, 0});
  const sg::Vector3 ahead = cam->transform().forward();
  EXPECT_NEAR(sg::dot(centre.direction, ahead), 1.0f, 1e-5f);
  // The top edge is half the field of view above the axis.
  const sg::Ray top = cam->screenPointToRay({cam->pixelWidth() / 2, cam->pixelHeight(), 0});
  // The angle between two unit vectors is the arc cosine of their dot product, here turned into
  // degrees. fieldOfView is the full vertical angle, so the top edge lies at half of it.
  EXPECT_NEAR(std::acos(sg::dot(top.direction, ahead)) * 180.0f / 3.14159265f, cam->fieldOfView / 2, 1e-3f);
  // Any pixel: a point on its ray projects back onto it.
  const sg::Vector3 pixel{900, 200, 0};
  const sg::Ray r = cam->screenPointToRay(pixel);
  // The distance of 25 is arbitrary: any point in front of the camera on this ray has to land on
  // the same pixel.
  const sg::Vector3 back = cam->worldToScreenPoint(r.origin + r.direction * 25.0f);
  EXPECT_NEAR(back.x, pixel.x, 1e-2f);
  EXPECT_NEAR(back.y, pixel.y, 1e-2f);
  EXPECT_GT(back.z, 0.0f);
}

TEST_F(Render, ParticlesPlayWhileActiveAndKeepTheirEmissionSwitch) {
  auto* fx = scene().createObject("Exhaust")->addComponent<sg::ParticleSystem>();
  EXPECT_TRUE(fx->isPlaying()) << "plays on awake";
  fx->setEmission(false);
  EXPECT_FALSE(fx->emissionEnabled);
  fx->gameObject().setActive(false);
  EXPECT_FALSE(fx->isPlaying());
  fx->gameObject().setActive(true);
  EXPECT_TRUE(fx->isPlaying());
  EXPECT_FALSE(fx->emissionEnabled) << "the switch is the game's, not the lifecycle's";
}

TEST_F(Render, AnimatorBoolParametersDefaultToFalse) {
  auto* anim = scene().createObject("Model")->addComponent<sg::Animator>();
  EXPECT_FALSE(anim->getBool("doorState"));
  anim->setBool("doorState", true);
  EXPECT_TRUE(anim->getBool("doorState"));
  EXPECT_FALSE(anim->getBool("other"));
}

}  // namespace
