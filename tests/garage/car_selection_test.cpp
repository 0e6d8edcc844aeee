/*
 * Drives the 3D garage through queued pointer input: a world point is projected to the screen and
 * queued as a press or release, and the frame that follows casts the ray through the physics
 * world. A press changes a button's look and plays a click; the release chooses the action. The
 * index of the vehicle shown is class-wide, ownership and coins live in the prefs store, and the
 * popups hide the room and bring it back, so the tests check panels, texts and store together.
 */
#include "garage/car_selection.h"

#include "frontend/menu_test_support.h"
#include "garage/unsufficent_coins.h"
#include "platform/core/settings.h"
#include "platform/input/input.h"
#include "platform/physics/physics_components.h"
#include "platform/physics/physics_system.h"
#include "platform/physics_bullet/bullet_physics.h"
#include "platform/scene3d/components.h"

namespace {

// The showroom with its camera at the origin looking along +Z, its five 3D buttons 6 units in
// front of it, six display objects, the confirmation and the insufficient-coins popup.
class ShowroomFixture : public menu_test::MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    // The physics system has to be in place before a scene opens, since the buttons are found by
    // rays against their colliders.
    rt.setPhysics(sg::makePhysicsSystem(rt));
  }
  void openShowroom(int cars = 6) {
    open([this, cars](sg::Scene& s) {
      menuPanel = panel("MainMenu", false);
      loading = panel("LevelSelection", false);
      confirmPanel = panel("ShowroomBuyPopUp", false);
      shortPanel = panel("ShowroomUnsufficentCoins", false);
      room = panel("ShowroomGarage");
      showroom = room->addComponent<carSelection>();
      sg::GameObject* cam = panel("ShowroomCamera", true, room);
      showroom->uiCamera = cam->addComponent<sg::Camera>();
      // This order is also the order of the marks in looks(). "play" and "buycar" share one place,
      // which works because only one of them is shown at a time.
      const std::pair<const char*, sg::Vector3> buttons[] = {{"next", {3, 0, 6}},
                                                             {"previous", {-3, 0, 6}},
                                                             {"play", {0, -2, 6}},
                                                             {"buycar", {0, -2, 6}},
                                                             {"wwq", {3, 2, 6}}};
      for (const auto& [name, pos] : buttons) {
        sg::GameObject* b = panel(name, true, room);
        b->transform().setLocalPosition(pos);
        b->addComponent<sg::BoxCollider>()->setSize({1.2f, 0.6f, 0.2f});
        auto* r = b->addComponent<sg::Renderer>();
        r->mainTexture = "up";
        showroom->buttonRenders.push_back(r);
      }
      // A collider that is no button, and one beyond the ray's reach.
      panel("Pillar", true, room)->addComponent<sg::BoxCollider>();
      // Clear of the five buttons: it mirrors "wwq" on the left side, above "previous".
      room->findChild("Pillar")->transform().setLocalPosition({-3, 2, 6});
      panel("FarSign", true, room)->addComponent<sg::BoxCollider>()->setSize({400, 400, 1});
      // The box is 1 deep, so its near face is at 519.5 units, past the 500 the ray reaches.
      room->findChild("FarSign")->transform().setLocalPosition({0, 0, 520});
      showroom->buttonTexture = {"up", "down"};
      showroom->playButton = room->findChild("play");
      showroom->buyButton = room->findChild("buycar");
      showroom->buyButton->setActive(false);
      showroom->buyPopUp = confirmPanel;
      showroom->loadingLevelObj = loading;
      showroom->menuObj = menuPanel;
      showroom->unSufficentCoinsPopUp = shortPanel;
      sg::GameObject* stand = panel("Cars", true, room);
      // Only the first vehicle starts shown, in step with an index of 0.
      for (int k = 0; k < cars; ++k) showroom->carMeshObjs.push_back(panel("Car" + std::to_string(k), k == 0, stand));
      showroom->headingText = panel("Heading", true, room)->addComponent<sg::TextMesh>();
      showroom->carSpeedDisplayText = panel("Speed", true, room)->addComponent<sg::TextMesh>();
      showroom->carPriceDisplayText = panel("Price", true, room)->addComponent<sg::TextMesh>();
      confirm = confirmPanel->addComponent<ShowroomBuyPopUp>();
      confirm->showroomParent = room;
      confirm->buyPopUpParent = confirmPanel;
      auto* shortPopUp = shortPanel->addComponent<UnsufficentCoinsMenu>();
      shortPopUp->UnsufficentMenu = shortPanel;
      shortPopUp->returnToPanel = room;
      (void)s;
    });
    rt.frame();  // the colliders are in the physics world
  }
  // The screen point of a world point, through the showroom camera.
  sg::Vector3 at(const sg::Vector3& world) {
    sg::Vector3 p = showroom->uiCamera->worldToScreenPoint(world);
    // The projection's z is dropped, as a pointer position on the screen needs only x and y.
    p.z = 0;
    return p;
  }
  sg::Vector3 on(const char* button) { return at(room->findChild(button)->transform().position()); }
  void press(const sg::Vector3& p) {
    rt.input().queuePointerDown(p);
    rt.frame();
  }
  void release(const sg::Vector3& p) {
    rt.input().queuePointerUp(p);
    rt.frame();
  }
  // Takes two frames, one for each half; the button has to be shown and in the physics world
  // already.
  void tap(const char* button) {
    press(on(button));
    release(on(button));
  }
  // One mark a button in buttonRenders order, v for pressed and ^ for released: "v^^^^" means that
  // "next" is held down.
  std::string looks() {
    std::string l;
    for (const auto& r : showroom->buttonRenders) l += r->mainTexture == "down" ? 'v' : '^';
    return l;
  }

  carSelection* showroom = nullptr;
  ShowroomBuyPopUp* confirm = nullptr;
  // Set while openShowroom builds the scene, so a test calls that first.
  sg::GameObject *room, *menuPanel, *loading, *confirmPanel, *shortPanel;
};

