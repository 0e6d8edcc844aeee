#pragma once
// Where each widget of the loaded scenes sits on the screen, for drawing and for pointer hits.
// Drawing order is the scene order, depth first: a later widget is drawn over an earlier one.
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"

namespace sg {

struct ScreenRect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixels, origin bottom left
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
  bool contains(float x, float y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// Widget sizes follow the screen: 1 at the 1280x720 reference.
float uiScale(int screenWidth, int screenHeight);

// An object that shows something on the screen's 2D layer (label, image, button, sprite) or has
// a rectangle of its own.
bool isWidget(const GameObject& o);
// Whether the object or an active child holds an enabled button (a menu or a popup).
bool holdsButton(const GameObject& o);

class UiLayout {
 public:
  // `overWorld`: the 2D layer lies over a 3D view (a camera draws the scene), so widgets without
  // a rectangle line up along the bottom of their parent, keeping the view clear; over a plain
  // background (a menu) they stand in a centred column.
  UiLayout(int screenWidth, int screenHeight, bool overWorld = false)
      : w_(screenWidth), h_(screenHeight), scale_(uiScale(w_, h_)), overWorld_(overWorld) {}

  // Calls fn(object, rect) for every active widget of the loaded scenes, back to front, and
  // atRoot(object) before each active scene root. Widgets of a higher draw order come after all
  // those of a lower one.
  template <class Fn, class RootFn>
  void visit(SceneManager& scenes, Fn&& fn, RootFn&& atRoot) const {
    Orders orders;
    Pass pass{0, &orders};
    walkScenes(scenes, fn, &atRoot, pass);
    // Further passes for the raised widgets, lowest order first; a scene without raised widgets
    // is walked once.
    pass.orders = nullptr;
    for (int k = 0; k < orders.count; ++k) {
      pass.order = orders.next(k);
      walkScenes(scenes, fn, static_cast<RootFn*>(nullptr), pass);
    }
  }
  template <class Fn>
  void visit(SceneManager& scenes, Fn&& fn) const {
    visit(scenes, fn, [](GameObject&) {});
  }

  // The topmost active widget under a screen point that takes the pointer (a button, or an
  // image that is a pointer target: pointer-down widgets and the joystick are images), or nullptr.
  GameObject* widgetAt(SceneManager& scenes, float x, float y) const;
  // The rectangle of one widget (its parents' layout included).
  ScreenRect rectOf(const GameObject& o) const;
  // The draw order a widget is drawn at: its own, else its nearest parent's that has one.
  static int drawOrderOf(const GameObject& o);

 private:
  // The draw orders above 0 met in the first walk, in ascending order, a few at most.
  struct Orders {
    static constexpr int kMax = 8;
    int values[kMax] = {};
    int count = 0;
    void add(int v) {
      for (int k = 0; k < count; ++k)
        if (values[k] == v) return;
      if (count == kMax) return;
      int k = count++;
      for (; k > 0 && values[k - 1] > v; --k) values[k] = values[k - 1];
      values[k] = v;
    }
    int next(int k) const { return values[k]; }
  };
  struct Pass {
    int order;
    Orders* orders;  // collects the raised orders during the first walk
  };

  template <class Fn, class RootFn>
  void walkScenes(SceneManager& scenes, Fn& fn, RootFn* atRoot, Pass& pass) const {
    const ScreenRect screen{0, 0, static_cast<float>(w_), static_cast<float>(h_)};
    if (Scene* active = scenes.activeScene()) visitList(active->roots(), screen, fn, atRoot, pass, 0);
    visitList(scenes.persistentScene().roots(), screen, fn, atRoot, pass, 0);
  }

  template <class Fn, class RootFn>
  void visitList(const std::vector<std::unique_ptr<GameObject>>& list, const ScreenRect& parent, Fn& fn, RootFn* atRoot,
                 Pass& pass, int inherited) const {
    int autoCount = 0;
    for (const auto& c : list)
      if (c->activeInHierarchy() && isAutoPlaced(*c)) ++autoCount;
    int autoIndex = 0;
    for (const auto& c : list) {
      if (!c->activeInHierarchy()) continue;
      if (atRoot) (*atRoot)(*c);
      const bool placed = isAutoPlaced(*c);
      const ScreenRect r =
          atRoot && isInfoPanel(*c) ? infoStrip() : place(*c, parent, placed ? autoIndex : 0, autoCount);
      if (placed) ++autoIndex;
      const int order = ownOrder(*c, inherited);
      if (pass.orders && order > 0) pass.orders->add(order);
      if (order == pass.order && isWidget(*c)) fn(*c, r);
      visitList(c->children(), r, fn, static_cast<RootFn*>(nullptr), pass, order);
    }
  }
  static int ownOrder(const GameObject& o, int inherited);
  static bool isAutoPlaced(const GameObject& o);
  // A scene root holding nothing but labels, none placed by hand (a coin counter), goes to a
  // strip along the top right, out of the way of the menus.
  static bool isInfoPanel(const GameObject& root);
  ScreenRect infoStrip() const;
  ScreenRect place(const GameObject& o, const ScreenRect& parent, int autoIndex, int autoCount) const;

  int w_, h_;
  float scale_;
  bool overWorld_;
};

}  // namespace sg
