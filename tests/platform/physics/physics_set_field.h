#pragma once
// A designer field set through the type registry from JSON text, as scene tools and scripts do.
// Apart from the physics test support: only the tests that set fields parse JSON.
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/assets/json_field.h"
#include "platform/core/component.h"
#include "platform/core/type_registry.h"

namespace physics_test {

inline void setField(sg::Component& c, const char* name, const char* json) {
  struct NoRefs : sg::RefResolver {
    sg::GameObject* findObject(std::string_view) override { return nullptr; }
    bool hasTemplate(std::string_view) override { return false; }
    sg::Services* services() override { return nullptr; }
  } none;
  c.typeInfo()->field(name)->setJson(&c, sg::jsonField(nlohmann::json::parse(json)), none);
}

}  // namespace physics_test
