/*
 * Holds one replaceable active scene beside one persistent scene, and turns load requests into
 * scene swaps. The loadScene and loadSceneAsync calls only record a single pending request;
 * endOfFrame counts it down and passes the name to loadNow, which builds the new scene, tears down
 * the old one and begins the new one. Lookups ask the active scene first and the persistent one
 * second, so an active match hides a kept one.
 */
#include "platform/core/scene_manager.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/core/time.h"

namespace sg {

SceneManager::SceneManager(Services& rt) : rt_(rt), persistent_(std::make_unique<Scene>(rt, "DontDestroyOnLoad", -1)) {
  persistent_->begin();
}

// Members are destroyed in reverse order of declaration, which would take persistent_ first; the
// explicit resets make the active scene go while the kept objects still exist.
SceneManager::~SceneManager() {
  active_.reset();
  persistent_.reset();
}

int SceneManager::indexOf(std::string_view name) const {
  auto it = std::find(list_.begin(), list_.end(), name);
  return it == list_.end() ? -1 : static_cast<int>(it - list_.begin());
}

// Registering a name again replaces its fill function but keeps its index. The name must still be
// in the list at load time: build refuses it if a later setSceneList leaves it out.
void SceneManager::registerScene(const std::string& name, std::function<void(Scene&)> fill) {
  coded_[name] = std::move(fill);
  if (indexOf(name) < 0) list_.push_back(name);
}

std::vector<Scene*> SceneManager::loadedScenes() const {
  std::vector<Scene*> out;
  if (active_) out.push_back(active_.get());
  out.push_back(persistent_.get());
  return out;
}

// `frames` is how many endOfFrame calls pass before the one that loads: 0 loads at the next call,
// 3 at the fourth.
void SceneManager::request(std::string name, int frames) {
  // A later request replaces an earlier one that has not completed, as on the device.
  pending_ = Pending{true, std::move(name), frames};
}

void SceneManager::loadScene(std::string_view name) { request(std::string(name), 0); }

void SceneManager::loadScene(int index) {
  // A bad index is dropped here and leaves an earlier pending request in place, whereas a bad name
  // is noticed only when the load comes due.
  if (index < 0 || index >= static_cast<int>(list_.size())) {
    rt_.log().line("Scene with build index " + std::to_string(index) +
                   " couldn't be loaded: it is not in the scene list");
    return;
  }
  request(list_[index], 0);
}

void SceneManager::loadSceneAsync(std::string_view name) { request(std::string(name), kBackgroundLoadFrames); }

void SceneManager::loadSceneAsync(int index) {
  if (index < 0 || index >= static_cast<int>(list_.size())) {
    rt_.log().line("Scene with build index " + std::to_string(index) +
                   " couldn't be loaded: it is not in the scene list");
    return;
  }
  request(list_[index], kBackgroundLoadFrames);
}

float SceneManager::asyncProgress() const {
  if (!pending_.active) return 1.0f;
  // The + 1 keeps a fresh background request above zero: with 3, 2, 1 and 0 frames left this gives
  // 0.25, 0.5, 0.75 and 1. The last value is reached while the load is still pending, so
  // loadPending tells whether it has finished.
  return 1.0f - static_cast<float>(pending_.framesLeft) / static_cast<float>(kBackgroundLoadFrames + 1);
}

std::unique_ptr<Scene> SceneManager::build(const std::string& name, std::string& error) {
  const int index = indexOf(name);
  if (index < 0) {
    error = "Scene '" + name + "' couldn't be loaded because it is not in the scene list";
    return nullptr;
  }
  if (auto it = coded_.find(name); it != coded_.end()) {
    auto s = std::make_unique<Scene>(rt_, name, index);
    // The fill function runs before the scene is active or begun, so lookups through this manager
    // do not see its objects yet.
    it->second(*s);
    return s;
  }
  if (!builder_) {
    error = "Scene '" + name + "' has no scene file";
    return nullptr;
  }
  return builder_(rt_, name, index, error);
}

bool SceneManager::loadNow(const std::string& name, std::string* errorOut) {
  std::string error;
  // Called from a hook inside a frame, the scene would go while the frame loop walks it: the
  // change waits for the end of this frame, like every scene change the game asks for.
  if (rt_.inFrame()) {
    if (indexOf(name) < 0) {
      error = "Scene '" + name + "' couldn't be loaded because it is not in the scene list";
      lastError_ = error;
      rt_.log().line(error);
      if (errorOut) *errorOut = error;
      return false;
    }
    // Here true means queued, not loaded; a build that fails at the end of the frame is reported
    // through the log and lastError_.
    request(name, 0);
    return true;
  }
  // Build the new scene completely before the old one goes: a broken file changes nothing.
  std::unique_ptr<Scene> next = build(name, error);
  if (!next) {
    lastError_ = error;
    rt_.log().line(error);
    if (errorOut) *errorOut = error;
    return false;
  }
  // The hook runs while active_ still points to the old scene, so it can reach the objects about
  // to go.
  if (unloading_) unloading_();
  if (active_) active_->unload();
  active_.reset();
  // The level clock restarts before begin(), so code run from there reads zero time since load,
  // and active_ is already set so its lookups find the new scene.
  rt_.time().markLevelLoaded();
  active_ = std::move(next);
  active_->begin();
  return true;
}

// Call this once inFrame() is false; otherwise loadNow would only queue the same request again.
bool SceneManager::endOfFrame() {
  if (!pending_.active) return false;
  if (pending_.framesLeft > 0) {
    --pending_.framesLeft;
    return false;
  }
  const std::string name = pending_.name;
  // Cleared before loading, so a request made while the new scene begins is kept for a later frame
  // and a failed load is not retried.
  pending_ = {};
  return loadNow(name);
}

void SceneManager::dontDestroyOnLoad(GameObject& object) { persistent_->moveHere(object); }

GameObject* SceneManager::find(std::string_view nameOrPath) const {
  // Looked up many times a frame: the two scenes in order, without building the list.
  if (active_)
    if (GameObject* o = active_->find(nameOrPath)) return o;
  return persistent_ ? persistent_->find(nameOrPath) : nullptr;
}

GameObject* SceneManager::findAny(std::string_view nameOrPath) const {
  for (Scene* s : loadedScenes())
    if (GameObject* o = s->findAny(nameOrPath)) return o;
  return nullptr;
}

std::vector<GameObject*> SceneManager::findAllActive(std::string_view name) const {
  std::vector<GameObject*> out;
  for (Scene* s : loadedScenes()) s->collectActive(name, out);
  return out;
}

GameObject* SceneManager::findWithTag(std::string_view tag) const {
  for (Scene* s : loadedScenes())
    if (GameObject* o = s->findWithTag(tag)) return o;
  return nullptr;
}

Component* SceneManager::findObjectOfType(const TypeInfo& type, bool includeInactive) const {
  for (Scene* s : loadedScenes())
    if (Component* c = s->findObjectOfType(type, includeInactive)) return c;
  return nullptr;
}

}  // namespace sg
