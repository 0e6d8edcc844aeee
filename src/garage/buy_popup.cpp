#include "garage/buy_popup.h"

#include "platform/core/type_registry.h"

int buyPopUP::PlayerCost = 0;

SG_COMPONENT(buyPopUP) { t.staticField("PlayerCost", &buyPopUP::PlayerCost); }
