/*
 * Checks how physics components turn into bodies, shapes and wheels in a physics world, and how
 * motion, contacts and triggers find their way back to game objects. Most tests run on a scripted
 * world: a fixture loads a scene and syncs it, the test changes components or the world, syncs or
 * runs a step, and then reads what the world recorded. A sync must come between a structural
 * change and a check on rebuilt bodies. Listener components write callbacks as strings into one
 * shared list, whose order is the delivery order. The last group runs on Bullet and checks real
 * motion within tolerances.
 */
#include "platform/physics/physics_components.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/assets/assets.h"
#include "platform/assets/json_field.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/core/type_registry.h"
#include "platform/physics/physics_system.h"
#include "platform/physics_bullet/bullet_physics.h"
#include "platform/physics_scripted/scripted_world.h"
#include "platform/prefs/prefs_store.h"
#include "platform/runtime/runtime.h"

namespace {

// Compares the length of the difference, not the components one by one: an error of 0.00006 on all
// three axes has length 0.000104 and already fails the default limit. A difference exactly at the
// limit passes.
bool near(const sg::Vector3& a, const sg::Vector3& b, float eps = 1e-4f) { return (a - b).magnitude() <= eps; }

// Used in failure messages. std::to_string prints six decimals, enough to show a miss just over
// the default tolerance of near.
std::string str(const sg::Vector3& v) {
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// Sets a designer field through the type registry, as scene tools and scripts do.
void setField(sg::Component& c, const char* name, const char* json) {
  // The fields set in these tests are plain numbers and vectors, so a resolver that answers every
  // lookup with nothing is enough. A field that refers to an object or a template would need a
  // real one.
  struct NoRefs : sg::RefResolver {
    sg::GameObject* findObject(std::string_view) override { return nullptr; }
    bool hasTemplate(std::string_view) override { return false; }
    sg::Services* services() override { return nullptr; }
  } none;
  // The name must be registered for the component's type, because the looked-up field is used
  // straight away. The text must be valid JSON: "[2, 0.2, 3]" sets a vector, "900" a number.
  c.typeInfo()->field(name)->setJson(&c, sg::jsonField(nlohmann::json::parse(json)), none);
}

// Lives outside the scene, so entries can still be read after a callback destroyed its listener or
// replaced the scene. Both fixture constructors clear it, which keeps one test's entries out of
// the next.
std::vector<std::string> heard;

// Notes every contact and trigger callback as "who:what:otherName:otherTag"; can be told to
// destroy something or change the scene from inside the callback.
class PhysicsListener : public sg::Component {
 public:
  // Carried out by the two enter callbacks; the exit callbacks just take notes. The destroy
  // actions and LoadSceneNow take effect inside the callback, LoadSceneLater at the end of the
  // frame.
  enum class Action { None, DestroyOwnObject, DestroyOther, LoadSceneLater, LoadSceneNow };
  std::string label;  // default: the object's name
  Action action = Action::None;
  // Points of the latest collision enter; a later one replaces them.
  std::vector<sg::ContactPoint3> contacts;

  // The order matters: contacts and note come first because act may destroy this component, and
  // its members must not be touched after that.
  void onCollisionEnter(const sg::Collision& c) override {
    contacts = c.contacts;
    note("enter", *c.other);
    act(*c.other);
  }
  void onCollisionExit(const sg::Collision& c) override { note("exit", *c.other); }
  sg::Handle<sg::Collider> lastTrigger;  // a copy kept past the callback
  // The handle is stored before act runs, so a test can check that a copy taken while the collider
  // was alive turns empty once the collider is destroyed.
  void onTriggerEnter(const sg::Handle<sg::Collider>& other) override {
    lastTrigger = other;
    note("trigger", other->gameObject());
    act(other->gameObject());
  }
  void onTriggerExit(const sg::Handle<sg::Collider>& other) override { note("untrigger", other->gameObject()); }

 private:
  // Builds for example "Car:enter:Wall:Wall": listener, event, other object's name, other object's
  // tag. A label replaces the first part, which tells two listeners on the same object apart.
  void note(const char* what, const sg::GameObject& other) {
    heard.push_back((label.empty() ? gameObject().name() : label) + ":" + what + ":" + other.name() + ":" +
                    other.tag());
  }
  // Last thing in every callback: `this` may be gone afterwards.
  void act(sg::GameObject& other) {
    // The other object is handed in as a plain reference, so it must still be alive here; nothing
    // reads it again after the switch.
    switch (action) {
      case Action::None:
        break;
      case Action::DestroyOwnObject:
        gameObject().scene()->destroyNow(gameObject());
        break;
      case Action::DestroyOther:
        other.scene()->destroyNow(other);
        break;
      case Action::LoadSceneLater:
        // Both load actions need a scene registered as "Empty", which ScriptedPhysicsTest does in
        // its constructor.
        scenes().loadScene("Empty");
        break;
      case Action::LoadSceneNow:
        scenes().loadNow("Empty");
        break;
    }
  }
};

// A runtime on the scripted world: nothing moves unless the test says so.
class ScriptedPhysicsTest : public ::testing::Test {
 public:
  ScriptedPhysicsTest() {
    heard.clear();
    rt.log().setEcho(false);
    auto w = std::make_unique<sg::ScriptedPhysicsWorld>();
    // The raw pointer has to be taken before the move below, which leaves w empty. It does not own
    // the world; the tests use it to script and inspect what the system works on.
    world = w.get();
    sys = &sg::installPhysics(rt, std::move(w));
    // Its builder makes nothing, so loading "Empty" amounts to unloading the current scene, and
    // bodies left afterwards belong to persistent objects or are leftovers.
    rt.scenes().registerScene("Empty", [](sg::Scene&) {});
  }

  // The builder runs inside loadNow, so pointers it captures by reference are filled in when this
  // returns. The sync at the end means the caller finds the bodies already built.
  sg::Scene& load(std::function<void(sg::Scene&)> fill, const std::string& name = "Level") {
    rt.scenes().registerScene(name, std::move(fill));
    std::string error;
    EXPECT_TRUE(rt.scenes().loadNow(name, &error)) << error;
    // Turns the freshly enabled components into bodies now instead of at the next step, so a test
    // can look at them without running a frame.
    sys->sync();
    return *rt.scenes().activeScene();
  }
  // Asks the runtime on each call, because a stored reference would go stale with a scene change.
  sg::Scene& scene() { return *rt.scenes().activeScene(); }

  void runOneStep() {
    // A frame need not contain a physics step, so frames run until the world's step count has
    // moved. Counting frames instead would tie the tests to the ratio of frame time to step time.
    const int before = world->stepCount();
    while (world->stepCount() == before) rt.frame();
  }

  // Shapes of a body as enabled flags; a body has no shape past the last one.
  std::vector<bool> shapesOf(sg::BodyId body, std::size_t upTo = 6) const {
    // Trailing disabled shapes are cut off, so a switched-off last shape reads like no shape at
    // all: flags 1,0,0,0,0,0 give {true}. A disabled shape before an enabled one stays in the list
    // as false. Shapes from index upTo on are not looked at.
    std::vector<bool> out;
    for (std::size_t k = 0; k < upTo; ++k) out.push_back(world->isShapeEnabled(body, k));
    while (!out.empty() && !out.back()) out.pop_back();
    return out;
  }

  // The two events a touching pair makes, first with `a` as self.
  void queuePair(sg::PhysicsEvent::Kind kind, sg::Collider& a, sg::Collider& b,
                 const std::vector<sg::ContactPoint>& pointsForA = {}) {
    // Queues one event per side, so a listener on either object gets its own report. The side
    // passed first is delivered first, and the expected lists in the tests rely on that order.
    for (auto [self, other] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
      sg::PhysicsEvent e;
      e.kind = kind;
      e.self = self->userData();
      e.other = other->userData();
      // Body ids are looked up at queuing time, so a test should sync its colliders before it
      // queues events about them.
      e.selfBody = sys->bodyOf(*self);
      e.otherBody = sys->bodyOf(*other);
      // The normal is given as the first collider sees it and flipped for the second: (0, 0, -1)
      // for one side becomes (0, 0, 1) for the other. The point itself is the same for both.
      for (const sg::ContactPoint& p : pointsForA) e.points.push_back({p.point, self == &a ? p.normal : -p.normal});
      world->queueEvent(e);
    }
  }

  // Preferences are held in memory, so tests neither read nor leave files and cannot influence
  // each other through them.
  sg::Runtime rt{sg::PrefsStore::inMemory()};
  sg::ScriptedPhysicsWorld* world = nullptr;
  sg::PhysicsSystem* sys = nullptr;
};

// ---- which bodies a hierarchy makes ----------------------------------------------------------

struct Layout {
  const char* name;
  std::function<void(sg::Scene&)> build;
  // Counts the bodies of the whole scene, static ones included, not just those of the car.
  std::size_t bodies;
  std::vector<bool> shapesOfCar;  // the body of the object named "Car"
};
// GoogleTest finds this overload through the namespace of Layout and prints the name on a failure,
// where it would otherwise dump the raw bytes of the struct.
void PrintTo(const Layout& c, std::ostream* os) { *os << c.name; }

// Adds the parameter to the scripted fixture, so the body of the test has both the world and the
// case.
class BodyLayout : public ScriptedPhysicsTest, public ::testing::WithParamInterface<Layout> {};

TEST_P(BodyLayout, ComponentsBecomeTheExpectedBodies) {
  const Layout& c = GetParam();
  // load has already synced, so the bodies can be checked directly.
  sg::Scene& s = load(c.build);
  EXPECT_EQ(sys->bodyCount(), c.bodies);
  sg::GameObject* car = s.findAny("Car");
  ASSERT_NE(car, nullptr);
  auto* rb = car->getComponent<sg::Rigidbody>();
  ASSERT_NE(rb, nullptr);
  // An assertion that ends the test, because the checks below read a body that has to exist.
  ASSERT_TRUE(world->isAlive(rb->body()));
  EXPECT_FALSE(world->isKinematic(rb->body()));
  EXPECT_EQ(shapesOf(rb->body()), c.shapesOfCar);
  if (auto* box = car->getComponent<sg::BoxCollider>()) {
    // The collider's link to its Rigidbody and the system's record of its body must name the same
    // owner.
    EXPECT_EQ(box->attachedRigidbody(), rb);
    EXPECT_EQ(sys->bodyOf(*box), rb->body());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BodyLayout,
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
                 // "Deep" carries no collider or Rigidbody, so this shows that the search for an
                 // owner goes up past a plain object. A trigger counts as a shape as well: box,
                 // capsule and sphere make three shapes in one body.
                 s.createObject("Sensor", s.createObject("Deep", car))->addComponent<sg::SphereCollider>()->isTrigger =
                     true;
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
                 // Belongs to the trailer, the nearest Rigidbody above it, although the car is an
                 // ancestor too. That leaves the car one shape and makes two bodies in total.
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
                 // Being a child of "Level" does not merge the two colliders, since joining needs
                 // a Rigidbody above them. The count is car, level and ramp: three.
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
                 // Switched off before its collider is added, so the collider is never active.
                 // Turning off one that is already in a compound takes another path, shown by the
                 // ColliderSwitchedOff case.
                 spare->setActive(false);
                 spare->addComponent<sg::BoxCollider>();
               },
               1,
               {true}}),
    [](const ::testing::TestParamInfo<Layout>& info) { return info.param.name; });

