#include "platform/physics/physics_system.h"

#include <algorithm>
#include <array>
#include <bit>
#include <tuple>
#include <typeinfo>
#include <unordered_map>
#include <utility>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"

namespace sg {

namespace {

// Versions come from one rising counter, so the largest version along the chain from an object
// up to (not including) `stop` changes whenever game code writes any of those transforms. It is
// read only for objects game code moved (their scene lists them) and after a change of parts.
uint64_t poseVersion(const GameObject& o, const GameObject* stop = nullptr) {
  uint64_t v = 0;
  for (const GameObject* p = &o; p != nullptr && p != stop; p = p->parent()) v = std::max(v, p->transform().version());
  return v;
}

// What a body was built from, compared bit for bit at every sync: a designer value changed at
// run time rebuilds the body.
struct Signature {
  std::array<uint32_t, 16> words{};
  std::size_t count = 0;
  const void* data[2] = {nullptr, nullptr};  // mesh arrays: a replaced array is a new shape
  bool operator==(const Signature&) const = default;

  void add(float f) { words[count++] = std::bit_cast<uint32_t>(f); }
  void add(const Vector3& v) {
    add(v.x);
    add(v.y);
    add(v.z);
  }
  void add(uint64_t n) {
    words[count++] = static_cast<uint32_t>(n);
    words[count++] = static_cast<uint32_t>(n >> 32);
  }
};

// A collider's shape type never changes, so it is looked up once per body build; the checks at
// every sync then read the shape's fields without a type test.
enum class ColliderKind { Other, Box, Sphere, Capsule, Mesh };

ColliderKind kindOf(const Collider& c) {
  if (dynamic_cast<const BoxCollider*>(&c)) return ColliderKind::Box;
  if (dynamic_cast<const SphereCollider*>(&c)) return ColliderKind::Sphere;
  if (dynamic_cast<const CapsuleCollider*>(&c)) return ColliderKind::Capsule;
  if (dynamic_cast<const MeshCollider*>(&c)) return ColliderKind::Mesh;
  return ColliderKind::Other;
}

Signature signatureOf(const Collider& c, ColliderKind kind) {
  Signature s;
  s.add(c.center());
  s.add(c.friction());
  s.add(uint64_t{c.isTrigger()});
  switch (kind) {
    case ColliderKind::Box:
      s.add(uint64_t{1});
      s.add(static_cast<const BoxCollider&>(c).size());
      break;
    case ColliderKind::Sphere:
      s.add(uint64_t{2});
      s.add(static_cast<const SphereCollider&>(c).radius());
      break;
    case ColliderKind::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      s.add(uint64_t{3});
      s.add(cap.radius());
      s.add(cap.height());
      break;
    }
    case ColliderKind::Mesh: {
      const auto& m = static_cast<const MeshCollider&>(c);
      s.add(uint64_t{4});
      s.add(static_cast<uint64_t>(m.vertices().size()));
      s.add(static_cast<uint64_t>(m.triangles().size()));
      s.data[0] = m.vertices().data();
      s.data[1] = m.triangles().data();
      break;
    }
    case ColliderKind::Other:
      break;
  }
  return s;
}

Signature signatureOf(const WheelCollider& w) {
  Signature s;
  s.add(w.radius());
  s.add(w.suspensionDistance());
  s.add(w.suspensionSpring());
  s.add(w.suspensionDamper());
  s.add(w.forwardFriction());
  s.add(w.sidewaysFriction());
  return s;
}

Signature signatureOf(const Rigidbody& rb) {
  Signature s;
  s.add(rb.mass());
  s.add(rb.drag());
  s.add(rb.angularDrag());
  s.add(uint64_t{rb.continuous()});
  return s;
}

// Values by object key ((generation << 32) | index), in a table indexed by the key's slot index:
// object slots are few and reused, so a look-up is an index and a generation check, not a hash.
// Read for every object game code moved, every frame.
template <class V>
class ByObjectKey {
 public:
  V* find(uint64_t key) {
    const auto index = static_cast<uint32_t>(key);
    if (index >= slots_.size() || slots_[index].generation != static_cast<uint32_t>(key >> 32) || !slots_[index].used)
      return nullptr;
    return &slots_[index].value;
  }
  void set(uint64_t key, const V& value) {
    const auto index = static_cast<uint32_t>(key);
    if (index >= slots_.size()) slots_.resize(index + 1);
    slots_[index] = {static_cast<uint32_t>(key >> 32), true, value};
  }
  void erase(uint64_t key) {
    if (find(key) != nullptr) slots_[static_cast<uint32_t>(key)] = {};
  }
  void clear() { slots_.clear(); }

