#include "platform/physics/physics_system.h"

#include <algorithm>
#include <array>
#include <bit>
#include <tuple>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"

namespace sg {

namespace {

uint64_t keyOf(const Object& o) {
  const ObjectId i = o.id();
  return (static_cast<uint64_t>(i.generation) << 32) | i.index;
}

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

template <class T>
bool alive(const Handle<T>& h) {
  const T* c = h.get();
  return c != nullptr && !c->isDestroyed();
}

template <class T>
void eraseHandle(std::vector<Handle<T>>& v, const T& c) {
  v.erase(std::remove_if(v.begin(), v.end(), [&](const Handle<T>& h) { return h.id() == c.id(); }), v.end());
}

template <class T>
void pruneDead(std::vector<Handle<T>>& v) {
  v.erase(std::remove_if(v.begin(), v.end(), [](const Handle<T>& h) { return !alive(h); }), v.end());
}

template <class T>
bool hasDead(const std::vector<Handle<T>>& v) {
  return std::any_of(v.begin(), v.end(), [](const Handle<T>& h) { return !alive(h); });
}

// The objects whose components hear about an event of `self`: its own and its Rigidbody's.
std::vector<Handle<GameObject>> listenersOf(Collider& self) {
  std::vector<Handle<GameObject>> out{Handle<GameObject>(&self.gameObject())};
  if (Rigidbody* rb = self.attachedRigidbody(); rb && &rb->gameObject() != &self.gameObject())
    out.emplace_back(&rb->gameObject());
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
  struct Entry {
    Handle<Rigidbody> rb;
    BodyId body;
    Signature signature;       // of the Rigidbody
    uint64_t poseVersion = 0;  // static bodies; a Rigidbody keeps its own
    std::vector<ShapeSlot> shapes;
    std::vector<WheelSlot> wheels;

    bool isStatic() const { return rb.id().isNull(); }
    ObjectId owner() const { return isStatic() ? shapes[0].collider.id() : rb.id(); }
  };
  // What a Rigidbody's body is made of right now.
  struct Parts {
    std::vector<Collider*> colliders;
    std::vector<WheelCollider*> wheels;
  };

  explicit Impl(PhysicsWorld& w) : world(w) {}

  PhysicsWorld& world;
  // Registered components, in the order they came. Bodies are created in that order (Rigidbodies
  // first, then static colliders), so the same scene always gives the same world.
  std::vector<Handle<Rigidbody>> rigidbodies;  // switched on
  std::vector<Handle<Collider>> colliders;     // switched on at least once and not destroyed
  std::vector<Handle<WheelCollider>> wheels;   // switched on
  std::unordered_set<uint64_t> colliderKeys;
  std::unordered_set<uint64_t> wheelKeys;
  std::vector<Entry> entries;
  // The entry whose body an object's pose feeds (its own, or the one its collider or wheel is
  // part of), by object key; kept as entries are built.
  std::unordered_map<uint64_t, ObjectId> feeds;
  std::vector<Handle<GameObject>> moved;  // reused between syncs
  std::vector<ObjectId> touched;
  bool dirty = true;
  // Parts whose designer values were set since the last sync: their bodies are checked.
  std::vector<Handle<Component>> changed;
  // Object::destroyedCount() when the lists last held no dead component: until it moves, none
  // can have died (one destroyed with its hooks also sets `dirty` through remove()).
  uint64_t checkedDestroyedCount = 0;

  Entry* findEntry(ObjectId owner) {
    for (Entry& e : entries)
      if (e.owner() == owner) return &e;
    return nullptr;
  }

  // The entry a Rigidbody, collider or wheel is part of; nullptr while it is in no body.
  Entry* entryWith(ObjectId part) {
    for (Entry& e : entries) {
      if (e.rb.id() == part) return &e;
      for (const ShapeSlot& s : e.shapes)
        if (s.collider.id() == part) return &e;
      for (const WheelSlot& w : e.wheels)
        if (w.wheel.id() == part) return &e;
    }
    return nullptr;
  }

  // Takes entry k's body out of the world and clears the ids its components hold.
  void forget(std::size_t k) {
    Entry& e = entries[k];
    world.destroyBody(e.body);
    if (Rigidbody* rb = e.rb.get(); rb && rb->body_ == e.body) rb->body_ = {};
    for (WheelSlot& w : e.wheels)
      if (WheelCollider* wc = w.wheel.get()) wc->wheel_ = {};
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(k));
  }

  void forget(ObjectId owner) {
    for (std::size_t k = 0; k < entries.size(); ++k)
      if (entries[k].owner() == owner) {
        forget(k);
        return;
      }
  }

  bool needsStructurePass() {
    if (dirty) return true;
    const uint64_t destroyed = Object::destroyedCount();
    if (destroyed == checkedDestroyedCount) return false;
    if (hasDead(rigidbodies) || hasDead(colliders) || hasDead(wheels)) return true;
    checkedDestroyedCount = destroyed;
    return false;
  }

