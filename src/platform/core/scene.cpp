#include "platform/core/scene.h"

#include <algorithm>

#include "platform/core/services.h"
#include "platform/core/type_registry.h"

namespace sg {

namespace {
// Rounds of moves, numbered across all scenes; 0 is no round.
uint64_t nextMoveRound() {
  static uint64_t counter = 0;
  return ++counter;
}
}  // namespace

Scene::Scene(Services& services, std::string name, int buildIndex)
    : services_(services), name_(std::move(name)), buildIndex_(buildIndex), moveRound_(nextMoveRound()) {}

Scene::~Scene() { unload(); }

GameObject* Scene::createObject(std::string name, GameObject* parent) {
  return adopt(std::make_unique<GameObject>(std::move(name)), parent);
}

GameObject* Scene::adopt(std::unique_ptr<GameObject> object, GameObject* parent) {
  GameObject* raw = object.get();
  raw->parent_ = parent;
  if (parent)
    parent->children_.push_back(std::move(object));
  else
    roots_.push_back(std::move(object));
  raw->setSceneRecursive(this);
  raw->hierarchyChanged();
  if (running_) raw->runAwakeAndEnable();
  return raw;
}

std::unique_ptr<GameObject> Scene::detach(GameObject& object) {
  auto& owner = object.parent_ ? object.parent_->children_ : object.scene_->roots_;
  auto it = std::find_if(owner.begin(), owner.end(), [&](const auto& p) { return p.get() == &object; });
  if (it == owner.end()) return nullptr;
  std::unique_ptr<GameObject> out = std::move(*it);
  owner.erase(it);
  object.parent_ = nullptr;
  return out;
}

void Scene::setParent(GameObject& object, GameObject* parent, bool worldPositionStays) {
  const Vector3 pos = object.transform().position();
  const Quaternion rot = object.transform().rotation();
  Scene* from = object.scene_;
  if (!from) return;  // a tree still being built belongs to its builder, not to a scene
  std::unique_ptr<GameObject> owned = from->detach(object);
  if (!owned) return;
  object.parent_ = parent;
  Scene* to = parent ? parent->scene_ : this;
  (parent ? parent->children_ : to->roots_).push_back(std::move(owned));
  object.setSceneRecursive(to);
  object.hierarchyChanged();
  if (worldPositionStays) {
    object.transform().setPosition(pos);
    object.transform().setRotation(rot);
  }
  if (to->running_) object.updateActiveInHierarchy(parent ? parent->activeInHierarchy_ : true);
}

void Scene::moveHere(GameObject& root) {
  GameObject* top = &root;
  while (top->parent_) top = top->parent_;
  if (top->scene_ == this) return;
  setParent(*top, nullptr, true);
}

GameObject* Scene::findByPath(std::string_view path) const {
  const auto slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (const auto& r : roots_)
    if (r->name() == head) {
      if (slash == std::string_view::npos) return r.get();
      if (GameObject* o = r->findChild(path.substr(slash + 1))) return o;
    }
  return nullptr;
}

namespace {
GameObject* findActive(const GameObject& o, std::string_view name) {
  if (!o.activeInHierarchy()) return nullptr;
  if (o.name() == name) return const_cast<GameObject*>(&o);
  for (const auto& ch : o.children())
    if (GameObject* f = findActive(*ch, name)) return f;
  return nullptr;
}

void collectTagged(const GameObject& o, std::string_view tag, std::vector<GameObject*>& out) {
  if (!o.activeInHierarchy()) return;
  if (o.tag() == tag) out.push_back(const_cast<GameObject*>(&o));
  for (const auto& ch : o.children()) collectTagged(*ch, tag, out);
}
}  // namespace

GameObject* Scene::find(std::string_view nameOrPath) const {
  if (nameOrPath.find('/') != std::string_view::npos) {
    GameObject* o = findByPath(nameOrPath);
    return o && o->activeInHierarchy() ? o : nullptr;
  }
  for (const auto& r : roots_)
    if (GameObject* f = findActive(*r, nameOrPath)) return f;
  return nullptr;
}

namespace {
GameObject* findAnyIn(const GameObject& o, std::string_view name) {
  if (o.name() == name) return const_cast<GameObject*>(&o);
  for (const auto& ch : o.children())
    if (GameObject* f = findAnyIn(*ch, name)) return f;
  return nullptr;
}
}  // namespace

namespace {
void collectActiveNamed(const GameObject& o, std::string_view name, std::vector<GameObject*>& out) {
  if (!o.activeInHierarchy()) return;
  if (o.name() == name) out.push_back(const_cast<GameObject*>(&o));
  for (const auto& ch : o.children()) collectActiveNamed(*ch, name, out);
}
}  // namespace

void Scene::collectActive(std::string_view name, std::vector<GameObject*>& out) const {
  for (const auto& r : roots_) collectActiveNamed(*r, name, out);
}

GameObject* Scene::findAny(std::string_view nameOrPath) const {
  if (nameOrPath.find('/') != std::string_view::npos) return findByPath(nameOrPath);
  for (const auto& r : roots_)
    if (GameObject* f = findAnyIn(*r, nameOrPath)) return f;
  return nullptr;
}

GameObject* Scene::findWithTag(std::string_view tag) const {
  std::vector<GameObject*> all;
  for (const auto& r : roots_) {
    collectTagged(*r, tag, all);
    if (!all.empty()) return all.front();
  }
  return nullptr;
}

std::vector<GameObject*> Scene::findAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> all;
  for (const auto& r : roots_) collectTagged(*r, tag, all);
  return all;
}

