#include "platform/runtime/runtime.h"

#include <span>

#include "platform/assets/assets.h"
#include "platform/core/type_registry.h"
#include "platform/prefs/prefs_store.h"
#include "platform/ui/widgets.h"

namespace sg {

Runtime::Runtime(std::unique_ptr<PrefsStore> prefs) : prefs_(prefs ? std::move(prefs) : PrefsStore::inMemory()) {
  // A run starts with the class-wide state a fresh program has, whatever an earlier run in this
  // process left behind.
  TypeRegistry::instance().resetClassWide();
  provide<Audio>(&audio_);
  provide<ads::FirstAdNetwork>(&ads_->first());
  provide<ads::SecondAdNetwork>(&ads_->second());
  provide<android::JavaBridge>(android_.get());
  scenes_ = std::make_unique<SceneManager>(*this);
  scenes_->setUnloadingHook([this] {
    if (physics_) physics_->sceneUnloading();
  });
}

Runtime::~Runtime() {
  // Class-wide services stop reaching this runtime before anything of it goes.
  revokeRefs();
  // Scenes end before the services their components use.
  scenes_.reset();
  physics_.reset();
  withdraw<android::JavaBridge>(android_.get());
  android_.reset();  // runs what the UI thread still holds, then joins it
  withdraw<ads::FirstAdNetwork>(&ads_->first());
  withdraw<ads::SecondAdNetwork>(&ads_->second());
  ads_.reset();
}

void Runtime::syncAndroid() {
  android_->sync([this](const std::string& line) { log_.line(line); });
}

void Runtime::setAssets(std::unique_ptr<Assets> assets) {
  assets_ = std::move(assets);
  const Assets* a = assets_.get();
  scenes_->setBuilder([a](Services& s, const std::string& name, int index, std::string& error) {
    return a->buildScene(s, name, index, error);
  });
}

void Runtime::replacePrefs(std::unique_ptr<PrefsStore> prefs) { prefs_ = std::move(prefs); }

void Runtime::queuePointerDown(const std::string& n, int pointer) { uiQueued_.push_back({UiEvent::Down, n, pointer}); }
void Runtime::queuePointerUp(const std::string& n, int pointer) { uiQueued_.push_back({UiEvent::Up, n, pointer}); }
void Runtime::queueClick(const std::string& n) { uiQueued_.push_back({UiEvent::Click, n}); }

GameObject* Runtime::instantiate(Scene& scene, const std::string& name, const Vector3& position,
                                 const Quaternion& rotation, GameObject* parent) {
  if (!assets_) {
    log_.line("No object templates are available to instantiate \"" + name + "\"");
    return nullptr;
  }
  return assets_->instantiate(scene, name, position, rotation, parent);
}

bool Runtime::hasTemplate(const std::string& name) const { return assets_ && assets_->hasTemplate(name); }

std::unique_ptr<GameObject> Runtime::loadTemplate(const std::string& name, std::string& error) {
  if (!assets_) {
    error = "No object templates are available to load \"" + name + "\"";
    return nullptr;
  }
  return assets_->loadTemplate(*this, name, error);
}

namespace {
// Visits a hook list by index: hooks may add components (visited from their Start on) or
// destroy some (their slots turn null until the end of the frame).
template <class Fn>
void each(const std::vector<Component*>& list, Fn fn) {
  for (std::size_t k = 0; k < list.size(); ++k) {
    Component* c = list[k];
    if (c && c->runsFrameHooks()) fn(*c);
  }
}
}  // namespace

void Runtime::runUiEvents() {
  auto events = std::move(uiQueued_);
  uiQueued_.clear();
  for (const auto& e : events) {
    if (e.kind == UiEvent::Click) {
      // The first active, interactable button of that name: menus reuse names ("Home") on
      // panels of which only one is shown.
      for (GameObject* candidate : scenes_->findAllActive(e.name))
        if (auto* b = candidate->getComponent<Button>(); b && b->interactable && b->isActiveAndEnabled()) {
          b->click();
          break;
        }
      continue;
    }
    GameObject* o = scenes_->find(e.name);
    if (!o) continue;
    const PointerEvent pe{input_.pointerPosition(e.pointer).value_or(input_.mousePosition()), e.pointer};
    std::vector<Handle<Component>> targets;
    for (const auto& c : o->components()) targets.emplace_back(c.get());
    for (const auto& h : targets) {
      Component* c = h.get();
      if (!c || !c->isActiveAndEnabled()) continue;
      if (e.kind == UiEvent::Down)
        c->onPointerDown(pe);
      else
        c->onPointerUp(pe);
    }
  }
}

void Runtime::frame() {
  inFrame_ = true;
  struct EndFrame {
    bool& flag;
    ~EndFrame() { flag = false; }
  } endFrame{inFrame_};
  // 1. This frame's input.
  time_.beginFrame(frameTime_);
  input_.beginFrame();
  // The ad networks' events due in this frame.
  ads_->tick();

  // The scenes loaded as the frame begins (a scene change waits for its end), held without a
  // heap list: this runs every frame.
  Scene* loaded[2] = {};
  std::size_t count = 0;
  if (Scene* active = scenes_->activeScene()) loaded[count++] = active;
  loaded[count++] = &scenes_->persistentScene();
  const std::span<Scene* const> scenes(loaded, count);
  // 2. Start of every enabled component that has not started.
  for (Scene* s : scenes) s->runStarts();

  // 3. Fixed steps: components first, then the physics step and its contact callbacks.
  while (time_.takeFixedStep()) {
    time_.setInFixedStep(true);
    for (Scene* s : scenes) each(s->list(kHookFixedUpdate), [](Component& c) { c.fixedUpdate(); });
    if (physics_) physics_->fixedStep(Time::kFixedDeltaTime);
    time_.setInFixedStep(false);
  }

  // 4. Pointer and button events on widgets.
  runUiEvents();

  // 5. Per-frame updates.
  for (Scene* s : scenes) each(s->list(kHookUpdate), [](Component& c) { c.update(); });

  // 6. Delayed calls and timed routines on scaled time.
  scheduler_.run(time_.timeExact(), time_.timeScale() == 0.0f);

  // 7. Late updates.
  for (Scene* s : scenes) each(s->list(kHookLateUpdate), [](Component& c) { c.lateUpdate(); });

  // 8. Deferred destroys, then a due scene change.
  for (Scene* s : scenes) s->flushDestroys();
  inFrame_ = false;  // the scene change below is the one moment a scene may go
  // Screen captures see the frame as it ended, before a resolution request or a scene change.
  device_.endOfFrame();
  scenes_->endOfFrame();
  syncAndroid();
}

}  // namespace sg
