// Which bodies the physics components make, and how a body follows changes of its parts: new,
// destroyed, switched off, and the system installed late or not at all.
#include <gtest/gtest.h>

#include <ostream>

#include "platform/physics/physics_components_test_support.h"
#include "platform/physics/physics_set_field.h"

namespace {

using namespace physics_test;

// ---- which bodies a hierarchy makes ----------------------------------------------------------

struct Layout {
  // Goes into the generated test name through the lambda at the end of the case list, so it must
  // be unique there and hold just letters, digits and underscores.
  const char* name;
  std::function<void(sg::Scene&)> build;
  // Counts the bodies of the whole scene, static ones included, not just the car's.
  std::size_t bodies;
  // One entry per shape expected on the car's body. Vectors compare by length as well as by value,
  // so a missing or surplus shape fails the case too.
  std::vector<bool> shapesOfCar;  // the body of the object named "Car"
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Layout. Without it a failing case would be printed as raw bytes.
void PrintTo(const Layout& c, std::ostream* os) { *os << c.name; }

// ScriptedPhysicsTest is a plain fixture, so the parameter comes in through WithParamInterface as
// a second base.
class BodyLayout : public ScriptedPhysicsTest, public ::testing::WithParamInterface<Layout> {};

// Builds the layout, then finds the car by name. Every layout therefore needs an object called
// "Car" with a Rigidbody, or the test stops at the assertions below.
TEST_P(BodyLayout, ComponentsBecomeTheExpectedBodies) {
  const Layout& c = GetParam();
  sg::Scene& s = load(c.build);
  EXPECT_EQ(sys->bodyCount(), c.bodies);
  sg::GameObject* car = s.findAny("Car");
  ASSERT_NE(car, nullptr);
  auto* rb = car->getComponent<sg::Rigidbody>();
  ASSERT_NE(rb, nullptr);
  ASSERT_TRUE(world->isAlive(rb->body()));
  EXPECT_FALSE(world->isKinematic(rb->body()));
  EXPECT_EQ(shapesOf(rb->body()), c.shapesOfCar);
  // The link is checked from both ends: the collider names its Rigidbody, and the system maps the
  // collider to that Rigidbody's body.
  if (auto* box = car->getComponent<sg::BoxCollider>()) {
    EXPECT_EQ(box->attachedRigidbody(), rb);
    EXPECT_EQ(sys->bodyOf(*box), rb->body());
  }
}

// The last argument turns the case name into the test's suffix, for example
// Cases/BodyLayout.ComponentsBecomeTheExpectedBodies/RigidbodyWithBox, which can be used in a test
// filter.
INSTANTIATE_TEST_SUITE_P(Cases, BodyLayout,
                         ::testing::Values(
                             // The plain case: one object, one body with one shape.
                             Layout{"RigidbodyWithBox",
                                    [](sg::Scene& s) {
                                      sg::GameObject* car = s.createObject("Car");
                                      car->addComponent<sg::Rigidbody>();
                                      car->addComponent<sg::BoxCollider>();
                                    },
                                    1,
                                    {true}},
                             // Colliders on children join their parent's compound.
                             Layout{"ChildCollidersJoin",
                                    [](sg::Scene& s) {
                                      sg::GameObject* car = s.createObject("Car");
                                      car->addComponent<sg::Rigidbody>();
                                      car->addComponent<sg::BoxCollider>();
                                      s.createObject("Cab", car)->addComponent<sg::CapsuleCollider>();
                                      // The sensor sits two levels down, under "Deep", which has
                                      // no collider itself. This shows that the search goes past
                                      // direct children and past empty objects, and that a trigger
                                      // counts as a shape of the compound: box, capsule and sphere
                                      // make three.
                                      s.createObject("Sensor", s.createObject("Deep", car))
                                          ->addComponent<sg::SphereCollider>()
                                          ->setTrigger(true);
                                    },
                                    1,
                                    {true, true, true}},
                             // A child with its own Rigidbody is a body of its own, with its own colliders.
                             Layout{"NestedRigidbodyStops",
                                    [](sg::Scene& s) {
                                      sg::GameObject* car = s.createObject("Car");
                                      car->addComponent<sg::Rigidbody>();
                                      car->addComponent<sg::BoxCollider>();
                                      sg::GameObject* trailer = s.createObject("Trailer", car);
                                      trailer->addComponent<sg::Rigidbody>();
                                      trailer->addComponent<sg::BoxCollider>();
                                      // The sphere belongs to the nearest Rigidbody above it, the
                                      // trailer's. The car keeps one shape although three
                                      // colliders lie at or below it.
                                      s.createObject("Hitch", trailer)->addComponent<sg::SphereCollider>();
                                    },
                                    2,
                                    {true}},
                             // Colliders with no Rigidbody above are static bodies, one each.
                             Layout{"StaticCollidersApart",
                                    [](sg::Scene& s) {
                                      sg::GameObject* car = s.createObject("Car");
                                      car->addComponent<sg::Rigidbody>();
                                      car->addComponent<sg::BoxCollider>();
                                      sg::GameObject* level = s.createObject("Level");
                                      level->addComponent<sg::BoxCollider>();
                                      // The ramp is a child of another static collider and still
                                      // gets a body of its own, so the count is car, level and
                                      // ramp: 3.
                                      s.createObject("Ramp", level)->addComponent<sg::MeshCollider>();
                                    },
                                    3,
                                    {true}},
                             // A collider on an inactive child is in no body until it is switched on.
                             Layout{"InactiveChildLeftOut",
                                    [](sg::Scene& s) {
                                      sg::GameObject* car = s.createObject("Car");
                                      car->addComponent<sg::Rigidbody>();
                                      car->addComponent<sg::BoxCollider>();
                                      sg::GameObject* spare = s.createObject("Spare", car);
                                      // The object is switched off before its box is added, so the
                                      // box does not pass through an active state in which it
                                      // could join the car's body.
                                      spare->setActive(false);
                                      spare->addComponent<sg::BoxCollider>();
                                    },
                                    1,
                                    {true}}),
                         [](const ::testing::TestParamInfo<Layout>& info) { return info.param.name; });

TEST_F(ScriptedPhysicsTest, StaticBodyHasNoMassAndSitsWhereItsColliderIs) {
  // Filled in by the builder through the reference capture, so it may be used once load has
  // returned.
  sg::BoxCollider* ground = nullptr;
  load([&](sg::Scene& s) {
    sg::GameObject* g = s.createObject("Ground");
    g->transform().setPosition({1, -2, 3});
    ground = g->addComponent<sg::BoxCollider>();
  });
  const sg::BodyId body = sys->bodyOf(*ground);
  ASSERT_TRUE(world->isAlive(body));
  EXPECT_EQ(world->mass(body), 0.0f);
  EXPECT_TRUE(near(world->position(body), {1, -2, 3}));
  // A static collider has a body in the system but no Rigidbody component to report.
  EXPECT_EQ(ground->attachedRigidbody(), nullptr);
}

// ---- rigid body calls -----------------------------------------------------------------------

TEST_F(CarBodyTest, VelocityCallsReachTheBody) {
  // Kept for the whole test: the last check compares it with the body at the end.
  const sg::BodyId body = rb->body();
  EXPECT_EQ(world->mass(body), 1200.0f);
  rb->setVelocity({1, 2, 3});
  EXPECT_TRUE(near(world->velocity(body), {1, 2, 3}));
  rb->addVelocityChange({0, 1, -3});
  // The change is added to the velocity set before, without regard to the 1200 mass: {1, 2, 3}
  // plus {0, 1, -3} gives {1, 3, 0}.
  EXPECT_TRUE(near(world->velocity(body), {1, 3, 0}));
  EXPECT_TRUE(near(rb->velocity(), {1, 3, 0}));
  rb->setAngularVelocity({0, 2, 0});
  EXPECT_TRUE(near(rb->angularVelocity(), {0, 2, 0}));

  rb->addForce({0, 10, 0});
  rb->addForceAtPosition({5, 0, 0}, {0, 2, 0});
  // The scripted world records forces in call order, so entry 0 is the plain force and entry 1 the
  // one with a position. The size is asserted first because the lines below index the list.
  ASSERT_EQ(world->appliedForces().size(), 2u);
  EXPECT_EQ(world->appliedForces()[0].body, body);
  EXPECT_FALSE(world->appliedForces()[0].position.has_value());
  ASSERT_TRUE(world->appliedForces()[1].position.has_value());
  EXPECT_TRUE(near(*world->appliedForces()[1].position, {0, 2, 0}));

  rb->setKinematic(true);
  EXPECT_TRUE(world->isKinematic(body));
  EXPECT_TRUE(rb->kinematic());
  rb->setCenterOfMass({0, -0.4f, 0.1f});
  EXPECT_TRUE(near(world->centerOfMass(body), {0, -0.4f, 0.1f}));
  EXPECT_TRUE(near(rb->centerOfMass(), {0, -0.4f, 0.1f}));
  EXPECT_EQ(rb->body(), body) << "none of these rebuilds the body";
}

// There is no sync between adding the Rigidbody and setting its velocity. The call itself must
// produce the body, otherwise the value would have nowhere to go.
TEST_F(CarBodyTest, CallsOnAFreshRigidbodyBuildItsBodyFirst) {
  sg::GameObject* crate = scene().createObject("Crate");
  auto* crateRb = crate->addComponent<sg::Rigidbody>();
  crateRb->setVelocity({0, 0, 4});
  ASSERT_TRUE(world->isAlive(crateRb->body()));
  EXPECT_TRUE(near(world->velocity(crateRb->body()), {0, 0, 4}));
}

struct RebuildCase {
  const char* name;
  // Gets the running fixture, because the cases are built before any test object exists. The
  // lambdas stand outside the class, so the members they use must be public in CarBodyTest.
  std::function<void(CarBodyTest&)> change;
  // Decides several checks at once: whether the body id changes, whether the old body dies and
  // whether the wheel id changes.
  bool rebuilds;
  std::vector<bool> shapes;  // car body's shapes afterwards
};
void PrintTo(const RebuildCase& c, std::ostream* os) { *os << c.name; }

class CarBodyChange : public CarBodyTest, public ::testing::WithParamInterface<RebuildCase> {};

// Gives the car and its front wheel recognisable values, applies one change, syncs, and then reads
// everything back from the world. The values must survive whether or not the body was replaced.
TEST_P(CarBodyChange, RebuildsOnlyWhenNeededAndKeepsTheMotion) {
  const RebuildCase& c = GetParam();
  rb->setVelocity({0, 0, 12});
  rb->setAngularVelocity({0, 0.5f, 0});
  rb->setCenterOfMass({0, -0.5f, 0});
  fl->setMotorTorque(300);
  fl->setBrakeTorque(20);
  fl->setSteerAngle(12);
  // Both ids are taken before the change, so that they can be compared afterwards and the old body
  // can be asked whether it is still alive.
  const sg::BodyId before = rb->body();
  const sg::WheelId wheelBefore = fl->wheel();

  c.change(*this);
  // Changes to the parts are gathered up here. No physics step runs in between, so the velocities
  // below can be expected unchanged.
  sys->sync();

  const sg::BodyId after = rb->body();
  ASSERT_TRUE(world->isAlive(after));
  EXPECT_EQ(after != before, c.rebuilds);
  // The old body must be gone exactly when a new one was made; otherwise a rebuild would leave two
  // cars in the world.
  EXPECT_EQ(world->isAlive(before), !c.rebuilds);
  // A wheel is tied to its body: a rebuild gives it a new id, and a change without a rebuild must
  // leave the id alone.
  EXPECT_EQ(fl->wheel() != wheelBefore, c.rebuilds);
  EXPECT_EQ(shapesOf(after), c.shapes);
  EXPECT_TRUE(near(world->velocity(after), {0, 0, 12})) << str(world->velocity(after));
  EXPECT_TRUE(near(world->angularVelocity(after), {0, 0.5f, 0}));
  EXPECT_TRUE(near(world->centerOfMass(after), {0, -0.5f, 0}));
  ASSERT_TRUE(world->isAlive(fl->wheel()));
  // Read from the world under the current wheel id, not from the component, so this proves that
  // the inputs were handed to a newly made wheel.
  EXPECT_EQ(world->motorTorque(fl->wheel()), 300.0f);
  EXPECT_EQ(world->brakeTorque(fl->wheel()), 20.0f);
  EXPECT_EQ(world->steerAngle(fl->wheel()), 12.0f);
  // Catches an old body left behind, and also a collider that turned into a static body of its own
  // when it was switched off.
  EXPECT_EQ(sys->bodyCount(), 1u);
}

// Cases that expect true change the make-up of the compound, its mass or its wheels. Cases that
// expect false can be applied to the existing body.
INSTANTIATE_TEST_SUITE_P(
    Cases, CarBodyChange,
    ::testing::Values(
        // A new child collider joins the compound: a new body carrying on as the old one.
        RebuildCase{"ColliderAdded",
                    [](CarBodyTest& t) { t.scene().createObject("Bumper", t.car)->addComponent<sg::BoxCollider>(); },
                    true,
                    {true, true, true}},
        // A destroyed collider leaves it.
        RebuildCase{"ColliderDestroyed", [](CarBodyTest& t) { t.scene().destroyNow(*t.roofBox); }, true, {true}},
        // A designer value set at run time (through the registry, as tools and scripts set it)
        // changes the shape.
        RebuildCase{
            "ColliderResized", [](CarBodyTest& t) { setField(*t.roofBox, "size", "[2, 0.2, 3]"); }, true, {true, true}},
        // A child collider moved by code sits elsewhere on the body.
        RebuildCase{"ChildColliderMoved",
                    [](CarBodyTest& t) {
                      // A local move changes the offset between the roof's shape and the body, and
                      // that offset is part of the compound.
                      t.roof->transform().setLocalPosition({0, 1.5f, 0});
                    },
                    true,
                    {true, true}},
        // A wheel taken away can only go with a rebuild; the other wheel keeps its inputs.
        RebuildCase{
            "OtherWheelRemoved", [](CarBodyTest& t) { t.scene().destroyNow(t.fr->gameObject()); }, true, {true, true}},
        // A mass change rebuilds too.
        RebuildCase{"MassChanged", [](CarBodyTest& t) { setField(*t.rb, "mass", "900"); }, true, {true, true}},
        // A switched-off collider stays in the compound with its shape disabled.
        RebuildCase{"ColliderSwitchedOff", [](CarBodyTest& t) { t.roofBox->setEnabled(false); }, false, {true}},
        // Its object switched off: the same.
        RebuildCase{"ColliderObjectDeactivated", [](CarBodyTest& t) { t.roof->setActive(false); }, false, {true}},
        // Moving the car itself is a teleport, not a new body.
        RebuildCase{"CarMoved",
                    [](CarBodyTest& t) {
                      // The children move along with the car, so the shapes keep their offsets and
                      // only the pose of the body changes.
                      t.car->transform().setPosition({5, 1, 5});
                    },
                    false,
                    {true, true}},
        // A wheel added later goes onto the same body.
        RebuildCase{"WheelAdded",
                    [](CarBodyTest& t) {
                      // Adding is cheaper than removing: the body and the existing wheels keep
                      // their ids, unlike in OtherWheelRemoved.
                      t.makeWheel(t.scene(), "Spare", {0, 0, -1});
                    },
                    false,
                    {true, true}}),
    [](const ::testing::TestParamInfo<RebuildCase>& info) { return info.param.name; });

TEST_F(CarBodyTest, RebuildKeepsTheKinematicFlag) {
  rb->setKinematic(true);
  // The added collider is there to force a rebuild, as in the ColliderAdded case, so the flag is
  // checked on a new body.
  scene().createObject("Bumper", car)->addComponent<sg::BoxCollider>();
  sys->sync();
  EXPECT_TRUE(world->isKinematic(rb->body()));
  ASSERT_TRUE(world->isAlive(fl->wheel())) << "wheels stay on a kinematic car";
}

TEST_F(CarBodyTest, SwitchedOffColliderComesBackIntoItsShape) {
  roofBox->setEnabled(false);
  sys->sync();
  EXPECT_EQ(shapesOf(rb->body()), (std::vector<bool>{true}));
  roofBox->setEnabled(true);
  sys->sync();
  // The outer parentheses are needed: the preprocessor does not treat braces as grouping, so the
  // comma between the values would split the macro's arguments.
  EXPECT_EQ(shapesOf(rb->body()), (std::vector<bool>{true, true}));
}

TEST_F(CarBodyTest, SwitchedOffStaticColliderLosesItsBodyAndGetsANewOne) {
  auto* wall = scene().createObject("Wall")->addComponent<sg::BoxCollider>();
  sys->sync();
  const sg::BodyId first = sys->bodyOf(*wall);
  ASSERT_TRUE(world->isAlive(first));
  wall->setEnabled(false);
  // Checked before any sync. Switching off removes a static body immediately, while switching on
  // again needs the sync further down to make a new one.
  EXPECT_FALSE(world->isAlive(first)) << "the body goes at once";
  // The system must forget the dead body as well; a stale id here would point at something that no
  // longer exists.
  EXPECT_TRUE(sys->bodyOf(*wall).isNull());
  wall->setEnabled(true);
  sys->sync();
  EXPECT_TRUE(world->isAlive(sys->bodyOf(*wall)));
}

TEST_F(CarBodyTest, SwitchedOffRigidbodyTakesItsBodyAndWheelsAlong) {
  const sg::BodyId body = rb->body();
  const sg::WheelId wheel = fl->wheel();
  car->setActive(false);
  // Body and wheel are gone before the sync, so the ids saved above are already dead at this
  // point.
  EXPECT_FALSE(world->isAlive(body));
  EXPECT_FALSE(world->isAlive(wheel));
  // The component outlives its wheel and must still answer, with "not grounded".
  EXPECT_FALSE(fl->isGrounded());
  sys->sync();
  EXPECT_EQ(sys->bodyCount(), 0u) << "its colliders do not turn into static bodies";
  car->setActive(true);
  sys->sync();
  EXPECT_TRUE(world->isAlive(rb->body()));
  EXPECT_TRUE(world->isAlive(fl->wheel()));
}

// Only what changed is looked at again: each change below must still move the shapes it
// concerns between bodies, and leave the other bodies as they are.
TEST_F(CarBodyTest, RigidbodiesComingAndGoingMoveTheirCollidersBetweenBodies) {
  // Starts as a static body beside the car's, which makes the two bodies counted below.
  auto* crate = scene().createObject("Crate")->addComponent<sg::BoxCollider>();
  sys->sync();
  const sg::BodyId carBody = rb->body();
  ASSERT_TRUE(world->isAlive(sys->bodyOf(*crate)));
  EXPECT_EQ(sys->bodyCount(), 2u);

  // A Rigidbody added under a static collider takes it in: its static body goes.
  auto* crateRb = crate->gameObject().addComponent<sg::Rigidbody>();
  sys->sync();
  EXPECT_EQ(sys->bodyOf(*crate), crateRb->body());
  // Still two: the car and the crate's new dynamic body. Three would mean that the static body was
  // left behind.
  EXPECT_EQ(sys->bodyCount(), 2u);
  // Destroyed, it gives the collider back as a static body.
  scene().destroyNow(*crateRb);
  sys->sync();
  EXPECT_TRUE(world->isAlive(sys->bodyOf(*crate)));
  EXPECT_FALSE(world->isKinematic(sys->bodyOf(*crate)));
  EXPECT_EQ(world->mass(sys->bodyOf(*crate)), 0.0f) << "static";

  // A Rigidbody on the roof takes the roof's box out of the car's compound, and back when it goes.
  auto* roofRb = roof->addComponent<sg::Rigidbody>();
  sys->sync();
  EXPECT_EQ(sys->bodyOf(*roofBox), roofRb->body());
  // One collider may be in one body at a time, so the car loses the roof's shape when the roof's
  // own body takes it.
  EXPECT_EQ(shapesOf(rb->body()), (std::vector<bool>{true}));
  scene().destroyNow(*roofRb);
  sys->sync();
  EXPECT_EQ(sys->bodyOf(*roofBox), rb->body());
  EXPECT_EQ(shapesOf(rb->body()), (std::vector<bool>{true, true}));
  EXPECT_EQ(sys->bodyCount(), 2u);

  // A destroyed collider leaves the compound; the static crate was never touched by any of it.
  const sg::BodyId crateBody = sys->bodyOf(*crate);
  // Destroys the whole roof object this time, not just a component on it, so its collider goes
  // with it.
  scene().destroyNow(roofBox->gameObject());
  sys->sync();
  EXPECT_EQ(shapesOf(rb->body()), (std::vector<bool>{true}));
  // The same id as before shows that the crate's body was left alone while the car's compound
  // changed.
  EXPECT_EQ(sys->bodyOf(*crate), crateBody);
  EXPECT_NE(carBody, sg::BodyId{}) << "the car was rebuilt in place, not lost";
  EXPECT_TRUE(world->isAlive(fl->wheel()));
}

// ---- scene changes --------------------------------------------------------------------------

TEST_F(ScriptedPhysicsTest, UnloadLeavesNoBodiesOfTheSceneAndKeepsThePersistentOnes) {
  sg::Rigidbody* rb = nullptr;
  sg::WheelCollider* wheel = nullptr;
  sg::BoxCollider* ground = nullptr;
  sg::BoxCollider* gate = nullptr;
  sg::Rigidbody* keeper = nullptr;
  // Bodies still in the world when the level's first component is switched off.
  static std::size_t bodiesSeen;
  // A value that no count in this test can reach, so a hook that did not run fails the check
  // below. It is set here because a static keeps its value when the test is repeated in one
  // process.
  bodiesSeen = 99;
  // A local class cannot capture the test's local variables, which is why the result travels
  // through the static above.
  struct BodyCounter : sg::Component {
    void onDisable() override { bodiesSeen = sg::PhysicsSystem::of(services())->bodyCount(); }
  };
  load([&](sg::Scene& s) {
    s.createObject("Counter")->addComponent<BodyCounter>();
    sg::GameObject* car = s.createObject("Car");
    rb = car->addComponent<sg::Rigidbody>();
    car->addComponent<sg::BoxCollider>();
    wheel = s.createObject("Wheel", car)->addComponent<sg::WheelCollider>();
    ground = s.createObject("Ground")->addComponent<sg::BoxCollider>();
    gate = s.createObject("Gate")->addComponent<sg::BoxCollider>();
    gate->setTrigger(true);
    sg::GameObject* k = s.createObject("Keeper");
    keeper = k->addComponent<sg::Rigidbody>();
    k->addComponent<sg::SphereCollider>();
    // Marks the keeper to outlive its scene; it is the one body expected after the change.
    rt.scenes().dontDestroyOnLoad(*k);
  });
  // Car, ground, gate and keeper. The wheel is part of the car's body and adds none.
  ASSERT_EQ(sys->bodyCount(), 4u);
  // Ids are copied because the level's components go away with the scene. After the change the
  // test asks the world about these ids and does not touch the old pointers.
  const std::vector<sg::BodyId> doomed{rb->body(), sys->bodyOf(*ground), sys->bodyOf(*gate)};
  const sg::WheelId wheelId = wheel->wheel();
  for (sg::BodyId b : doomed) ASSERT_TRUE(world->isAlive(b));
  ASSERT_TRUE(world->isAlive(wheelId));

  ASSERT_TRUE(rt.scenes().loadNow("Empty"));
  // One means that just the keeper was left when the counter was switched off, so the four bodies
  // had already been cut down by then.
  EXPECT_EQ(bodiesSeen, 1u) << "the level's bodies leave before any of its components is switched off";
  for (sg::BodyId b : doomed) EXPECT_FALSE(world->isAlive(b));
  EXPECT_FALSE(world->isAlive(wheelId));
  EXPECT_EQ(sys->bodyCount(), 1u);
  ASSERT_TRUE(world->isAlive(keeper->body()));
  keeper->setVelocity({0, 5, 0});
  EXPECT_TRUE(near(world->velocity(keeper->body()), {0, 5, 0}));
  // Runs on for a few frames to show that no body of the old level comes back later.
  rt.frames(5);
  EXPECT_EQ(sys->bodyCount(), 1u);
}

TEST_F(ScriptedPhysicsTest, BodyMadeByADestroyHookDuringUnloadDoesNotOutliveTheScene) {
  // An object made while the scene goes is dropped with it, hooks or not.
  class SpawnOnDestroy : public sg::Component {
   public:
    void onDestroy() override {
      // Adds to the scene that is being torn down, at a time when its objects are already being
      // destroyed.
      sg::GameObject* o = gameObject().scene()->createObject("Debris");
      o->addComponent<sg::Rigidbody>();
      o->addComponent<sg::BoxCollider>();
    }
  };
  load([](sg::Scene& s) { s.createObject("Spawner")->addComponent<SpawnOnDestroy>(); });
  ASSERT_TRUE(rt.scenes().loadNow("Empty"));
  // Gives the system the chance to build a body for the debris; had the debris survived the
  // unload, the count below would show it.
  sys->sync();
  EXPECT_EQ(sys->bodyCount(), 0u);
}

// Uses a bare Runtime so that the level can be loaded, and its components enabled, before physics
// is installed.
TEST(PhysicsSystemInstall, TakesOverComponentsEnabledBeforeIt) {
  sg::Runtime rt{sg::PrefsStore::inMemory()};
  rt.log().setEcho(false);
  sg::Rigidbody* rb = nullptr;
  rt.scenes().registerScene("Level", [&](sg::Scene& s) {
    sg::GameObject* car = s.createObject("Car");
    rb = car->addComponent<sg::Rigidbody>();
    car->addComponent<sg::BoxCollider>();
    s.createObject("Ground")->addComponent<sg::BoxCollider>();
  });
  ASSERT_TRUE(rt.scenes().loadNow("Level"));
  auto w = std::make_unique<sg::ScriptedPhysicsWorld>();
  // Taken before the move below, which empties w; the test needs it to question the world
  // afterwards.
  sg::ScriptedPhysicsWorld* world = w.get();
  sg::PhysicsSystem& sys = sg::installPhysics(rt, std::move(w));
  sys.sync();
  // The car and the ground, both created before the system existed.
  EXPECT_EQ(sys.bodyCount(), 2u);
  EXPECT_TRUE(world->isAlive(rb->body()));
  EXPECT_EQ(sg::PhysicsSystem::of(rt), &sys);
}

// Without a system, pose calls work on the transform, a wheel's motor torque is held by its
// component, and whatever would need a body reads as zero or false.
TEST(PhysicsWithoutSystem, CallsDoNothingAndReadsAreNeutral) {
  sg::Runtime rt{sg::PrefsStore::inMemory()};
  rt.log().setEcho(false);
  sg::Rigidbody* rb = nullptr;
  sg::WheelCollider* wheel = nullptr;
  rt.scenes().registerScene("Level", [&](sg::Scene& s) {
    sg::GameObject* car = s.createObject("Car");
    car->transform().setPosition({1, 2, 3});
    rb = car->addComponent<sg::Rigidbody>();
    car->addComponent<sg::BoxCollider>();
    sg::GameObject* w = s.createObject("Wheel", car);
    w->transform().setLocalPosition({1, 0, 0});
    wheel = w->addComponent<sg::WheelCollider>();
  });
  ASSERT_TRUE(rt.scenes().loadNow("Level"));
  EXPECT_EQ(sg::PhysicsSystem::of(rt), nullptr);
  rb->setVelocity({5, 5, 5});
  rb->addForce({1, 0, 0});
  // The velocity set above is dropped rather than stored, so it reads as zero.
  EXPECT_TRUE(near(rb->velocity(), {}));
  EXPECT_TRUE(near(rb->position(), {1, 2, 3}));
  rb->setPosition({0, 0, 9});
  // The new position lands in the transform directly, since there is no body to carry it. The
  // wheel's pose below relies on this move.
  EXPECT_TRUE(near(rb->transform().position(), {0, 0, 9}));
  wheel->setMotorTorque(100);
  EXPECT_EQ(wheel->motorTorque(), 100.0f);
  EXPECT_FALSE(wheel->isGrounded());
  sg::WheelHit hit;
  EXPECT_FALSE(wheel->getGroundHit(hit));
  sg::Vector3 p;
  sg::Quaternion q;
  wheel->getWorldPose(p, q);
  // The wheel's pose comes from the transforms: the car at {0, 0, 9} plus the local offset {1, 0,
  // 0} gives {1, 0, 9}.
  EXPECT_TRUE(near(p, {1, 0, 9}));
  EXPECT_FALSE(sg::raycast(*rb, {0, 10, 0}, {0, -1, 0}, 100.0f));
  // Whole frames must also run through with physics components in the scene and no system to serve
  // them.
  rt.frames(3);
}

}  // namespace