 private:
  struct Slot {
    uint32_t generation = 0;
    bool used = false;
    V value{};
  };
  std::vector<Slot> slots_;
};

// A pose in the frame of another object.
struct LocalPose {
  Vector3 position;
  Quaternion rotation;
};

LocalPose relativePose(const GameObject& o, const GameObject& frame) {
  const Quaternion inv = frame.transform().rotation().inverse();
  return {inv * (o.transform().position() - frame.transform().position()),
          (inv * o.transform().rotation()).normalized()};
}

// The objects whose components hear about an event of `self`: its own and its Rigidbody's.
struct Listeners {
  std::array<Handle<GameObject>, 2> objects;
  std::size_t count = 0;
  const Handle<GameObject>* begin() const { return objects.data(); }
  const Handle<GameObject>* end() const { return objects.data() + count; }
};

Listeners listenersOf(Collider& self) {
  Listeners out;
  out.objects[out.count++] = &self.gameObject();
  if (Rigidbody* rb = self.attachedRigidbody(); rb && &rb->gameObject() != &self.gameObject())
    out.objects[out.count++] = &rb->gameObject();
  return out;
}

}  // namespace

struct PhysicsSystem::Impl {
  struct ShapeSlot {
    Handle<Collider> collider;
    ColliderKind kind = ColliderKind::Other;
    Signature signature;
    uint64_t localVersion = 0;  // of the collider's object relative to the body's object
    bool enabled = true;
  };
  struct WheelSlot {
    Handle<WheelCollider> wheel;
    Signature signature;
    uint64_t localVersion = 0;
  };
  // One body in the world: a Rigidbody's compound, or a static collider (rb null, one shape).
  // A forgotten entry keeps its place, empty (no owner), until the list is compacted.
  struct Entry {
    ObjectId ownerId;  // the Rigidbody, or the static collider
    Handle<Rigidbody> rb;
    BodyId body;
    Signature signature;       // of the Rigidbody
    uint64_t poseVersion = 0;  // static bodies; a Rigidbody keeps its own
    std::vector<ShapeSlot> shapes;
    std::vector<WheelSlot> wheels;
    std::vector<uint64_t> watched;  // keys of the objects whose poses feed this body

    bool isStatic() const { return rb.id().isNull(); }
    bool empty() const { return ownerId.isNull(); }
    ObjectId owner() const { return ownerId; }
  };
  // What a Rigidbody's body is made of right now.
  struct Parts {
    std::vector<Collider*> colliders;
    std::vector<WheelCollider*> wheels;
  };
  // A switched-on component, with the place it came in (bodies are created in that order).
  template <class T>
  struct Registered {
    Handle<T> handle;
    uint64_t order = 0;
  };

  explicit Impl(PhysicsWorld& w) : world(w) {}

  PhysicsWorld& world;
  // Registered components by key. Bodies are created in the order the components came (Rigidbodies
  // first, then static colliders), so the same scene always gives the same world.
  std::unordered_map<uint64_t, Registered<Rigidbody>> rigidbodies;  // switched on
  std::unordered_map<uint64_t, Registered<Collider>> colliders;     // switched on at least once, not destroyed
  std::unordered_map<uint64_t, Registered<WheelCollider>> wheels;   // switched on
  uint64_t nextOrder = 0;
  // Bodies in the order they were built; `entryOf` finds one by its owner's key, `moving` lists
  // the Rigidbody ones (ascending), and `partOf` the owner a body's collider or wheel is part of.
  std::vector<Entry> entries;
  ByObjectKey<uint32_t> entryOf;
  std::vector<uint32_t> moving;
  std::unordered_map<uint64_t, uint64_t> partOf;
  std::size_t emptyEntries = 0;
  // The entry whose body an object's pose feeds (its own, or the one its collider or wheel is
  // part of), by object key; kept as entries are built.
  ByObjectKey<ObjectId> feeds;
  std::vector<Handle<GameObject>> moved;  // reused between syncs
  std::vector<ObjectId> touched;
  // What changed since the last structure pass: Rigidbodies whose bodies and colliders whose
  // static bodies may need building, rebuilding or forgetting (by key). Only those are looked at.
  std::vector<uint64_t> changedRigidbodies;
  std::vector<uint64_t> changedColliders;
  // Entries whose designer values and switches are checked at the next sync (after a pass).
  std::vector<uint64_t> recheck;
  bool dirty = false;
  // Parts whose designer values were set since the last sync: their bodies are checked.
  std::vector<Handle<Component>> changed;

  Entry* findEntry(ObjectId owner) { return findEntry(keyOf(owner)); }
  Entry* findEntry(uint64_t ownerKey) {
    const uint32_t* k = entryOf.find(ownerKey);
    return k == nullptr ? nullptr : &entries[*k];
  }
  static uint64_t keyOf(ObjectId i) { return (static_cast<uint64_t>(i.generation) << 32) | i.index; }
  static uint64_t keyOf(const Object& o) { return keyOf(o.id()); }

  // The entry a Rigidbody, collider or wheel is part of; nullptr while it is in no body.
  Entry* entryWith(const Component& part) {
    const uint64_t key = keyOf(part);
    if (const uint32_t* k = entryOf.find(key)) return &entries[*k];
    if (const auto it = partOf.find(key); it != partOf.end()) return findEntry(it->second);
    return nullptr;
  }

