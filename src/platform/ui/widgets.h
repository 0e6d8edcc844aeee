#pragma once
// UI widgets: text labels, icons, images with a fill amount, buttons with scene bindings and
// listeners, and the dialog marker of a popup.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/notification.h"
#include "platform/core/object.h"
#include "platform/math/vector3.h"

namespace sg {

// Where a widget sits on the screen: the anchors are fractions of the parent widget's rectangle
// (or the screen's; 0,0 is the bottom left), the offsets are pixels at the 1280x720 reference
// screen, scaled with the screen, added to the anchored corners. A widget without one is laid
// out in a column with its siblings that have none. A rotated widget (a speedometer needle)
// turns about its pivot, a fraction of its own rectangle. The object's local position moves the
// rectangle by that many reference pixels, so a slide that moves the object (a panel coming in
// from the left) moves it on the screen. A higher `drawOrder` draws a widget and everything under
// it over the widgets of a lower one (and gives it the pointer first); equal orders keep the
// scene order.
class RectTransform : public Component {
 public:
  Vector3 anchorMin{0.5f, 0.5f, 0.0f};
  Vector3 anchorMax{0.5f, 0.5f, 0.0f};
  Vector3 offsetMin{-100.0f, -30.0f, 0.0f};
  Vector3 offsetMax{100.0f, 30.0f, 0.0f};
  Vector3 pivot{0.5f, 0.5f, 0.0f};
  int drawOrder = 0;
};

enum class TextAlign { Left, Center, Right };

// The typefaces of labels: DejaVu Sans (the default), the display face for titles and
// captions (Roboto Bold) and the body face for messages (Roboto Regular).
enum class FontFace { Sans, Display, Body };

class Text : public Component {
 public:
  std::string text;
  float fontSize = 30.0f;  // pixels at the reference screen
  Vector3 color = Vector3::one();
  TextAlign alignment = TextAlign::Center;
  FontFace font = FontFace::Sans;
};

// The icons a widget can show, from the icon font, by name; "coin" is the game's own coin.
// clang-format off: one icon a line (the formatter folds an X-macro list unevenly).
#define SG_ICONS(X)                        \
  X(None, "none", 0)                       \
  X(Play, "play", 0xf04b)                  \
  X(Star, "star", 0xf005)                  \
  X(StarEmpty, "star-o", 0xf006)           \
  X(Lock, "lock", 0xf023)                  \
  X(Unlock, "unlock", 0xf09c)              \
  X(Film, "film", 0xf008)                  \
  X(VolumeUp, "volume-up", 0xf028)         \
  X(VolumeOff, "volume-off", 0xf026)       \
  X(ChevronLeft, "chevron-left", 0xf053)   \
  X(ChevronRight, "chevron-right", 0xf054) \
  X(ArrowLeft, "arrow-left", 0xf060)       \
  X(Home, "home", 0xf015)                  \
  X(Refresh, "refresh", 0xf021)            \
  X(Pause, "pause", 0xf04c)                \
  X(Check, "check", 0xf00c)                \
  X(Times, "times", 0xf00d)                \
  X(Cart, "shopping-cart", 0xf07a)         \
  X(Car, "car", 0xf1b9)                    \
  X(Trophy, "trophy", 0xf091)              \
  X(Gift, "gift", 0xf06b)                  \
  X(Info, "info-circle", 0xf05a)           \
  X(SignOut, "sign-out", 0xf08b)           \
  X(PowerOff, "power-off", 0xf011)         \
  X(Bolt, "bolt", 0xf0e7)                  \
  X(Magnet, "magnet", 0xf076)              \
  X(Gamepad, "gamepad", 0xf11b)            \
  X(Hand, "hand-pointer-o", 0xf25a)        \
  X(Shield, "shield", 0xf132)              \
  X(ThumbsUp, "thumbs-up", 0xf164)         \
  X(Heart, "heart", 0xf004)                \
  X(Flag, "flag-checkered", 0xf11e)        \
  X(Spinner, "circle-o-notch", 0xf1ce)     \
  X(Tachometer, "tachometer", 0xf0e4)      \
  X(Th, "th-large", 0xf009)                \
  X(Circle, "circle", 0xf111)              \
  X(Road, "road", 0xf018)                  \
  X(Wrench, "wrench", 0xf0ad)              \
  X(Bullhorn, "bullhorn", 0xf0a1)          \
  X(Close, "times-circle", 0xf057)         \
  X(Coin, "coin", 0xf111)
// clang-format on

enum class IconGlyph {
#define SG_ICON_ENUM(id, name, cp) id,
  SG_ICONS(SG_ICON_ENUM)
#undef SG_ICON_ENUM
};
// The icon's name in scene data, and its character in the icon font (0 for none).
const char* iconName(IconGlyph g);
int iconCodepoint(IconGlyph g);
// The icon a sprite name stands for ("volume-up"), or None: a sprite named after an icon shows it.
IconGlyph iconNamed(std::string_view name);
std::vector<std::string> iconNames();

// A picture from the icon font, centred in the widget's rectangle: as large as the rectangle
// allows, or `size` pixels at the reference screen.
class Icon : public Component {
 public:
  IconGlyph glyph = IconGlyph::None;
  Vector3 color = Vector3::one();
  float size = 0.0f;
};

class Image : public Component {
 public:
  float fillAmount = 1.0f;  // filled from the left
  std::string sprite;
  Vector3 color = Vector3::one();
  float alpha = 1.0f;
  float cornerRadius = 0.0f;  // reference pixels: rounded corners; half the height makes a pill
  bool raycastTarget = true;  // takes the pointer; a picture on a button leaves it to the button
  void setFillAmount(float f) { fillAmount = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f); }
};

// On a label that shows a whole number (a coin count): a change rolls the number shown from the
// old value to the new one over `seconds`, so a purchase shows the wallet count down. Only the
// drawing rolls: the label's text holds the new value at once.
class CountingLabel : public Component {
 public:
  float seconds = 0.6f;
  void update() override;
  // What the label shows now: the rolling number, or its text when nothing rolls.
  std::string shown() const;

 private:
  long long rolled() const;
  bool known_ = false;
  long long from_ = 0, to_ = 0;
  float elapsed_ = 0;
  double startedAt_ = 0;  // unscaled: the wallet rolls also while the game is paused
};

// A popup: drawn over a screen darkened by `dim` (0 leaves it as it is). A widget of a dialog may
// overlap the widgets drawn before it, which the dialog covers.
class Dialog : public Component {
 public:
  float dim = 0.6f;
};

// A sprite display (2D picture on an object).
class SpriteRenderer : public Component {
 public:
  std::string sprite;
  Vector3 color = Vector3::one();
};

// A method of a component on a target object, with its argument, set in the scene file.
struct ButtonBinding {
  Handle<GameObject> target;
  std::string type;
  std::string method;
  std::string arg;
  bool hasArg = false;
};

class Button : public Component {
 public:
  bool interactable = true;
  std::vector<ButtonBinding> onClick;

  // Run-time listener owned by a component: it stops when its owner is gone.
  void addListener(Component& owner, std::function<void()> fn) { listeners_.add(owner, std::move(fn)); }
  // Scene bindings first, then run-time listeners.
  void click();
  // Held down by a pointer right now (drawn darker); set by the window's pointer routing.
  bool pressed() const { return pressed_; }
  void setPressed(bool on) { pressed_ = on; }

 private:
  Notification<> listeners_;
  bool pressed_ = false;
};

}  // namespace sg
