/*
 * Registers the widgets' scene fields and holds the behaviour behind them: button bindings, icon
 * lookup and the rolling number of a label. A binding is checked against the type registry when it
 * is read, and click() later finds the component by type name and calls the method through the
 * same registry. CountingLabel::update() watches the Text on the same object and keeps the roll's
 * state, which rolled() and shown() only read, so a roll starts with the first update after the
 * text changes.
 */
#include "platform/ui/widgets.h"

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/type_registry.h"

namespace sg {

// A button binding in a scene file: {"target": "HUD", "type": "Zor_IngameUiControl",
// "method": "OnbuttonClick", "arg": "Pause"}. Checked when the scene loads, so a misspelt handler
// is a load error naming the file and the place instead of a silent dead button.
template <>
struct FieldCodec<ButtonBinding> {
  static void fromJson(ButtonBinding& out, const FieldValue& j, RefResolver& r) {
    if (!j.is_object())
      throw LoadError("expected a binding {\"target\": ..., \"type\": ..., \"method\": ...}, got " + jsonTypeName(j));
    // Refusing unknown keys catches a misspelt "arg", which would otherwise pass as a binding
    // without an argument.
    for (const auto& [k, _] : j.items())
      if (k != "target" && k != "type" && k != "method" && k != "arg")
        throw LoadError("unknown key \"" + k + "\" in a button binding");
    auto text = [&](const char* key) {
      if (!j.contains(key) || !j[key].is_string())
        throw LoadError(std::string(key) + ": a button binding needs a " + key + " string");
      return j[key].get<std::string>();
    };
    // Filled aside and moved into `out` at the end, so a failed check leaves `out` as it was.
    ButtonBinding b;
    b.type = text("type");
    b.method = text("method");
    const std::string path = text("target");
    GameObject* target = r.findObject(path);
    if (!target) throw LoadError("target: no object at path \"" + path + "\"");
    // The type comes first because both the method lookup and the component check on the target
    // need it.
    const TypeInfo* type = TypeRegistry::instance().find(b.type);
    if (!type) throw LoadError("type: unknown component type \"" + b.type + "\"");
    const MethodInfo* method = type->method(b.method);
    if (!method) throw LoadError("method: " + b.type + " has no method \"" + b.method + "\"");
    if (!target->getComponent(*type)) throw LoadError("target: object \"" + target->path() + "\" has no " + b.type);
    if (j.contains("arg")) {
      // Numbers are kept as text, so 5 becomes "5"; true, null, lists and objects are refused.
      // hasArg tells an empty string argument from none at all.
      const FieldValue a = j["arg"];
      if (a.is_string())
        b.arg = a.get<std::string>();
      else if (a.is_number_integer())
        b.arg = std::to_string(a.get<long long>());
      else if (a.is_number())
        b.arg = a.dump();
      else
        throw LoadError("arg: expected a string or a number, got " + jsonTypeName(a));
      b.hasArg = true;
    }
    switch (method->takes) {
      case MethodArg::Kind::None:
        if (b.hasArg) throw LoadError("arg: " + b.type + "." + b.method + " takes no argument");
        break;
      case MethodArg::Kind::Int:
        if (!b.hasArg) throw LoadError("arg: " + b.type + "." + b.method + " needs a whole number");
        // Parsed only as a check: the result is dropped and the text is what click() passes on.
        // The catch puts the key's name in front of the message.
        try {
          parseIntText(b.arg);
        } catch (const LoadError& e) {
          throw LoadError(std::string("arg: ") + e.what());
        }
        break;
      case MethodArg::Kind::Float:
        if (!b.hasArg) throw LoadError("arg: " + b.type + "." + b.method + " needs a number");
        try {
          parseFloatText(b.arg);
        } catch (const LoadError& e) {
          throw LoadError(std::string("arg: ") + e.what());
        }
        break;
      case MethodArg::Kind::String:
        break;  // no argument is the empty text
    }
    b.target = target;
    out = std::move(b);
  }
  // "HUD/Zor_IngameUiControl.OnbuttonClick(Pause)"
  static Value toValue(const ButtonBinding& b) {
    // A target that is gone prints as "null" instead of its path.
    const GameObject* t = b.target.get();
    return Value::ofString((t ? t->path() : std::string("null")) + "/" + b.type + "." + b.method + "(" + b.arg + ")");
  }
};

// A copied button's binding targets the copy's object.
template <>
struct RefRemap<ButtonBinding> {
  static void copy(ButtonBinding& dst, const ButtonBinding& src, const ObjectRemap& m) {
    dst = src;
    // Replaces the target just copied from `src`. The cast relies on the counterpart of a
    // GameObject being a GameObject.
    dst.target = static_cast<GameObject*>(m.counterpart(src.target.get()));
  }
};

namespace {
struct IconRow {
  IconGlyph glyph;
  const char* name;
  int codepoint;
};
// Made from the same SG_ICONS list as the enum, so a row's position equals its enum value.
// iconName() and iconCodepoint() index by that without a search.
constexpr IconRow kIcons[] = {
#define SG_ICON_ROW(id, name, cp) {IconGlyph::id, name, cp},
    SG_ICONS(SG_ICON_ROW)
#undef SG_ICON_ROW
};
}  // namespace

const char* iconName(IconGlyph g) { return kIcons[static_cast<int>(g)].name; }
int iconCodepoint(IconGlyph g) { return kIcons[static_cast<int>(g)].codepoint; }
IconGlyph iconNamed(std::string_view name) {
  // The row with codepoint 0 is skipped; "none" and unknown names both end at None below.
  for (const IconRow& r : kIcons)
    if (r.codepoint != 0 && name == r.name) return r.glyph;
  return IconGlyph::None;
}
// Keeps the order of the enum, "none" included, for the glyph field's list of names.
std::vector<std::string> iconNames() {
  std::vector<std::string> names;
  for (const IconRow& r : kIcons) names.emplace_back(r.name);
  return names;
}

SG_COMPONENT(RectTransform) {
  t.field("anchorMin", &RectTransform::anchorMin)
      .field("anchorMax", &RectTransform::anchorMax)
      .field("offsetMin", &RectTransform::offsetMin)
      .field("offsetMax", &RectTransform::offsetMax)
      .field("pivot", &RectTransform::pivot)
      .field("drawOrder", &RectTransform::drawOrder);
}
SG_COMPONENT(Text) {
  t.field("text", &Text::text)
      .field("fontSize", &Text::fontSize)
      .field("color", &Text::color)
      .enumField("alignment", &Text::alignment, {"Left", "Center", "Right"})
      .enumField("font", &Text::font, {"Sans", "Display", "Body"});
}
SG_COMPONENT(Icon) {
  t.enumField("glyph", &Icon::glyph, iconNames()).field("color", &Icon::color).field("size", &Icon::size);
}
SG_COMPONENT(Image) {
  t.field("fillAmount", &Image::fillAmount)
      .field("sprite", &Image::sprite)
      .field("color", &Image::color)
      .field("alpha", &Image::alpha)
      .field("cornerRadius", &Image::cornerRadius)
      .field("raycastTarget", &Image::raycastTarget);
}
SG_COMPONENT(Dialog) { t.field("dim", &Dialog::dim); }
SG_COMPONENT(CountingLabel) { t.field("seconds", &CountingLabel::seconds); }

namespace {
// The label's text as a whole number, if it is one.
bool wholeNumber(const std::string& s, long long& out) {
  // At most 18 characters keep the value below 10^18, which fits a long long, so the loop cannot
  // overflow.
  if (s.empty() || s.size() > 18) return false;
  // Only a leading minus is accepted, and not alone: "-12" passes, while "-", "+5" and "1,000" do
  // not.
  std::size_t k = s[0] == '-' ? 1 : 0;
  if (k == s.size()) return false;
  long long v = 0;
  for (; k < s.size(); ++k) {
    if (s[k] < '0' || s[k] > '9') return false;
    v = v * 10 + (s[k] - '0');
  }
  out = s[0] == '-' ? -v : v;
  return true;
}
}  // namespace

void CountingLabel::update() {
  const Text* label = gameObject().getComponent<Text>();
  long long now = 0;
  // Forgetting the old number here means that the next number appears at once, without a roll from
  // a stale value.
  if (!label || !wholeNumber(label->text, now)) {
    known_ = false;
    return;
  }
  // The first number seen is shown as it stands: equal ends and a full elapsed time count as a
  // finished roll.
  if (!known_) {
    known_ = true;
    from_ = to_ = now;
    elapsed_ = seconds;
    return;
  }
  if (now != to_) {
    // Roll on from what is shown now, so a second change mid-roll does not jump.
    from_ = rolled();
    // Changed only after rolled() has read the old target and elapsed time; set earlier, the roll
    // would start from the wrong number.
    to_ = now;
    elapsed_ = 0;
    startedAt_ = time().realtimeExact();
    return;
  }
  // Goes on growing after the roll ends, which rolled() treats as finished. Before any change
  // from_ equals to_, so the number is the same whatever time this yields.
  elapsed_ = static_cast<float>(time().realtimeExact() - startedAt_);
}

long long CountingLabel::rolled() const {
  // The test for seconds <= 0 also keeps the division below from dividing by zero.
  if (elapsed_ >= seconds || seconds <= 0) return to_;
  const double f = static_cast<double>(elapsed_) / static_cast<double>(seconds);
  // Fast at first, slowing towards the end. From 100 to 40 at half time, f = 0.5 gives 0.75, so
  // the label shows 100 - 45 = 55.
  const double eased = 1.0 - (1.0 - f) * (1.0 - f);
  return from_ + static_cast<long long>(static_cast<double>(to_ - from_) * eased);
}

std::string CountingLabel::shown() const {
  const Text* label = gameObject().getComponent<Text>();
  long long now = 0;
  // A text that is no number shows as it is; a change not seen yet starts from what was shown.
  if (!known_ || !label || !wholeNumber(label->text, now)) return label ? label->text : std::string();
  // At rest the text itself is returned, so "007" keeps its zeros. When the text has changed but
  // update() has not run yet, `now` differs from to_ and the old number stays for the moment.
  return now == to_ && elapsed_ >= seconds ? label->text : std::to_string(rolled());
}
SG_COMPONENT(SpriteRenderer) { t.field("sprite", &SpriteRenderer::sprite).field("color", &SpriteRenderer::color); }
SG_COMPONENT(Button) {
  t.field("interactable", &Button::interactable).field("onClick", &Button::onClick).method("Click", &Button::click);
}

void Button::click() {
  // A handler may destroy this button, so the handle is tested after each binding, before the
  // members are used again.
  const Handle<Component> self(this);
  const auto bindings = onClick;  // a handler may change the scene under us
  for (const auto& b : bindings) {
    GameObject* target = b.target.get();
    // A target destroyed since loading is skipped, and the remaining bindings still run.
    if (!target) continue;
    for (const auto& c : target->components()) {
      if (c->typeName() != b.type || c->isDestroyed()) continue;
      // Int and Float arguments also travel as text; for bindings read from a scene, fromJson()
      // has already checked that they parse.
      const MethodArg arg = b.hasArg ? MethodArg::ofString(b.arg) : MethodArg::none();
      if (!TypeRegistry::call(*c, b.method, arg))
        log().line("Button " + gameObject().name() + ": " + b.type + " has no method " + b.method);
      // One component is called per binding. Leaving here also avoids walking on through a
      // component list that the handler may have changed.
      break;
    }
    if (!self) return;
  }
  // Reached only while the button still exists, since the listeners are its own member.
  listeners_.raise();
}

}  // namespace sg
