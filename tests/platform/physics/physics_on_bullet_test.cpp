// The physics components on the Bullet world, end to end: falling, teleporting and triggers.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/physics/physics_components_test_support.h"
#include "platform/physics_bullet/bullet_physics.h"

namespace {

using namespace physics_test;

// ---- on Bullet ------------------------------------------------------------------------------

class BulletPhysicsTest : public ::testing::Test {
 protected:
  // heard outlives a single test, so it is emptied here; otherwise the events of an earlier test
  // would still be in it when heard.front() or heard.size() is checked.
  BulletPhysicsTest() {
    heard.clear();
    rt.log().setEcho(false);
    rt.setPhysics(sg::makePhysicsSystem(rt));
  }

  // A 40 x 40 ground slab whose top is at y = 0.5, and a 1 m box above it.
  void loadGroundAndBox(const sg::Vector3& boxAt) {
    // The builder runs inside loadNow below, and it is what fills box and rb through this; until
    // then both are null. boxAt is captured by copy, so the builder does not depend on the
    // caller's argument.
    rt.scenes().registerScene("Level", [this, boxAt](sg::Scene& s) {
      sg::GameObject* ground = s.createObject("Ground");
      ground->setTag("Road");
      ground->addComponent<sg::BoxCollider>()->setSize({40, 1, 40});
      box = s.createObject("Box");
      box->transform().setPosition(boxAt);
      rb = box->addComponent<sg::Rigidbody>();
      rb->setMass(10.0f);
      box->addComponent<sg::BoxCollider>();
      box->addComponent<PhysicsListener>();
    });
    ASSERT_TRUE(rt.scenes().loadNow("Level"));
  }

  // Sixty frames count as one second and the cast drops any fraction of a frame, so 0.3 s is 18
  // frames and 2.7 s is 162.
  void runSeconds(float s) { rt.frames(static_cast<int>(s * 60.0f)); }

  sg::Runtime rt{sg::PrefsStore::inMemory()};
  sg::GameObject* box = nullptr;
  sg::Rigidbody* rb = nullptr;
};

TEST_F(BulletPhysicsTest, BoxFallsOntoTheGroundAndRestsThere) {
  loadGroundAndBox({0, 3, 0});
  runSeconds(0.3f);
  // Free fall for 0.3 s covers about 0.44 m (half of 9.81 times 0.09), which puts the box near
  // 2.56, well under the bound.
  EXPECT_LT(box->transform().position().y, 2.8f) << "it falls";
  runSeconds(2.7f);
  const sg::Vector3 p = box->transform().position();
  // The ground's top at 0.5 plus half the box's height gives a resting centre of 1.0.
  EXPECT_NEAR(p.y, 1.0f, 0.05f) << str(p);
  EXPECT_NEAR(p.x, 0.0f, 0.01f);
  EXPECT_NEAR(p.z, 0.0f, 0.01f);
  EXPECT_LT(rb->velocity().magnitude(), 0.05f);
  EXPECT_TRUE(near(rb->position(), p, 1e-3f));
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.front(), "Box:enter:Ground:Road");
}

TEST_F(BulletPhysicsTest, DynamicBodyMovedByItsTransformEndsUpThere) {
  loadGroundAndBox({0, 1, 0});
  runSeconds(1.0f);
  // The new place is still above the slab, which reaches 20 m each way, so the box can settle at
  // the same height. Had the body kept its old pose, the following steps would bring the transform
  // back to x = 0.
  box->transform().setPosition({6, 1, -4});
  runSeconds(1.0f);
  const sg::Vector3 p = box->transform().position();
  EXPECT_NEAR(p.x, 6.0f, 0.02f) << str(p);
  EXPECT_NEAR(p.y, 1.0f, 0.05f) << str(p);
  EXPECT_NEAR(p.z, -4.0f, 0.02f) << str(p);
  EXPECT_TRUE(near(rb->position(), p, 1e-3f));
}

TEST_F(BulletPhysicsTest, TriggerGateReportsTheBoxDrivingThrough) {
  rt.scenes().registerScene("Level", [this](sg::Scene& s) {
    sg::GameObject* gate = s.createObject("FinishGate");
    gate->setTag("Finish");
    gate->transform().setPosition({0, 2, 5});
    auto* g = gate->addComponent<sg::BoxCollider>();
    g->setTrigger(true);
    // The gate fills z from 4.9 to 5.1. A 1 m box flying along z therefore touches it while its
    // centre is between about 4.4 and 5.6.
    g->setSize({4, 4, 0.2f});
    gate->addComponent<PhysicsListener>();
    box = s.createObject("Box");
    box->setTag("Player");
    box->transform().setPosition({0, 2, 0});
    rb = box->addComponent<sg::Rigidbody>();
    box->addComponent<sg::BoxCollider>();
    box->addComponent<PhysicsListener>();
  });
  ASSERT_TRUE(rt.scenes().loadNow("Level"));
  // Without gravity the box keeps its height of 2 and flies straight through the gate instead of
  // dropping.
  sg::PhysicsSystem::of(rt)->world().setGravity({0, 0, 0});
  // At 10 m/s the centre is near z = 3 after 0.3 s, short of 4.4, and near z = 8 after 0.8 s, past
  // 5.6, so the second run holds both the enter and the exit.
  rb->setVelocity({0, 0, 10});
  runSeconds(0.3f);
  EXPECT_TRUE(heard.empty()) << "not there yet";
  runSeconds(0.5f);
  // Both sides of the pair hear it in the same step; which side first is the world's order.
  ASSERT_EQ(heard.size(), 4u);
  // Entering comes in an earlier step than leaving, so the first two entries are the enters.
  // Sorting each half on its own removes the order within a pair but still checks enter before
  // exit.
  std::vector<std::string> enter(heard.begin(), heard.begin() + 2);
  std::vector<std::string> exit(heard.begin() + 2, heard.end());
  std::sort(enter.begin(), enter.end());
  std::sort(exit.begin(), exit.end());
  EXPECT_EQ(enter, (std::vector<std::string>{"Box:trigger:FinishGate:Finish", "FinishGate:trigger:Box:Player"}));
  EXPECT_EQ(exit, (std::vector<std::string>{"Box:untrigger:FinishGate:Finish", "FinishGate:untrigger:Box:Player"}));
  EXPECT_GT(box->transform().position().z, 6.0f) << "a trigger does not stop it";
}

// A value set while the level runs holds on Bullet too: the ground turned into a trigger lets
// the resting box drop through, and a heavier box keeps falling as before.
TEST_F(BulletPhysicsTest, GroundMadeATriggerAtRunTimeLetsTheBoxThrough) {
  loadGroundAndBox({0, 1, 0});
  runSeconds(1.0f);
  ASSERT_NEAR(box->transform().position().y, 1.0f, 0.05f);
  rb->setMass(50.0f);
  EXPECT_EQ(sg::PhysicsSystem::of(rt)->world().mass(rb->body()), 10.0f) << "not before the next step";
  rt.scenes().find("Ground")->getComponent<sg::BoxCollider>()->setTrigger(true);
  runSeconds(1.0f);
  // One second of free fall from 1.0 ends near -3.9, so -1.0 leaves room for the step in which the
  // change arrives.
  EXPECT_LT(box->transform().position().y, -1.0f) << str(box->transform().position());
  EXPECT_EQ(sg::PhysicsSystem::of(rt)->world().mass(rb->body()), 50.0f);
}

}  // namespace
