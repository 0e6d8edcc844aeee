#include "stunt/startpoint.h"

#include "platform/core/game_object.h"
#include "platform/core/type_registry.h"
#include "platform/physics/physics_components.h"
#include "progress/total_coins.h"
#include "stunt/ingame_ui_control.h"

sg::Handle<Startpoint> Startpoint::Static;

SG_COMPONENT(Startpoint) { t.staticField("Static", &Startpoint::Static).method("Reset", &Startpoint::Reset); }

void Startpoint::start() { Static = this; }

void Startpoint::Reset() {
  // The car's ResetCarStateToStart answers; a parent without one ignores the message.
  if (sg::GameObject* car = gameObject().parent()) car->sendMessage("ResetCarStateToStart");
}

void Startpoint::onTriggerEnter(const sg::Handle<sg::Collider>& other) {
  // Stunt blocks are named "Container"; only they count as a crash here.
  if (!other || other->gameObject().name() != "Container") return;
  const sg::Handle<Startpoint> self(this);
  Reset();
  if (!self) return;
  if (Zor_IngameUiControl* hud = Zor_IngameUiControl::Static.get())
    hud->chancesCount = progress::saturatedAdd(hud->chancesCount, -1);
}
