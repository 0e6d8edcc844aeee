/*
 * Runs the showroom from pointer input. Each frame update() turns a press or release into a ray
 * cast; a press only changes a button's texture, and a release acts by the name of the object hit:
 * browse, leave for the loading screen, or try to buy. The static carIndex is shared with the
 * purchase popup, which charges the wallet and records ownership in the preferences. When the
 * showroom is enabled again, onEnable() reads that ownership afresh and picks the play or the buy
 * button.
 */
#include "garage/car_selection.h"

#include "frontend/panels.h"
#include "garage/ring.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/core/settings.h"
#include "platform/core/type_registry.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs_store.h"
#include "progress/prefs_keys.h"
#include "progress/total_coins.h"

int carSelection::carIndex = 0;

// The class names this struct as its friend, which lets the lambda in describe() read the private
// hit_.
struct carSelectionRegistration {
  static void describe(sg::TypeBuilder<carSelection>& t);
};

SG_COMPONENT(carSelection) { carSelectionRegistration::describe(t); }

void carSelectionRegistration::describe(sg::TypeBuilder<carSelection>& t) {
  using C = carSelection;
  t.staticField("carIndex", &C::carIndex)
      .field("uiCamera", &C::uiCamera)
      .field("buttonRenders", &C::buttonRenders)
      .field("buttonTexture", &C::buttonTexture)
      // The last ray cast's hit reads as the object hit.
      .readOnlyRef("hit",
                   [](const C& c) {
                     // After a miss hit_ holds nothing, and the property then reads as null.
                     sg::Collider* hit = c.hit_.get();
                     return hit ? &hit->gameObject() : nullptr;
                   })
      .field("buyButton", &C::buyButton)
      .field("playButton", &C::playButton)
      .field("buyPopUp", &C::buyPopUp)
      .field("loadingLevelObj", &C::loadingLevelObj)
      .field("menuObj", &C::menuObj)
      .field("unSufficentCoinsPopUp", &C::unSufficentCoinsPopUp)
      .field("carMeshObjs", &C::carMeshObjs)
      .field("headingText", &C::headingText)
      .field("carSpeedDisplayText", &C::carSpeedDisplayText)
      .field("carPriceDisplayText", &C::carPriceDisplayText)
      .method("showNextcar", &C::showNextcar)
      .method("showPreviouscar", &C::showPreviouscar)
      .method("showcarINFO", &C::showcarINFO)
      .method("purchasecars", &C::purchasecars);
}

SG_COMPONENT(ShowroomBuyPopUp) {
  t.field("showroomParent", &ShowroomBuyPopUp::showroomParent)
      .field("buyPopUpParent", &ShowroomBuyPopUp::buyPopUpParent)
      .method("OnButtonClick", &ShowroomBuyPopUp::OnButtonClick);
}

SG_COMPONENT(ShowroomEntry) {
  t.field("showroomParent", &ShowroomEntry::showroomParent)
      .field("mainMenuParent", &ShowroomEntry::mainMenuParent)
      .method("OnButtonClick", &ShowroomEntry::OnButtonClick);
}

namespace {
// The 3D buttons by name, in the order of buttonRenders.
const char* const kButtons[] = {"next", "previous", "play", "buycar", "wwq"};

// Skips an unset renderer and a look beyond the texture list, so with a single texture in the
// scene a press leaves the button as it is.
void setLook(const sg::Handle<sg::Renderer>& r, const std::vector<std::string>& textures, std::size_t look) {
  sg::Renderer* renderer = r.get();
  if (renderer && look < textures.size()) renderer->mainTexture = textures[look];
}
}  // namespace

