// Where widgets sit: anchored rectangles scaled with the screen, the column that widgets without
// a rectangle share, and which widget a pointer lands on.
#include "platform/ui/ui_layout.h"

#include <gtest/gtest.h>

#include "platform/core/scene.h"
#include "platform/prefs/prefs_store.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/widgets.h"

namespace {

// Every test starts with an empty scene named Menu. No frame has to run before a layout is asked,
// since it works out rectangles from the scene as it stands at the call.
struct Layout : ::testing::Test {
  sg::Runtime rt{sg::PrefsStore::inMemory()};
  void SetUp() override {
    rt.log().setEcho(false);
    rt.scenes().registerScene("Menu", [](sg::Scene&) {});
    ASSERT_TRUE(rt.scenes().loadNow("Menu"));
  }
  sg::Scene& scene() { return *rt.scenes().activeScene(); }
  // Makes a button without a rectangle, which the layout places by itself. Tests that want a fixed
  // place call anchor() on it afterwards.
  sg::GameObject* widget(const char* name, sg::GameObject* parent = nullptr) {
    sg::GameObject* o = scene().createObject(name, parent);
    o->addComponent<sg::Button>();
    return o;
  }
  // Anchors are fractions of the parent's rectangle and offsets are reference pixels added to
  // them, with y growing upwards. Only x and y matter for the results here.
  static sg::RectTransform* anchor(sg::GameObject* o, sg::Vector3 aMin, sg::Vector3 aMax, sg::Vector3 lo,
                                   sg::Vector3 hi) {
    auto* r = o->addComponent<sg::RectTransform>();
    r->anchorMin = aMin, r->anchorMax = aMax, r->offsetMin = lo, r->offsetMax = hi;
    return r;
  }
};

TEST_F(Layout, AnchorsFollowTheParentAndOffsetsScaleWithTheScreen) {
  sg::GameObject* panel = scene().createObject("Panel");
  anchor(panel, {0.5f, 0, 0}, {1, 1, 0}, {0, 0, 0}, {0, 0, 0});  // the right half
  sg::GameObject* b = widget("Corner", panel);
  anchor(b, {1, 1, 0}, {1, 1, 0}, {-100, -50, 0}, {-20, -10, 0});
  // The panel's right top corner is (1280, 720), and both anchors of the button sit on it. Its x
  // therefore runs from 1280 - 100 = 1180 to 1280 - 20 = 1260.
  const sg::ScreenRect r = sg::UiLayout(1280, 720).rectOf(*b);
  EXPECT_FLOAT_EQ(r.x0, 1180);
  EXPECT_FLOAT_EQ(r.x1, 1260);
  EXPECT_FLOAT_EQ(r.y0, 670);
  EXPECT_FLOAT_EQ(r.y1, 710);
  // Twice the reference screen: twice the offsets; a narrower one scales by its smaller side.
  const sg::ScreenRect big = sg::UiLayout(2560, 1440).rectOf(*b);
  EXPECT_FLOAT_EQ(big.x0, 2360);
  EXPECT_FLOAT_EQ(big.y1, 1420);
  // The width gives 640 / 1280 = 0.5 and the height 1136 / 720, about 1.58; the smaller one wins.
  EXPECT_FLOAT_EQ(sg::uiScale(640, 1136), 0.5f);
}

TEST_F(Layout, WidgetsWithoutARectangleShareAColumnInDrawingOrder) {
  sg::GameObject* a = widget("Play");
  sg::GameObject* b = widget("Quit");
  const sg::UiLayout layout(1280, 720);
  const sg::ScreenRect ra = layout.rectOf(*a), rb = layout.rectOf(*b);
  EXPECT_GT(ra.y0, rb.y1 - 1) << "the first one on top";
  EXPECT_FLOAT_EQ(ra.x0, rb.x0);
  EXPECT_GT(ra.height(), 20);
  std::vector<std::string> order;
  // visit has to hand out the same rectangles as rectOf, or widgets would be drawn in one place
  // and pressed in another.
  layout.visit(rt.scenes(), [&](sg::GameObject& o, const sg::ScreenRect& r) {
    order.push_back(o.name());
    EXPECT_FLOAT_EQ(r.y0, layout.rectOf(o).y0) << o.name();
  });
  EXPECT_EQ(order, (std::vector<std::string>{"Play", "Quit"}));
  // A hidden one leaves its slot to the others.
  a->setActive(false);
  // The column stays centred, so losing one of two slots lowers its top by half the distance
  // between slots. The remaining widget moves up to that new top.
  EXPECT_FLOAT_EQ(layout.rectOf(*b).y1, ra.y1 - (ra.y1 - rb.y1) / 2.0f);
}

TEST_F(Layout, OverAThreeDViewTheyLineUpAlongTheBottom) {
  sg::GameObject* a = widget("Pause");
  sg::GameObject* b = widget("Gas");
  // The third argument says that a 3D view lies behind the widgets, which turns the centred column
  // into a row at the bottom.
  const sg::UiLayout layout(1280, 720, true);
  const sg::ScreenRect ra = layout.rectOf(*a), rb = layout.rectOf(*b);
  EXPECT_FLOAT_EQ(ra.y0, rb.y0);
  EXPECT_LT(ra.y1, 720 / 4) << "the view above stays clear";
  EXPECT_LT(ra.x1, rb.x0 + 1) << "side by side, in order";
}

TEST_F(Layout, ALabelPanelWithoutButtonsOrRectanglesKeepsClearOfTheMenu) {
  sg::GameObject* menu = scene().createObject("Menu");
  sg::GameObject* play = widget("Play", menu);
  // The label's parent has neither a button nor a rectangle, so the label doesn't join the column
  // that "Play" is in.
  sg::GameObject* coins = scene().createObject("CoinDisplay");
  sg::GameObject* label = scene().createObject("TotalCoinsText", coins);
  label->addComponent<sg::Text>();
  const sg::UiLayout layout(1280, 720);
  const sg::ScreenRect r = layout.rectOf(*label);
  EXPECT_GT(r.y0, layout.rectOf(*play).y1) << "above the menu's column";
  EXPECT_GT(r.x0, 640);
  // Placed by hand, it stays where its rectangle says.
  anchor(label, {0, 0, 0}, {0, 0, 0}, {10, 10, 0}, {110, 40, 0});
  EXPECT_FLOAT_EQ(layout.rectOf(*label).x0, 10);
}

TEST_F(Layout, APointerLandsOnTheTopmostActiveWidget) {
  sg::GameObject* back = scene().createObject("Backdrop");
  anchor(back, {0, 0, 0}, {1, 1, 0}, {0, 0, 0}, {0, 0, 0});
  back->addComponent<sg::Image>();
  sg::GameObject* play = widget("Play");
  anchor(play, {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {-100, -30, 0}, {100, 30, 0});
  const sg::UiLayout layout(1280, 720);
  // Both widgets cover the centre, and the later one in the scene wins. Each deactivation below
  // uncovers the next one down, until nothing is left and the answer is null.
  EXPECT_EQ(layout.widgetAt(rt.scenes(), 640, 360), play);
  EXPECT_EQ(layout.widgetAt(rt.scenes(), 10, 10), back);
  play->setActive(false);
  EXPECT_EQ(layout.widgetAt(rt.scenes(), 640, 360), back);
  back->setActive(false);
  EXPECT_EQ(layout.widgetAt(rt.scenes(), 640, 360), nullptr);
}

TEST_F(Layout, APositionMovesTheRectangleAndARaisedWidgetTakesThePointerFirst) {
  sg::GameObject* panel = scene().createObject("Panel");
  anchor(panel, {0, 0, 0}, {1, 1, 0}, {0, 0, 0}, {0, 0, 0});
  sg::GameObject* lock = widget("Level2", panel);
  sg::RectTransform* raised = anchor(lock, {0, 0, 0}, {0, 0, 0}, {100, 100, 0}, {200, 200, 0});
  sg::GameObject* level = widget("Level2", panel);
  anchor(level, {0, 0, 0}, {0, 0, 0}, {100, 100, 0}, {200, 200, 0});
  // A slide moves the panel, and everything on it, by its position in reference pixels.
  panel->transform().setLocalPosition({-50, 20, 0});
  // The slide is added before scaling: x is (100 - 50) x 2 = 100 and y is (100 + 20) x 2 = 240.
  const sg::ScreenRect r = sg::UiLayout(2560, 1440).rectOf(*level);
  EXPECT_FLOAT_EQ(r.x0, 100);
  EXPECT_FLOAT_EQ(r.y0, 240);
  // In scene order the later widget lies on top; a draw order lifts the earlier one over it.
  const sg::UiLayout layout(1280, 720);
  // At scale 1 both buttons span x 50 to 150 and y 120 to 220, so the point lies inside both and
  // only their order decides.
  EXPECT_EQ(layout.widgetAt(rt.scenes(), 100, 180), level);
  raised->drawOrder = 1;
  EXPECT_EQ(layout.widgetAt(rt.scenes(), 100, 180), lock);
  std::vector<const sg::GameObject*> order;
  layout.visit(rt.scenes(), [&](sg::GameObject& o, const sg::ScreenRect&) { order.push_back(&o); });
  // The panel is visited too, as it has a rectangle, which makes three.
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order.back(), lock) << "drawn last";
  // A picture that is no pointer target leaves the press to the button beneath it.
  sg::GameObject* picture = scene().createObject("Picture", panel);
  // The picture is raised above the lock, so only its raycastTarget flag can let the press
  // through.
  anchor(picture, {0, 0, 0}, {0, 0, 0}, {100, 100, 0}, {200, 200, 0})->drawOrder = 2;
  picture->addComponent<sg::Image>()->raycastTarget = false;
  EXPECT_EQ(layout.widgetAt(rt.scenes(), 100, 180), lock);
}

TEST_F(Layout, ACountingLabelRollsWhatItShowsWhileItsTextChangesAtOnce) {
  sg::GameObject* o = scene().createObject("Coins");
  auto* label = o->addComponent<sg::Text>();
  label->text = "1200";
  auto* counting = o->addComponent<sg::CountingLabel>();
  counting->seconds = 0.5f;
  // The first frame takes the text as it is; there is no earlier number to roll from.
  rt.frame();
  EXPECT_EQ(counting->shown(), "1200");
  label->text = "700";
  rt.frame();
  EXPECT_EQ(counting->shown(), "1200") << "the roll starts from what was shown";
  for (int k = 0; k < 10; ++k) rt.frame();
  // After ten more frames the half-second roll is still under way, so the shown number lies
  // strictly between the two. The forty after that carry it past its end.
  const int mid = std::stoi(counting->shown());
  EXPECT_LT(mid, 1200);
  EXPECT_GT(mid, 700);
  EXPECT_EQ(label->text, "700");
  for (int k = 0; k < 40; ++k) rt.frame();
  EXPECT_EQ(counting->shown(), "700");
  label->text = "FREE ";
  rt.frame();
  EXPECT_EQ(counting->shown(), "FREE ") << "a label that is no number shows its text";
}

}  // namespace
