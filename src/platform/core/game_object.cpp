/*
 * Keeps the object tree, the components on it and the scene's lists in step. Attaching a child or
 * component records the owner first and then registers it with the scene, if there is one.
 * Activity flows downwards: an object is active in the hierarchy when its own flag and its
 * parent's state are both on, and a change runs the component hooks before it reaches the
 * children. Hooks may change the tree while this happens, so state is read again after they
 * return.
 */
#include "platform/core/game_object.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/services.h"
#include "platform/core/type_registry.h"

namespace sg {

// ---- GameObject ---------------------------------------------------------------------------

GameObject::GameObject(std::string name) : name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() {
  // Children first, then our components, each leaving the scene's lists.
  children_.clear();
  if (scene_)
    for (auto& c : components_) scene_->untrack(c.get());
  components_.clear();
}

std::string GameObject::path() const { return parent_ ? parent_->path() + "/" + name_ : name_; }

// Walks one name at a time: "Wheels/FL" looks for "Wheels" among the children, then for "FL" below
// it. The first child with a matching name is taken and there is no going back, so a second
// "Wheels" is not searched. An empty path returns this object.
GameObject* GameObject::findChild(std::string_view rel) const {
  const GameObject* cur = this;
  while (!rel.empty()) {
    const auto slash = rel.find('/');
    const std::string_view part = rel.substr(0, slash);
    const GameObject* next = nullptr;
    for (const auto& ch : cur->children_)
      if (ch->name_ == part) {
        next = ch.get();
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    rel.remove_prefix(slash + 1);
  }
  return const_cast<GameObject*>(cur);
}

// activeInHierarchy_ is left as it was; bringing the new subtree to life is the job of
// runAwakeAndEnable().
GameObject* GameObject::addDetachedChild(std::unique_ptr<GameObject> child) {
  GameObject* raw = child.get();
  raw->parent_ = this;
  children_.push_back(std::move(child));
  if (scene_) raw->setSceneRecursive(scene_);
  raw->hierarchyChanged();
  return raw;
}

void GameObject::hierarchyChanged() {
  transform_.forgetReported();
  if (parent_) {
    parent_->transform_.forgetReported();
    if (transform_.watchedBelow_) parent_->transform_.noteWatchedBelow();
  }
  transform_.markDirty();
  transform_.reportMoved();
}

void GameObject::setActive(bool active) {
  if (active == activeSelf_) return;
  activeSelf_ = active;
  // Before the scene runs only the object's own flag is recorded, and runAwakeAndEnable() reads it
  // later.
  if (scene_ && scene_->isRunning()) updateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::updateActiveInHierarchy(bool parentActive) {
  const bool now = parentActive && activeSelf_;
  // An unchanged result ends the walk here: switching on a child of an inactive parent leaves it
  // inactive, and nothing below is visited.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  // All the run flags are updated before the first hook, so a hook that looks at a sibling
  // component sees the new state.
  for (const auto& c : components_) c->refreshRunnable();
  if (now && scene_) scene_->startsToCheck_ = true;  // its components' starts may be due
  const Handle<GameObject> self(this);
  // By index: a hook may add components or children.
  for (std::size_t k = 0; k < components_.size(); ++k) {
    Component* c = components_[k].get();
    if (c->destroyed_) continue;
    if (now) {
      if (!c->awoken_) {
        c->awoken_ = true;
        c->awake();
      }
      // awake() may have destroyed this object, switched it off or disabled the component, so each
      // condition is tested after it.
      if (self && activeInHierarchy_ && c->enabled_ && !c->enabledState_ && !c->destroyed_) {
        c->enabledState_ = true;
        c->onEnable();
      }
    } else if (c->enabledState_) {
      c->enabledState_ = false;
      c->onDisable();
      c->stopAllRoutines();
    }
    if (!self || activeInHierarchy_ != now) return;  // a hook destroyed or re-toggled us
  }
  for (std::size_t k = 0; k < children_.size(); ++k) children_[k]->updateActiveInHierarchy(activeInHierarchy_);
}

void GameObject::runAwakeAndEnable() { updateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true); }

Component* GameObject::attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  // The template form of addComponent() sets only the hook mask, so the type is looked up here
  // from the object's dynamic type.
  if (!raw->type_) raw->type_ = TypeRegistry::instance().find(std::type_index(typeid(*raw)));
  components_.push_back(std::move(c));
  if (scene_) {
    scene_->track(raw);
    // On an object that is not yet active the hooks wait for updateActiveInHierarchy().
    if (scene_->isRunning() && activeInHierarchy_) {
      raw->awoken_ = true;
      raw->awake();
      if (raw->enabled_ && activeInHierarchy_ && !raw->destroyed_) {
        raw->enabledState_ = true;
        raw->onEnable();
      }
    }
  }
  return raw;
}

Component* GameObject::addComponent(const TypeInfo& type) {
  auto c = type.factory();
  c->hooks_ = type.hooks;
  c->type_ = &type;
  return attach(std::move(c));
}

// Matches the exact registered type by address, unlike the template form, whose dynamic_cast also
// accepts derived types.
Component* GameObject::getComponent(const TypeInfo& type) const {
  for (const auto& c : components_)
    if (c->type_ == &type && !c->destroyed_) return c.get();
  return nullptr;
}

bool GameObject::sendMessage(std::string_view method) { return sendMessage(method, {}); }

bool GameObject::sendMessage(std::string_view method, std::string_view arg) {
  if (!activeInHierarchy_) return false;
  // An empty text counts as no argument, which is how the one-parameter form gets here.
  const MethodArg a = arg.empty() ? MethodArg::none() : MethodArg::ofString(std::string(arg));
  bool answered = false;
  // The receivers are fixed before the first call: a component added by one of them does not get
  // this message, and one destroyed meanwhile is skipped through its weak handle.
  std::vector<Handle<Component>> targets;
  for (const auto& c : components_) targets.emplace_back(c.get());
  for (const auto& h : targets) {
    Component* c = h.get();
    if (!c || c->destroyed_) continue;
    try {
      answered |= TypeRegistry::call(*c, method, a);
    } catch (const LoadError& e) {
      // An argument the receiver cannot take: reported, and the other receivers still get theirs.
      if (scene_)
        scene_->services().log().line("SendMessage " + std::string(method) + " to " + c->typeName() + ": " + e.what());
    }
  }
  return answered;
}

void GameObject::setSceneRecursive(Scene* s) {
  // Stops for the whole subtree, so it relies on children sharing their parent's scene.
  if (scene_ == s) return;
  if (scene_)
    for (auto& c : components_) scene_->untrack(c.get());
  scene_ = s;
  if (scene_) {
    for (auto& c : components_) scene_->track(c.get());
    if (transform_.watched_) scene_->watching_ = true;
  }
  for (auto& ch : children_) ch->setSceneRecursive(s);
}

// Appends in depth-first order, an object's own components before those of its children.
void GameObject::collectComponents(std::vector<Component*>& out) {
  for (auto& c : components_) out.push_back(c.get());
  for (auto& ch : children_) ch->collectComponents(out);
}

}  // namespace sg
