// The layout lint: every shipped front-end scene, at three phone screen shapes, screen by screen
// (the scene as a first run shows it, then each panel and each popup on its own), holds no
// widget outside the screen, no two pressable widgets on top of each other (unless one is a
// popup over the other or a lock that covers the other), no caption too big for its box, no
// button without a caption or an icon, and nothing in front of a button that would take its
// press. A failure names the scene, the screen, the widgets and their rectangles.
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <sstream>

#include "app/host.h"
#include "platform/core/scene.h"
#include "platform/render/font.h"
#include "platform/scene3d/components.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/widgets.h"

namespace {

struct ScreenSize {
  const char* name;
  int w, h;
};
// 16:9, 19.5:9 and 4:3.
constexpr ScreenSize kSizes[] = {{"16:9", 1280, 720}, {"19.5:9", 1560, 720}, {"4:3", 960, 720}};

// The scenes a player sees on the way to the drives; frames to run before looking (the splash
// leaves after 2 s, the menu's slides settle in 1 s).
struct SceneCase {
  const char* scene;
  int frames;
};
constexpr SceneCase kScenes[] = {
    {"Splash", 20}, {"Mainmenu", 90}, {"UpGradeLevel", 2}, {"CarSelection", 2}, {"LevelSelection", 2},
};

std::string describe(const sg::GameObject& o, const sg::ScreenRect& r) {
  std::ostringstream s;
  s << o.path() << " [" << r.x0 << " " << r.y0 << " " << r.x1 << " " << r.y1 << "]";
  return s.str();
}

bool overlap(const sg::ScreenRect& a, const sg::ScreenRect& b) {
  const float w = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
  const float h = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
  return w > 0.5f && h > 0.5f;
}

bool contains(const sg::ScreenRect& outer, const sg::ScreenRect& inner) {
  return inner.x0 >= outer.x0 - 0.5f && inner.y0 >= outer.y0 - 0.5f && inner.x1 <= outer.x1 + 0.5f &&
         inner.y1 <= outer.y1 + 0.5f;
}

bool isUnder(const sg::GameObject& o, const sg::GameObject& ancestor) {
  for (const sg::GameObject* p = o.parent(); p; p = p->parent())
    if (p == &ancestor) return true;
  return false;
}

const sg::GameObject* dialogOf(const sg::GameObject& o) {
  for (const sg::GameObject* p = &o; p; p = p->parent())
    if (p->getComponent<sg::Dialog>()) return p;
  return nullptr;
}

// A lock cover: it sits over what it locks and takes its presses on purpose.
bool isCover(const sg::GameObject& o) {
  for (const char* type : {"LockLevels", "RewardedVideoAdCaller"})
    if (const sg::TypeInfo* t = sg::TypeRegistry::instance().find(type); t && o.getComponent(*t)) return true;
  return false;
}

// The lock cover that `o` is, or is a part of (its watch control), if any.
const sg::GameObject* coverOf(const sg::GameObject& o) {
  for (const sg::GameObject* p = &o; p; p = p->parent())
    if (isCover(*p)) return p;
  return nullptr;
}

bool pressable(const sg::GameObject& o) {
  const auto* b = o.getComponent<sg::Button>();
  return b && b->isActiveAndEnabled() && b->interactable;
}

bool takesPointer(const sg::GameObject& o) {
  const auto* image = o.getComponent<sg::Image>();
  return image && image->isActiveAndEnabled() && image->raycastTarget;
}

bool shows(const sg::GameObject& o) {
  for (const auto& c : o.components())
    if (c->isActiveAndEnabled() &&
        (dynamic_cast<sg::Text*>(c.get()) || dynamic_cast<sg::Image*>(c.get()) || dynamic_cast<sg::Button*>(c.get()) ||
         dynamic_cast<sg::Icon*>(c.get()) || dynamic_cast<sg::SpriteRenderer*>(c.get())))
      return true;
  return false;
}

bool hasFace(const sg::GameObject& o) {
  if (const auto* t = o.getComponent<sg::Text>(); t && t->isActiveAndEnabled() && !t->text.empty()) return true;
  if (const auto* i = o.getComponent<sg::Icon>(); i && i->isActiveAndEnabled() && i->glyph != sg::IconGlyph::None)
    return true;
  if (const auto* im = o.getComponent<sg::Image>(); im && sg::iconNamed(im->sprite) != sg::IconGlyph::None) return true;
  for (const auto& c : o.children())
    if (c->activeInHierarchy() && hasFace(*c)) return true;
  return false;
}

struct Widget {
  sg::GameObject* object;
  sg::ScreenRect rect;
};

class LayoutLint : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    font_ = std::make_unique<sg::Font>();
    std::string error;
    ASSERT_TRUE(font_->load(error)) << error;
  }
  static void TearDownTestSuite() { font_.reset(); }

  // Every problem of what the scenes show now, one line each.
  static std::vector<std::string> lint(app::Host& host, int w, int h) {
    sg::SceneManager& scenes = host.runtime().scenes();
    const sg::UiLayout layout(w, h, sg::Camera::viewing(scenes) != nullptr);
    const float scale = sg::uiScale(w, h);
    std::vector<Widget> drawn;
    layout.visit(scenes, [&](sg::GameObject& o, const sg::ScreenRect& r) {
      if (shows(o)) drawn.push_back({&o, r});
    });
    std::vector<std::string> out;
    looked_ += drawn.size();
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      const Widget& a = drawn[i];
      const sg::ScreenRect screen{0, 0, static_cast<float>(w), static_cast<float>(h)};
      if (!contains(screen, a.rect)) out.push_back("outside the screen: " + describe(*a.object, a.rect));
      if (const auto* t = a.object->getComponent<sg::Text>(); t && t->isActiveAndEnabled() && !t->text.empty()) {
        const float px = t->fontSize * scale;
        const float tw = font_->width(t->text, px, t->font);
        const float th = font_->ascent(px, t->font) - font_->descent(px, t->font);
        if (tw > a.rect.width() + 0.5f || th > a.rect.height() + 0.5f) {
          std::ostringstream s;
          s << "caption \"" << t->text << "\" at " << t->fontSize << " px needs " << tw << " x " << th << ": "
            << describe(*a.object, a.rect);
          out.push_back(s.str());
        }
      }
      if (pressable(*a.object) && !hasFace(*a.object))
        out.push_back("a button with neither a caption nor an icon: " + describe(*a.object, a.rect));
      if (!pressable(*a.object)) continue;
      // What is drawn after a button and overlaps it.
      for (std::size_t j = i + 1; j < drawn.size(); ++j) {
        const Widget& b = drawn[j];
        if (!overlap(a.rect, b.rect)) continue;
        const sg::GameObject* popup = dialogOf(*b.object);
        if (popup && !isUnder(*a.object, *popup) && a.object != popup) continue;  // a popup over the screen
        const sg::GameObject* cover = coverOf(*b.object);
        if (cover && contains(layout.rectOf(*cover), a.rect)) continue;     // a lock over what it locks
        if (isCover(*a.object) && isUnder(*b.object, *a.object)) continue;  // the lock's own control
        if (pressable(*b.object)) {
          out.push_back("pressable widgets overlap: " + describe(*a.object, a.rect) + " and " +
                        describe(*b.object, b.rect));
        } else if (takesPointer(*b.object) && !isUnder(*b.object, *a.object)) {
          out.push_back("in front of a button, taking its press: " + describe(*b.object, b.rect) + " over " +
                        describe(*a.object, a.rect));
        } else if (takesPointer(*b.object)) {
          out.push_back("a part of a button takes its press: " + describe(*b.object, b.rect));
        }
      }
    }
    return out;
  }

  static std::unique_ptr<sg::Font> font_;
  static inline std::size_t looked_ = 0;  // widgets looked at, so a lint that sees nothing fails
  static inline std::size_t screens_ = 0;
};
std::unique_ptr<sg::Font> LayoutLint::font_;