TEST_F(ScriptedPhysicsTest, StaticBodyHasNoMassAndSitsWhereItsColliderIs) {
  sg::BoxCollider* ground = nullptr;
  load([&](sg::Scene& s) {
    sg::GameObject* g = s.createObject("Ground");
    g->transform().setPosition({1, -2, 3});
    ground = g->addComponent<sg::BoxCollider>();
  });
  // The builder gave the object no Rigidbody, so the body is found through the collider.
  const sg::BodyId body = sys->bodyOf(*ground);
  ASSERT_TRUE(world->isAlive(body));
  // A mass of zero is what marks a body as static; the tests further down rely on the same
  // reading.
  EXPECT_EQ(world->mass(body), 0.0f);
  EXPECT_TRUE(near(world->position(body), {1, -2, 3}));
  EXPECT_EQ(ground->attachedRigidbody(), nullptr);
}

// ---- rigid body calls -----------------------------------------------------------------------

class CarBodyTest : public ScriptedPhysicsTest {
 public:
  // Every test on this fixture starts with one body of two shapes, the car's box first and the
  // roof's box second, plus two wheels. Wheels hang on the body without counting as shapes, which
  // is why the full list reads {true, true}.
  void SetUp() override {
    load([this](sg::Scene& s) {
      car = s.createObject("Car");
      car->transform().setPosition({0, 1, 0});
      rb = car->addComponent<sg::Rigidbody>();
      // Written while the scene is still being built, before load syncs, so the first body already
      // has this mass and nothing has to be rebuilt for it.
      rb->mass = 1200.0f;
      car->addComponent<sg::BoxCollider>();
      roof = s.createObject("Roof", car);
      roof->transform().setLocalPosition({0, 1, 0});
      roofBox = roof->addComponent<sg::BoxCollider>();
      fl = makeWheel(s, "WheelFL", {-0.8f, 0, 1.2f});
      fr = makeWheel(s, "WheelFR", {0.8f, 0, 1.2f});
    });
  }

  // Needs car to be set, since the wheel becomes its child and the position is relative to it. The
  // WheelAdded case calls this again on a finished car.
  sg::WheelCollider* makeWheel(sg::Scene& s, const char* name, const sg::Vector3& local) {
    sg::GameObject* w = s.createObject(name, car);
    w->transform().setLocalPosition(local);
    return w->addComponent<sg::WheelCollider>();
  }

  // The scene owns all of these. A test that destroys one of them must not use its pointer
  // afterwards.
  sg::GameObject* car = nullptr;
  sg::Rigidbody* rb = nullptr;
  sg::GameObject* roof = nullptr;
  sg::BoxCollider* roofBox = nullptr;
  sg::WheelCollider* fl = nullptr;
  sg::WheelCollider* fr = nullptr;
};

TEST_F(CarBodyTest, VelocityCallsReachTheBody) {
  const sg::BodyId body = rb->body();
  EXPECT_EQ(world->mass(body), 1200.0f);
  rb->setVelocity({1, 2, 3});
  EXPECT_TRUE(near(world->velocity(body), {1, 2, 3}));
  // Adds to the velocity and ignores mass: (1, 2, 3) plus (0, 1, -3) gives (1, 3, 0), even though
  // the car weighs 1200.
  rb->addVelocityChange({0, 1, -3});
  EXPECT_TRUE(near(world->velocity(body), {1, 3, 0}));
  EXPECT_TRUE(near(rb->velocity(), {1, 3, 0}));
  rb->setAngularVelocity({0, 2, 0});
  EXPECT_TRUE(near(rb->angularVelocity(), {0, 2, 0}));

  rb->addForce({0, 10, 0});
  rb->addForceAtPosition({5, 0, 0}, {0, 2, 0});
  // The scripted world lists forces in call order instead of turning them into motion. A force
  // without a point must arrive without a position, not with a position of zero, as the two mean
  // different things for the torque.
  ASSERT_EQ(world->appliedForces().size(), 2u);
  EXPECT_EQ(world->appliedForces()[0].body, body);
  EXPECT_FALSE(world->appliedForces()[0].position.has_value());
  ASSERT_TRUE(world->appliedForces()[1].position.has_value());
  EXPECT_TRUE(near(*world->appliedForces()[1].position, {0, 2, 0}));

  rb->setKinematic(true);
  EXPECT_TRUE(world->isKinematic(body));
  EXPECT_TRUE(rb->kinematic());
  // The centre of mass can be moved on a living body, unlike a change of mass, which rebuilds it
  // in the MassChanged case.
  rb->setCenterOfMass({0, -0.4f, 0.1f});
  EXPECT_TRUE(near(world->centerOfMass(body), {0, -0.4f, 0.1f}));
  EXPECT_TRUE(near(rb->centerOfMass(), {0, -0.4f, 0.1f}));
  EXPECT_EQ(rb->body(), body) << "none of these rebuilds the body";
}

