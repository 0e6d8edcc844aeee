// Poses between game code and bodies, wheels on a body, and ray casts from components.
#include <gtest/gtest.h>

#include <optional>

#include "platform/physics/physics_components_test_support.h"

namespace {

using namespace physics_test;

// ---- poses ----------------------------------------------------------------------------------

TEST_F(CarBodyTest, GameCodeMovingTheTransformTeleportsTheBody) {
  // The velocity is set first so that the last check can tell a teleport that keeps it from one
  // that resets the body.
  rb->setVelocity({0, 0, 3});
  car->transform().setPosition({10, 2, -4});
  car->transform().setEulerAngles({0, 90, 0});
  runOneStep();
  EXPECT_TRUE(near(world->position(rb->body()), {10, 2, -4}));
  EXPECT_LT(sg::angle(world->rotation(rb->body()), sg::Quaternion::fromEuler(0, 90, 0)), 0.01f);
  EXPECT_TRUE(near(world->velocity(rb->body()), {0, 0, 3})) << "a teleport keeps the velocity";
}

TEST_F(CarBodyTest, MovingAnAncestorTeleportsTheBodyToo) {
  sg::GameObject* holder = scene().createObject("Holder");
  scene().setParent(*car, holder);
  // The step before the move lets the new parent settle, so what follows tests only the holder's
  // move. The car's own local pose does not change then; the body can follow only if the world
  // pose is what counts.
  runOneStep();
  holder->transform().setPosition({0, 0, 20});
  runOneStep();
  EXPECT_TRUE(near(world->position(rb->body()), {0, 1, 20})) << str(world->position(rb->body()));
}

TEST_F(CarBodyTest, PhysicsMotionComesBackWithoutCountingAsATeleport) {
  // Writing to the world's body directly plays the part of simulated motion: the transform knows
  // nothing of it until the step copies it back.
  world->setPosition(rb->body(), {1, 1, 1});
  world->setRotation(rb->body(), sg::Quaternion::fromEuler(0, 30, 0));
  runOneStep();
  EXPECT_TRUE(near(car->transform().position(), {1, 1, 1}));
  EXPECT_LT(sg::angle(car->transform().rotation(), sg::Quaternion::fromEuler(0, 30, 0)), 0.01f);
  // Had the write-back counted as a move by code, this step would put the body back at (1,1,1).
  world->setPosition(rb->body(), {2, 1, 1});
  runOneStep();
  EXPECT_TRUE(near(world->position(rb->body()), {2, 1, 1}));
  EXPECT_TRUE(near(car->transform().position(), {2, 1, 1}));
  // The roof sits 1 m above the car, so it lands at y = 2 with no write of its own.
  EXPECT_TRUE(near(roof->transform().position(), {2, 2, 1})) << "children ride along";
}

TEST_F(CarBodyTest, KinematicBodyFollowsItsTransformAndIsNotWrittenBack) {
  rb->setKinematic(true);
  car->transform().setPosition({0, 3, 7});
  runOneStep();
  EXPECT_TRUE(near(world->position(rb->body()), {0, 3, 7}));
  // For a kinematic body the transform is the source. The body is pushed away behind its back, and
  // the transform must not pick that up.
  world->setPosition(rb->body(), {9, 9, 9});
  runOneStep();
  EXPECT_TRUE(near(car->transform().position(), {0, 3, 7}));
}

TEST_F(CarBodyTest, SetPositionAndRotationWriteBodyAndTransformAtOnce) {
  // No step runs in this test: each setter has to reach both the body and the transform before it
  // returns.
  rb->setPosition({4, 5, 6});
  EXPECT_TRUE(near(world->position(rb->body()), {4, 5, 6}));
  EXPECT_TRUE(near(car->transform().position(), {4, 5, 6}));
  const sg::Quaternion q = sg::Quaternion::fromEuler(0, 45, 0);
  rb->setRotation(q);
  EXPECT_LT(sg::angle(world->rotation(rb->body()), q), 0.01f);
  EXPECT_LT(sg::angle(car->transform().rotation(), q), 0.01f);
  EXPECT_TRUE(near(rb->position(), {4, 5, 6}));
}

TEST_F(CarBodyTest, RotationByTheBodyKeepsAMoveByCodeWaitingForTheStep) {
  car->transform().setPosition({7, 1, 0});
  // The move above has not reached the body yet. Turning the body must not write its old position
  // back over the transform, so the waiting move is carried over first, and the check finds it
  // without a step.
  rb->setRotation(sg::Quaternion::fromEuler(0, 10, 0));
  EXPECT_TRUE(near(world->position(rb->body()), {7, 1, 0}));
}

TEST_F(CarBodyTest, StaticColliderMovedByCodeMovesItsBody) {
  sg::GameObject* gate = scene().createObject("Gate");
  auto* box = gate->addComponent<sg::BoxCollider>();
  // This step gives the gate a body at its first place. Without it, the body could be made at the
  // new place straight away and the test would show nothing about moving.
  runOneStep();
  gate->transform().setPosition({3, 0, 30});
  runOneStep();
  EXPECT_TRUE(near(world->position(sys->bodyOf(*box)), {3, 0, 30}));
}

// ---- wheels ---------------------------------------------------------------------------------

// Inputs go to the world when they change, not again every step; a rebuilt wheel gets them anew.
TEST_F(CarBodyTest, WheelInputsReachTheWorldWhenSetAndSurviveARebuild) {
  fl->setMotorTorque(250);
  fl->setBrakeTorque(40);
  fl->setSteerAngle(-15);
  EXPECT_EQ(world->motorTorque(fl->wheel()), 250.0f);
  EXPECT_EQ(world->brakeTorque(fl->wheel()), 40.0f);
  EXPECT_EQ(world->steerAngle(fl->wheel()), -15.0f);
  // Something else changing the world's value is not undone by the next step.
  world->setMotorTorque(fl->wheel(), 0);
  runOneStep();
  EXPECT_EQ(world->motorTorque(fl->wheel()), 0.0f);
  // The component keeps its own 250 while the world holds 0; that kept value is what the rebuild
  // below hands to the new wheel.
  EXPECT_EQ(fl->motorTorque(), 250.0f);

  const sg::WheelId before = fl->wheel();
  // A collider on a child of the car adds a shape to the car's body, which makes the next step
  // rebuild it. Wheels are rebuilt with it and get new ids, so an id from before the step must not
  // be used afterwards.
  scene().createObject("Bumper", car)->addComponent<sg::BoxCollider>();
  runOneStep();
  ASSERT_NE(fl->wheel(), before) << "the body was rebuilt";
  EXPECT_EQ(world->motorTorque(fl->wheel()), 250.0f);
  EXPECT_EQ(world->brakeTorque(fl->wheel()), 40.0f);
  EXPECT_EQ(world->steerAngle(fl->wheel()), -15.0f);
  // The other wheel had no input set, so nothing of the first wheel's may leak into it.
  EXPECT_EQ(world->motorTorque(fr->wheel()), 0.0f);
}

TEST_F(CarBodyTest, WheelSitsWhereItsObjectIsOnTheBody) {
  // With an unturned car, body axes and world axes agree and a mix-up of the two would go unseen;
  // a quarter turn swaps x and z.
  car->transform().setEulerAngles({0, 90, 0});
  runOneStep();  // the turn reaches the body
  sg::Vector3 p;
  sg::Quaternion q;
  fl->getWorldPose(p, q);
  EXPECT_TRUE(near(p, fl->transform().position())) << str(p) << " vs " << str(fl->transform().position());
  EXPECT_EQ(world->radius(fl->wheel()), fl->radius());
  EXPECT_EQ(world->suspensionDistance(fl->wheel()), fl->suspensionDistance());
}

TEST_F(CarBodyTest, GroundContactReadsThroughToTheGroundCollider) {
  auto* ground = scene().createObject("Ground")->addComponent<sg::BoxCollider>();
  // A sync without a step is enough to make the ground known to the physics system.
  sys->sync();
  EXPECT_FALSE(fl->isGrounded());
  sg::WheelHit hit;
  EXPECT_FALSE(fl->getGroundHit(hit));
  EXPECT_EQ(fl->groundCollider(), nullptr);

  world->setGrounded(fl->wheel(), true);
  sg::WheelHit given;
  given.point = {-0.8f, 0.2f, 1.2f};
  given.normal = {0, 1, 0};
  // userData is the link from a hit in the world back to a component: groundCollider finds the
  // ground through this number.
  given.userData = ground->userData();
  given.force = 3000;
  world->setGroundHit(fl->wheel(), given);
  EXPECT_TRUE(fl->isGrounded());
  ASSERT_TRUE(fl->getGroundHit(hit));
  EXPECT_TRUE(near(hit.point, given.point));
  EXPECT_EQ(hit.force, 3000.0f);
  EXPECT_EQ(fl->groundCollider(), ground);
  EXPECT_FALSE(fr->isGrounded());

  // The pose is far from where the wheel's object stands, so a match proves that getWorldPose asks
  // the world and not the transform.
  const sg::Vector3 pose{1, 2, 3};
  world->setWheelPose(fl->wheel(), pose, sg::Quaternion::fromEuler(0, 0, 90));
  sg::Vector3 p;
  sg::Quaternion q;
  fl->getWorldPose(p, q);
  EXPECT_TRUE(near(p, pose));
}

// ---- ray casts ------------------------------------------------------------------------------

TEST_F(CarBodyTest, RaycastSkipsTriggersAndTheIgnoredBodyAndNamesTheCollider) {
  auto* ground = scene().createObject("Ground")->addComponent<sg::BoxCollider>();
  sys->sync();
  sg::RayHit given;
  given.point = {0, 0, 0};
  given.normal = {0, 1, 0};
  given.distance = 1.0f;
  given.userData = ground->userData();
  given.body = sys->bodyOf(*ground);
  // The scripted world gives this answer to each cast until it is replaced, whatever the ray. The
  // checks on the recorded query therefore show what was asked, and the checks on hit show how the
  // answer is translated.
  world->setRaycastResult(given);

  sg::RaycastHit hit;
  // The last argument is the body to leave out and arrives in the world as q.ignore; the later
  // casts do without it.
  ASSERT_TRUE(sg::raycast(*rb, {0, 1, 0}, {0, -1, 0}, 5.0f, &hit, rb));
  EXPECT_EQ(hit.collider, ground);
  EXPECT_EQ(hit.distance, 1.0f);
  ASSERT_EQ(world->raycastQueries().size(), 1u);
  const auto& q = world->raycastQueries()[0];
  EXPECT_EQ(q.ignore, rb->body());
  EXPECT_FALSE(q.hitTriggers);
  EXPECT_EQ(q.maxDistance, 5.0f);
  EXPECT_TRUE(near(q.direction, {0, -1, 0}));

  // The scripted hit still carries the destroyed collider's userData. The cast still reports a
  // hit, but the lookup finds nobody and must give null instead of a dangling pointer.
  scene().destroyNow(ground->gameObject());
  ASSERT_TRUE(sg::raycast(*rb, {0, 1, 0}, {0, -1, 0}, 5.0f, &hit));
  EXPECT_EQ(hit.collider, nullptr) << "a collider that is gone is not handed out";
  world->setRaycastResult(std::nullopt);
  EXPECT_FALSE(sg::raycast(*rb, {0, 1, 0}, {0, -1, 0}, 5.0f, &hit));
}

}  // namespace
