/*
 * Checks that a handle stores an object's id, an index plus a generation, and looks the object up
 * afresh on each use, so it turns null once the object dies instead of dangling. Plain objects
 * cover null ids, slot reuse and the live count without a runtime. The fixture-based tests start a
 * runtime with scene A loaded and follow handles through destruction at the end of a frame,
 * immediate destruction and a scene change.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/core/type_registry.h"
#include "platform/prefs/prefs_store.h"
#include "platform/runtime/runtime.h"

namespace {

class Marker : public sg::Component {
 public:
  // Being static, it outlives each test's runtime and scenes, so a test that sets it should reset
  // it before ending.
  static sg::Handle<Marker> Static;  // a class-wide service field, as the game keeps them
};
sg::Handle<Marker> Marker::Static;
SG_COMPONENT(Marker) { t.staticField("Static", &Marker::Static); }

// Every test starts with A active, holding one Marker on "Service"; B is empty, so loading it
// leaves no Marker to find.
struct HandleTest : ::testing::Test {
  sg::Runtime rt{sg::PrefsStore::inMemory()};
  void SetUp() override {
    rt.log().setEcho(false);
    rt.scenes().registerScene("A", [](sg::Scene& s) { s.createObject("Service")->addComponent<Marker>(); });
    rt.scenes().registerScene("B", [](sg::Scene&) {});
    ASSERT_TRUE(rt.scenes().loadNow("A"));
  }
  // Dereferences the active scene unchecked, so it relies on the load in SetUp having succeeded.
  sg::Scene& scene() { return *rt.scenes().activeScene(); }
};

TEST(Handle, NullHandlesResolveToNothing) {
  const sg::Handle<sg::GameObject> byDefault;
  const sg::Handle<sg::GameObject> fromNull(nullptr);
  sg::GameObject* none = nullptr;
  const sg::Handle<sg::GameObject> fromNullPointer(none);
  for (const auto* h : {&byDefault, &fromNull, &fromNullPointer}) {
    EXPECT_EQ(h->get(), nullptr);
    EXPECT_FALSE(*h);
    EXPECT_TRUE(h->id().isNull());
  }
  EXPECT_EQ(sg::Object::resolve(sg::ObjectId{}), nullptr);
  EXPECT_EQ(sg::Object::resolve(sg::ObjectId{0xFFFFFFu, 1}), nullptr) << "an index past the table";
}

TEST(Handle, SlotReuseWithANewGenerationDoesNotResurrectAnOldHandle) {
  auto first = std::make_unique<sg::Object>();
  const sg::Handle<sg::Object> old(first.get());
  const sg::ObjectId oldId = first->id();
  EXPECT_EQ(old.get(), first.get());
  first.reset();
  EXPECT_EQ(old.get(), nullptr);
  // The freed slot is the next one handed out; only the generation tells the two apart.
  auto second = std::make_unique<sg::Object>();
  // Asserted rather than expected: if the second object landed in another slot, the checks below
  // would pass without testing reuse.
  ASSERT_EQ(second->id().index, oldId.index);
  EXPECT_NE(second->id().generation, oldId.generation);
  EXPECT_FALSE(second->id().isNull());
  EXPECT_EQ(old.get(), nullptr) << "the old handle must not see the new occupant";
  EXPECT_FALSE(old == sg::Handle<sg::Object>(second.get()));
  // Many lives in the same slot: every earlier handle stays dead, the current one lives.
  std::vector<sg::Handle<sg::Object>> dead{old};
  // Each pass stores a handle to the current occupant before killing it, so the list ends with 101
  // dead handles: the first one plus 100 from here.
  for (int k = 0; k < 100; ++k) {
    dead.emplace_back(second.get());
    second.reset();
    second = std::make_unique<sg::Object>();
    ASSERT_EQ(second->id().index, oldId.index);
  }
  for (const auto& h : dead) EXPECT_EQ(h.get(), nullptr);
  EXPECT_EQ(sg::Handle<sg::Object>(second.get()).get(), second.get());
}

TEST(Handle, LiveCountReturnsToWhereItWas) {
  // Measured against a starting count, since other objects may already be alive in the process.
  const std::size_t before = sg::Object::liveCount();
  {
    std::vector<std::unique_ptr<sg::Object>> many;
    for (int k = 0; k < 50; ++k) many.push_back(std::make_unique<sg::Object>());
    EXPECT_EQ(sg::Object::liveCount(), before + 50);
  }
  EXPECT_EQ(sg::Object::liveCount(), before);
}

TEST_F(HandleTest, DeferredDestroyKillsObjectChildrenAndComponentsAtTheEndOfTheFrame) {
  sg::GameObject* car = scene().createObject("Car");
  sg::GameObject* wheel = scene().createObject("Wheel", car);
  const sg::Handle<sg::GameObject> hCar(car), hWheel(wheel);
  const sg::Handle<Marker> hMarker(wheel->addComponent<Marker>());
  EXPECT_EQ(hCar.get(), car);
  EXPECT_TRUE(hCar == car);
  EXPECT_EQ(hMarker->gameObject().name(), "Wheel");
  // Only the car is destroyed by name; the wheel goes as its child, and the Marker goes with the
  // wheel.
  scene().destroy(*car);
  EXPECT_EQ(hWheel.get(), wheel) << "alive until the end of the frame";
  rt.frame();
  EXPECT_FALSE(hCar);
  EXPECT_FALSE(hWheel);
  EXPECT_FALSE(hMarker);
  // Called by name to look at the returned pointer itself; writing a member access here would
  // dereference null.
  EXPECT_EQ(hMarker.operator->(), nullptr);
}

TEST_F(HandleTest, DestroyingAComponentLeavesItsObject) {
  sg::GameObject* o = scene().createObject("Crate");
  const sg::Handle<Marker> a(o->addComponent<Marker>());
  const sg::Handle<Marker> b(o->addComponent<Marker>());
  // No frame runs before the checks, so the removal must be complete on return. The first Marker
  // was the one added earlier, and the lookup by type now has to find the second.
  scene().destroyNow(*a.get());
  EXPECT_FALSE(a);
  ASSERT_TRUE(b);
  EXPECT_EQ(o->getComponent<Marker>(), b.get());
  EXPECT_EQ(o->components().size(), 1u);
}

TEST_F(HandleTest, ClassWideHandleGoesNullWithItsScene) {
  Marker::Static = rt.scenes().findObjectOfType<Marker>();
  ASSERT_TRUE(Marker::Static);
  const sg::ObjectId id = Marker::Static.id();
  ASSERT_TRUE(rt.scenes().loadNow("B"));
  EXPECT_EQ(Marker::Static.get(), nullptr);
  EXPECT_EQ(Marker::Static.id(), id) << "the handle keeps its id; only resolving fails";
  // The scene comes back with a new Marker; the old handle still does not see it.
  ASSERT_TRUE(rt.scenes().loadNow("A"));
  ASSERT_NE(rt.scenes().findObjectOfType<Marker>(), nullptr);
  EXPECT_EQ(Marker::Static.get(), nullptr);
  // Unlike losing the target, a reset clears the stored id as well.
  Marker::Static.reset();
  EXPECT_TRUE(Marker::Static.id().isNull());
}

}  // namespace