TEST_F(CarBodyTest, CallsOnAFreshRigidbodyBuildItsBodyFirst) {
  sg::GameObject* crate = scene().createObject("Crate");
  auto* crateRb = crate->addComponent<sg::Rigidbody>();
  // No sync has run since the Rigidbody was added, so there is no body yet to take the velocity.
  // The call has to build it first, or the (0, 0, 4) would be lost.
  crateRb->setVelocity({0, 0, 4});
  ASSERT_TRUE(world->isAlive(crateRb->body()));
  EXPECT_TRUE(near(world->velocity(crateRb->body()), {0, 0, 4}));
}

struct RebuildCase {
  const char* name;
  // Runs on the loaded fixture between taking the old ids and the sync, so it may reach the car,
  // its parts and the scene.
  std::function<void(CarBodyTest&)> change;
  // Decides three checks at once: whether the body id changes, whether the old body dies and
  // whether the wheel gets a new id.
  bool rebuilds;
  std::vector<bool> shapes;  // car body's shapes afterwards
};
void PrintTo(const RebuildCase& c, std::ostream* os) { *os << c.name; }

class CarBodyChange : public CarBodyTest, public ::testing::WithParamInterface<RebuildCase> {};

TEST_P(CarBodyChange, RebuildsOnlyWhenNeededAndKeepsTheMotion) {
  const RebuildCase& c = GetParam();
  // Motion, centre of mass and wheel inputs get values that differ from a body at rest, so a
  // rebuild that forgot to carry one over would show up below.
  rb->setVelocity({0, 0, 12});
  rb->setAngularVelocity({0, 0.5f, 0});
  rb->setCenterOfMass({0, -0.5f, 0});
  fl->setMotorTorque(300);
  fl->setBrakeTorque(20);
  fl->setSteerAngle(12);
  // Taken after the setters, which keep the existing body, so a different id later is due to the
  // change under test.
  const sg::BodyId before = rb->body();
  const sg::WheelId wheelBefore = fl->wheel();

  c.change(*this);
  sys->sync();

  const sg::BodyId after = rb->body();
  ASSERT_TRUE(world->isAlive(after));
  // A rebuild shows as a new id for the car, a dead old body and a new wheel id; without one, all
  // three stay as they were. Checking them together catches a rebuild that leaves the old body
  // behind.
  EXPECT_EQ(after != before, c.rebuilds);
  EXPECT_EQ(world->isAlive(before), !c.rebuilds);
  EXPECT_EQ(fl->wheel() != wheelBefore, c.rebuilds);
  EXPECT_EQ(shapesOf(after), c.shapes);
  EXPECT_TRUE(near(world->velocity(after), {0, 0, 12})) << str(world->velocity(after));
  EXPECT_TRUE(near(world->angularVelocity(after), {0, 0.5f, 0}));
  EXPECT_TRUE(near(world->centerOfMass(after), {0, -0.5f, 0}));
  ASSERT_TRUE(world->isAlive(fl->wheel()));
  // The inputs must be on the wheel that exists now. After a rebuild that is a new wheel, which
  // would start without them unless they were applied again.
  EXPECT_EQ(world->motorTorque(fl->wheel()), 300.0f);
  EXPECT_EQ(world->brakeTorque(fl->wheel()), 20.0f);
  EXPECT_EQ(world->steerAngle(fl->wheel()), 12.0f);
  // A replaced body must leave the count, and a collider that is switched off must not reappear as
  // a static body of its own.
  EXPECT_EQ(sys->bodyCount(), 1u);
}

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
                      // The roof's offset from the car goes from 1 to 1.5 in height. A shape's
                      // place within the compound is part of the body, so the body has to be built
                      // again.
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
                      // The roof moves in the world too, but its offset from the car stays (0, 1,
                      // 0), so the compound is unchanged and setting the body's pose is enough.
                      t.car->transform().setPosition({5, 1, 5});
                    },
                    false,
                    {true, true}},
        // A wheel added later goes onto the same body.
        RebuildCase{"WheelAdded",
                    [](CarBodyTest& t) {
                      // Adding works on the living body, so the front left wheel keeps its id;
                      // taking a wheel off, as in OtherWheelRemoved, does not.
                      t.makeWheel(t.scene(), "Spare", {0, 0, -1});
                    },
                    false,
                    {true, true}}),
    [](const ::testing::TestParamInfo<RebuildCase>& info) { return info.param.name; });

TEST_F(CarBodyTest, RebuildKeepsTheKinematicFlag) {
  // Set through the call after the body was built. The collider added next forces a rebuild, and
  // the new body must take the flag over or the car would start to fall.
  rb->setKinematic(true);
  scene().createObject("Bumper", car)->addComponent<sg::BoxCollider>();
  sys->sync();
  EXPECT_TRUE(world->isKinematic(rb->body()));
  ASSERT_TRUE(world->isAlive(fl->wheel())) << "wheels stay on a kinematic car";
}

TEST_F(CarBodyTest, SwitchedOffColliderComesBackIntoItsShape) {
  roofBox->setEnabled(false);
  sys->sync();
  // The roof's box is the second shape, so while it is disabled shapesOf trims it and leaves one
  // entry.
  EXPECT_EQ(shapesOf(rb->body()), (std::vector<bool>{true}));
  roofBox->setEnabled(true);
  sys->sync();
  EXPECT_EQ(shapesOf(rb->body()), (std::vector<bool>{true, true}));
}

TEST_F(CarBodyTest, SwitchedOffStaticColliderLosesItsBodyAndGetsANewOne) {
  auto* wall = scene().createObject("Wall")->addComponent<sg::BoxCollider>();
  sys->sync();
  const sg::BodyId first = sys->bodyOf(*wall);
  ASSERT_TRUE(world->isAlive(first));
  wall->setEnabled(false);
  // No sync comes before this check. A static body consists of this one collider, so it can go
  // right away, while a collider in a compound is just disabled and the body stays.
  EXPECT_FALSE(world->isAlive(first)) << "the body goes at once";
  EXPECT_TRUE(sys->bodyOf(*wall).isNull());
  wall->setEnabled(true);
  // Coming back is not immediate: the new body is built at the sync.
  sys->sync();
  EXPECT_TRUE(world->isAlive(sys->bodyOf(*wall)));
}

TEST_F(CarBodyTest, SwitchedOffRigidbodyTakesItsBodyAndWheelsAlong) {
  const sg::BodyId body = rb->body();
  const sg::WheelId wheel = fl->wheel();
  car->setActive(false);
  // Checked before any sync: the body and its wheels leave the world as soon as the object is
  // switched off.
  EXPECT_FALSE(world->isAlive(body));
  EXPECT_FALSE(world->isAlive(wheel));
  // The wheel component outlives its wheel in the world, and asking it about the ground must then
  // answer no instead of passing on a dead id.
  EXPECT_FALSE(fl->isGrounded());
  sys->sync();
  EXPECT_EQ(sys->bodyCount(), 0u) << "its colliders do not turn into static bodies";
  car->setActive(true);
  sys->sync();
  // The component hands out its current body on each call, so this reads the newly built one and
  // not the id kept above.
  EXPECT_TRUE(world->isAlive(rb->body()));
  EXPECT_TRUE(world->isAlive(fl->wheel()));
}

// Only what changed is looked at again: each change below must still move the shapes it
// concerns between bodies, and leave the other bodies as they are.
TEST_F(CarBodyTest, RigidbodiesComingAndGoingMoveTheirCollidersBetweenBodies) {
  auto* crate = scene().createObject("Crate")->addComponent<sg::BoxCollider>();
  sys->sync();
  const sg::BodyId carBody = rb->body();
  ASSERT_TRUE(world->isAlive(sys->bodyOf(*crate)));
  // The car and the crate; the car's roof and wheels add no bodies of their own.
  EXPECT_EQ(sys->bodyCount(), 2u);

  // A Rigidbody added under a static collider takes it in: its static body goes.
  auto* crateRb = crate->gameObject().addComponent<sg::Rigidbody>();
  sys->sync();
  EXPECT_EQ(sys->bodyOf(*crate), crateRb->body());
  // Still two: the crate's static body is replaced by the dynamic one, not joined by it.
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
  // The nearest Rigidbody owns a collider, so a new one in between takes the box over from the
  // car, and the car's shape list below shrinks to its own box.
  EXPECT_EQ(sys->bodyOf(*roofBox), roofRb->body());
  EXPECT_EQ(shapesOf(rb->body()), (std::vector<bool>{true}));
  scene().destroyNow(*roofRb);
  sys->sync();
  EXPECT_EQ(sys->bodyOf(*roofBox), rb->body());
  EXPECT_EQ(shapesOf(rb->body()), (std::vector<bool>{true, true}));
  EXPECT_EQ(sys->bodyCount(), 2u);

  // A destroyed collider leaves the compound; the static crate was never touched by any of it.
  const sg::BodyId crateBody = sys->bodyOf(*crate);
  scene().destroyNow(roofBox->gameObject());
  sys->sync();
  EXPECT_EQ(shapesOf(rb->body()), (std::vector<bool>{true}));
  EXPECT_EQ(sys->bodyOf(*crate), crateBody);
  EXPECT_NE(carBody, sg::BodyId{}) << "the car was rebuilt in place, not lost";
  EXPECT_TRUE(world->isAlive(fl->wheel()));
}

