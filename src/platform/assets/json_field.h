#pragma once
// Parsed JSON shown to field decoders as a FieldValue. The view borrows the JSON value: keep the
// value alive while the view is read.
#include <nlohmann/json.hpp>

#include "platform/core/field_value.h"

namespace sg {

FieldValue jsonField(const nlohmann::json& value);

}  // namespace sg
