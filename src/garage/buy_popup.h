#pragma once
// The purchase confirmation of the garages: the price to charge, handed over by the garage that
// opens it.
#include "platform/core/component.h"

class buyPopUP : public sg::Component {
 public:
  static int PlayerCost;
};
