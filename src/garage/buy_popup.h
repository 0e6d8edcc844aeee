#pragma once
// The purchase confirmation of the player garage: "YES" records the shown vehicle as owned and
// takes its price from the wallet.
#include <string>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

class buyPopUP : public sg::Component {
 public:
  // The price to charge, set by the garage that opens the popup; kept for the whole run.
  static int PlayerCost;

  sg::Handle<sg::GameObject> PlayerSelectionMenuParent;
  sg::Handle<sg::GameObject> buyPopUpMenuParent;
  sg::Handle<sg::GameObject> SelectBtn;
  sg::Handle<sg::GameObject> BuyBtn;

  // "YES" and "NO"; any other name does nothing.
  void OnButtonClick(const std::string& ButtonName);
};
