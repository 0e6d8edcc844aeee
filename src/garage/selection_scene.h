#pragma once
// The stats garage of the scene-based front end: five vehicles browsed in a ring, each with its
// name, shown price and four stat bars; owned vehicles can be selected for the race, the others
// bought with coins through the confirmation popup.
#include <array>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/ui/widgets.h"

class SelectionScene : public sg::Component {
 public:
  sg::Handle<sg::GameObject> buyButton;
  sg::Handle<sg::GameObject> playButton;
  sg::Handle<sg::GameObject> buyPopUp;
  sg::Handle<sg::GameObject> PlayerSelectionMenu;
  sg::Handle<sg::GameObject> UnsufficentCoinsForPlayerselection;
  std::vector<sg::Handle<sg::GameObject>> PlayerMeshObjs;
  sg::Handle<sg::Text> CarName;
  sg::Handle<sg::Text> CarPrice;
  sg::Handle<sg::Image> _Power;
  sg::Handle<sg::Image> _Suspension;
  sg::Handle<sg::Image> _Grip;
  sg::Handle<sg::Image> _Torque;

  static int PlayerIndex;

  void start() override;
  void OnButtonClick(const std::string& ButtonName);
  void showNextcar();
  void showPreviouscar();
  void ActiveCar(int carIndex);
  void ShowInfo(int CarIndex);
  void purchasePlayer();

  // The charged price of a vehicle index; 0 for the free one and for indexes out of the table.
  static int chargedPrice(int index);

 private:
  friend struct SelectionSceneRegistration;
  std::vector<std::string> Power{"0.2", "0.35", "0.55", "0.8", "0.95"};
  std::vector<std::string> Suspension{"0.25", "0.44", "0.49", "0.78", "0.85"};
  std::vector<std::string> Grip{"0.17", "0.38", "0.41", "0.81", "0.87"};
  std::vector<std::string> Torque{"0.22", "0.33", "0.56", "0.6", "0.92"};
  std::vector<std::string> Price{"300", "400", "525", "650", "800"};
  std::vector<std::string> Name{"Car1", "Car2", "Car3", "Car4", "Car5"};
};

// The stats garage's own confirmation and insufficient-coins popups: the purchase is recorded
// under the stats garage's index and the garage panel comes back when a popup closes.
class SelectionBuyPopUp : public sg::Component {
 public:
  sg::Handle<sg::GameObject> PlayerSelectionMenuParent;
  sg::Handle<sg::GameObject> buyPopUpMenuParent;
  sg::Handle<sg::GameObject> SelectBtn;
  sg::Handle<sg::GameObject> BuyBtn;
  sg::Handle<sg::GameObject> UnsufficentCoinsMenu;

  void OnButtonClick(const std::string& ButtonName);
};
