#pragma once
// A loaded scene: owns its root objects and the frame loop's per-hook component lists.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/game_object.h"

namespace sg {

class Services;

class Scene {
 public:
  Scene(Services& services, std::string name, int buildIndex);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Services& services() const { return services_; }
  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  bool isRunning() const { return running_; }

  // Creates an object; in a running scene its components wake at once.
  GameObject* createObject(std::string name, GameObject* parent = nullptr);
  // Takes a built object tree (from a file or template) as a new root or child.
  GameObject* adopt(std::unique_ptr<GameObject> object, GameObject* parent = nullptr);
  // Re-parents within the scene (or into it from another scene).
  void setParent(GameObject& object, GameObject* parent, bool worldPositionStays = true);
  // Moves a root object tree out of its scene into this one (objects kept across scene loads).
  void moveHere(GameObject& root);

  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
  GameObject* findByPath(std::string_view path) const;     // any active state, "A/B/C"
  GameObject* find(std::string_view nameOrPath) const;     // active objects only
  GameObject* findWithTag(std::string_view tag) const;     // active objects only
  GameObject* findAny(std::string_view nameOrPath) const;  // active or not
  void collectActive(std::string_view name, std::vector<GameObject*>& out) const;
  std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
  Component* findObjectOfType(const TypeInfo& type, bool includeInactive = false) const;
  template <class T>
  T* findObjectOfType(bool includeInactive = false) const {
    for (Component* c : all_)
      if (c && !c->isDestroyed() && (includeInactive || c->gameObject().activeInHierarchy()))
        if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
  }

  // Runs awake and enable for every object (after the whole scene is built).
  void begin();
  // Ends every component: disable, then destroy. The scene is empty afterwards.
  void unload();

  // Destroy at the end of this frame, or now.
  void destroy(GameObject& object);
  void destroy(Component& component);
  void destroyNow(GameObject& object);
  void destroyNow(Component& component);
  void flushDestroys();
  bool hasPendingDestroys() const { return !pendingObjects_.empty() || !pendingComponents_.empty(); }

  // Frame loop access.
  // Start of every component that is enabled and has not started yet.
  void runStarts();
  const std::vector<Component*>& list(HookBit hook) const { return lists_[slot(hook)]; }
  const std::vector<Component*>& allComponents() const { return all_; }
  void compactLists();

  // Watched objects (Transform::setWatched) moved by game code since the last take, each once.
  void takeMoved(std::vector<Handle<GameObject>>& out);

 private:
  friend class GameObject;
  friend class Transform;
  friend class Component;
  void noteMoved(GameObject& o) { moved_.emplace_back(&o); }
  static int slot(HookBit h) { return h == kHookUpdate ? 0 : h == kHookFixedUpdate ? 1 : 2; }
  void track(Component* c);
  void untrack(Component* c);
  void compactIfSparse();
  void destroyTree(GameObject& object);
  // The one teardown sequence: disable all of them, then destroy all of them.
  void endComponents(const std::vector<Component*>& comps);
  std::unique_ptr<GameObject> detach(GameObject& object);

  Services& services_;
  std::string name_;
  int buildIndex_;
  bool running_ = false;
  bool listsDirty_ = false;
  bool tearingDown_ = false;
  bool watching_ = false;  // some object here is watched
  // Rises with every takeMoved, and is unique across scenes: see Transform::reportedRound_.
  uint64_t moveRound_ = 0;
  // A component came, or one was switched on or its object activated, since the pending starts
  // were last looked at: only then can one of them be due.
  bool startsToCheck_ = false;
  std::size_t emptySlots_ = 0;  // entries of all_ left null since the last compaction
  std::vector<Handle<GameObject>> moved_;
  std::vector<std::unique_ptr<GameObject>> roots_;
  // Slot 0 of a component's listSlot_ is its place in all_, slots 1 to 3 in lists_.
  std::vector<Component*> all_;
  std::vector<Component*> lists_[3];
  std::vector<Handle<Component>> startPending_;
  std::vector<Handle<GameObject>> pendingObjects_;
  std::vector<Handle<Component>> pendingComponents_;
};

}  // namespace sg