  // The colliders and wheels of a Rigidbody's body: its object and children, in hierarchy
  // order, down to a child with a Rigidbody of its own.
  void collectParts(const GameObject& o, bool isRoot, Parts& out) const {
    if (!isRoot && o.getComponent<Rigidbody>() != nullptr) return;
    for (const auto& comp : o.components()) {
      if (comp->isDestroyed()) continue;
      if (auto* c = dynamic_cast<Collider*>(comp.get()); c && colliderKeys.count(keyOf(*c)))
        out.colliders.push_back(c);
      else if (auto* w = dynamic_cast<WheelCollider*>(comp.get()); w && wheelKeys.count(keyOf(*w)))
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
    watch(w.gameObject(), e);
  }

  // Game code moving `o` (or an ancestor) from now on puts it on its scene's list.
  void watch(GameObject& o, const Entry& e) {
    o.transform().setWatched(true);
    feeds[keyOf(o)] = e.owner();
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

  // Works out which bodies should exist and makes it so. Also drops components that died
  // without a hook (objects made by destroy hooks while a scene unloads go silently with it).
  void structurePass() {
    dirty = false;
    checkedDestroyedCount = Object::destroyedCount();  // nothing dead is left after the prune
    pruneDead(rigidbodies);
    pruneDead(colliders);
    pruneDead(wheels);
    colliderKeys.clear();
    for (const auto& h : colliders) colliderKeys.insert(keyOf(*h.get()));
    wheelKeys.clear();
    for (const auto& h : wheels) wheelKeys.insert(keyOf(*h.get()));

    // Wanted: a body for every switched-on Rigidbody and every switched-on static collider.
    std::vector<Rigidbody*> wantedRbs;
    for (const auto& h : rigidbodies)
      if (Rigidbody* rb = h.get(); rb->isActiveAndEnabled()) wantedRbs.push_back(rb);
    std::vector<Collider*> wantedStatics;
    for (const auto& h : colliders)
      if (Collider* c = h.get(); c->isActiveAndEnabled() && c->attachedRigidbody() == nullptr)
        wantedStatics.push_back(c);
    std::unordered_set<uint64_t> wanted;
    for (Rigidbody* rb : wantedRbs) wanted.insert(keyOf(*rb));
    for (Collider* c : wantedStatics) wanted.insert(keyOf(*c));

    for (std::size_t k = entries.size(); k-- > 0;) {
      const Object* owner = Object::resolve(entries[k].owner());
      if (owner == nullptr || !wanted.count(keyOf(*owner))) forget(k);
    }

    for (Rigidbody* rb : wantedRbs) {
      const Parts parts = partsOf(*rb);
      Entry* e = findEntry(rb->id());
      if (e == nullptr) {
        entries.emplace_back();
        buildRigidbody(entries.back(), *rb, parts);
      } else if (!sameColliders(*e, parts) || !wheelsArePrefix(*e, parts)) {
        buildRigidbody(*e, *rb, parts);
      } else {
        for (std::size_t k = e->wheels.size(); k < parts.wheels.size(); ++k)
          addWheel(*e, *parts.wheels[k], rb->gameObject());
      }
    }
    for (Collider* c : wantedStatics) {
      if (findEntry(c->id()) != nullptr) continue;
      entries.emplace_back();
      buildStatic(entries.back(), *c);
    }
    // An object's key carries its generation, so a key of a destroyed object never comes back:
    // its entry goes, or every scene load would leave its objects' entries behind.
    std::erase_if(feeds, [](const auto& feed) {
      const ObjectId id{static_cast<uint32_t>(feed.first), static_cast<uint32_t>(feed.first >> 32)};
      return Object::resolve(id) == nullptr;
    });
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

  // Brings the bodies up to date: all of them after a change of components, otherwise those
  // whose parts had designer values set and those whose objects game code moved.
  void sync(SceneManager& scenes) {
    Scene* lists[2] = {scenes.activeScene(), &scenes.persistentScene()};
    if (needsStructurePass()) {
      structurePass();
      changed.clear();
      for (Scene* s : lists)
        if (s) s->takeMoved(moved);  // every pose is checked below
      for (Entry& e : entries) refresh(e, true);
      return;
    }
    // A moved car lists its object and every part on it: each body is brought up to date once.
    touched.clear();
    for (const Handle<Component>& h : changed) {
      const Component* c = h.get();
      if (c == nullptr) continue;
      Entry* e = entryWith(c->id());
      if (e == nullptr || std::find(touched.begin(), touched.end(), e->owner()) != touched.end()) continue;
      touched.push_back(e->owner());
      refresh(*e, true);
    }
    changed.clear();
    for (Scene* s : lists) {
      if (s == nullptr) continue;
      s->takeMoved(moved);
      for (const Handle<GameObject>& h : moved) {
        const GameObject* o = h.get();
        if (o == nullptr) continue;
        const auto it = feeds.find(keyOf(*o));
        if (it == feeds.end() || std::find(touched.begin(), touched.end(), it->second) != touched.end()) continue;
        touched.push_back(it->second);
        if (Entry* e = findEntry(it->second)) refresh(*e, false);
      }
    }
  }

  // Who heard which event this step: (component, kind, pair); a few entries, searched in place.
  using Delivery = std::tuple<uint64_t, int, uint64_t, uint64_t>;
  std::vector<Delivery> delivered;

  void dispatch(const PhysicsEvent& ev) {
    Collider* self = Collider::fromUserData(ev.self);
    const Handle<Collider> otherHandle(Collider::fromUserData(ev.other));
    if (self == nullptr || !otherHandle) return;  // a side is gone: nobody to tell or about
    std::vector<ContactPoint3> contacts;
    contacts.reserve(ev.points.size());
    for (const ContactPoint& p : ev.points) contacts.push_back({p.point, p.normal});
    const auto pair = std::minmax(ev.self, ev.other);

    for (const Handle<GameObject>& listener : listenersOf(*self)) {
      GameObject* o = listener.get();
      if (o == nullptr) continue;
      std::vector<Handle<Component>> targets;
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
            c->onCollisionEnter(Collision{&other->gameObject(), other, contacts});
            break;
          case PhysicsEvent::Kind::ContactEnd:
            c->onCollisionExit(Collision{&other->gameObject(), other, {}});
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
  auto release = [this](auto& list) {
    for (auto& h : list)
      if (auto* c = h.get(); c && c->system_ == this) c->system_ = nullptr;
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
  for (const Impl::Entry& e : impl_->entries)
    for (const Impl::ShapeSlot& s : e.shapes)
      if (s.collider.id() == c.id()) return e.body;
  return {};
}

std::size_t PhysicsSystem::bodyCount() const {
  return static_cast<std::size_t>(std::count_if(impl_->entries.begin(), impl_->entries.end(),
                                                [&](const Impl::Entry& e) { return world_->isAlive(e.body); }));
}

// ---- registration ---------------------------------------------------------------------------

void PhysicsSystem::add(Rigidbody& rb) {
  rb.system_ = this;
  eraseHandle(impl_->rigidbodies, rb);
  impl_->rigidbodies.emplace_back(&rb);
  impl_->dirty = true;
}

void PhysicsSystem::remove(Rigidbody& rb) {
  eraseHandle(impl_->rigidbodies, rb);
  // The body goes at once: a switched-off Rigidbody takes no part in the next step.
  impl_->forget(rb.id());
  rb.body_ = {};
  if (rb.system_ == this) rb.system_ = nullptr;
  impl_->dirty = true;
}

void PhysicsSystem::add(Collider& c) {
  c.system_ = this;
  if (impl_->colliderKeys.insert(keyOf(c)).second) impl_->colliders.emplace_back(&c);
  impl_->dirty = true;
}

void PhysicsSystem::remove(Collider& c) {
  // Switched off, a collider keeps its place in its compound (its shape is disabled at the next
  // sync); destroyed, it leaves it. A static collider's body goes either way, at once.
  if (c.isDestroyed()) {
    impl_->colliderKeys.erase(keyOf(c));
    eraseHandle(impl_->colliders, c);
    if (c.system_ == this) c.system_ = nullptr;
  }
  if (c.isDestroyed() || !c.isActiveAndEnabled())
    if (Impl::Entry* e = impl_->findEntry(c.id()); e && e->isStatic()) impl_->forget(c.id());
  impl_->dirty = true;
}

void PhysicsSystem::add(WheelCollider& w) {
  w.system_ = this;
  if (impl_->wheelKeys.insert(keyOf(w)).second) impl_->wheels.emplace_back(&w);
  impl_->dirty = true;
}

void PhysicsSystem::remove(WheelCollider& w) {
  impl_->wheelKeys.erase(keyOf(w));
  eraseHandle(impl_->wheels, w);
  // The wheel leaves the world when its body is rebuilt at the next sync; from now on this
  // component reports nothing through it.
  w.wheel_ = {};
  if (w.system_ == this) w.system_ = nullptr;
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
  if (impl_->needsStructurePass()) impl_->structurePass();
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
  for (Impl::Entry& e : impl.entries) {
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
  auto drop = [&](auto& v) {
    v.erase(std::remove_if(v.begin(), v.end(), [&](const auto& h) { return inDoomed(h.get()); }), v.end());
  };
  drop(impl.rigidbodies);
  drop(impl.colliders);
  drop(impl.wheels);
  impl.dirty = true;
}

}  // namespace sg
