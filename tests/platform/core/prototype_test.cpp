// Copies of a kept object tree: what a template's later instances are made of.
#include "platform/core/prototype.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/type_registry.h"
#include "platform/ui/widgets.h"

namespace {

// Gives the copy three shapes of reference to translate: a handle to an object, a handle to a
// component and a list of handles.
class ProtoProbe : public sg::Component {
 public:
  int count = 0;
  sg::Handle<sg::GameObject> partner;
  sg::Handle<sg::Text> label;
  std::vector<sg::Handle<sg::GameObject>> parts;
  // Left out of the registration below, so a copy holds the initializer's 0 even though the test
  // sets 5 on the source.
  int notRegistered = 0;
};

SG_COMPONENT(ProtoProbe) {
  t.field("count", &ProtoProbe::count)
      .field("partner", &ProtoProbe::partner)
      .field("label", &ProtoProbe::label)
      .field("parts", &ProtoProbe::parts);
}

// Has no SG_COMPONENT block, so the registry knows nothing of it and a copy of its object comes
// without it.
class Unregistered : public sg::Component {};

TEST(Prototype, ACopyHasTheTreeItsValuesAndReferencesIntoItself) {
  auto root = std::make_unique<sg::GameObject>("Crate");
  root->setTag("Prop");
  root->transform().setLocalPosition({1, 2, 3});
  auto* probe = root->addComponent<ProtoProbe>();
  probe->count = 7;
  probe->notRegistered = 5;
  root->addComponent<Unregistered>();
  sg::GameObject* lid = root->addDetachedChild(std::make_unique<sg::GameObject>("Lid"));
  lid->setActive(false);
  lid->transform().setLocalRotation(sg::Quaternion::fromEuler(0, 90, 0));
  auto* text = lid->addComponent<sg::Text>();
  text->text = "open";
  text->setEnabled(false);
  auto* button = lid->addComponent<sg::Button>();
  // The binding on the child points up to the root, so the copy can only fill it in correctly if
  // it relates objects across the whole tree, not just downwards.
  button->onClick.push_back({sg::Handle<sg::GameObject>(root.get()), "ProtoProbe", "none", "", false});
  probe->partner = lid;
  probe->label = text;
  probe->parts = {lid, root.get()};

  // The prototype takes ownership here and root is empty afterwards. The template is read through
  // proto.root() from now on.
  sg::Prototype proto(std::move(root));
  std::unique_ptr<sg::GameObject> copy = proto.instantiate();
  ASSERT_NE(copy.get(), &proto.root());
  EXPECT_EQ(copy->name(), "Crate");
  EXPECT_EQ(copy->tag(), "Prop");
  EXPECT_EQ(copy->transform().localPosition(), (sg::Vector3{1, 2, 3}));
  sg::GameObject* copyLid = copy->findChild("Lid");
  ASSERT_NE(copyLid, nullptr);
  EXPECT_FALSE(copyLid->activeSelf());
  // Compared with the template's own rotation, not with a newly computed one, so exact equality
  // does not hang on floating-point rounding.
  EXPECT_EQ(copyLid->transform().localRotation(), proto.root().findChild("Lid")->transform().localRotation());

  auto* p = copy->getComponent<ProtoProbe>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->count, 7);
  EXPECT_EQ(p->notRegistered, 0) << "only registered fields are designer values";
  EXPECT_EQ(copy->getComponent<Unregistered>(), nullptr) << "an unregistered component is not copied";
  EXPECT_EQ(p->partner.get(), copyLid) << "a reference inside the tree points into the copy";
  auto* copyText = copyLid->getComponent<sg::Text>();
  EXPECT_EQ(p->label.get(), copyText);
  ASSERT_EQ(p->parts.size(), 2u);
  EXPECT_EQ(p->parts[0].get(), copyLid);
  EXPECT_EQ(p->parts[1].get(), copy.get());
  EXPECT_EQ(copyText->text, "open");
  EXPECT_FALSE(copyText->enabled());
  auto* copyButton = copyLid->getComponent<sg::Button>();
  ASSERT_EQ(copyButton->onClick.size(), 1u);
  EXPECT_EQ(copyButton->onClick[0].target.get(), copy.get()) << "a button binding targets the copy";
  EXPECT_EQ(copyButton->onClick[0].type, "ProtoProbe");

  // Two copies share nothing.
  std::unique_ptr<sg::GameObject> second = proto.instantiate();
  // The first copy is still alive at this point. A handle that led into it would resolve to the
  // other Lid and fail here, instead of just reading as null.
  EXPECT_EQ(second->getComponent<ProtoProbe>()->partner.get(), second->findChild("Lid"));
}

}  // namespace

namespace {

// The coin sits at local (0, 2, 0) under a parent at (10, 0, 0). The copy has no parent, so its
// own transform has to carry the sum, (10, 2, 0).
TEST(Prototype, ACopyOfALiveObjectTakesItsSubtreeAndItsWorldPose) {
  auto parent = std::make_unique<sg::GameObject>("Sounds");
  parent->transform().setLocalPosition({10, 0, 0});
  sg::GameObject* coin = parent->addDetachedChild(std::make_unique<sg::GameObject>("CoinSound"));
  coin->transform().setLocalPosition({0, 2, 0});
  sg::GameObject* outside = parent->addDetachedChild(std::make_unique<sg::GameObject>("Elsewhere"));
  auto* probe = coin->addComponent<ProtoProbe>();
  sg::GameObject* spark = coin->addDetachedChild(std::make_unique<sg::GameObject>("Spark"));
  probe->partner = spark;
  // A sibling of the coin and so not part of what is copied. This handle has to stay as it is,
  // while partner, which points below the coin, has to be translated.
  probe->parts = {outside};

  std::unique_ptr<sg::GameObject> copy = sg::Prototype::copyOf(*coin);
  EXPECT_EQ(copy->parent(), nullptr);
  EXPECT_EQ(copy->transform().position(), (sg::Vector3{10, 2, 0})) << "where the original stands";
  sg::GameObject* copySpark = copy->findChild("Spark");
  ASSERT_NE(copySpark, nullptr);
  EXPECT_NE(copySpark, spark);
  EXPECT_EQ(copy->getComponent<ProtoProbe>()->partner.get(), copySpark);
  EXPECT_EQ(copy->getComponent<ProtoProbe>()->parts[0].get(), outside) << "outside the copy: the same object";
  EXPECT_EQ(coin->findChild("Spark"), spark) << "the original is untouched";
}

}  // namespace
