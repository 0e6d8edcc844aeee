// The physics components' designer values: set by scene files, and set at run time through
// the setters or the registry, after which the next step sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/assets/assets.h"
#include "platform/physics/physics_components_test_support.h"
#include "platform/physics/physics_set_field.h"

namespace {

using namespace physics_test;

// ---- scene files ----------------------------------------------------------------------------

TEST(PhysicsComponentFields, SceneFilesSetThem) {
  // This runtime never gets installPhysics called on it, so the checks below read the values back
  // from the components themselves, not from a physics world.
  sg::Runtime rt{sg::PrefsStore::inMemory()};
  rt.log().setEcho(false);
  // The scene is handed over as text, so the asset root can be a path that does not exist.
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
  // A null result carries its reason in error. The ASSERT stops the test here, because every later
  // line reaches through s.
  std::unique_ptr<sg::Scene> s = assets.buildSceneFromText(rt, "Level", 0, text, "Level.json", error);
  ASSERT_NE(s, nullptr) << error;
  sg::GameObject* car = s->findAny("Car");
  auto* rb = car->getComponent<sg::Rigidbody>();
  // 1500 has an exact float form and can be compared with EXPECT_EQ. Decimals such as 0.1 have
  // none, so the fractional fields use EXPECT_FLOAT_EQ, which allows a few units in the last
  // place.
  EXPECT_EQ(rb->mass(), 1500.0f);
  EXPECT_FLOAT_EQ(rb->drag(), 0.1f);
  EXPECT_FLOAT_EQ(rb->angularDrag(), 0.5f);
  EXPECT_TRUE(rb->kinematic());
  EXPECT_TRUE(rb->continuous());
  auto* box = car->getComponent<sg::BoxCollider>();
  EXPECT_TRUE(box->isTrigger());
  EXPECT_TRUE(near(box->center(), {0, 0.5f, 0}));
  EXPECT_TRUE(near(box->size(), {2, 1, 4}));
  EXPECT_FLOAT_EQ(box->friction(), 0.3f);
  EXPECT_FLOAT_EQ(car->getComponent<sg::SphereCollider>()->radius(), 0.7f);
  EXPECT_FLOAT_EQ(car->getComponent<sg::CapsuleCollider>()->height(), 1.5f);
  // The wheel is a child in the JSON, so finding it by the path "Car/Wheel" also shows that nested
  // objects are built and get their fields.
  auto* wheel = s->findAny("Car/Wheel")->getComponent<sg::WheelCollider>();
  EXPECT_FLOAT_EQ(wheel->radius(), 0.35f);
  EXPECT_FLOAT_EQ(wheel->suspensionDistance(), 0.2f);
  EXPECT_FLOAT_EQ(wheel->suspensionSpring(), 20000.0f);
  EXPECT_FLOAT_EQ(wheel->suspensionDamper(), 3000.0f);
  EXPECT_FLOAT_EQ(wheel->forwardFriction(), 1.2f);
  EXPECT_FLOAT_EQ(wheel->sidewaysFriction(), 0.9f);
  auto* mesh = s->findAny("Ramp")->getComponent<sg::MeshCollider>();
  // The size must be certain before the next line indexes corner 2, hence ASSERT and not EXPECT.
  ASSERT_EQ(mesh->vertices().size(), 3u);
  EXPECT_TRUE(near(mesh->vertices()[2], {0, 1, 1}));
  EXPECT_EQ(mesh->triangles(), (std::vector<int>{0, 1, 2}));
}

TEST(MeshColliderShape, DropsTrianglesWithCornersThatDoNotExist) {
  // The collider stands alone, with no game object or scene, because shape() is asked directly for
  // its description.
  sg::MeshCollider mesh;
  mesh.setVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}});
  // The 13 indices are read in threes against four vertices, so valid corners are 0 to 3. (0,1,2)
  // stays, (1,3,7) goes because 7 is past the end, (2,-1,3) goes because of the negative corner,
  // (1,3,2) stays, and the last 0 has no partners to form a triangle.
  mesh.setTriangles({0, 1, 2, 1, 3, 7, 2, -1, 3, 1, 3, 2, 0});  // bad, bad, good, and a stray index
  const sg::ShapeDesc s = mesh.shape();
  EXPECT_EQ(s.kind, sg::ShapeDesc::Kind::Mesh);
  // A bad corner removes its whole triple, while the triples around it keep their order and corner
  // numbers. The result is unsigned, so a negative index has to be gone before the conversion.
  EXPECT_EQ(s.indices, (std::vector<uint32_t>{0, 1, 2, 1, 3, 2}));
  // Vertices are kept even when triangles are dropped; otherwise the surviving indices would point
  // at the wrong corners.
  EXPECT_EQ(s.vertices.size(), 4u);
}