TEST_F(ShowroomFixture, PressShowsThePressedLookAndTheButtonUnderTheReleaseActs) {
  openShowroom();
  press(on("next"));
  EXPECT_EQ(looks(), "v^^^^");
  EXPECT_EQ(rt.log().last(), "mouse hit on next");
  EXPECT_EQ(clicks(), 1);
  EXPECT_EQ(carSelection::carIndex, 0) << "nothing acts on press";
  // Released over "previous": it steps backwards, and every button looks released again.
  release(on("previous"));
  EXPECT_EQ(looks(), "^^^^^");
  // One step back from 0 wraps round to the last of the six, 5.
  EXPECT_EQ(carSelection::carIndex, 5);
  EXPECT_EQ(showroom->headingText->text, "MODEL : Truck");
  EXPECT_EQ(showroom->carSpeedDisplayText->text, "Top speed : 180 kmh");
  EXPECT_EQ(showroom->carPriceDisplayText->text, "PRice  :     7000 ");
  EXPECT_TRUE(shown(showroom->carMeshObjs[5].get()));
  EXPECT_FALSE(shown(showroom->carMeshObjs[0].get()));
  press(on("wwq"));
  EXPECT_EQ(looks(), "^^^^v");
  release(on("wwq"));
  EXPECT_EQ(carSelection::carIndex, 5) << "wwq does nothing on release";
}

TEST_F(ShowroomFixture, RaysReachNoFurtherThan500UnitsAndNonButtonsOnlyClick) {
  openShowroom();
  // The ray from the origin crosses the buttons' plane at z = 6 only about 0.12 up (10 * 6 / 520),
  // between them all, and goes on to the sign.
  press(at({0, 10, 520}));  // only the far sign lies that way
  EXPECT_EQ(clicks(), 0);
  EXPECT_EQ(looks(), "^^^^^");
  press(on("next"));
  // Pressed on a button but released with nothing in reach: no action follows, so the index stays
  // 0.
  release(at({0, 10, 520}));
  EXPECT_EQ(looks(), "^^^^^") << "a release always restores the looks";
  EXPECT_EQ(carSelection::carIndex, 0);
  press(on("Pillar"));
  EXPECT_EQ(rt.log().last(), "mouse hit on Pillar");
  EXPECT_EQ(looks(), "^^^^^");
}

TEST_F(ShowroomFixture, BrowsingIsARingWithTheExactLines) {
  openShowroom();
  const char* models[] = {"MODEL : Hunter ", "MODEL : Eagle",   "MODEL : Racer ",
                          "MODEL : Racer-X", "MODEL : F1-Bike", "MODEL : Truck"};
  const char* prices[] = {"PRice  :    FREE ",  "PRice  :     1000 ", "PRice  :     3000 ",
                          "PRice  :     4000 ", "PRice  :     5000 ", "PRice  :     7000 "};
  for (int step = 1; step <= 6; ++step) {
    showroom->showNextcar();
    // Steps 1 to 5 show vehicles 1 to 5 and step 6 is back at 0, the only one that can be played
    // while the store holds no purchases.
    const int k = step % 6;
    EXPECT_EQ(showroom->headingText->text, models[k]);
    EXPECT_EQ(showroom->carPriceDisplayText->text, prices[k]);
    EXPECT_EQ(shown(showroom->playButton.get()), k == 0);
    EXPECT_EQ(shown(showroom->buyButton.get()), k != 0);
  }
  EXPECT_EQ(showroom->carSpeedDisplayText->text, "Top speed : 120 kmh");
}

TEST_F(ShowroomFixture, MoreDisplayObjectsThanRowsReachAStandWithoutTexts) {
  openShowroom(8);
  // The ring is as long as the list of display objects, so from 0 it goes back to 7, beyond the
  // last row of texts.
  showroom->showPreviouscar();
  EXPECT_EQ(carSelection::carIndex, 7);
  EXPECT_EQ(showroom->headingText->text, "MODEL : Hunter ") << "no row for index 7: the texts stay";
  // Plenty of coins, so a lack of them can't be what stops the purchase.
  setCoins(100000);
  showroom->purchasecars();
  EXPECT_TRUE(shown(room)) << "buy does nothing there";
}