Component* Scene::findObjectOfType(const TypeInfo& type, bool includeInactive) const {
  for (Component* c : all_)
    if (c && !c->isDestroyed() && c->typeInfo() == &type && (includeInactive || c->gameObject().activeInHierarchy()))
      return c;
  return nullptr;
}

void Scene::begin() {
  if (running_) return;
  running_ = true;
  // A root may leave during its own awake (kept across scene loads), so walk a snapshot; roots
  // made by these hooks wake as they are made.
  std::vector<Handle<GameObject>> roots;
  roots.reserve(roots_.size());
  for (const auto& r : roots_) roots.emplace_back(r.get());
  for (const auto& h : roots)
    if (GameObject* r = h.get()) r->runAwakeAndEnable();
}

void Scene::unload() {
  // The scene stops running first: what the teardown hooks create never wakes and goes with the
  // scene.
  running_ = false;
  std::vector<Component*> comps;
  for (auto& r : roots_) r->collectComponents(comps);
  endComponents(comps);
  tearingDown_ = true;
  std::vector<Handle<GameObject>> moved;
  takeMoved(moved);  // objects kept elsewhere are reported again when they next move
  auto doomed = std::move(roots_);
  roots_.clear();
  doomed.clear();
  all_.clear();
  for (auto& l : lists_) l.clear();
  emptySlots_ = 0;
  listsDirty_ = false;
  startPending_.clear();
  tearingDown_ = false;
}

void Scene::runStarts() {
  // Most frames change nothing a waiting component depends on (components on hidden panels wait
  // here): the list is looked at only after a component came, or one was switched on or its
  // object activated.
  if (!startsToCheck_) return;
  startsToCheck_ = false;
  if (startPending_.empty()) return;
  auto pending = std::move(startPending_);
  startPending_.clear();
  for (auto& h : pending) {
    Component* c = h.get();
    if (!c || c->started_ || c->destroyed_) continue;
    if (!c->isActiveAndEnabled()) {
      startPending_.push_back(h);  // starts once it is switched on
      continue;
    }
    c->started_ = true;
    c->refreshRunnable();
    c->start();
  }
}

void Scene::track(Component* c) {
  auto put = [c](std::vector<Component*>& v, int slot) {
    c->listSlot_[slot] = static_cast<uint32_t>(v.size());
    v.push_back(c);
  };
  put(all_, 0);
  if (!c->started_) {
    startPending_.emplace_back(c);
    startsToCheck_ = true;
  }
  if (c->hooks() & kHookUpdate) put(lists_[0], 1);
  if (c->hooks() & kHookFixedUpdate) put(lists_[1], 2);
  if (c->hooks() & kHookLateUpdate) put(lists_[2], 3);
}