  // Takes entry k's body out of the world and clears the ids its components hold. The entry
  // stays in its place, empty, so that forgetting costs the same however many bodies there are.
  void forget(std::size_t k) {
    Entry& e = entries[k];
    if (e.empty()) return;
    world.destroyBody(e.body);
    const uint64_t owner = keyOf(e.ownerId);
    if (Rigidbody* rb = e.rb.get(); rb && rb->body_ == e.body) rb->body_ = {};
    for (WheelSlot& w : e.wheels)
      if (WheelCollider* wc = w.wheel.get()) wc->wheel_ = {};
    dropParts(e, owner);
    entryOf.erase(owner);
    e = Entry{};
    ++emptyEntries;
  }

  void forget(ObjectId owner) {
    if (const uint32_t* k = entryOf.find(keyOf(owner))) forget(*k);
  }

  // The body's colliders and wheels are no longer part of it, nor do their objects' poses feed
  // it (a destroyed object's key never comes back: left in `feeds`, it would stay for good).
  void dropParts(Entry& e, uint64_t owner) {
    for (const ShapeSlot& s : e.shapes)
      if (auto it = partOf.find(keyOf(s.collider.id())); it != partOf.end() && it->second == owner) partOf.erase(it);
    for (const WheelSlot& w : e.wheels)
      if (auto it = partOf.find(keyOf(w.wheel.id())); it != partOf.end() && it->second == owner) partOf.erase(it);
    for (uint64_t key : e.watched)
      if (const ObjectId* fed = feeds.find(key); fed != nullptr && *fed == e.ownerId) feeds.erase(key);
    e.watched.clear();
  }

  // Closes the gaps forgotten entries left, once they are half of the list.
  void compactIfSparse() {
    if (emptyEntries * 2 <= entries.size()) return;
    entries.erase(std::remove_if(entries.begin(), entries.end(), [](const Entry& e) { return e.empty(); }),
                  entries.end());
    emptyEntries = 0;
    entryOf.clear();
    moving.clear();
    for (std::size_t k = 0; k < entries.size(); ++k) {
      entryOf.set(keyOf(entries[k].ownerId), static_cast<uint32_t>(k));
      if (!entries[k].isStatic()) moving.push_back(static_cast<uint32_t>(k));
    }
  }

  // A new entry at the end of the list for `owner`.
  Entry& appendEntry(ObjectId owner, bool isStatic) {
    const auto k = static_cast<uint32_t>(entries.size());
    entries.emplace_back();
    entries.back().ownerId = owner;
    entryOf.set(keyOf(owner), k);
    if (!isStatic) moving.push_back(k);
    return entries.back();
  }

  // The nearest Rigidbody above an object (not on it), whose body stops where `o`'s begins.
  static Rigidbody* rigidbodyAbove(const GameObject& o) {
    return o.parent() ? o.parent()->getComponentInParent<Rigidbody>() : nullptr;
  }

  // A Rigidbody came or went: its body, the body above it (whose parts stop at it) and the
  // colliders below it (which turn static or stop being static) are looked at in the next pass.
  void rigidbodyChanged(const Rigidbody& rb) {
    changedRigidbodies.push_back(keyOf(rb));
    if (const Rigidbody* above = rigidbodyAbove(rb.gameObject())) changedRigidbodies.push_back(keyOf(*above));
    colliderTree(rb.gameObject(), true);
    dirty = true;
  }
  void colliderTree(const GameObject& o, bool isRoot) {
    if (!isRoot && o.getComponent<Rigidbody>() != nullptr) return;
    for (const auto& comp : o.components())
      if (comp->isDestroyed())
        continue;
      else if (dynamic_cast<const Collider*>(comp.get()) != nullptr)
        changedColliders.push_back(keyOf(*comp));
    for (const auto& child : o.children()) colliderTree(*child, false);
  }

  // A collider or wheel came or went: the body it is part of, the one it belongs to now, and its
  // own static body are looked at in the next pass.
  void partChanged(const Component& part, Rigidbody* now) {
    if (auto it = partOf.find(keyOf(part)); it != partOf.end()) changedRigidbodies.push_back(it->second);
    if (now) changedRigidbodies.push_back(keyOf(*now));
    if (dynamic_cast<const Collider*>(&part)) changedColliders.push_back(keyOf(part));
    dirty = true;
  }

  // The colliders and wheels of a Rigidbody's body: its object and children, in hierarchy
  // order, down to a child with a Rigidbody of its own.
  void collectParts(const GameObject& o, bool isRoot, Parts& out) const {
    if (!isRoot && o.getComponent<Rigidbody>() != nullptr) return;
    for (const auto& comp : o.components()) {
      if (comp->isDestroyed()) continue;
      if (auto* c = dynamic_cast<Collider*>(comp.get()); c && colliders.count(keyOf(*c)))
        out.colliders.push_back(c);
      else if (auto* w = dynamic_cast<WheelCollider*>(comp.get()); w && wheels.count(keyOf(*w)))
        out.wheels.push_back(w);
    }
    for (const auto& child : o.children()) collectParts(*child, false, out);
  }

  Parts partsOf(const Rigidbody& rb) const {
    Parts p;
    collectParts(rb.gameObject(), true, p);
    return p;
  }

  static bool sameColliders(const Entry& e, const Parts& p) {
    if (e.shapes.size() != p.colliders.size()) return false;
    for (std::size_t k = 0; k < e.shapes.size(); ++k)
      if (e.shapes[k].collider.id() != p.colliders[k]->id()) return false;
    return true;
  }

