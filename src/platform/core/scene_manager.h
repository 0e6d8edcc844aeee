#pragma once
// The scene list, the loaded scenes and scene changes.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/scene.h"

namespace sg {

class Services;

class SceneManager {
 public:
  // Builds a scene by name, or returns nullptr with a message in `error`.
  using Builder =
      std::function<std::unique_ptr<Scene>(Services&, const std::string& name, int index, std::string& error)>;
  static constexpr int kBackgroundLoadFrames = 3;

  explicit SceneManager(Services& services);
  ~SceneManager();

  void setSceneList(std::vector<std::string> names) { list_ = std::move(names); }
  const std::vector<std::string>& sceneList() const { return list_; }
  int indexOf(std::string_view name) const;
  void setBuilder(Builder b) { builder_ = std::move(b); }
  // A scene made in code (tests, tools); wins over the builder.
  void registerScene(const std::string& name, std::function<void(Scene&)> fill);
  // Called right before the active scene goes (the physics layer takes its bodies out).
  void setUnloadingHook(std::function<void()> hook) { unloading_ = std::move(hook); }

  Scene* activeScene() const { return active_.get(); }
  std::string activeSceneName() const { return active_ ? active_->name() : std::string(); }
  int activeSceneIndex() const { return active_ ? active_->buildIndex() : -1; }
  Scene& persistentScene() { return *persistent_; }
  std::vector<Scene*> loadedScenes() const;

  // The game's scene changes take effect at the end of the frame.
  void loadScene(std::string_view name);
  void loadScene(int index);
  void loadSceneAsync(std::string_view name);
  void loadSceneAsync(int index);
  void reloadActiveScene() { loadScene(activeSceneName()); }
  bool loadPending() const { return pending_.active; }
  float asyncProgress() const;

  // Immediate load (the host's start and the script's `load`); false with a message on failure.
  bool loadNow(const std::string& name, std::string* error = nullptr);
  // End of frame: completes a due scene change. Returns true when a scene changed.
  bool endOfFrame();

  void dontDestroyOnLoad(GameObject& object);

  // Lookups across the loaded scenes (the active one first, then the kept objects).
  GameObject* find(std::string_view nameOrPath) const;
  GameObject* findAny(std::string_view nameOrPath) const;  // inactive objects too
  std::vector<GameObject*> findAllActive(std::string_view name) const;
  GameObject* findWithTag(std::string_view tag) const;
  Component* findObjectOfType(const TypeInfo& type, bool includeInactive = false) const;
  template <class T>
  T* findObjectOfType(bool includeInactive = false) const {
    for (Scene* s : loadedScenes())
      if (T* c = s->findObjectOfType<T>(includeInactive)) return c;
    return nullptr;
  }

  const std::string& lastError() const { return lastError_; }

 private:
  std::unique_ptr<Scene> build(const std::string& name, std::string& error);
  struct Pending {
    bool active = false;
    std::string name;
    int framesLeft = 0;
  };
  void request(std::string name, int frames);

  Services& rt_;
  std::function<void()> unloading_;
  std::vector<std::string> list_;
  Builder builder_;
  std::map<std::string, std::function<void(Scene&)>, std::less<>> coded_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> persistent_;
  Pending pending_;
  std::string lastError_;
};

}  // namespace sg
