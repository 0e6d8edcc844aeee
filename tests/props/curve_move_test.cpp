#include "props/curve_move.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/prefs/prefs_store.h"
#include "platform/runtime/runtime.h"
#include "platform/scene3d/static_batching.h"

namespace {

// Frames of a quarter second, so progress adds up exactly.
constexpr double kDt = 0.25;

class CurveSlides : public ::testing::Test {
 protected:
  void SetUp() override {
    rt.log().setEcho(false);
    rt.setFrameTime(kDt);
    rt.scenes().registerScene("Panels", [](sg::Scene&) {});
    ASSERT_TRUE(rt.scenes().loadNow("Panels"));
  }
  sg::GameObject* object(const sg::Vector3& at) {
    sg::GameObject* o = rt.scenes().activeScene()->createObject("Panel");
    o->transform().setPosition(at);
    return o;
  }
  curveMove* slide(sg::GameObject* o, const sg::AnimationCurve& c) {
    auto* m = o->addComponent<curveMove>();
    m->curve = c;
    return m;
  }
  float x(sg::GameObject* o) { return o->transform().position().x; }

  sg::Runtime rt{sg::PrefsStore::inMemory()};
};

TEST_F(CurveSlides, CurveMoveCoversItsCurvesFractionOfWhatRemainsAndIsRemovedAtProgressOne) {
  sg::GameObject* o = object({5, 0, 0});
  slide(o, sg::AnimationCurve::constant(0, 1, 0.5f));
  // Placed at x 5, it starts 200 units along negative x and halves the distance each frame.
  const float expected[] = {-95.0f, -45.0f, -20.0f, -7.5f};
  for (float want : expected) {
    rt.frame();
    EXPECT_FLOAT_EQ(x(o), want);
  }
  // Progress reached 1 with the curve below 1: removed, short of the destination.
  EXPECT_EQ(o->getComponent<curveMove>(), nullptr);
  rt.frames(3);
  EXPECT_FLOAT_EQ(x(o), -7.5f);
}

TEST_F(CurveSlides, CurveMoveEdgeCases) {
  // A curve that is 1 at progress 0 lands on the first frame.
  sg::GameObject* a = object({1, 2, 3});
  slide(a, sg::AnimationCurve::constant(0, 1, 1.0f));
  // No quick slide: nothing moves, and it still goes after 1 / speed seconds.
  sg::GameObject* b = object({4, 0, 0});
  slide(b, sg::AnimationCurve::constant(0, 1, 0.5f))->QuickSlideOnEnable = false;
  // Speed 0: never removed; approaches by the curve's value at 0 every frame.
  sg::GameObject* c = object({0, 0, 0});
  auto* still = slide(c, sg::AnimationCurve::linear(0, 0.5f, 1, 1.0f));
  still->speed = 0.0f;
  // A rotated object takes its offset along its own axes.
  sg::GameObject* d = object({0, 0, 0});
  d->transform().setEulerAngles({0, 90, 0});
  slide(d, sg::AnimationCurve::constant(0, 1, 0.0f));
  const sg::Vector3 turned = d->transform().rotation() * sg::Vector3{-200, 0, 0};

  rt.frame();
  EXPECT_EQ(a->transform().position(), (sg::Vector3{1, 2, 3}));
  EXPECT_FLOAT_EQ(x(c), -100.0f);
  EXPECT_NEAR(d->transform().position().z, turned.z, 1e-3);
  EXPECT_NEAR(d->transform().position().x, turned.x, 1e-3);
  rt.frames(3);
  EXPECT_EQ(b->transform().position(), (sg::Vector3{4, 0, 0}));
  EXPECT_EQ(b->getComponent<curveMove>(), nullptr);
  EXPECT_FLOAT_EQ(x(c), -12.5f);
  rt.frames(20);
  EXPECT_NE(c->getComponent<curveMove>(), nullptr);
  EXPECT_FLOAT_EQ(still->progress(), 0.0f);
}

TEST_F(CurveSlides, DeactivationPausesTheSlideAndReactivationResumesWithoutANewOffset) {
  sg::GameObject* o = object({0, 0, 0});
  slide(o, sg::AnimationCurve::constant(0, 1, 0.5f));
  rt.frame();
  EXPECT_FLOAT_EQ(x(o), -100.0f);
  o->setActive(false);
  rt.frames(5);
  o->setActive(true);
  rt.frame();
  EXPECT_FLOAT_EQ(x(o), -50.0f);
  rt.frames(2);
  ASSERT_EQ(o->getComponent<curveMove>(), nullptr);
  // After removal the object shows at rest.
  o->setActive(false);
  o->setActive(true);
  rt.frames(2);
  EXPECT_FLOAT_EQ(x(o), -12.5f);
}

TEST_F(CurveSlides, CurveExampleFeedsTheCurvesOutputBackAndDisablesItselfAtOne) {
  // The identity curve and transSpeed 1: a second from the offset to the destination.
  sg::GameObject* o = object({10, 0, 0});
  auto* e = o->addComponent<curveExample>();
  e->speed = sg::AnimationCurve::linear(0, 0, 4, 4);
  e->transSpeed = 1.0f;
  e->startFrom = {-8, 0, 0};
  const float expected[] = {4.0f, 6.0f, 8.0f, 10.0f};
  for (float want : expected) {
    rt.frame();
    EXPECT_FLOAT_EQ(x(o), want);
  }
  EXPECT_FLOAT_EQ(e->startFrom.x, 2.0f);  // the absolute start from its first frame on
  EXPECT_FALSE(e->enabled());
  EXPECT_EQ(o->getComponent<curveExample>(), e);  // disabled, not removed
  // Enabled again, it continues from its progress; the start steps do not run again.
  e->setEnabled(true);
  rt.frame();
  EXPECT_EQ(o->transform().position(), (sg::Vector3{10, 0, 0}));
  EXPECT_FALSE(e->enabled());
}

TEST_F(CurveSlides, CurveExampleProgressRules) {
  // transSpeed 0: the progress is the curve's value at 0 on every frame.
  sg::GameObject* a = object({10, 0, 0});
  auto* held = a->addComponent<curveExample>();
  held->speed = sg::AnimationCurve::linear(0, 0.25f, 1, 1);
  held->startFrom = {-10, 0, 0};
  // transSpeed below 1 with the identity curve: settles at k dt / (1 - k), never completes.
  sg::GameObject* b = object({0, 0, 0});
  auto* settling = b->addComponent<curveExample>();
  settling->speed = sg::AnimationCurve::linear(0, 0, 4, 4);
  settling->transSpeed = 0.5f;
  settling->startFrom = {-100, 0, 0};
  // A curve that reaches above 1 ends exactly at the target on that frame.
  sg::GameObject* c = object({3, 3, 3});
  auto* steep = c->addComponent<curveExample>();
  steep->speed = sg::AnimationCurve::linear(0, 0, 1, 2);
  steep->transSpeed = 1.0f;
  steep->startFrom = {0, 0, -7};

  rt.frames(2);
  EXPECT_FLOAT_EQ(steep->ticks, 1.5f);
  EXPECT_EQ(c->transform().position(), (sg::Vector3{3, 3, 3}));
  EXPECT_FALSE(steep->enabled());
  rt.frames(40);
  EXPECT_FLOAT_EQ(held->ticks, 0.25f);
  EXPECT_FLOAT_EQ(x(a), 2.5f);
  EXPECT_TRUE(held->enabled());
  EXPECT_NEAR(settling->ticks, 0.5f * kDt / (1 - 0.5f), 1e-5);
  EXPECT_TRUE(settling->enabled());
}

TEST_F(CurveSlides, PropsWithoutBehaviourStayWhereTheScenePutThem) {
  sg::GameObject* o = object({1, 2, 3});
  o->transform().setEulerAngles({0, 30, 0});
  const sg::Quaternion q = o->transform().rotation();
  auto* hammer = o->addComponent<HammerRotation>();
  o->addComponent<AirBaloonRotation>();
  rt.frames(10);
  EXPECT_EQ(o->transform().position(), (sg::Vector3{1, 2, 3}));
  EXPECT_EQ(o->transform().rotation(), q);
  EXPECT_FLOAT_EQ(hammer->x_Angle, -80.0f);
  EXPECT_FLOAT_EQ(hammer->Speed, 3.0f);
  EXPECT_FLOAT_EQ(hammer->Delay, 5.0f);
}

TEST_F(CurveSlides, MeshCombinerMergesTheActiveMeshesUnderItsObjectIntoOneBatch) {
  sg::Scene& s = *rt.scenes().activeScene();
  sg::GameObject* root = s.createObject("Props");
  root->transform().setPosition({10, 0, 0});
  for (int k = 0; k < 3; ++k) {
    sg::GameObject* block = s.createObject("Block" + std::to_string(k), root);
    block->transform().setPosition({12.0f + k, 0, 0});
    block->addComponent<sg::MeshFilter>()->size = {2, 2, 2};
  }
  sg::GameObject* hidden = s.createObject("Hidden", root);
  hidden->addComponent<sg::MeshFilter>();
  hidden->setActive(false);
  auto* combiner = root->addComponent<MeshCombiner>();
  rt.frame();
  EXPECT_EQ(combiner->merged(), 3);
  EXPECT_EQ(rt.log().joined().find("MeshCombiner"), std::string::npos) << "the batching writes no log line";
  auto* batch = root->getComponent<sg::StaticBatch>();
  ASSERT_NE(batch, nullptr);
  EXPECT_EQ(batch->meshCount, 3);
  EXPECT_EQ(batch->vertexCount, 24);
  EXPECT_EQ(batch->mesh.indices.size(), 3u * 36u);
  // In the root's space: Block0's first corner is at (12 - 1) - 10 along x.
  EXPECT_FLOAT_EQ(batch->mesh.vertices[0].x, 1.0f);
  EXPECT_FALSE(hidden->getComponent<sg::MeshFilter>()->batched());
  // Only once: nothing is left to merge.
  EXPECT_EQ(sg::combineStaticBatch(*root), 0);
}

}  // namespace