  // The wheels on the body are the first of the wanted ones: more can be added without a
  // rebuild. Taking one away needs a rebuild (a world cannot remove a single wheel).
  static bool wheelsArePrefix(const Entry& e, const Parts& p) {
    if (e.wheels.size() > p.wheels.size()) return false;
    for (std::size_t k = 0; k < e.wheels.size(); ++k)
      if (e.wheels[k].wheel.id() != p.wheels[k]->id()) return false;
    return true;
  }

  void addWheel(Entry& e, WheelCollider& w, const GameObject& bodyObject) {
    WheelDesc d;
    d.localPosition = relativePose(w.gameObject(), bodyObject).position;
    d.radius = w.radius();
    d.suspensionDistance = w.suspensionDistance();
    d.suspensionSpring = w.suspensionSpring();
    d.suspensionDamper = w.suspensionDamper();
    d.forwardFriction = w.forwardFriction();
    d.sidewaysFriction = w.sidewaysFriction();
    d.userData = keyOf(w);
    w.wheel_ = world.addWheel(e.body, d);
    pushInputs(w);
    e.wheels.push_back({Handle<WheelCollider>(&w), signatureOf(w), poseVersion(w.gameObject(), &bodyObject)});
    partOf[keyOf(w)] = keyOf(e.ownerId);
    watch(w.gameObject(), e);
  }

  // Game code moving `o` (or an ancestor) from now on puts it on its scene's list.
  void watch(GameObject& o, Entry& e) {
    o.transform().setWatched(true);
    feeds.set(keyOf(o), e.owner());
    e.watched.push_back(keyOf(o));
  }

  void pushInputs(const WheelCollider& w) {
    world.setMotorTorque(w.wheel_, w.motorTorque_);
    world.setBrakeTorque(w.wheel_, w.brakeTorque_);
    world.setSteerAngle(w.wheel_, w.steerAngle_);
  }

  // (Re)builds a Rigidbody's body from its current parts. A rebuild keeps what the old body was
  // doing: velocities, kinematic flag, centre of mass, and the wheels with their inputs.
  void buildRigidbody(Entry& e, Rigidbody& rb, const Parts& parts) {
    const GameObject& o = rb.gameObject();
    const bool rebuild = world.isAlive(e.body);
    const Vector3 velocity = world.velocity(e.body);
    const Vector3 angular = world.angularVelocity(e.body);
    for (WheelSlot& w : e.wheels)
      if (WheelCollider* wc = w.wheel.get()) wc->wheel_ = {};
    world.destroyBody(e.body);
    // Colliders that left the body may be static bodies of their own now.
    const uint64_t owner = keyOf(e.ownerId);
    for (const ShapeSlot& old : e.shapes)
      if (std::none_of(parts.colliders.begin(), parts.colliders.end(),
                       [&](const Collider* c) { return c->id() == old.collider.id(); })) {
        changedColliders.push_back(keyOf(old.collider.id()));
        dirty = true;
      }
    dropParts(e, owner);

    BodyDesc d;
    d.type = BodyDesc::Type::Dynamic;  // made kinematic below: wheels need a dynamic body
    d.position = o.transform().position();
    d.rotation = o.transform().rotation();
    d.mass = rb.mass();
    d.continuous = rb.continuous();
    d.linearDamping = rb.drag();
    d.angularDamping = rb.angularDrag();
    bool frictionSet = false;
    e.shapes.clear();
    for (Collider* c : parts.colliders) {
      ShapeDesc s = c->shape();
      const LocalPose rel = relativePose(c->gameObject(), o);
      s.localPosition = rel.position + rel.rotation * s.localPosition;
      s.localRotation = (rel.rotation * s.localRotation).normalized();
      s.userData = c->userData();
      // A body has one friction: its first solid collider's.
      if (!frictionSet && !c->isTrigger()) {
        d.friction = c->friction();
        frictionSet = true;
      }
      d.shapes.push_back(std::move(s));
      const ColliderKind kind = kindOf(*c);
      e.shapes.push_back({Handle<Collider>(c), kind, signatureOf(*c, kind), poseVersion(c->gameObject(), &o), true});
      partOf[keyOf(*c)] = owner;
    }
    e.rb = &rb;
    e.signature = signatureOf(rb);
    e.body = world.createBody(d);
    for (std::size_t k = 0; k < e.shapes.size(); ++k) {
      e.shapes[k].enabled = parts.colliders[k]->isActiveAndEnabled();
      if (!e.shapes[k].enabled) world.setShapeEnabled(e.body, k, false);
    }
    if (rb.hasCenterOfMass_) world.setCenterOfMass(e.body, rb.centerOfMass_);
    e.wheels.clear();
    for (WheelCollider* w : parts.wheels) addWheel(e, *w, o);
    if (rb.kinematic()) world.setKinematic(e.body, true);
    if (rebuild && !rb.kinematic()) {
      world.setVelocity(e.body, velocity);
      world.setAngularVelocity(e.body, angular);
    }
    rb.body_ = e.body;
    rb.poseVersion_ = poseVersion(o);
    watch(rb.gameObject(), e);
    for (Collider* c : parts.colliders) watch(c->gameObject(), e);
  }