// The screens of a scene: as it starts, then each panel (a root that shows widgets) and each
// popup on its own, over the roots that stay in view on every screen (raised ones, a wallet).
std::vector<std::string> screensOf(sg::Scene& scene) {
  std::vector<std::string> names;
  for (const auto& root : scene.roots()) {
    const bool raised = sg::UiLayout::drawOrderOf(*root) > 0;
    bool holdsDialog = false;
    for (const auto& c : root->children())
      if (c->getComponent<sg::Dialog>()) {
        holdsDialog = true;
        names.push_back(c->path());
      }
    if (!raised && !holdsDialog) names.push_back(root->path());
  }
  return names;
}

// Shows the one screen named by `path`: its root and itself active, every other root that
// holds widgets hidden, and the other popups of its root hidden.
void showOnly(sg::Scene& scene, const std::string& path, std::vector<std::string>& kept) {
  sg::GameObject* target = nullptr;
  for (const auto& root : scene.roots()) {
    if (root->path() == path) target = root.get();
    for (const auto& c : root->children())
      if (c->path() == path) target = c.get();
  }
  if (!target) return;
  sg::GameObject* ownRoot = target;
  while (ownRoot->parent()) ownRoot = ownRoot->parent();
  for (const auto& root : scene.roots()) {
    if (root.get() == ownRoot || sg::UiLayout::drawOrderOf(*root) > 0) continue;
    if (sg::isWidget(*root)) root->setActive(false);
  }
  ownRoot->setActive(true);
  for (const auto& c : ownRoot->children())
    if (c->getComponent<sg::Dialog>()) c->setActive(c.get() == target);
  target->setActive(true);
  kept.push_back(path);
}

