#pragma once
// Scene objects: name, tag, active flag, parent and children, transform, components.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector3.h"

namespace sg {

class Scene;
struct TypeInfo;

class GameObject final : public Object {
 public:
  explicit GameObject(std::string name = "GameObject");
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool compareTag(std::string_view t) const { return tag_ == t; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene* scene() const { return scene_; }
  GameObject* parent() const { return parent_; }
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  // Path from the scene root, "Car/Wheels/FL".
  std::string path() const;
  GameObject* findChild(std::string_view relativePath) const;

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);

  // Components, in the order they were added.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T>
  T* addComponent() {
    auto c = std::make_unique<T>();
    c->setHooks(hookMaskOf<T>());
    return static_cast<T*>(attach(std::move(c)));
  }
  Component* addComponent(const TypeInfo& type);
  Component* attach(std::unique_ptr<Component> c);
  template <class T>
  T* getComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed()) return t;
    return nullptr;
  }
  Component* getComponent(const TypeInfo& type) const;
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (const auto& ch : children_)
      if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  T* getComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
      if (auto* t = o->getComponent<T>()) return t;
    return nullptr;
  }

  // Named-message call: runs the method on every component that has it. Returns whether any
  // component answered. No receiver is required.
  bool sendMessage(std::string_view method);
  bool sendMessage(std::string_view method, std::string_view arg);

  // Builds a detached tree (scene files, templates) before it is adopted by a scene.
  GameObject* addDetachedChild(std::unique_ptr<GameObject> child);
  void reserveChildren(std::size_t n) { children_.reserve(n); }

  bool isMarkedForDestroy() const { return markedForDestroy_; }

 private:
  friend class Scene;
  friend class Transform;
  friend class Prototype;
  void updateActiveInHierarchy(bool parentActive);
  void runAwakeAndEnable();
  void setSceneRecursive(Scene* s);
  void collectComponents(std::vector<Component*>& out);
  // Its place in the hierarchy changed: world poses below it are stale, watchers hear of it.
  void hierarchyChanged();

  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // true once part of a running scene and active
  bool markedForDestroy_ = false;
  GameObject* parent_ = nullptr;
  Scene* scene_ = nullptr;
  Transform transform_;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace sg