  void buildStatic(Entry& e, Collider& c) {
    world.destroyBody(e.body);
    dropParts(e, keyOf(e.ownerId));
    BodyDesc d;
    d.type = BodyDesc::Type::Static;
    d.position = c.transform().position();
    d.rotation = c.transform().rotation();
    d.friction = c.friction();
    ShapeDesc s = c.shape();
    s.userData = c.userData();
    d.shapes.push_back(std::move(s));
    e.rb = nullptr;
    const ColliderKind kind = kindOf(c);
    e.shapes = {ShapeSlot{Handle<Collider>(&c), kind, signatureOf(c, kind), 0, true}};
    e.wheels.clear();
    e.poseVersion = poseVersion(c.gameObject());
    e.body = world.createBody(d);
    watch(c.gameObject(), e);
  }

  // Brings the bodies of what changed since the last pass in line with the components: builds,
  // rebuilds and forgets only those, so a change costs the same however many bodies there are.
  // Bodies go first (the last built first), then Rigidbodies are built in the order they came,
  // then static colliders: a scene loaded at once always gives the same world.
  void structurePass() {
    dirty = false;
    compactIfSparse();
    std::vector<uint64_t> rbKeys = std::move(changedRigidbodies);
    std::vector<uint64_t> colliderKeys = std::move(changedColliders);
    changedRigidbodies.clear();
    changedColliders.clear();
    // A live collider that changed belongs to the body above it now.
    for (uint64_t key : colliderKeys)
      if (auto it = colliders.find(key); it != colliders.end())
        if (Collider* c = it->second.handle.get(); c && !c->isDestroyed())
          if (Rigidbody* rb = c->attachedRigidbody()) rbKeys.push_back(keyOf(*rb));
    auto unique = [](std::vector<uint64_t>& v) {
      std::sort(v.begin(), v.end());
      v.erase(std::unique(v.begin(), v.end()), v.end());
    };
    unique(rbKeys);
    unique(colliderKeys);

    // Wanted: a body for every switched-on Rigidbody and every switched-on static collider.
    std::vector<std::pair<uint64_t, Rigidbody*>> wantedRbs;
    std::vector<uint32_t> unwanted;
    for (uint64_t key : rbKeys) {
      Rigidbody* rb = nullptr;
      if (auto it = rigidbodies.find(key); it != rigidbodies.end()) {
        rb = it->second.handle.get();
        if (rb && !rb->isDestroyed() && rb->isActiveAndEnabled())
          wantedRbs.emplace_back(it->second.order, rb);
        else
          rb = nullptr;
      }
      if (rb == nullptr)
        if (const uint32_t* k = entryOf.find(key)) unwanted.push_back(*k);
    }
    std::vector<std::pair<uint64_t, Collider*>> wantedStatics;
    for (uint64_t key : colliderKeys) {
      Collider* c = nullptr;
      if (auto it = colliders.find(key); it != colliders.end()) {
        c = it->second.handle.get();
        if (c && !c->isDestroyed() && c->isActiveAndEnabled() && c->attachedRigidbody() == nullptr)
          wantedStatics.emplace_back(it->second.order, c);
        else
          c = nullptr;
      }
      if (c == nullptr)
        if (const uint32_t* k = entryOf.find(key); k != nullptr && entries[*k].isStatic()) unwanted.push_back(*k);
    }
    std::sort(unwanted.begin(), unwanted.end());
    for (std::size_t k = unwanted.size(); k-- > 0;) forget(unwanted[k]);

    std::sort(wantedRbs.begin(), wantedRbs.end());
    for (const auto& [order, rb] : wantedRbs) {
      const Parts parts = partsOf(*rb);
      Entry* e = findEntry(rb->id());
      if (e == nullptr) {
        buildRigidbody(appendEntry(rb->id(), false), *rb, parts);
      } else if (!sameColliders(*e, parts) || !wheelsArePrefix(*e, parts)) {
        buildRigidbody(*e, *rb, parts);
      } else {
        for (std::size_t k = e->wheels.size(); k < parts.wheels.size(); ++k)
          addWheel(*e, *parts.wheels[k], rb->gameObject());
      }
      recheck.push_back(keyOf(*rb));
    }
    std::sort(wantedStatics.begin(), wantedStatics.end());
    for (const auto& [order, c] : wantedStatics) {
      if (findEntry(c->id()) != nullptr) continue;
      buildStatic(appendEntry(c->id(), true), *c);
    }
  }

  // Static collider: rebuilt when its shape changed, moved when game code moved it.
  void refreshStatic(Entry& e, bool values) {
    Collider* c = e.shapes[0].collider.get();
    if (c == nullptr) return;  // dropped at the next structure pass
    if (values && !(signatureOf(*c, e.shapes[0].kind) == e.shapes[0].signature)) {
      buildStatic(e, *c);
      return;
    }
    if (const uint64_t v = poseVersion(c->gameObject()); v != e.poseVersion) {
      world.setPosition(e.body, c->transform().position());
      world.setRotation(e.body, c->transform().rotation());
      e.poseVersion = v;
    }
  }

