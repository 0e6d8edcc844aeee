/*
 * Ties the scene's physics components to the PhysicsSystem of their runtime. Switching a component
 * on looks the system up and hands the component over; from then on system_ is the way to it, and
 * while that is null the values are only kept in the component. Shape, mass and suspension values
 * are stored first and then reported with changed(), whereas velocities, forces and wheel inputs
 * go straight to the physics world. Colliders describe themselves through shape(), and the id
 * packed into that description leads from a wheel or ray hit back to the component.
 */
#include "platform/physics/physics_components.h"

#include <utility>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/type_registry.h"
#include "platform/physics/physics_system.h"

namespace sg {

// Scene files and scripts write the values straight into the members; the registry then calls
// onValidate, which queues the body as the setters do.
struct PhysicsFieldRegistration {
  // The component classes befriend this struct, which is what lets it name their private members.
  // The strings are the names scene files and scripts use, so renaming one breaks the data that
  // mentions it.
  static void rigidbody(TypeBuilder<Rigidbody>& t) {
    t.field("mass", &Rigidbody::mass_)
        .field("drag", &Rigidbody::drag_)
        .field("angularDrag", &Rigidbody::angularDrag_)
        .field("isKinematic", &Rigidbody::isKinematic_)
        .field("continuous", &Rigidbody::continuous_);
  }

  // The fields every collider shares, as members of the registered type.
  template <class T>
  static TypeBuilder<T>& collider(TypeBuilder<T>& t) {
    // The address of an inherited member has the type of the base, such as `bool Collider::*`; the
    // cast makes it a member pointer of T, the type being registered.
    return t.field("isTrigger", static_cast<bool T::*>(&Collider::isTrigger_))
        .field("center", static_cast<Vector3 T::*>(&Collider::center_))
        .field("friction", static_cast<float T::*>(&Collider::friction_));
  }
  static void box(TypeBuilder<BoxCollider>& t) { collider(t).field("size", &BoxCollider::size_); }
  static void sphere(TypeBuilder<SphereCollider>& t) { collider(t).field("radius", &SphereCollider::radius_); }
  static void capsule(TypeBuilder<CapsuleCollider>& t) {
    collider(t).field("radius", &CapsuleCollider::radius_).field("height", &CapsuleCollider::height_);
  }
  static void mesh(TypeBuilder<MeshCollider>& t) {
    collider(t).field("vertices", &MeshCollider::vertices_).field("triangles", &MeshCollider::triangles_);
  }