void Scene::untrack(Component* c) {
  auto clear = [c](std::vector<Component*>& v, int slot) {
    uint32_t& at = c->listSlot_[slot];
    if (at < v.size() && v[at] == c) v[at] = nullptr;
    at = Component::kNotListed;
  };
  if (tearingDown_) return;  // the lists are dropped whole
  if (c->listSlot_[0] < all_.size() && all_[c->listSlot_[0]] == c) ++emptySlots_;
  clear(all_, 0);
  for (int k = 0; k < 3; ++k) clear(lists_[k], k + 1);
  listsDirty_ = true;
}

void Scene::takeMoved(std::vector<Handle<GameObject>>& out) {
  out.clear();
  std::swap(out, moved_);
  moveRound_ = nextMoveRound();
  for (const Handle<GameObject>& h : out)
    if (GameObject* o = h.get()) o->transform_.queued_ = false;
}

void Scene::compactLists() {
  if (!listsDirty_) return;
  auto compact = [](std::vector<Component*>& v, int slot) {
    v.erase(std::remove(v.begin(), v.end(), nullptr), v.end());
    for (std::size_t k = 0; k < v.size(); ++k) v[k]->listSlot_[slot] = static_cast<uint32_t>(k);
  };
  compact(all_, 0);
  for (int k = 0; k < 3; ++k) compact(lists_[k], k + 1);
  listsDirty_ = false;
  emptySlots_ = 0;
}

void Scene::compactIfSparse() {
  // The frame loop walks the lists by index and compacts them at the end of the frame itself;
  // between frames, once half of them are gaps, closing the gaps costs less than walking them.
  if (!services_.inFrame() && !tearingDown_ && emptySlots_ * 2 > all_.size()) compactLists();
}

void Scene::destroy(GameObject& object) {
  if (object.markedForDestroy_) return;
  object.markedForDestroy_ = true;
  pendingObjects_.emplace_back(&object);
}

void Scene::destroy(Component& component) { pendingComponents_.emplace_back(&component); }

void Scene::endComponents(const std::vector<Component*>& comps) {
  // Disable everything first, then destroy, so no component sees a half-destroyed neighbour
  // during its disable. Hooks may destroy others: each is looked up again before its turn.
  std::vector<Handle<Component>> handles(comps.begin(), comps.end());
  for (auto& h : handles)
    if (Component* c = h.get(); c && c->enabledState_) {
      c->enabledState_ = false;
      c->onDisable();
    }
  for (auto& h : handles)
    if (Component* c = h.get(); c && !c->destroyed_) {
      c->destroyed_ = true;
      c->runnable_ = false;
      c->stopAllRoutines();
      c->cancelInvoke();
      if (c->awoken_) c->onDestroy();
    }
}

void Scene::destroyTree(GameObject& object) {
  std::vector<Component*> comps;
  object.collectComponents(comps);
  endComponents(comps);
}

void Scene::destroyNow(GameObject& object) {
  const Handle<GameObject> h(&object);
  destroyTree(object);
  if (GameObject* o = h.get()) {
    Scene* owner = o->scene_;
    std::unique_ptr<GameObject> doomed = owner ? owner->detach(*o) : nullptr;
    doomed.reset();
    if (owner) owner->compactIfSparse();
  }
}

void Scene::destroyNow(Component& component) {
  const Handle<Component> h(&component);
  if (component.destroyed_) return;
  endComponents({&component});
  Component* c = h.get();
  if (!c) return;
  GameObject& o = c->gameObject();
  if (o.scene_) o.scene_->untrack(c);
  auto& v = o.components_;
  auto it = std::find_if(v.begin(), v.end(), [&](const auto& p) { return p.get() == c; });
  if (it != v.end()) v.erase(it);
  if (o.scene_) o.scene_->compactIfSparse();
}

void Scene::flushDestroys() {
  // Destroy hooks may destroy more; loop until quiet.
  while (hasPendingDestroys()) {
    auto comps = std::move(pendingComponents_);
    pendingComponents_.clear();
    for (auto& h : comps)
      if (Component* c = h.get()) destroyNow(*c);
    auto objs = std::move(pendingObjects_);
    pendingObjects_.clear();
    for (auto& h : objs)
      if (GameObject* o = h.get()) destroyNow(*o);
  }
  // The gaps close once they are a quarter of the lists, so that a frame that destroys one
  // object does not walk every component.
  if (emptySlots_ * 4 > all_.size()) compactLists();
}

}  // namespace sg