  // `values`: designer values may have changed too (else only poses moved).
  void refreshRigidbody(Entry& e, bool values) {
    Rigidbody* rb = e.rb.get();
    if (rb == nullptr) return;
    const GameObject& o = rb->gameObject();
    // A designer value changed, or a child collider or wheel moved on the body: rebuild.
    bool rebuild = values && !(signatureOf(*rb) == e.signature);
    for (const ShapeSlot& s : e.shapes) {
      const Collider* c = s.collider.get();
      rebuild = rebuild || c == nullptr || (values && !(signatureOf(*c, s.kind) == s.signature)) ||
                poseVersion(c->gameObject(), &o) != s.localVersion;
    }
    for (const WheelSlot& w : e.wheels) {
      const WheelCollider* wc = w.wheel.get();
      rebuild = rebuild || wc == nullptr || (values && !(signatureOf(*wc) == w.signature)) ||
                poseVersion(wc->gameObject(), &o) != w.localVersion;
    }
    if (rebuild) {
      buildRigidbody(e, *rb, partsOf(*rb));
      return;
    }
    if (values) {
      for (std::size_t i = 0; i < e.shapes.size(); ++i) {
        const bool on = e.shapes[i].collider.get()->isActiveAndEnabled();
        if (on != e.shapes[i].enabled) {
          world.setShapeEnabled(e.body, i, on);
          e.shapes[i].enabled = on;
        }
      }
      if (world.isKinematic(e.body) != rb->kinematic()) world.setKinematic(e.body, rb->kinematic());
    }
    // Moved by game code since the body last matched its object: the body goes there (a
    // kinematic body just follows).
    if (const uint64_t v = poseVersion(o); v != rb->poseVersion_) {
      world.setPosition(e.body, o.transform().position());
      world.setRotation(e.body, o.transform().rotation());
      rb->poseVersion_ = v;
    }
  }

  void refresh(Entry& e, bool values) {
    if (e.isStatic())
      refreshStatic(e, values);
    else
      refreshRigidbody(e, values);
  }

  // Brings the bodies up to date: those a structure pass touched, those whose parts had designer
  // values set, and those whose objects game code moved.
  void sync(SceneManager& scenes) {
    if (dirty) structurePass();
    Scene* lists[2] = {scenes.activeScene(), &scenes.persistentScene()};
    touched.clear();
    if (!recheck.empty() || !changed.empty()) {
      std::vector<uint32_t> order;
      for (uint64_t key : recheck)
        if (const uint32_t* k = entryOf.find(key)) order.push_back(*k);
      for (const Handle<Component>& h : changed)
        if (const Component* c = h.get())
          if (const Entry* e = entryWith(*c)) order.push_back(static_cast<uint32_t>(e - entries.data()));
      recheck.clear();
      changed.clear();
      std::sort(order.begin(), order.end());
      order.erase(std::unique(order.begin(), order.end()), order.end());
      for (uint32_t k : order) {
        touched.push_back(entries[k].ownerId);
        refresh(entries[k], true);
      }
    }
    // A moved car lists its object and every part on it: each body is brought up to date once.
    for (Scene* s : lists) {
      if (s == nullptr) continue;
      s->takeMoved(moved);
      for (const Handle<GameObject>& h : moved) {
        const GameObject* o = h.get();
        if (o == nullptr) continue;
        const ObjectId* fed = feeds.find(keyOf(*o));
        if (fed == nullptr || std::find(touched.begin(), touched.end(), *fed) != touched.end()) continue;
        const ObjectId owner = *fed;  // refreshing may rebuild the body and change `feeds`
        touched.push_back(owner);
        if (Entry* e = findEntry(owner)) refresh(*e, false);
      }
    }
  }

  // Who heard which event this step: (component, kind, pair); a few entries, searched in place.
  using Delivery = std::tuple<uint64_t, int, uint64_t, uint64_t>;
  std::vector<Delivery> delivered;

  // The components of one listener, kept between events (a step can bring many): a callback
  // that somehow dispatched again would take a list of its own.
  std::vector<Handle<Component>> targetsKept;
  bool dispatching = false;