// The row number is carIndex, so the rows must stand in the same order as carMeshObjs. The three
// text lines are only displayed; a purchase compares and charges the threshold.
const std::vector<carSelection::Vehicle>& carSelection::vehicles() {
  static const std::vector<Vehicle> table = {
      {"MODEL : Hunter ", "Top speed : 120 kmh", "PRice  :    FREE ", 0},
      {"MODEL : Eagle", "Top speed : 130 kmh", "PRice  :     1000 ", 1000},
      {"MODEL : Racer ", "Top speed : 130 kmh", "PRice  :     3000 ", 3000},
      {"MODEL : Racer-X", "Top speed : 140 kmh", "PRice  :     4000 ", 4000},
      {"MODEL : F1-Bike", "Top speed : 160 kmh", "PRice  :     5000 ", 5000},
      {"MODEL : Truck", "Top speed : 180 kmh", "PRice  :     7000 ", 6000},
  };
  return table;
}

// Vehicle 0 is owned without a stored key. The others need a stored 1, and a missing key reads as
// 0.
bool carSelection::owned(sg::PrefsStore& prefs, int index) {
  return index == 0 || prefs.getInt(keys::isCarPurchased(index), 0) == 1;
}

void carSelection::onEnable() {
  // The showroom comes back on the vehicle it remembers, its texts and its buttons, so what a
  // press acts on is what the player sees (also after the menu scene was loaded again).
  garage::showOnly(carMeshObjs, carIndex);
  // An index outside the table has no texts, so only its buttons are set: with six rows, index 5
  // goes through showcarINFO() and index 6 takes the second branch.
  if (carIndex >= 0 && carIndex < static_cast<int>(vehicles().size()))
    showcarINFO();
  else if (carIndex != 0)
    showButtonsFor(owned(prefs(), carIndex));
}

void carSelection::update() {
  sg::Input& in = input();
  // A press and a release in the same frame are both handled, in this order, so the button ends in
  // its released look.
  if (in.getMouseButtonDown(0)) MouseDown(in.mousePosition());
  if (in.getMouseButtonUp(0)) MouseUp(in.mousePosition());
  if (in.getKeyUp(sg::Key::Escape)) leaveFor(menuObj);
  // Development keys, with the developer setting on only.
  if (!services().settings().developerMode()) return;
  if (in.getKeyUp(sg::Key::P))
    if (TotalCoins* wallet = TotalCoins::Static.get()) wallet->AddCoins(kDeveloperCoins);
  if (in.getKeyUp(sg::Key::Q))
    if (TotalCoins* wallet = TotalCoins::Static.get()) wallet->ClearCoins();
}

sg::GameObject* carSelection::pick(const sg::Vector3& position) {
  const sg::Camera* camera = uiCamera.get();
  if (!camera) return nullptr;
  const sg::Ray ray = camera->screenPointToRay(position);
  sg::RaycastHit hit;
  // The cast counts as a hit only when it also delivers a collider, because the return below
  // dereferences it. A miss clears hit_, so the previous object is not reported again.
  const bool any = sg::raycast(*this, ray.origin, ray.direction, kRayLength, &hit) && hit.collider;
  hit_ = any ? hit.collider : nullptr;
  return any ? &hit.collider->gameObject() : nullptr;
}

void carSelection::MouseDown(const sg::Vector3& position) {
  sg::GameObject* o = pick(position);
  if (!o) return;
  menu::click();
  log().line("mouse hit on " + o->name());
  // The place of the name in kButtons picks the renderer: "play" is entry 2 and changes
  // buttonRenders[2]. The size check covers a scene that lists fewer renderers than names.
  for (std::size_t k = 0; k < std::size(kButtons); ++k) {
    if (o->name() != kButtons[k]) continue;
    if (k < buttonRenders.size()) setLook(buttonRenders[k], buttonTexture, 1);
    return;
  }
}

