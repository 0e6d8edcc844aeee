#pragma once
// The player garage of the one-scene menu: six vehicles browsed in a ring, each with its name and
// price line; select leads to the level panel, buy to the confirmation or the insufficient-coins
// popup.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/ui/widgets.h"

class Playerselection : public sg::Component {
 public:
  // The vehicle shown; kept for the whole run. The buy popup records it as owned.
  static int PlayerIndex;

  sg::Handle<sg::GameObject> buyButton;
  sg::Handle<sg::GameObject> playButton;
  sg::Handle<sg::GameObject> LevelSelectionParent;
  sg::Handle<sg::GameObject> buyPopUp;
  sg::Handle<sg::GameObject> PlayerSelectionMenu;
  sg::Handle<sg::GameObject> MainMenuParent;
  sg::Handle<sg::GameObject> UnsufficentCoinsForPlayerselection;
  std::vector<sg::Handle<sg::GameObject>> PlayerMeshObjs;
  sg::Handle<sg::Text> PlayerNameText;
  sg::Handle<sg::Text> PlayerPriceDisplayText;

  void start() override;

  // "Select", "Previous", "Next", "Buy", "Back"; any other name does nothing.
  void OnButtonClick(const std::string& ButtonName);

  void showNextcar();
  void showPreviouscar();
  void showcarINFO();
  void purchasePlayer();

  // One vehicle of the garage.
  struct Vehicle {
    const char* name;   // the name line
    const char* price;  // the price line while not owned
    int cost;           // coins charged; 0 for the free vehicle
  };
  static const std::vector<Vehicle>& vehicles();

 private:
  void browse(int step);
};