  void dispatch(const PhysicsEvent& ev) {
    Collider* self = Collider::fromUserData(ev.self);
    const Handle<Collider> otherHandle(Collider::fromUserData(ev.other));
    if (self == nullptr || !otherHandle) return;  // a side is gone: nobody to tell or about
    // What each component hears of a contact, made once: the other side's object never changes,
    // and only a beginning contact carries its points.
    const Collision collision = [&] {
      Collision out{&otherHandle.get()->gameObject(), otherHandle, {}};
      if (ev.kind != PhysicsEvent::Kind::ContactBegin) return out;
      out.contacts.reserve(ev.points.size());
      for (const ContactPoint& p : ev.points) out.contacts.push_back({p.point, p.normal});
      return out;
    }();
    const auto pair = std::minmax(ev.self, ev.other);

    std::vector<Handle<Component>> ownTargets;
    std::vector<Handle<Component>>& targets = dispatching ? ownTargets : targetsKept;
    struct Restore {
      bool& flag;
      bool was;
      ~Restore() { flag = was; }
    } restore{dispatching, std::exchange(dispatching, true)};
    for (const Handle<GameObject>& listener : listenersOf(*self)) {
      GameObject* o = listener.get();
      if (o == nullptr) continue;
      targets.clear();
      for (const auto& c : o->components()) targets.emplace_back(c.get());
      for (const Handle<Component>& t : targets) {
        Component* c = t.get();
        Collider* other = otherHandle.get();
        if (other == nullptr) return;
        // Disabled components hear contacts too (a finished, switched-off car still takes its
        // crash rule); inactive objects hear nothing.
        if (c == nullptr || c->isDestroyed() || !o->activeInHierarchy()) continue;
        // One call per component and event, even where both sides of a pair reach it.
        const Delivery d{keyOf(*c), static_cast<int>(ev.kind), pair.first, pair.second};
        if (std::find(delivered.begin(), delivered.end(), d) != delivered.end()) continue;
        delivered.push_back(d);
        switch (ev.kind) {
          case PhysicsEvent::Kind::ContactBegin:
            c->onCollisionEnter(collision);
            break;
          case PhysicsEvent::Kind::ContactEnd:
            c->onCollisionExit(collision);
            break;
          case PhysicsEvent::Kind::TriggerEnter:
            c->onTriggerEnter(otherHandle);
            break;
          case PhysicsEvent::Kind::TriggerExit:
            c->onTriggerExit(otherHandle);
            break;
        }
      }
    }
  }
};

// ---- construction ---------------------------------------------------------------------------

PhysicsSystem::PhysicsSystem(Services& rt, std::unique_ptr<PhysicsWorld> world)
    : rt_(rt), world_(std::move(world)), impl_(std::make_unique<Impl>(*world_)) {
  rt_.provide<PhysicsSystem>(this);
  // Components switched on before the system came take part too.
  for (Scene* s : rt_.scenes().loadedScenes())
    for (Component* c : s->allComponents()) {
      if (c == nullptr || !c->isActiveAndEnabled()) continue;
      if (auto* rb = dynamic_cast<Rigidbody*>(c))
        add(*rb);
      else if (auto* col = dynamic_cast<Collider*>(c))
        add(*col);
      else if (auto* w = dynamic_cast<WheelCollider*>(c))
        add(*w);
    }
}

PhysicsSystem::~PhysicsSystem() {
  rt_.withdraw<PhysicsSystem>(this);
  // Components that outlive the system must keep neither it nor ids of a world that is gone.
  auto release = [this](auto& registered) {
    for (auto& [key, r] : registered)
      if (auto* c = r.handle.get(); c && c->system_ == this) c->system_ = nullptr;
  };
  release(impl_->rigidbodies);
  release(impl_->colliders);
  release(impl_->wheels);
  for (Impl::Entry& e : impl_->entries) {
    if (Rigidbody* rb = e.rb.get()) rb->body_ = {};
    for (Impl::WheelSlot& w : e.wheels)
      if (WheelCollider* wc = w.wheel.get()) wc->wheel_ = {};
  }
}

PhysicsSystem& installPhysics(Services& rt, std::unique_ptr<PhysicsWorld> world) {
  auto sys = std::make_unique<PhysicsSystem>(rt, std::move(world));
  PhysicsSystem& out = *sys;
  rt.setPhysics(std::move(sys));
  return out;
}

BodyId PhysicsSystem::bodyOf(const Collider& c) const {
  const Impl::Entry* e = impl_->entryWith(c);
  return e ? e->body : BodyId{};
}

std::size_t PhysicsSystem::bodyCount() const {
  return static_cast<std::size_t>(
      std::count_if(impl_->entries.begin(), impl_->entries.end(),
                    [&](const Impl::Entry& e) { return !e.empty() && world_->isAlive(e.body); }));
}

// ---- registration ---------------------------------------------------------------------------

void PhysicsSystem::add(Rigidbody& rb) {
  rb.system_ = this;
  // Switched on again, it comes last.
  impl_->rigidbodies[Impl::keyOf(rb)] = {Handle<Rigidbody>(&rb), impl_->nextOrder++};
  impl_->rigidbodyChanged(rb);
}

void PhysicsSystem::remove(Rigidbody& rb) {
  impl_->rigidbodies.erase(Impl::keyOf(rb));
  // The body goes at once: a switched-off Rigidbody takes no part in the next step.
  impl_->forget(rb.id());
  rb.body_ = {};
  if (rb.system_ == this) rb.system_ = nullptr;
  impl_->rigidbodyChanged(rb);
}

void PhysicsSystem::add(Collider& c) {
  c.system_ = this;
  impl_->colliders.try_emplace(Impl::keyOf(c), Impl::Registered<Collider>{Handle<Collider>(&c), impl_->nextOrder++});
  impl_->partChanged(c, c.attachedRigidbody());
}