void carSelection::MouseUp(const sg::Vector3& position) {
  // All buttons are reset, not just the one under the pointer, because the pointer may have slid
  // off the button it pressed.
  for (const auto& r : buttonRenders) setLook(r, buttonTexture, 0);
  sg::GameObject* o = pick(position);
  if (!o) return;
  const std::string& name = o->name();
  // The object name decides the action. "wwq" has a pressed look but no branch here, so releasing
  // on it does nothing more.
  if (name == "next")
    showNextcar();
  else if (name == "previous")
    showPreviouscar();
  else if (name == "play")
    leaveFor(loadingLevelObj);
  else if (name == "buycar")
    purchasecars();
}

// Hiding the showroom's own object takes it out of play while the next screen is open. When it is
// enabled again, onEnable() chooses the buttons anew, which is how a completed purchase turns buy
// into play.
void carSelection::leaveFor(const sg::Handle<sg::GameObject>& next) {
  menu::show(next, true);
  gameObject().setActive(false);
}

void carSelection::showNextcar() { browse(+1); }

void carSelection::showPreviouscar() { browse(-1); }

// The ring is as long as carMeshObjs, so the scene decides how many vehicles can be reached. The
// index must change first, since the mesh, the texts and the buttons are all chosen from it.
void carSelection::browse(int step) {
  carIndex = garage::ringStep(carIndex, step, static_cast<int>(carMeshObjs.size()));
  garage::showOnly(carMeshObjs, carIndex);
  showcarINFO();
}

void carSelection::showcarINFO() {
  const auto& table = vehicles();
  // Outside the table the texts and buttons stay as they were, which is why onEnable() sets the
  // buttons itself in that case.
  if (carIndex < 0 || carIndex >= static_cast<int>(table.size())) return;
  const Vehicle& v = table[carIndex];
  if (sg::TextMesh* t = headingText.get()) t->text = v.model;
  if (sg::TextMesh* t = carSpeedDisplayText.get()) t->text = v.topSpeed;
  if (sg::TextMesh* t = carPriceDisplayText.get()) t->text = v.price;
  showButtonsFor(owned(prefs(), carIndex));
}

void carSelection::showButtonsFor(bool isOwned) {
  menu::show(playButton, isOwned);
  menu::show(buyButton, !isOwned);
}

// Only chooses the next screen; the coins are taken in ShowroomBuyPopUp. Vehicle 0 is free and
// returns at once. For index 1, 1000 coins open the confirmation and 999 the shortage popup, and a
// missing wallet counts as too few coins.
void carSelection::purchasecars() {
  const auto& table = vehicles();
  if (carIndex < 1 || carIndex >= static_cast<int>(table.size())) return;
  const TotalCoins* wallet = TotalCoins::Static.get();
  if (wallet && wallet->totalCoins >= table[carIndex].threshold)
    leaveFor(buyPopUp);
  else
    leaveFor(unSufficentCoinsPopUp);
}

void ShowroomBuyPopUp::OnButtonClick(const std::string& ButtonName) {
  if (ButtonName == "YES") {
    const int index = carSelection::carIndex;
    const auto& table = carSelection::vehicles();
    TotalCoins* wallet = TotalCoins::Static.get();
    // The popup tests range, wallet, price and ownership itself, because it acts on the shared
    // index and is handed no price. With 3500 coins and index 2 the wallet pays 3000 and the key
    // is set; a second YES finds the vehicle owned and charges nothing.
    if (index >= 1 && index < static_cast<int>(table.size()) && wallet &&
        wallet->totalCoins >= table[index].threshold && !carSelection::owned(prefs(), index)) {
      wallet->SubtractCoins(table[index].threshold);
      prefs().setInt(keys::isCarPurchased(index), 1);
    }
  } else if (ButtonName != "NO") {
    return;
  }
  // Reached by NO and by YES, whether or not the purchase went through; other names have already
  // returned.
  menu::click();
  menu::show(buyPopUpParent, false);
  menu::show(showroomParent, true);
}

void ShowroomEntry::OnButtonClick(const std::string& ButtonName) {
  if (ButtonName != "Showroom") return;
  menu::click();
  menu::show(mainMenuParent, false);
  menu::show(showroomParent, true);
}
