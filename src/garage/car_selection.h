#pragma once
// The 3D showroom: the vehicles stand in the scene and the controls are 3D buttons, found by a
// ray from the showroom's own camera through the touched point. A button shows its pressed look
// while the pointer is down; the button under the pointer when it is released acts.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/math/vector3.h"
#include "platform/physics/physics_components.h"
#include "platform/scene3d/components.h"

class carSelection : public sg::Component {
 public:
  static constexpr float kRayLength = 500.0f;
  static constexpr int kDeveloperCoins = 999999;

  // The vehicle shown; kept for the whole run, also when the showroom is left and entered again.
  static int carIndex;

  sg::Handle<sg::Camera> uiCamera;
  // next, previous, play, buy and "wwq", in this order.
  std::vector<sg::Handle<sg::Renderer>> buttonRenders;
  // Entry 0 is every button's released look, entry 1 the pressed look.
  std::vector<std::string> buttonTexture;
  sg::Handle<sg::GameObject> buyButton;
  sg::Handle<sg::GameObject> playButton;
  sg::Handle<sg::GameObject> buyPopUp;
  sg::Handle<sg::GameObject> loadingLevelObj;
  sg::Handle<sg::GameObject> menuObj;
  // Opened instead of the confirmation when the wallet is short of the vehicle's price.
  sg::Handle<sg::GameObject> unSufficentCoinsPopUp;
  std::vector<sg::Handle<sg::GameObject>> carMeshObjs;
  sg::Handle<sg::TextMesh> headingText;
  sg::Handle<sg::TextMesh> carSpeedDisplayText;
  sg::Handle<sg::TextMesh> carPriceDisplayText;

  void onEnable() override;
  void update() override;

  void MouseDown(const sg::Vector3& position);
  void MouseUp(const sg::Vector3& position);
  void showNextcar();
  void showPreviouscar();
  void showcarINFO();
  void purchasecars();

  struct Vehicle {
    const char* model;
    const char* topSpeed;
    const char* price;
    int threshold;  // coins the wallet must hold, and the price the confirmation charges
  };
  static const std::vector<Vehicle>& vehicles();
  static bool owned(sg::PrefsStore& prefs, int index);

 private:
  // The collider's object under the screen point, or nullptr.
  sg::GameObject* pick(const sg::Vector3& position);
  void showButtonsFor(bool isOwned);
  void browse(int step);
  void leaveFor(const sg::Handle<sg::GameObject>& next);
  friend struct carSelectionRegistration;
  // The collider the last ray cast hit; nothing after a miss.
  sg::Handle<sg::Collider> hit_;
};

// The showroom's purchase confirmation: "YES" charges the shown vehicle's price and records it as
// owned under its "iscar" key; "NO" returns to the showroom.
class ShowroomBuyPopUp : public sg::Component {
 public:
  sg::Handle<sg::GameObject> showroomParent;
  sg::Handle<sg::GameObject> buyPopUpParent;

  void OnButtonClick(const std::string& ButtonName);
};

// The main-menu button that opens the showroom.
class ShowroomEntry : public sg::Component {
 public:
  sg::Handle<sg::GameObject> showroomParent;
  sg::Handle<sg::GameObject> mainMenuParent;

  // "Showroom"; any other name does nothing.
  void OnButtonClick(const std::string& ButtonName);
};