// ---- poses ----------------------------------------------------------------------------------

TEST_F(CarBodyTest, GameCodeMovingTheTransformTeleportsTheBody) {
  // Set before the move, to show that applying a new pose does not reset the motion.
  rb->setVelocity({0, 0, 3});
  car->transform().setPosition({10, 2, -4});
  car->transform().setEulerAngles({0, 90, 0});
  runOneStep();
  // The position can be compared closely because the scripted world does not carry the body along
  // by its velocity during the step.
  EXPECT_TRUE(near(world->position(rb->body()), {10, 2, -4}));
  EXPECT_LT(sg::angle(world->rotation(rb->body()), sg::Quaternion::fromEuler(0, 90, 0)), 0.01f);
  EXPECT_TRUE(near(world->velocity(rb->body()), {0, 0, 3})) << "a teleport keeps the velocity";
}

TEST_F(CarBodyTest, MovingAnAncestorTeleportsTheBodyToo) {
  sg::GameObject* holder = scene().createObject("Holder");
  scene().setParent(*car, holder);
  // Lets the new parent settle first, so the move below is the one change the next step has to
  // notice.
  runOneStep();
  holder->transform().setPosition({0, 0, 20});
  runOneStep();
  // The car's own local position never changed. With the holder at (0, 0, 20) and the car at (0,
  // 1, 0) below it, the world position becomes (0, 1, 20).
  EXPECT_TRUE(near(world->position(rb->body()), {0, 1, 20})) << str(world->position(rb->body()));
}

TEST_F(CarBodyTest, PhysicsMotionComesBackWithoutCountingAsATeleport) {
  // Writing to the world directly stands in for simulated motion, since the scripted world moves
  // nothing by itself.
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
  // The roof sits one unit above the car, and a turn about the vertical axis leaves that offset
  // alone: (2, 1, 1) plus (0, 1, 0) is (2, 2, 1).
  EXPECT_TRUE(near(roof->transform().position(), {2, 2, 1})) << "children ride along";
}

// Pose data flows one way for a kinematic body, from the transform to the world. The second half
// pushes the body to (9, 9, 9) and expects the transform to stay at (0, 3, 7).
TEST_F(CarBodyTest, KinematicBodyFollowsItsTransformAndIsNotWrittenBack) {
  rb->setKinematic(true);
  car->transform().setPosition({0, 3, 7});
  runOneStep();
  EXPECT_TRUE(near(world->position(rb->body()), {0, 3, 7}));
  world->setPosition(rb->body(), {9, 9, 9});
  runOneStep();
  EXPECT_TRUE(near(car->transform().position(), {0, 3, 7}));
}

TEST_F(CarBodyTest, SetPositionAndRotationWriteBodyAndTransformAtOnce) {
  // No step runs in this test, so both the body and the transform have to be written by the call
  // itself.
  rb->setPosition({4, 5, 6});
  EXPECT_TRUE(near(world->position(rb->body()), {4, 5, 6}));
  EXPECT_TRUE(near(car->transform().position(), {4, 5, 6}));
  const sg::Quaternion q = sg::Quaternion::fromEuler(0, 45, 0);
  rb->setRotation(q);
  EXPECT_LT(sg::angle(world->rotation(rb->body()), q), 0.01f);
  EXPECT_LT(sg::angle(car->transform().rotation(), q), 0.01f);
  // Read after setRotation, which must not disturb the position set before it.
  EXPECT_TRUE(near(rb->position(), {4, 5, 6}));
}

TEST_F(CarBodyTest, RotationByTheBodyKeepsAMoveByCodeWaitingForTheStep) {
  // This move is still pending, as no step has passed it on. Setting the rotation must take the
  // pending position along, so the body reads (7, 1, 0) and not its old (0, 1, 0).
  car->transform().setPosition({7, 1, 0});
  rb->setRotation(sg::Quaternion::fromEuler(0, 10, 0));
  EXPECT_TRUE(near(world->position(rb->body()), {7, 1, 0}));
}

TEST_F(CarBodyTest, StaticColliderMovedByCodeMovesItsBody) {
  sg::GameObject* gate = scene().createObject("Gate");
  auto* box = gate->addComponent<sg::BoxCollider>();
  // Builds the static body at its first place, so the move below concerns an existing body and not
  // one that is built at the new position anyway.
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
  // Read without a step in between, which shows that the setters write through to the world at
  // once.
  EXPECT_EQ(world->motorTorque(fl->wheel()), 250.0f);
  EXPECT_EQ(world->brakeTorque(fl->wheel()), 40.0f);
  EXPECT_EQ(world->steerAngle(fl->wheel()), -15.0f);
  // Something else changing the world's value is not undone by the next step.
  world->setMotorTorque(fl->wheel(), 0);
  runOneStep();
  EXPECT_EQ(world->motorTorque(fl->wheel()), 0.0f);
  // The component keeps its own value, 250, separate from the world's, which is now 0. That stored
  // value is what a rebuild hands to the new wheel.
  EXPECT_EQ(fl->motorTorque(), 250.0f);

  const sg::WheelId before = fl->wheel();
  scene().createObject("Bumper", car)->addComponent<sg::BoxCollider>();
  runOneStep();
  ASSERT_NE(fl->wheel(), before) << "the body was rebuilt";
  // Back to 250 although the old wheel stood at 0: the new wheel is set up from the component, not
  // copied from the wheel it replaces.
  EXPECT_EQ(world->motorTorque(fl->wheel()), 250.0f);
  EXPECT_EQ(world->brakeTorque(fl->wheel()), 40.0f);
  EXPECT_EQ(world->steerAngle(fl->wheel()), -15.0f);
  // The other wheel never got an input, so a value here would mean that the inputs of the two were
  // mixed up.
  EXPECT_EQ(world->motorTorque(fr->wheel()), 0.0f);
}

TEST_F(CarBodyTest, WheelSitsWhereItsObjectIsOnTheBody) {
  // With the car turned, the wheel's offset has to be rotated along with the body. On an unturned
  // car, a pose that merely added the offset would pass as well.
  car->transform().setEulerAngles({0, 90, 0});
  runOneStep();  // the turn reaches the body
  sg::Vector3 p;
  sg::Quaternion q;
  fl->getWorldPose(p, q);
  EXPECT_TRUE(near(p, fl->transform().position())) << str(p) << " vs " << str(fl->transform().position());
  // The world's wheel is created from the component's designer fields, so the two must agree.
  EXPECT_EQ(world->radius(fl->wheel()), fl->radius);
  EXPECT_EQ(world->suspensionDistance(fl->wheel()), fl->suspensionDistance);
}