// ---- values set at run time ------------------------------------------------------------------

// A car (Rigidbody, box, capsule cab, sphere nose, one wheel) and a static mesh ramp, every part
// switched on and in the world before a value changes.
class RunTimeValues : public ScriptedPhysicsTest {
 public:
  // The pointers are filled in while load() runs the lambda, and they belong to the scene's
  // objects. They are usable only after SetUp and while that scene stays loaded.
  void SetUp() override {
    load([this](sg::Scene& s) {
      sg::GameObject* car = s.createObject("Car");
      rb = car->addComponent<sg::Rigidbody>();
      box = car->addComponent<sg::BoxCollider>();
      cab = s.createObject("Cab", car)->addComponent<sg::CapsuleCollider>();
      nose = s.createObject("Nose", car)->addComponent<sg::SphereCollider>();
      wheel = s.createObject("Wheel", car)->addComponent<sg::WheelCollider>();
      ramp = s.createObject("Ramp")->addComponent<sg::MeshCollider>();
      ramp->setVertices({{0, 0, 0}, {4, 0, 0}, {0, 1, 4}});
      ramp->setTriangles({0, 1, 2});
    });
    // load() has already synced the components. Running a full step as well means each test
    // changes its value on parts the world has already stepped with, not on parts still being set
    // up.
    runOneStep();
  }

  // What the world now holds for the parts.
  struct Seen {
    // These are references into the world's own descriptions, so a Seen is built for one check and
    // must not be kept across a step.
    const sg::BodyDesc& car;
    const sg::BodyDesc& ramp;
    const sg::WheelDesc& wheel;
    bool kinematic;
    // Looks a shape up by kind, so the order of the car's shapes does not matter. This relies on
    // the car's body carrying one box, one capsule and one sphere, the last two coming from the
    // child objects Cab and Nose. Ask only for those three kinds.
    const sg::ShapeDesc& shape(sg::ShapeDesc::Kind kind) const {
      return *std::find_if(car.shapes.begin(), car.shapes.end(),
                           [&](const sg::ShapeDesc& d) { return d.kind == kind; });
    }
  };
  // Fetches the descriptions afresh on every call, so the answer stays right even if a change gave
  // a part a new body. If a body or the wheel is missing the result is false and check is not
  // called, so the predicates need no null tests of their own.
  bool holds(const std::function<bool(const Seen&)>& check) const {
    const sg::BodyDesc* car = world->bodyDesc(rb->body());
    // The ramp has no Rigidbody to ask for a body, so the physics system is asked which body its
    // collider belongs to.
    const sg::BodyDesc* ground = world->bodyDesc(sys->bodyOf(*ramp));
    const sg::WheelDesc* w = world->wheelDesc(wheel->wheel());
    // The kinematic state is asked of the world by body id, unlike the other values, which are
    // read from the descriptions.
    return car && ground && w && check(Seen{*car, *ground, *w, world->isKinematic(rb->body())});
  }

  sg::Rigidbody* rb = nullptr;
  sg::BoxCollider* box = nullptr;
  sg::CapsuleCollider* cab = nullptr;
  sg::SphereCollider* nose = nullptr;
  sg::WheelCollider* wheel = nullptr;
  sg::MeshCollider* ramp = nullptr;
};

// One row of the table. The setter call and the json text must give the same value, since one
// predicate judges both, and that value must differ from what SetUp leaves in the world.
struct ValueCase {
  const char* type;
  const char* field;  // as scene files and scripts name it
  const char* json;   // the same value as a scene file gives it
  // Takes the fixture and returns the component later, because the table is built before any
  // fixture exists and so cannot hold component pointers.
  std::function<sg::Component&(RunTimeValues&)> part;
  std::function<void(RunTimeValues&)> set;  // through the setter
  std::function<bool(const RunTimeValues::Seen&)> seen;
};
// GoogleTest finds this by argument-dependent lookup and prints the field name for a parameter,
// where it would otherwise dump the struct's raw bytes.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.field; }

