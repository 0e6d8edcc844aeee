#pragma once
#include <string>

#include "platform/core/type_registry.h"

namespace sg {

// A sound by name; the library of clips gives each its length in seconds.
struct AudioClip {
  std::string name;
  float length = 0.0f;
  bool empty() const { return name.empty(); }
  bool operator==(const AudioClip&) const = default;
};

// Looks a clip up by name in the audio service of `services`; throws LoadError when there is no
// such clip (or no audio at all).
AudioClip findClipOrThrow(Services* services, std::string_view name);

// A clip field is stored by name and takes its length from the clip library.
template <>
struct FieldCodec<AudioClip> {
  static constexpr FieldKind kind = FieldKind::AudioClip;
  static void fromJson(AudioClip& out, const FieldValue& j, RefResolver& r) {
    if (j.is_null()) {
      out = {};
      return;
    }
    if (!j.is_string()) throw LoadError("expected a clip name, got " + jsonTypeName(j));
    out = findClipOrThrow(r.services(), j.get<std::string>());
  }
  static Value toValue(const AudioClip& c) { return c.empty() ? Value::null() : Value::ofString(c.name); }
};

}  // namespace sg