TEST_F(CarBodyTest, GroundContactReadsThroughToTheGroundCollider) {
  auto* ground = scene().createObject("Ground")->addComponent<sg::BoxCollider>();
  sys->sync();
  EXPECT_FALSE(fl->isGrounded());
  sg::WheelHit hit;
  // A wheel in the air reports no hit, and the collider lookup below has to give null and not the
  // result of an earlier contact.
  EXPECT_FALSE(fl->getGroundHit(hit));
  EXPECT_EQ(fl->groundCollider(), nullptr);

  world->setGrounded(fl->wheel(), true);
  sg::WheelHit given;
  given.point = {-0.8f, 0.2f, 1.2f};
  given.normal = {0, 1, 0};
  // Ties the hit to a component: the world knows nothing of colliders and carries this value
  // along, and groundCollider turns it back into the collider.
  given.userData = ground->userData();
  given.force = 3000;
  world->setGroundHit(fl->wheel(), given);
  EXPECT_TRUE(fl->isGrounded());
  ASSERT_TRUE(fl->getGroundHit(hit));
  EXPECT_TRUE(near(hit.point, given.point));
  EXPECT_EQ(hit.force, 3000.0f);
  EXPECT_EQ(fl->groundCollider(), ground);
  // Ground contact is kept per wheel, so the other front wheel stays in the air.
  EXPECT_FALSE(fr->isGrounded());

  const sg::Vector3 pose{1, 2, 3};
  // A pose reported by the world takes the place of the one worked out from the object's position,
  // as suspension and steering are the world's business.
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
  // The scripted world answers with this hit whatever ray is cast, and records the query. The
  // filters are therefore checked through the recorded query, not through the outcome.
  world->setRaycastResult(given);

  sg::RaycastHit hit;
  // The last argument is the Rigidbody to leave out of the search; it must reach the world as that
  // Rigidbody's current body id.
  ASSERT_TRUE(sg::raycast(*rb, {0, 1, 0}, {0, -1, 0}, 5.0f, &hit, rb));
  EXPECT_EQ(hit.collider, ground);
  EXPECT_EQ(hit.distance, 1.0f);
  ASSERT_EQ(world->raycastQueries().size(), 1u);
  const auto& q = world->raycastQueries()[0];
  EXPECT_EQ(q.ignore, rb->body());
  EXPECT_FALSE(q.hitTriggers);
  EXPECT_EQ(q.maxDistance, 5.0f);
  EXPECT_TRUE(near(q.direction, {0, -1, 0}));

  scene().destroyNow(ground->gameObject());
  // The world still returns the old hit with the destroyed collider's user data. The cast reports
  // a hit, but the collider has to come out as null, so callers must check it even when the cast
  // succeeds.
  ASSERT_TRUE(sg::raycast(*rb, {0, 1, 0}, {0, -1, 0}, 5.0f, &hit));
  EXPECT_EQ(hit.collider, nullptr) << "a collider that is gone is not handed out";
  // An empty result stands for a ray that meets nothing.
  world->setRaycastResult(std::nullopt);
  EXPECT_FALSE(sg::raycast(*rb, {0, 1, 0}, {0, -1, 0}, 5.0f, &hit));
}

// ---- contact and trigger callbacks ----------------------------------------------------------

class ArenaTest : public ScriptedPhysicsTest {
 protected:
  // Makes three bodies: the car with its box and the sensor as two shapes, the static wall and the
  // static gate. Sensor and gate are triggers. The tags differ because they appear in the recorded
  // strings; the sensor's object gets none and shows up as "Untagged".
  void SetUp() override {
    load([this](sg::Scene& s) {
      car = s.createObject("Car");
      car->setTag("Player");
      car->addComponent<sg::Rigidbody>();
      carBox = car->addComponent<sg::BoxCollider>();
      carListener = car->addComponent<PhysicsListener>();
      sg::GameObject* sensorObj = s.createObject("Sensor", car);
      sensor = sensorObj->addComponent<sg::SphereCollider>();
      sensor->isTrigger = true;
      // The sensor's object and the car both have a listener, so a test can see that a child's
      // trigger event reaches the two of them.
      sensorObj->addComponent<PhysicsListener>();
      wall = s.createObject("Wall");
      wall->setTag("Wall");
      wallBox = wall->addComponent<sg::BoxCollider>();
      wallListener = wall->addComponent<PhysicsListener>();
      sg::GameObject* gateObj = s.createObject("Gate");
      gateObj->setTag("Finish");
      gate = gateObj->addComponent<sg::BoxCollider>();
      gate->isTrigger = true;
      gateObj->addComponent<PhysicsListener>();
    });
  }

  // Owned by the scene, so these dangle once a callback has destroyed the object; tests that do so
  // check handles instead.
  sg::GameObject* car = nullptr;
  sg::GameObject* wall = nullptr;
  sg::BoxCollider* carBox = nullptr;
  sg::SphereCollider* sensor = nullptr;
  sg::BoxCollider* wallBox = nullptr;
  sg::BoxCollider* gate = nullptr;
  PhysicsListener* carListener = nullptr;
  PhysicsListener* wallListener = nullptr;
};

// The test cases are created before any scene is loaded, when no collider exists to point to. They
// name a collider by this enum, and side() finds the real one while the test runs.
enum class Side { CarBox, Sensor, WallBox, Gate };

struct EventCase {
  const char* name;
  sg::PhysicsEvent::Kind kind;
  // Queued first as the reporting side, so its callbacks lead the expected list.
  Side a;
  Side b;
  std::vector<std::string> expected;  // in delivery order
};
void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

class ArenaEvents : public ArenaTest, public ::testing::WithParamInterface<EventCase> {
 protected:
  sg::Collider& side(Side s) {
    switch (s) {
      case Side::CarBox:
        return *carBox;
      case Side::Sensor:
        return *sensor;
      case Side::WallBox:
        return *wallBox;
      case Side::Gate:
        return *gate;
    }
    // Not reached for the four named values; it gives the function a result on every path.
    return *carBox;
  }
};

TEST_P(ArenaEvents, ReachTheComponentsOfBothSidesOnce) {
  const EventCase& c = GetParam();
  queuePair(c.kind, side(c.a), side(c.b));
  runOneStep();
  // Compares order and number. A collider on the car itself makes one entry, as its object also
  // holds the Rigidbody. For the sensor they are two objects, so its event is heard by "Sensor"
  // and then by "Car", while the wall hears once and is told the sensor's name.
  EXPECT_EQ(heard, c.expected);
}

using K = sg::PhysicsEvent::Kind;
INSTANTIATE_TEST_SUITE_P(Cases, ArenaEvents,
                         ::testing::Values(
                             // Each side hears of the other object, with its name and tag.
                             EventCase{"CarHitsWall",
                                       K::ContactBegin,
                                       Side::CarBox,
                                       Side::WallBox,
                                       {"Car:enter:Wall:Wall", "Wall:enter:Car:Player"}},
                             EventCase{"CarLeavesWall",
                                       K::ContactEnd,
                                       Side::CarBox,
                                       Side::WallBox,
                                       {"Car:exit:Wall:Wall", "Wall:exit:Car:Player"}},
                             // The gate hears of the car and the car of the gate.
                             EventCase{"CarEntersGate",
                                       K::TriggerEnter,
                                       Side::Gate,
                                       Side::CarBox,
                                       {"Gate:trigger:Car:Player", "Car:trigger:Gate:Finish"}},
                             EventCase{"CarLeavesGate",
                                       K::TriggerExit,
                                       Side::Gate,
                                       Side::CarBox,
                                       {"Gate:untrigger:Car:Player", "Car:untrigger:Gate:Finish"}},
                             // A sensor on a child: its own object and the car's Rigidbody object hear it, once each.
                             EventCase{"SensorTouchesWall",
                                       K::TriggerEnter,
                                       Side::Sensor,
                                       Side::WallBox,
                                       {"Sensor:trigger:Wall:Wall", "Car:trigger:Wall:Wall",
                                        "Wall:trigger:Sensor:Untagged"}}),
                         [](const ::testing::TestParamInfo<EventCase>& info) { return info.param.name; });

TEST_F(ArenaTest, ContactPointsReachTheCollision) {
  // The normal is the one for the car's side, so the wall's listener must get the opposite, (0, 0,
  // 1).
  queuePair(K::ContactBegin, *carBox, *wallBox, {{{0, 0.5f, 2}, {0, 0, -1}}});
  runOneStep();
  ASSERT_EQ(carListener->contacts.size(), 1u);
  EXPECT_TRUE(near(carListener->contacts[0].point, {0, 0.5f, 2}));
  EXPECT_TRUE(near(carListener->contacts[0].normal, {0, 0, -1}));
  ASSERT_EQ(wallListener->contacts.size(), 1u);
  EXPECT_TRUE(near(wallListener->contacts[0].normal, {0, 0, 1}));
}