  // Motor torque, brake torque and steer angle are left out: they are inputs given while running,
  // through their setters.
  static void wheel(TypeBuilder<WheelCollider>& t) {
    t.field("radius", &WheelCollider::radius_)
        .field("suspensionDistance", &WheelCollider::suspensionDistance_)
        .field("suspensionSpring", &WheelCollider::suspensionSpring_)
        .field("suspensionDamper", &WheelCollider::suspensionDamper_)
        .field("forwardFriction", &WheelCollider::forwardFriction_)
        .field("sidewaysFriction", &WheelCollider::sidewaysFriction_);
  }
};

SG_COMPONENT(Rigidbody) { PhysicsFieldRegistration::rigidbody(t); }
SG_COMPONENT(BoxCollider) { PhysicsFieldRegistration::box(t); }
SG_COMPONENT(SphereCollider) { PhysicsFieldRegistration::sphere(t); }
SG_COMPONENT(CapsuleCollider) { PhysicsFieldRegistration::capsule(t); }
SG_COMPONENT(MeshCollider) { PhysicsFieldRegistration::mesh(t); }
SG_COMPONENT(WheelCollider) { PhysicsFieldRegistration::wheel(t); }

namespace {

// The physics system of a component's runtime, looked up now; nullptr for a component outside
// any scene or a runtime without physics. Physics components look it up once, when switched on.
PhysicsSystem* lookUpSystem(const Component& c) {
  // Tested first, so services() is not asked of a component outside any scene.
  if (c.gameObject().scene() == nullptr) return nullptr;
  return PhysicsSystem::of(c.services());
}

// Fills in what all collider kinds share; each shape() adds its own dimensions. Friction is not
// carried over, since it belongs to the body and not to the single shape.
ShapeDesc baseShape(const Collider& c, ShapeDesc::Kind kind) {
  ShapeDesc s;
  s.kind = kind;
  s.localPosition = c.center();
  s.isTrigger = c.isTrigger();
  s.userData = c.userData();
  return s;
}

}  // namespace

// ---- Collider -------------------------------------------------------------------------------

// A collider that goes without its hooks still leaves its body.
Collider::~Collider() {
  // The derived part is already destroyed here and shape() is pure virtual in Collider, so freed()
  // must not ask this object for its shape.
  if (system_) system_->freed(*this);
}

void Collider::onEnable() {
  if (PhysicsSystem* sys = lookUpSystem(*this)) sys->add(*this);
}

// Switched off, a collider stays registered (its shape keeps its place in its body's compound),
// so a value set meanwhile reaches its body too.
void Collider::shapeChanged() {
  if (system_) system_->changed(*this);
}

void Collider::onValidate() { shapeChanged(); }

// The setters store before they notify, so the system finds the new value whenever it reads the
// shape. There is no test for an equal value: setting the same one again reports a change too.
void Collider::setTrigger(bool trigger) {
  isTrigger_ = trigger;
  shapeChanged();
}

void Collider::setCenter(const Vector3& offset) {
  center_ = offset;
  shapeChanged();
}

void Collider::setFriction(float friction) {
  friction_ = friction;
  shapeChanged();
}

void Collider::onDisable() {
  if (system_) system_->remove(*this);
}

void Collider::onDestroy() {
  // A collider that was never switched on has no system_, so the system is looked up here;
  // remove() must therefore cope with a collider it was never given.
  if (PhysicsSystem* sys = system_ ? system_ : lookUpSystem(*this)) sys->remove(*this);
}

// Searched on each call and not cached, so the answer follows the object when it gets another
// parent.
Rigidbody* Collider::attachedRigidbody() const { return gameObject().getComponentInParent<Rigidbody>(); }

// Generation in the upper 32 bits, index in the lower: index 5 with generation 2 gives
// 0x0000000200000005. The cast has to come before the shift, because shifting a 32-bit value by 32
// is undefined.
uint64_t Collider::userData() const {
  const ObjectId i = id();
  return (static_cast<uint64_t>(i.generation) << 32) | i.index;
}

// Undoes userData(): 0x0000000200000005 becomes index 5, generation 2 again. The dynamic_cast
// gives nullptr both when nothing was resolved and when the object is not a collider.
Collider* Collider::fromUserData(uint64_t data) {
  const ObjectId i{static_cast<uint32_t>(data & 0xffffffffu), static_cast<uint32_t>(data >> 32)};
  return dynamic_cast<Collider*>(Object::resolve(i));
}

void BoxCollider::setSize(const Vector3& size) {
  size_ = size;
  shapeChanged();
}

ShapeDesc BoxCollider::shape() const {
  ShapeDesc s = baseShape(*this, ShapeDesc::Kind::Box);
  // size_ holds full edge lengths: a size of (2, 1, 4) gives half extents of (1, 0.5, 2).
  s.halfExtents = size_ * 0.5f;
  return s;
}

void SphereCollider::setRadius(float radius) {
  radius_ = radius;
  shapeChanged();
}

ShapeDesc SphereCollider::shape() const {
  ShapeDesc s = baseShape(*this, ShapeDesc::Kind::Sphere);
  s.radius = radius_;
  return s;
}

void CapsuleCollider::setRadius(float radius) {
  radius_ = radius;
  shapeChanged();
}

void CapsuleCollider::setHeight(float height) {
  height_ = height;
  shapeChanged();
}

ShapeDesc CapsuleCollider::shape() const {
  ShapeDesc s = baseShape(*this, ShapeDesc::Kind::Capsule);
  s.radius = radius_;
  // Passed on with the caps included: the defaults, radius 0.5 and height 2, leave a straight
  // middle part of 2 - 2 * 0.5 = 1.
  s.height = height_;
  return s;
}

// Taken whole (moved in): the new array is a new shape, however its size compares.
void MeshCollider::setVertices(std::vector<Vector3> vertices) {
  vertices_ = std::move(vertices);
  shapeChanged();
}

// Vertices and triangles arrive in separate calls, so for a while the indices may not fit the
// vertex list; shape() leaves out the triangles that don't.
void MeshCollider::setTriangles(std::vector<int> triangles) {
  triangles_ = std::move(triangles);
  shapeChanged();
}

ShapeDesc MeshCollider::shape() const {
  ShapeDesc s = baseShape(*this, ShapeDesc::Kind::Mesh);
  s.vertices = vertices_;
  // Only whole triangles whose corners exist: a bad index in a level file drops that triangle
  // rather than reading past the vertex list.
  const auto n = static_cast<long long>(vertices_.size());
  s.indices.reserve(triangles_.size());
  // Written as k + 2 < size because size - 2 would wrap around for an empty list. With 7 indices
  // the loop runs for k = 0 and 3, and the seventh is ignored.
  for (std::size_t k = 0; k + 2 < triangles_.size(); k += 3) {
    const int a = triangles_[k], b = triangles_[k + 1], c = triangles_[k + 2];
    // With 4 vertices, (0, 1, 3) is kept and (0, 1, 4) is dropped. The negative test must come
    // before the casts below, which would turn -1 into a huge index.
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
    s.indices.push_back(static_cast<uint32_t>(a));
    s.indices.push_back(static_cast<uint32_t>(b));
    s.indices.push_back(static_cast<uint32_t>(c));
  }
  return s;
}

// ---- Rigidbody ------------------------------------------------------------------------------

Rigidbody::~Rigidbody() {
  if (system_) system_->freed(*this);
}

void Rigidbody::onEnable() {
  if (PhysicsSystem* sys = lookUpSystem(*this)) sys->add(*this);
}

// Mass, drag, angular drag and the continuous flag take this queued path; setKinematic() acts on
// the body directly.
void Rigidbody::valuesChanged() {
  if (system_) system_->changed(*this);
}

void Rigidbody::onValidate() { valuesChanged(); }

void Rigidbody::setMass(float mass) {
  mass_ = mass;
  valuesChanged();
}

void Rigidbody::setDrag(float drag) {
  drag_ = drag;
  valuesChanged();
}

void Rigidbody::setAngularDrag(float drag) {
  angularDrag_ = drag;
  valuesChanged();
}

void Rigidbody::setContinuous(bool on) {
  continuous_ = on;
  valuesChanged();
}

void Rigidbody::onDisable() {
  if (system_) system_->remove(*this);
}

void Rigidbody::onDestroy() {
  if (system_) system_->remove(*this);
}

// Reads use body_ as it stands, while the writing methods get their body from bodyFor().
Vector3 Rigidbody::velocity() const {
  PhysicsSystem* sys = system_;
  return sys ? sys->world().velocity(body_) : Vector3{};
}

void Rigidbody::setVelocity(const Vector3& v) {
  if (PhysicsSystem* sys = system_) sys->world().setVelocity(sys->bodyFor(*this), v);
}

Vector3 Rigidbody::angularVelocity() const {
  PhysicsSystem* sys = system_;
  return sys ? sys->world().angularVelocity(body_) : Vector3{};
}

void Rigidbody::setAngularVelocity(const Vector3& w) {
  if (PhysicsSystem* sys = system_) sys->world().setAngularVelocity(sys->bodyFor(*this), w);
}

// A live body's own value wins; the stored one answers only while there is no such body.
Vector3 Rigidbody::centerOfMass() const {
  if (PhysicsSystem* sys = system_; sys && sys->world().isAlive(body_)) return sys->world().centerOfMass(body_);
  return hasCenterOfMass_ ? centerOfMass_ : Vector3{};
}

void Rigidbody::setCenterOfMass(const Vector3& local) {
  // Kept here too: a body built or rebuilt later gets it again.
  centerOfMass_ = local;
  // A separate flag, because (0, 0, 0) is a valid centre of mass and can't mean "not set".
  hasCenterOfMass_ = true;
  if (PhysicsSystem* sys = system_) sys->world().setCenterOfMass(sys->bodyFor(*this), local);
}

void Rigidbody::setKinematic(bool k) {
  isKinematic_ = k;
  if (PhysicsSystem* sys = system_) sys->world().setKinematic(sys->bodyFor(*this), k);
}

Vector3 Rigidbody::position() const {
  // Having a system doesn't guarantee a body, so without a live one the transform answers.
  if (PhysicsSystem* sys = system_; sys && sys->world().isAlive(body_)) return sys->world().position(body_);
  return transform().position();
}

void Rigidbody::setPosition(const Vector3& p) {
  // The part passed as nullopt is the one not being set; setRotation() does the reverse. Without a
  // system the transform is written directly.
  if (PhysicsSystem* sys = system_)
    sys->setPose(*this, p, std::nullopt);
  else
    transform().setPosition(p);
}

Quaternion Rigidbody::rotation() const {
  if (PhysicsSystem* sys = system_; sys && sys->world().isAlive(body_)) return sys->world().rotation(body_);
  return transform().rotation();
}

void Rigidbody::setRotation(const Quaternion& q) {
  if (PhysicsSystem* sys = system_)
    sys->setPose(*this, std::nullopt, q);
  else
    transform().setRotation(q);
}

// Nothing is stored: a force or velocity change given while there is no system is lost, unlike a
// centre of mass.
void Rigidbody::addForce(const Vector3& f) {
  if (PhysicsSystem* sys = system_) sys->world().addForce(sys->bodyFor(*this), f);
}

void Rigidbody::addForceAtPosition(const Vector3& f, const Vector3& worldPoint) {
  if (PhysicsSystem* sys = system_) sys->world().addForceAtPosition(sys->bodyFor(*this), f, worldPoint);
}

void Rigidbody::addVelocityChange(const Vector3& dv) {
  if (PhysicsSystem* sys = system_) sys->world().addVelocityChange(sys->bodyFor(*this), dv);
}

// ---- WheelCollider --------------------------------------------------------------------------

WheelCollider::~WheelCollider() {
  if (system_) system_->freed(*this);
}

void WheelCollider::onEnable() {
  if (PhysicsSystem* sys = lookUpSystem(*this)) sys->add(*this);
}

void WheelCollider::valuesChanged() {
  if (system_) system_->changed(*this);
}

void WheelCollider::onValidate() { valuesChanged(); }

void WheelCollider::setRadius(float radius) {
  radius_ = radius;
  valuesChanged();
}

void WheelCollider::setSuspensionDistance(float distance) {
  suspensionDistance_ = distance;
  valuesChanged();
}

void WheelCollider::setSuspensionSpring(float spring) {
  suspensionSpring_ = spring;
  valuesChanged();
}

void WheelCollider::setSuspensionDamper(float damper) {
  suspensionDamper_ = damper;
  valuesChanged();
}

void WheelCollider::setForwardFriction(float friction) {
  forwardFriction_ = friction;
  valuesChanged();
}

void WheelCollider::setSidewaysFriction(float friction) {
  sidewaysFriction_ = friction;
  valuesChanged();
}

void WheelCollider::onDisable() {
  if (system_) system_->remove(*this);
}

void WheelCollider::onDestroy() {
  if (system_) system_->remove(*this);
}

// The inputs live here and are pushed before every step as well, so a rebuilt wheel keeps them.
void WheelCollider::setMotorTorque(float t) {
  motorTorque_ = t;
  if (PhysicsSystem* sys = system_) sys->world().setMotorTorque(wheel_, t);
}

void WheelCollider::setBrakeTorque(float t) {
  brakeTorque_ = t;
  if (PhysicsSystem* sys = system_) sys->world().setBrakeTorque(wheel_, t);
}

void WheelCollider::setSteerAngle(float degrees) {
  steerAngle_ = degrees;
  if (PhysicsSystem* sys = system_) sys->world().setSteerAngle(wheel_, degrees);
}

bool WheelCollider::isGrounded() const {
  PhysicsSystem* sys = system_;
  return sys != nullptr && sys->world().isGrounded(wheel_);
}

// `hit` is written only on success; on false it keeps what the caller had in it.
bool WheelCollider::getGroundHit(WheelHit& hit) const {
  PhysicsSystem* sys = system_;
  if (sys == nullptr) return false;
  const std::optional<WheelHit> h = sys->world().groundHit(wheel_);
  if (!h) return false;
  hit = *h;
  return true;
}

// Also nullptr when the wheel touches ground whose userData names no live collider.
Collider* WheelCollider::groundCollider() const {
  WheelHit hit;
  return getGroundHit(hit) ? Collider::fromUserData(hit.userData) : nullptr;
}

void WheelCollider::getWorldPose(Vector3& position, Quaternion& rotation) const {
  // If the world has no pose for the wheel, both outputs are overwritten below, so callers get a
  // complete pose either way.
  if (PhysicsSystem* sys = system_; sys && sys->world().wheelWorldPose(wheel_, position, rotation)) return;
  position = transform().position();
  rotation = transform().rotation();
}

// ---- ray casts ------------------------------------------------------------------------------

bool raycast(Component& caller, const Vector3& origin, const Vector3& direction, float maxDistance, RaycastHit* hit,
             const Rigidbody* ignore) {
  // `caller` serves only to find the physics system. Without one the result is false, the same as
  // for a miss.
  PhysicsSystem* sys = lookUpSystem(caller);
  if (sys == nullptr) return false;
  // Ray casts see what game code did since the last step (moved objects, new colliders).
  sys->sync();
  // Read after sync(), which may rebuild the ignored body; an id taken earlier could be stale by
  // the time of the cast.
  const BodyId skip = ignore ? ignore->body() : BodyId{};
  // Without a hit to fill in, only whether there is one is needed.
  if (hit == nullptr) return sys->world().raycastAny(origin, direction, maxDistance, skip, false);
  const std::optional<RayHit> r = sys->world().raycast(origin, direction, maxDistance, skip, false);
  if (!r) return false;
  hit->point = r->point;
  hit->normal = r->normal;
  hit->distance = r->distance;
  // Can be nullptr although the ray hit something, so callers should test it before use.
  hit->collider = Collider::fromUserData(r->userData);
  return true;
}

}  // namespace sg