TEST_F(ShowroomFixture, TheTruckNeeds6000AndTheConfirmationChargesAndRecordsIt) {
  openShowroom();
  showroom->showPreviouscar();
  ASSERT_EQ(carSelection::carIndex, 5) << "from the first vehicle, previous shows the Truck";
  // One coin short; the exact 6000 further down is enough and leaves 0.
  setCoins(5999);
  tap("buycar");
  EXPECT_TRUE(shown(shortPanel)) << "the showroom's own popup";
  EXPECT_FALSE(shown(confirmPanel));
  EXPECT_FALSE(shown(room));
  EXPECT_EQ(coins(), 5999);
  shortPanel->getComponent<UnsufficentCoinsMenu>()->OnButtonClick("Ok");
  EXPECT_TRUE(shown(room));
  // The room has just come back, so a frame runs before the next ray is cast at it, as in
  // openShowroom.
  rt.frame();
  setCoins(6000);
  tap("buycar");
  EXPECT_TRUE(shown(confirmPanel));
  EXPECT_FALSE(shown(room));
  // YES charges, writes the vehicle's key and gives the room back within the call, with no frame
  // in between.
  confirm->OnButtonClick("YES");
  EXPECT_EQ(coins(), 0);
  EXPECT_EQ(rt.prefs().getInt("iscar5Purchased", 0), 1);
  EXPECT_TRUE(shown(room));
  EXPECT_TRUE(shown(showroom->playButton.get())) << "the showroom shows it owned when it comes back";
  EXPECT_FALSE(shown(showroom->buyButton.get()));
  // NO and a second YES charge nothing.
  confirmPanel->setActive(true);
  confirm->OnButtonClick("YES");
  confirm->OnButtonClick("NO");
  EXPECT_EQ(coins(), 0);
}

TEST_F(ShowroomFixture, PlayLeadsOnAndTheBackKeyReturnsToTheMenuOnRelease) {
  openShowroom();
  tap("play");
  EXPECT_TRUE(shown(loading));
  EXPECT_FALSE(shown(room));
  // Play hid the room, so it is shown again by hand to give the back key a screen to leave.
  room->setActive(true);
  rt.input().queueKeyDown(sg::Key::Escape);
  rt.frame();
  EXPECT_TRUE(shown(room)) << "the key going down does nothing";
  rt.input().queueKeyUp(sg::Key::Escape);
  rt.frame();
  EXPECT_TRUE(shown(menuPanel));
  EXPECT_FALSE(shown(room));
}

TEST_F(ShowroomFixture, DeveloperKeysActOnReleaseOnlyWithTheDeveloperSetting) {
  openShowroom();
  // A known start makes the sums exact: 10001 after the wallet's key, 1010000 after the showroom's
  // as well.
  setCoins(1);
  rt.input().queueKeyDown(sg::Key::P);
  rt.input().queueKeyDown(sg::Key::Q);
  rt.frame();
  rt.input().queueKeyUp(sg::Key::P);
  rt.input().queueKeyUp(sg::Key::Q);
  rt.frame();
  EXPECT_EQ(coins(), 1) << "without the developer setting the keys are dead";
  // The setting is switched on with the scene already open, so it has to be looked up when a key
  // is used and not once at the start.
  rt.settings().set(sg::kDeveloperModeSetting, "on");
  // The wallet's own developer key adds 10000 as P goes down; the showroom's 999999 come as it
  // goes up.
  rt.input().queueKeyDown(sg::Key::P);
  rt.frame();
  EXPECT_EQ(coins(), 1 + 10000);
  rt.input().queueKeyUp(sg::Key::P);
  rt.frame();
  EXPECT_EQ(coins(), 1 + 10000 + 999999);
  rt.frame();
  EXPECT_EQ(coins(), 1 + 10000 + 999999) << "once per release";
  // Written straight to the store, so that the reset has a purchase to remove.
  rt.prefs().setInt("iscar2Purchased", 1);
  rt.input().queueKeyUp(sg::Key::Q);
  rt.frame();
  EXPECT_FALSE(rt.prefs().hasKey("iscar2Purchased"));
  EXPECT_FALSE(rt.prefs().hasKey("TotalCoins"));
  EXPECT_TRUE(carSelection::owned(rt.prefs(), 0)) << "only vehicle 0 is owned after a reset";
  EXPECT_FALSE(carSelection::owned(rt.prefs(), 2));
}

TEST_F(ShowroomFixture, CarIndexSurvivesLeavingAndTheButtonsFollowTheStoreOnReturn) {
  openShowroom();
  showroom->showNextcar();
  showroom->showNextcar();
  room->setActive(false);
  // The purchase is recorded while the room is hidden, so the buttons come out right only if the
  // showroom reads the store again when it is shown.
  rt.prefs().setInt("iscar2Purchased", 1);
  room->setActive(true);
  EXPECT_EQ(carSelection::carIndex, 2);
  EXPECT_TRUE(shown(showroom->playButton.get()));
  EXPECT_FALSE(shown(showroom->buyButton.get()));
  EXPECT_EQ(showroom->headingText->text, "MODEL : Racer ") << "texts are not rewritten on return";
}

}  // namespace