// A switched-off component still hears its object's contacts (a finished, switched-off car still
// takes its crash rule); a switched-off object hears nothing.
TEST_F(ArenaTest, SwitchedOffComponentsHearContactsSwitchedOffObjectsDoNot) {
  wallListener->setEnabled(false);
  queuePair(K::ContactBegin, *carBox, *wallBox);
  runOneStep();
  EXPECT_EQ(heard, (std::vector<std::string>{"Car:enter:Wall:Wall", "Wall:enter:Car:Player"}));

  // Starts the second half with an empty list, so the comparison below covers the later events
  // alone.
  heard.clear();
  // Silences the wall's own callbacks; the car must still hear that its contact with the wall
  // ended.
  wall->setActive(false);
  queuePair(K::ContactEnd, *carBox, *wallBox);
  queuePair(K::TriggerEnter, *gate, *carBox);
  // Switched off after the events were queued and before the step delivers them, and the car still
  // hears both.
  carListener->setEnabled(false);
  runOneStep();
  EXPECT_EQ(heard,
            (std::vector<std::string>{"Car:exit:Wall:Wall", "Gate:trigger:Car:Player", "Car:trigger:Gate:Finish"}));
}

// Destroys the other object inside its contact callback and reads the collision afterwards.
class DestroysThenLooks : public sg::Component {
 public:
  sg::Collision kept;
  bool sawOtherFirst = false;
  bool otherGoneAfter = false;
  void onCollisionEnter(const sg::Collision& c) override {
    // The copy is made while the wall is alive, so the last check shows that copies go empty too,
    // not just the collision passed in.
    kept = c;
    // Proves that the collision had something to show at first; otherwise the empty reads
    // afterwards would prove nothing.
    sawOtherFirst = c.other != nullptr && c.other->name() == "Wall" && c.otherCollider;
    c.other->scene()->destroyNow(*c.other);
    otherGoneAfter = c.other == nullptr && !c.otherCollider && !kept.other;
  }
};

// The collision holds handles: after the callback destroyed the other object, it and every copy
// kept of it read as nothing (under AddressSanitizer a pointer here would read freed memory).
TEST_F(ArenaTest, ACollisionOutlivingTheOtherObjectReadsAsNothing) {
  // Added after the car's own listener, so that one notes the wall before this one destroys it.
  // That explains the single entry expected below.
  auto* looker = car->addComponent<DestroysThenLooks>();
  queuePair(K::ContactBegin, *carBox, *wallBox);
  runOneStep();
  EXPECT_TRUE(looker->sawOtherFirst);
  EXPECT_TRUE(looker->otherGoneAfter);
  EXPECT_EQ(looker->kept.other, nullptr);
  EXPECT_EQ(looker->kept.otherCollider.get(), nullptr);
  EXPECT_EQ(heard, (std::vector<std::string>{"Car:enter:Wall:Wall"})) << "the wall is gone before its turn";
}

struct HavocCase {
  const char* name;
  bool wallActs;  // else the car acts
  PhysicsListener::Action action;
  std::vector<std::string> expected;
  // Counted after the step and any scene change, over the whole world.
  std::size_t bodiesAfter;
};
void PrintTo(const HavocCase& c, std::ostream* os) { *os << c.name; }

class ArenaHavoc : public ArenaTest, public ::testing::WithParamInterface<HavocCase> {};

