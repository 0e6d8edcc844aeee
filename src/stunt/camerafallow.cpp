/*
 * While the target exists, each update places this object at the target's position plus the
 * offset.
 */
#include "stunt/camerafallow.h"

#include "platform/core/type_registry.h"

SG_COMPONENT(Camerafallow) { t.field("targer", &Camerafallow::targer).field("offset", &Camerafallow::offset); }

void Camerafallow::update() {
  if (sg::GameObject* target = targer.get()) transform().setPosition(target->transform().position() + offset);
}