TEST_F(LayoutLint, EveryFrontEndScreenFitsEveryPhoneShape) {
  for (const ScreenSize& size : kSizes) {
    for (const SceneCase& sc : kScenes) {
      std::vector<std::string> screens;
      {
        app::HostOptions o;
        o.memoryPrefs = true;
        o.echoLog = false;
        o.screenWidth = size.w;
        o.screenHeight = size.h;
        app::Host host(o);
        std::string error;
        ASSERT_TRUE(host.runtime().scenes().loadNow(sc.scene, &error)) << error;
        for (int k = 0; k < sc.frames; ++k) host.runtime().frame();
        for (const std::string& p : lint(host, size.w, size.h))
          ADD_FAILURE() << sc.scene << " at " << size.name << " (" << size.w << "x" << size.h
                        << "), as it starts: " << p;
        screens = screensOf(*host.runtime().scenes().activeScene());
      }
      for (const std::string& screen : screens) {
        app::HostOptions o;
        o.memoryPrefs = true;
        o.echoLog = false;
        o.screenWidth = size.w;
        o.screenHeight = size.h;
        app::Host host(o);
        std::string error;
        ASSERT_TRUE(host.runtime().scenes().loadNow(sc.scene, &error)) << error;
        for (int k = 0; k < sc.frames; ++k) host.runtime().frame();
        std::vector<std::string> kept;
        showOnly(*host.runtime().scenes().activeScene(), screen, kept);
        if (kept.empty()) continue;  // the screen went away by itself (a lock that opened)
        ++screens_;
        for (const std::string& p : lint(host, size.w, size.h))
          ADD_FAILURE() << sc.scene << " at " << size.name << " (" << size.w << "x" << size.h << "), screen " << screen
                        << ": " << p;
      }
    }
  }
  // Five scenes of a few screens each, at three sizes: the main menu alone has some twenty.
  EXPECT_GT(screens_, 3u * 25u);
  EXPECT_GT(looked_, 3u * 500u);
  std::cout << screens_ << " screens, " << looked_ << " widgets\n";
}

// The lint itself finds each kind of fault, in a scene made for it.
TEST_F(LayoutLint, FindsEachKindOfFault) {
  app::HostOptions o;
  o.memoryPrefs = true;
  o.echoLog = false;
  app::Host host(o);
  sg::SceneManager& scenes = host.runtime().scenes();
  scenes.registerScene("Faults", [](sg::Scene&) {});
  ASSERT_TRUE(scenes.loadNow("Faults"));
  sg::Scene& s = *scenes.activeScene();
  auto widget = [&](const char* name, float x0, float y0, float x1, float y1) {
    sg::GameObject* g = s.createObject(name);
    auto* rt = g->addComponent<sg::RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 0, 0};
    rt->offsetMin = {x0, y0, 0};
    rt->offsetMax = {x1, y1, 0};
    return g;
  };
  auto button = [&](const char* name, float x0, float y0, float x1, float y1, const char* caption) {
    sg::GameObject* g = widget(name, x0, y0, x1, y1);
    g->addComponent<sg::Image>();
    g->addComponent<sg::Button>();
    if (caption) g->addComponent<sg::Text>()->text = caption;
    return g;
  };
  button("OffScreen", 1200, 10, 1400, 80, "GO");
  button("Under", 10, 200, 210, 280, "A");
  button("Over", 100, 220, 300, 300, "B");
  button("Blank", 10, 400, 210, 480, nullptr);
  button("Long", 10, 500, 110, 560, "A CAPTION FAR TOO LONG FOR ITS BOX");
  button("Covered", 600, 300, 800, 380, "C");
  widget("Cover", 650, 310, 700, 370)->addComponent<sg::Image>();
  const std::vector<std::string> found = lint(host, 1280, 720);
  auto has = [&](const std::string& what, const std::string& who) {
    for (const std::string& f : found)
      if (f.find(what) != std::string::npos && f.find(who) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("outside the screen", "OffScreen"));
  EXPECT_TRUE(has("pressable widgets overlap", "Over"));
  EXPECT_TRUE(has("neither a caption nor an icon", "Blank"));
  EXPECT_TRUE(has("caption \"A CAPTION FAR TOO LONG", "Long"));
  EXPECT_TRUE(has("in front of a button, taking its press", "Cover"));
  EXPECT_EQ(found.size(), 5u) << ::testing::PrintToString(found);
}

}  // namespace