// The wall's side of the crash is reported first, then the car's, then the gate's and the car's
// side of the gate. A second listener on the wall comes after the first.
TEST_P(ArenaHavoc, CallbacksThatDestroyOrUnloadDoNotDerailTheRest) {
  const HavocCase& c = GetParam();
  // Joins the same object after the first listener and is therefore called second, which lets a
  // case show whether delivery stops when the first one destroys the wall.
  auto* second = wall->addComponent<PhysicsListener>();
  second->label = "Wall#2";
  wallListener->label = "Wall#1";
  (c.wallActs ? wallListener : carListener)->action = c.action;
  queuePair(K::ContactBegin, *wallBox, *carBox);
  queuePair(K::TriggerEnter, *gate, *carBox);
  if (c.action == PhysicsListener::Action::LoadSceneNow) {
    sys->fixedStep(0.02f);  // a scene change right inside the dispatch
  } else {
    runOneStep();
    // One more frame after the step: a scene change asked for in a callback is done by now, and a
    // callback delivered late would appear in the list.
    rt.frame();
  }
  EXPECT_EQ(heard, c.expected);
  // The arena starts with three bodies. Destroying the wall or the car leaves two, since the car's
  // sensor is part of the car's body, and either kind of scene change leaves none.
  EXPECT_EQ(sys->bodyCount(), c.bodiesAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArenaHavoc,
    ::testing::Values(
        // Nobody acts: everyone hears everything; car, wall and gate are three bodies.
        HavocCase{"Calm",
                  false,
                  PhysicsListener::Action::None,
                  {"Wall#1:enter:Car:Player", "Wall#2:enter:Car:Player", "Car:enter:Wall:Wall",
                   "Gate:trigger:Car:Player", "Car:trigger:Gate:Finish"},
                  3},
        // The wall destroys itself: its second listener and the car's report about it are dropped.
        HavocCase{"WallDestroysItself",
                  true,
                  PhysicsListener::Action::DestroyOwnObject,
                  {"Wall#1:enter:Car:Player", "Gate:trigger:Car:Player", "Car:trigger:Gate:Finish"},
                  2},
        // The wall destroys the car: nothing more is said about the car, nor to it.
        HavocCase{"WallDestroysTheCar", true, PhysicsListener::Action::DestroyOther, {"Wall#1:enter:Car:Player"}, 2},
        // A scene change asked for in a callback happens at the end of the frame: the step's
        // callbacks all run first, and the new scene starts with no bodies of the old one.
        HavocCase{"CarLoadsASceneLater",
                  false,
                  PhysicsListener::Action::LoadSceneLater,
                  {"Wall#1:enter:Car:Player", "Wall#2:enter:Car:Player", "Car:enter:Wall:Wall",
                   "Gate:trigger:Car:Player", "Car:trigger:Gate:Finish"},
                  0},
        // A scene replaced inside the callback: nothing of the old one is called afterwards.
        HavocCase{"WallLoadsASceneNow", true, PhysicsListener::Action::LoadSceneNow, {"Wall#1:enter:Car:Player"}, 0}),
    [](const ::testing::TestParamInfo<HavocCase>& info) { return info.param.name; });

// A trigger callback that destroys the other object at once: the other side's callbacks about it
// are dropped, a handle kept from the call resolves to nothing, and the step's later callbacks
// still run (under AddressSanitizer nothing reads freed memory).
TEST_F(ArenaTest, TriggerCallbackDestroyingTheOtherNowLetsTheStepGoOn) {
  // Taken up front because the plain pointers must not be used once the objects are destroyed; a
  // handle can still be asked whether its object lives.
  const sg::Handle<sg::GameObject> carAlive(car), wallAlive(wall);
  auto* gateListener = gate->gameObject().getComponent<PhysicsListener>();
  gateListener->action = PhysicsListener::Action::DestroyOther;
  queuePair(K::TriggerEnter, *gate, *carBox);   // the gate's side first: the car goes
  queuePair(K::TriggerEnter, *sensor, *gate);   // the car's sensor went with it
  queuePair(K::TriggerEnter, *wallBox, *gate);  // the wall hears the gate, then the gate destroys it
  // Six events are queued and three are heard. The gate hears the car and destroys it, which drops
  // the car's side and both sensor events. Then the wall hears the gate, and the gate hears the
  // wall and destroys it.
  runOneStep();
  EXPECT_EQ(heard, (std::vector<std::string>{"Gate:trigger:Car:Player", "Wall:trigger:Gate:Finish",
                                             "Gate:trigger:Wall:Wall"}));
  EXPECT_FALSE(carAlive);
  EXPECT_FALSE(wallAlive);
  EXPECT_FALSE(gateListener->lastTrigger) << "the kept handle to the wall's collider is empty";
  // Only the gate is left of car, wall and gate.
  EXPECT_EQ(sys->bodyCount(), 1u);
  rt.frame();
  // The dropped events must not be kept back and delivered in a later frame.
  EXPECT_EQ(heard.size(), 3u);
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
  // Far from any count this scene can give, so the check below also fails if onDisable never runs.
  bodiesSeen = 99;
  // A class inside a function cannot use that function's ordinary local variables, which is why
  // the counter it writes to is static.
  struct BodyCounter : sg::Component {
    void onDisable() override { bodiesSeen = sg::PhysicsSystem::of(services())->bodyCount(); }
  };
  load([&](sg::Scene& s) {
    // Created first, so its onDisable runs before the other objects' components are switched off.
    // If bodies left one by one with their components, it would still see all four.
    s.createObject("Counter")->addComponent<BodyCounter>();
    sg::GameObject* car = s.createObject("Car");
    rb = car->addComponent<sg::Rigidbody>();
    car->addComponent<sg::BoxCollider>();
    wheel = s.createObject("Wheel", car)->addComponent<sg::WheelCollider>();
    ground = s.createObject("Ground")->addComponent<sg::BoxCollider>();
    gate = s.createObject("Gate")->addComponent<sg::BoxCollider>();
    gate->isTrigger = true;
    sg::GameObject* k = s.createObject("Keeper");
    keeper = k->addComponent<sg::Rigidbody>();
    k->addComponent<sg::SphereCollider>();
    rt.scenes().dontDestroyOnLoad(*k);
  });
  // Car, ground, gate and keeper. The wheel belongs to the car's body and adds none.
  ASSERT_EQ(sys->bodyCount(), 4u);
  // Ids are copied out now because the components they come from are destroyed by the load, while
  // an id can still be checked against the world.
  const std::vector<sg::BodyId> doomed{rb->body(), sys->bodyOf(*ground), sys->bodyOf(*gate)};
  const sg::WheelId wheelId = wheel->wheel();
  for (sg::BodyId b : doomed) ASSERT_TRUE(world->isAlive(b));
  ASSERT_TRUE(world->isAlive(wheelId));

  ASSERT_TRUE(rt.scenes().loadNow("Empty"));
  EXPECT_EQ(bodiesSeen, 1u) << "the level's bodies leave before any of its components is switched off";
  for (sg::BodyId b : doomed) EXPECT_FALSE(world->isAlive(b));
  EXPECT_FALSE(world->isAlive(wheelId));
  EXPECT_EQ(sys->bodyCount(), 1u);
  ASSERT_TRUE(world->isAlive(keeper->body()));
  // The surviving body must still be connected to its component, not merely alive in the world.
  keeper->setVelocity({0, 5, 0});
  EXPECT_TRUE(near(world->velocity(keeper->body()), {0, 5, 0}));
  // Further steps must neither bring back a body of the old scene nor lose the persistent one.
  rt.frames(5);
  EXPECT_EQ(sys->bodyCount(), 1u);
}

TEST_F(ScriptedPhysicsTest, BodyMadeByADestroyHookDuringUnloadDoesNotOutliveTheScene) {
  // An object made while the scene goes is dropped with it, hooks or not.
  class SpawnOnDestroy : public sg::Component {
   public:
    void onDestroy() override {
      // Runs while the scene is being unloaded, so the new object joins a scene that is already
      // going away.
      sg::GameObject* o = gameObject().scene()->createObject("Debris");
      o->addComponent<sg::Rigidbody>();
      o->addComponent<sg::BoxCollider>();
    }
  };
  load([](sg::Scene& s) { s.createObject("Spawner")->addComponent<SpawnOnDestroy>(); });
  ASSERT_TRUE(rt.scenes().loadNow("Empty"));
  // If the Rigidbody and collider had survived the unload, this sync would build a body for them
  // and the count would be 1.
  sys->sync();
  EXPECT_EQ(sys->bodyCount(), 0u);
}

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
  // Loaded before physics is installed, so the components are enabled with no system there to
  // register with.
  ASSERT_TRUE(rt.scenes().loadNow("Level"));
  auto w = std::make_unique<sg::ScriptedPhysicsWorld>();
  sg::ScriptedPhysicsWorld* world = w.get();
  sg::PhysicsSystem& sys = sg::installPhysics(rt, std::move(w));
  sys.sync();
  // The car and the ground: the system has to look up components that are already active, not just
  // those enabled from now on.
  EXPECT_EQ(sys.bodyCount(), 2u);
  EXPECT_TRUE(world->isAlive(rb->body()));
  EXPECT_EQ(sg::PhysicsSystem::of(rt), &sys);
}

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
  // Confirms the starting point: nothing was installed, so the calls below have no world to reach.
  EXPECT_EQ(sg::PhysicsSystem::of(rt), nullptr);
  rb->setVelocity({5, 5, 5});
  rb->addForce({1, 0, 0});
  // The velocity set above has nowhere to go, and reading it gives zero.
  EXPECT_TRUE(near(rb->velocity(), {}));
  // Without a body, the position is read from the transform, and setPosition below writes there as
  // well.
  EXPECT_TRUE(near(rb->position(), {1, 2, 3}));
  rb->setPosition({0, 0, 9});
  EXPECT_TRUE(near(rb->transform().position(), {0, 0, 9}));
  wheel->setMotorTorque(100);
  // Unlike the velocity, a wheel input is kept in the component and can be read back without a
  // world.
  EXPECT_EQ(wheel->motorTorque(), 100.0f);
  EXPECT_FALSE(wheel->isGrounded());
  sg::WheelHit hit;
  EXPECT_FALSE(wheel->getGroundHit(hit));
  sg::Vector3 p;
  sg::Quaternion q;
  wheel->getWorldPose(p, q);
  // Worked out from the transforms: the car is now at (0, 0, 9) and not turned, so the wheel's
  // offset (1, 0, 0) puts it at (1, 0, 9).
  EXPECT_TRUE(near(p, {1, 0, 9}));
  EXPECT_FALSE(sg::raycast(*rb, {0, 10, 0}, {0, -1, 0}, 100.0f));
  // Frames must also run with no physics behind the components.
  rt.frames(3);
}

// ---- scene files ----------------------------------------------------------------------------

TEST(PhysicsComponentFields, SceneFilesSetThem) {
  sg::Runtime rt{sg::PrefsStore::inMemory()};
  rt.log().setEcho(false);
  // The folder does not have to exist, because the scene is built from the text below and refers
  // to no asset files.
  const sg::Assets assets("/nonexistent");
  const std::string text = R"({"objects": [
    {"name": "Car", "components": [
      {"type": "Rigidbody", "fields": {"mass": 1500, "drag": 0.1, "angularDrag": 0.5, "isKinematic": true,
                                       "continuous": true}},
      {"type": "BoxCollider", "fields": {"isTrigger": true, "center": [0, 0.5, 0], "size": [2, 1, 4], "friction": 0.3}},
      {"type": "SphereCollider", "fields": {"radius": 0.7}},
      {"type": "CapsuleCollider", "fields": {"radius": 0.2, "height": 1.5}}],
     "children": [{"name": "Wheel", "components": [
      {"type": "WheelCollider", "fields": {"radius": 0.35, "suspensionDistance": 0.2, "suspensionSpring": 20000,
                                           "suspensionDamper": 3000, "forwardFriction": 1.2, "sidewaysFriction": 0.9}}]}]},
    {"name": "Ramp", "components": [
      {"type": "MeshCollider", "fields": {"vertices": [[0,0,0], [1,0,0], [0,1,1]], "triangles": [0, 1, 2]}}]}]})";
  std::string error;
  std::unique_ptr<sg::Scene> s = assets.buildSceneFromText(rt, "Level", 0, text, "Level.json", error);
  ASSERT_NE(s, nullptr) << error;
  sg::GameObject* car = s->findAny("Car");
  auto* rb = car->getComponent<sg::Rigidbody>();
  // Whole numbers such as 1500 are exact as a float and can be compared directly. Values like 0.1
  // are not, so those checks allow a few units of rounding.
  EXPECT_EQ(rb->mass, 1500.0f);
  EXPECT_FLOAT_EQ(rb->drag, 0.1f);
  EXPECT_FLOAT_EQ(rb->angularDrag, 0.5f);
  EXPECT_TRUE(rb->isKinematic);
  EXPECT_TRUE(rb->continuous);
  auto* box = car->getComponent<sg::BoxCollider>();
  EXPECT_TRUE(box->isTrigger);
  EXPECT_TRUE(near(box->center, {0, 0.5f, 0}));
  EXPECT_TRUE(near(box->size, {2, 1, 4}));
  EXPECT_FLOAT_EQ(box->friction, 0.3f);
  EXPECT_FLOAT_EQ(car->getComponent<sg::SphereCollider>()->radius, 0.7f);
  EXPECT_FLOAT_EQ(car->getComponent<sg::CapsuleCollider>()->height, 1.5f);
  // Found by its path, as the wheel is a child of the car in the scene text.
  auto* wheel = s->findAny("Car/Wheel")->getComponent<sg::WheelCollider>();
  EXPECT_FLOAT_EQ(wheel->radius, 0.35f);
  EXPECT_FLOAT_EQ(wheel->suspensionDistance, 0.2f);
  EXPECT_FLOAT_EQ(wheel->suspensionSpring, 20000.0f);
  EXPECT_FLOAT_EQ(wheel->suspensionDamper, 3000.0f);
  EXPECT_FLOAT_EQ(wheel->forwardFriction, 1.2f);
  EXPECT_FLOAT_EQ(wheel->sidewaysFriction, 0.9f);
  auto* mesh = s->findAny("Ramp")->getComponent<sg::MeshCollider>();
  ASSERT_EQ(mesh->vertices.size(), 3u);
  EXPECT_TRUE(near(mesh->vertices[2], {0, 1, 1}));
  EXPECT_EQ(mesh->triangles, (std::vector<int>{0, 1, 2}));
}