enum class Way { Setter, Registry };
// The base fixture is already a testing::Test, so only the parameter interface is mixed in;
// TestWithParam would bring in a second Test base.
class RunTimeValue : public RunTimeValues, public ::testing::WithParamInterface<std::tuple<ValueCase, Way>> {};

// Whichever way a value is set after its part is switched on, the next step has the world use it.
TEST_P(RunTimeValue, ReachesTheWorldByTheNextStep) {
  const auto& [c, way] = GetParam();
  // Without this check, a row whose value equals the starting one would pass even if the change
  // never reached the world.
  ASSERT_FALSE(holds(c.seen)) << "the value must differ from the start";
  // Both branches change the component only. Nothing here calls sync(), so the step that follows
  // has to carry the change over by itself.
  if (way == Way::Setter)
    c.set(*this);
  else
    setField(c.part(*this), c.field, c.json);
  // Runs frames until the step count moves, since a single frame need not contain a physics step.
  runOneStep();
  EXPECT_TRUE(holds(c.seen));
}

using Kind = sg::ShapeDesc::Kind;
using V = RunTimeValues;
using S = RunTimeValues::Seen;

// Combine pairs each of the 20 rows with both ways, giving 40 tests. Single numbers are compared
// exactly, so the text "0.2" has to arrive as the same float as 0.2f; vectors go through near().
INSTANTIATE_TEST_SUITE_P(
    Fields, RunTimeValue,
    ::testing::Combine(
        ::testing::Values(
            ValueCase{"Rigidbody", "mass", "900", [](V& t) -> sg::Component& { return *t.rb; },
                      [](V& t) { t.rb->setMass(900); }, [](const S& s) { return s.car.mass == 900.0f; }},
            ValueCase{"Rigidbody", "drag", "0.25", [](V& t) -> sg::Component& { return *t.rb; },
                      [](V& t) { t.rb->setDrag(0.25f); }, [](const S& s) { return s.car.linearDamping == 0.25f; }},
            ValueCase{"Rigidbody", "angularDrag", "0.75", [](V& t) -> sg::Component& { return *t.rb; },
                      [](V& t) { t.rb->setAngularDrag(0.75f); },
                      [](const S& s) { return s.car.angularDamping == 0.75f; }},
            ValueCase{"Rigidbody", "isKinematic", "true", [](V& t) -> sg::Component& { return *t.rb; },
                      [](V& t) { t.rb->setKinematic(true); }, [](const S& s) { return s.kinematic; }},
            ValueCase{"Rigidbody", "continuous", "true", [](V& t) -> sg::Component& { return *t.rb; },
                      [](V& t) { t.rb->setContinuous(true); }, [](const S& s) { return s.car.continuous; }},
            ValueCase{"BoxCollider", "isTrigger", "true", [](V& t) -> sg::Component& { return *t.box; },
                      [](V& t) { t.box->setTrigger(true); }, [](const S& s) { return s.shape(Kind::Box).isTrigger; }},
            ValueCase{"BoxCollider", "center", "[0, 0.5, 0]", [](V& t) -> sg::Component& { return *t.box; },
                      [](V& t) {
                        t.box->setCenter({0, 0.5f, 0});
                      },
                      [](const S& s) {
                        // The box sits on the car object itself, so its centre appears unchanged
                        // as the shape's local position.
                        return near(s.shape(Kind::Box).localPosition, {0, 0.5f, 0});
                      }},
            ValueCase{"BoxCollider", "friction", "0.2", [](V& t) -> sg::Component& { return *t.box; },
                      [](V& t) { t.box->setFriction(0.2f); }, [](const S& s) { return s.car.friction == 0.2f; }},
            ValueCase{"BoxCollider", "size", "[2, 1, 4]", [](V& t) -> sg::Component& { return *t.box; },
                      [](V& t) {
                        t.box->setSize({2, 1, 4});
                      },
                      [](const S& s) {
                        // The component takes full edge lengths while the world's shape holds half
                        // of each: 2, 1, 4 becomes 1, 0.5, 2.
                        return near(s.shape(Kind::Box).halfExtents, {1, 0.5f, 2});
                      }},
            ValueCase{"SphereCollider", "radius", "0.9", [](V& t) -> sg::Component& { return *t.nose; },
                      [](V& t) { t.nose->setRadius(0.9f); },
                      [](const S& s) { return s.shape(Kind::Sphere).radius == 0.9f; }},
            ValueCase{"CapsuleCollider", "radius", "0.3", [](V& t) -> sg::Component& { return *t.cab; },
                      [](V& t) { t.cab->setRadius(0.3f); },
                      [](const S& s) { return s.shape(Kind::Capsule).radius == 0.3f; }},
            ValueCase{"CapsuleCollider", "height", "3", [](V& t) -> sg::Component& { return *t.cab; },
                      [](V& t) { t.cab->setHeight(3); },
                      [](const S& s) { return s.shape(Kind::Capsule).height == 3.0f; }},
            ValueCase{"MeshCollider", "vertices", "[[0, 0, 0], [4, 0, 0], [0, 2, 4]]",
                      [](V& t) -> sg::Component& { return *t.ramp; },
                      [](V& t) {
                        t.ramp->setVertices({{0, 0, 0}, {4, 0, 0}, {0, 2, 4}});
                      },
                      [](const S& s) {
                        // Only the third corner differs from SetUp, its y going from 1 to 2, so
                        // that corner alone tells old from new. The mesh is the ramp's one
                        // collider, hence shape 0.
                        return near(s.ramp.shapes[0].vertices[2], {0, 2, 4});
                      }},
            ValueCase{"MeshCollider", "triangles", "[0, 2, 1]", [](V& t) -> sg::Component& { return *t.ramp; },
                      [](V& t) {
                        t.ramp->setTriangles({0, 2, 1});
                      },
                      [](const S& s) {
                        // The same three corners in the opposite winding. All are in range, so
                        // none is dropped and the order must come through exactly.
                        return s.ramp.shapes[0].indices == std::vector<uint32_t>{0, 2, 1};
                      }},
            ValueCase{"WheelCollider", "radius", "0.45", [](V& t) -> sg::Component& { return *t.wheel; },
                      [](V& t) { t.wheel->setRadius(0.45f); }, [](const S& s) { return s.wheel.radius == 0.45f; }},
            ValueCase{"WheelCollider", "suspensionDistance", "0.5", [](V& t) -> sg::Component& { return *t.wheel; },
                      [](V& t) { t.wheel->setSuspensionDistance(0.5f); },
                      [](const S& s) { return s.wheel.suspensionDistance == 0.5f; }},
            ValueCase{"WheelCollider", "suspensionSpring", "20000", [](V& t) -> sg::Component& { return *t.wheel; },
                      [](V& t) { t.wheel->setSuspensionSpring(20000); },
                      [](const S& s) { return s.wheel.suspensionSpring == 20000.0f; }},
            ValueCase{"WheelCollider", "suspensionDamper", "3000", [](V& t) -> sg::Component& { return *t.wheel; },
                      [](V& t) { t.wheel->setSuspensionDamper(3000); },
                      [](const S& s) { return s.wheel.suspensionDamper == 3000.0f; }},
            ValueCase{"WheelCollider", "forwardFriction", "1.5", [](V& t) -> sg::Component& { return *t.wheel; },
                      [](V& t) { t.wheel->setForwardFriction(1.5f); },
                      [](const S& s) { return s.wheel.forwardFriction == 1.5f; }},
            ValueCase{"WheelCollider", "sidewaysFriction", "0.5", [](V& t) -> sg::Component& { return *t.wheel; },
                      [](V& t) { t.wheel->setSidewaysFriction(0.5f); },
                      [](const S& s) { return s.wheel.sidewaysFriction == 0.5f; }}),
        ::testing::Values(Way::Setter, Way::Registry)),
    [](const ::testing::TestParamInfo<std::tuple<ValueCase, Way>>& info) {
      // Test names must be unique, and "radius" occurs on the sphere, the capsule and the wheel,
      // so the type goes in front and the way behind, as in SphereCollider_radius_BySetter. Only
      // letters, digits and underscores are used, as GoogleTest requires.
      const ValueCase& c = std::get<0>(info.param);
      return std::string(c.type) + "_" + c.field +
             (std::get<1>(info.param) == Way::Setter ? "_BySetter" : "_ByRegistry");
    });

}  // namespace