void PhysicsSystem::remove(Collider& c) {
  // Switched off, a collider keeps its place in its compound (its shape is disabled at the next
  // sync); destroyed, it leaves it. A static collider's body goes either way, at once.
  if (c.isDestroyed()) {
    impl_->colliders.erase(Impl::keyOf(c));
    if (c.system_ == this) c.system_ = nullptr;
  }
  if (c.isDestroyed() || !c.isActiveAndEnabled())
    if (Impl::Entry* e = impl_->findEntry(c.id()); e && e->isStatic()) impl_->forget(c.id());
  impl_->partChanged(c, c.isDestroyed() ? nullptr : c.attachedRigidbody());
}

void PhysicsSystem::add(WheelCollider& w) {
  w.system_ = this;
  impl_->wheels.try_emplace(Impl::keyOf(w),
                            Impl::Registered<WheelCollider>{Handle<WheelCollider>(&w), impl_->nextOrder++});
  impl_->partChanged(w, w.gameObject().getComponentInParent<Rigidbody>());
}

void PhysicsSystem::remove(WheelCollider& w) {
  impl_->wheels.erase(Impl::keyOf(w));
  // The wheel leaves the world when its body is rebuilt at the next sync; from now on this
  // component reports nothing through it.
  w.wheel_ = {};
  if (w.system_ == this) w.system_ = nullptr;
  impl_->partChanged(w, nullptr);
}

void PhysicsSystem::freed(Component& c) {
  // Its body, or the body it is part of, is brought in line at the next sync; nothing here
  // reaches the world or the component, which is half gone.
  const uint64_t key = Impl::keyOf(c);
  if (impl_->rigidbodies.erase(key)) impl_->changedRigidbodies.push_back(key);
  if (impl_->colliders.erase(key)) impl_->changedColliders.push_back(key);
  impl_->wheels.erase(key);
  if (auto part = impl_->partOf.find(key); part != impl_->partOf.end())
    impl_->changedRigidbodies.push_back(part->second);
  impl_->dirty = true;
}

// ---- keeping bodies up to date --------------------------------------------------------------

void PhysicsSystem::sync() { impl_->sync(rt_.scenes()); }

void PhysicsSystem::changed(Component& part) {
  std::vector<Handle<Component>>& queue = impl_->changed;
  // A part set again before the next sync is queued once.
  if (queue.empty() || queue.back().id() != part.id()) queue.emplace_back(&part);
}

BodyId PhysicsSystem::bodyFor(Rigidbody& rb) {
  if (impl_->dirty) impl_->structurePass();
  return rb.body_;
}

void PhysicsSystem::setPose(Rigidbody& rb, const std::optional<Vector3>& position,
                            const std::optional<Quaternion>& rotation) {
  GameObject& o = rb.gameObject();
  // A move by game code still waiting for the next step goes to the body now as well.
  const bool pending = poseVersion(o) != rb.poseVersion_;
  if (position) o.transform().setPosition(*position);
  if (rotation) o.transform().setRotation(*rotation);
  const BodyId body = bodyFor(rb);
  if (world_->isAlive(body)) {
    if (position || pending) world_->setPosition(body, o.transform().position());
    if (rotation || pending) world_->setRotation(body, o.transform().rotation());
  }
  rb.poseVersion_ = poseVersion(o);
}

// ---- the step -------------------------------------------------------------------------------

void PhysicsSystem::fixedStep(float dt) {
  Impl& impl = *impl_;
  impl.sync(rt_.scenes());
  // Wheel inputs reached the world when they were set (and a new wheel gets them when built).
  world_->step(dt);

  // Poses out, parents before children (entries follow the order components came in, which is
  // hierarchy order for a loaded scene).
  for (uint32_t k : impl.moving) {
    const Impl::Entry& e = impl.entries[k];
    Rigidbody* rb = e.rb.get();
    if (rb == nullptr || rb->kinematic() || !world_->isAlive(e.body)) continue;
    rb->transform().setWorldPoseFromPhysics(world_->position(e.body), world_->rotation(e.body));
  }

  // Callbacks may destroy objects, switch components or load a scene (nothing steps the world
  // meanwhile, so its event list stays as it is): colliders and listeners are looked up again
  // right before every call.
  impl.delivered.clear();
  const std::vector<PhysicsEvent>& events = world_->events();
  for (std::size_t k = 0; k < events.size(); ++k) impl.dispatch(events[k]);
}

// ---- scene changes --------------------------------------------------------------------------

void PhysicsSystem::sceneUnloading() {
  Scene* doomed = rt_.scenes().activeScene();
  if (doomed == nullptr) return;
  Impl& impl = *impl_;
  auto inDoomed = [&](const Object* o) {
    const auto* c = dynamic_cast<const Component*>(o);
    return c == nullptr || c->gameObject().scene() == doomed;
  };
  for (std::size_t k = impl.entries.size(); k-- > 0;)
    if (inDoomed(Object::resolve(impl.entries[k].owner()))) impl.forget(k);
  auto drop = [&](auto& registered) {
    std::erase_if(registered, [&](const auto& r) { return inDoomed(r.second.handle.get()); });
  };
  drop(impl.rigidbodies);
  drop(impl.colliders);
  drop(impl.wheels);
  impl.compactIfSparse();
}

}  // namespace sg