TEST(MeshColliderShape, DropsTrianglesWithCornersThatDoNotExist) {
  // Stands alone, with no object or scene: shape() works from the component's fields.
  sg::MeshCollider mesh;
  mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
  // With four vertices, valid corners are 0 to 3. Read in threes, (0, 1, 2) stays, (1, 3, 7) goes
  // for the 7, (2, -1, 3) goes for the -1, (1, 3, 2) stays, and the final 0 is not a full
  // triangle.
  mesh.triangles = {0, 1, 2, 1, 3, 7, 2, -1, 3, 1, 3, 2, 0};  // bad, bad, good, and a stray index
  const sg::ShapeDesc s = mesh.shape();
  EXPECT_EQ(s.kind, sg::ShapeDesc::Kind::Mesh);
  EXPECT_EQ(s.indices, (std::vector<uint32_t>{0, 1, 2, 1, 3, 2}));
  // Vertices are passed on in full, so the indices of the remaining triangles keep their meaning.
  EXPECT_EQ(s.vertices.size(), 4u);
}

// ---- on Bullet ------------------------------------------------------------------------------

class BulletPhysicsTest : public ::testing::Test {
 protected:
  BulletPhysicsTest() {
    heard.clear();
    rt.log().setEcho(false);
    rt.setPhysics(sg::makePhysicsSystem(rt));
  }

  // A 40 x 40 ground slab whose top is at y = 0.5, and a 1 m box above it.
  void loadGroundAndBox(const sg::Vector3& boxAt) {
    // The position is captured by value because the builder is stored with the runtime and can
    // outlive this call's argument.
    rt.scenes().registerScene("Level", [this, boxAt](sg::Scene& s) {
      sg::GameObject* ground = s.createObject("Ground");
      ground->setTag("Road");
      ground->addComponent<sg::BoxCollider>()->size = {40, 1, 40};
      box = s.createObject("Box");
      box->transform().setPosition(boxAt);
      rb = box->addComponent<sg::Rigidbody>();
      rb->mass = 10.0f;
      box->addComponent<sg::BoxCollider>();
      // The box has the only listener here, so a contact with the ground gives an entry from the
      // box's side alone.
      box->addComponent<PhysicsListener>();
    });
    // A failure here returns from this helper, not from the test that called it.
    ASSERT_TRUE(rt.scenes().loadNow("Level"));
  }

  // Counts 60 frames to a second and drops any fraction, so 0.3 becomes 18 frames and 0.5 becomes
  // 30.
  void runSeconds(float s) { rt.frames(static_cast<int>(s * 60.0f)); }

  sg::Runtime rt{sg::PrefsStore::inMemory()};
  sg::GameObject* box = nullptr;
  sg::Rigidbody* rb = nullptr;
};

TEST_F(BulletPhysicsTest, BoxFallsOntoTheGroundAndRestsThere) {
  loadGroundAndBox({0, 3, 0});
  runSeconds(0.3f);
  // A loose bound: falling freely at 9.81 for 0.3 seconds covers about 0.44, from 3 down to about
  // 2.56.
  EXPECT_LT(box->transform().position().y, 2.8f) << "it falls";
  runSeconds(2.7f);
  const sg::Vector3 p = box->transform().position();
  // The slab's top is at 0.5 and the box reaches 0.5 below its centre, so it rests with the centre
  // at 1. The tolerance leaves room for the small gap or overlap a contact solver settles at.
  EXPECT_NEAR(p.y, 1.0f, 0.05f) << str(p);
  EXPECT_NEAR(p.x, 0.0f, 0.01f);
  EXPECT_NEAR(p.z, 0.0f, 0.01f);
  EXPECT_LT(rb->velocity().magnitude(), 0.05f);
  EXPECT_TRUE(near(rb->position(), p, 1e-3f));
  ASSERT_FALSE(heard.empty());
  // Just the first entry is checked, because a box that bounces may lose and regain contact later.
  EXPECT_EQ(heard.front(), "Box:enter:Ground:Road");
}

TEST_F(BulletPhysicsTest, DynamicBodyMovedByItsTransformEndsUpThere) {
  loadGroundAndBox({0, 1, 0});
  // Lets the box settle, so that the move below hits a body whose pose is being written to the
  // transform by the simulation.
  runSeconds(1.0f);
  // The same height and still over the slab, which reaches 20 units each way, so the box neither
  // falls nor drops off after the move.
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
    g->isTrigger = true;
    // Centred at z = 5 and 0.2 thick, the gate spans 4.9 to 5.1. In height it covers 0 to 4, so a
    // box flying at height 2 goes through the middle.
    g->size = {4, 4, 0.2f};
    gate->addComponent<PhysicsListener>();
    box = s.createObject("Box");
    box->setTag("Player");
    box->transform().setPosition({0, 2, 0});
    rb = box->addComponent<sg::Rigidbody>();
    box->addComponent<sg::BoxCollider>();
    box->addComponent<PhysicsListener>();
  });
  ASSERT_TRUE(rt.scenes().loadNow("Level"));
  // Without gravity the box flies straight on, so the times below follow from its speed alone.
  sg::PhysicsSystem::of(rt)->world().setGravity({0, 0, 0});
  rb->setVelocity({0, 0, 10});
  // At speed 10 the box is at about z = 3 with its front at 3.5, short of the gate. It touches
  // when its centre reaches 4.4, after 0.44 seconds, and is clear at 5.6, after 0.56.
  runSeconds(0.3f);
  EXPECT_TRUE(heard.empty()) << "not there yet";
  runSeconds(0.5f);
  // Both sides of the pair hear it in the same step; which side first is the world's order.
  ASSERT_EQ(heard.size(), 4u);
  // The entries are sorted within each pair, which hides who heard first, while the split into
  // halves still requires both enters to come before both exits.
  std::vector<std::string> enter(heard.begin(), heard.begin() + 2);
  std::vector<std::string> exit(heard.begin() + 2, heard.end());
  std::sort(enter.begin(), enter.end());
  std::sort(exit.begin(), exit.end());
  EXPECT_EQ(enter, (std::vector<std::string>{"Box:trigger:FinishGate:Finish", "FinishGate:trigger:Box:Player"}));
  EXPECT_EQ(exit, (std::vector<std::string>{"Box:untrigger:FinishGate:Finish", "FinishGate:untrigger:Box:Player"}));
  // After 0.8 seconds the centre is near z = 8; a solid gate would have held it at about 4.4.
  EXPECT_GT(box->transform().position().z, 6.0f) << "a trigger does not stop it";
}

}  // namespace
