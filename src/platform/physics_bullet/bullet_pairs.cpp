// Contact and trigger pairs: which colliders touch after a step, and the events of pairs that
// began and ended.
#include <algorithm>

#include "platform/physics_bullet/bullet_queries.h"
#include "platform/physics_bullet/bullet_world.h"

namespace sg::bullet {

Side sideOf(const btCollisionObject* obj, int childIndex) {
  auto* body = static_cast<BodyRecord*>(obj->getUserPointer());
  if (body == nullptr) return {};
  int shape = obj->getUserIndex2();
  if (shape < 0 && body->compound && childIndex >= 0 && childIndex < body->compound->getNumChildShapes()) {
    shape = body->compound->getChildShape(childIndex)->getUserIndex();
  }
  return {body, shape};
}

Side sideOf(const btCollisionObjectWrapper* w) {
  const btCollisionObject* obj = w->getCollisionObject();
  auto* body = static_cast<BodyRecord*>(obj->getUserPointer());
  if (body == nullptr) return {};
  const int shape = obj->getUserIndex2();
  return {body, shape >= 0 ? shape : w->getCollisionShape()->getUserIndex()};
}

PairInfo& record(PairMap& map, const Side& a, const Side& b) {
  auto [it, fresh] = map.try_emplace({keyOf(a), keyOf(b)});
  if (fresh) {
    it->second.userA = a.body->shapes[a.shape].userData;
    it->second.userB = b.body->shapes[b.shape].userData;
    it->second.bodyA = a.body->id;
    it->second.bodyB = b.body->id;
  }
  return it->second;
}

btCollisionObject* BulletPhysicsWorld::objectOf(const BodyRecord& b, int shape) const {
  const ShapeRecord& s = b.shapes[shape];
  if (!s.enabled || !s.shape || s.trigger) return nullptr;
  return b.rigid ? b.rigid.get() : s.object.get();
}

// Pairs of colliders touching in this step, at least one of them on a dynamic body: new ones
// from the solver's contact points, and those touching before that are still close.
void BulletPhysicsWorld::readContacts(PairMap& contacts, SolverContacts& held) const {
  for (int m = 0; m < dispatcher_->getNumManifolds(); ++m) {
    const btPersistentManifold* manifold = dispatcher_->getManifoldByIndexInternal(m);
    if (manifold->getNumContacts() == 0) continue;
    const btCollisionObject* o0 = manifold->getBody0();
    const btCollisionObject* o1 = manifold->getBody1();
    held.push_back({o0, o1});
    const auto* b0 = static_cast<const BodyRecord*>(o0->getUserPointer());
    const auto* b1 = static_cast<const BodyRecord*>(o1->getUserPointer());
    if (b0 == nullptr || b1 == nullptr || b0 == b1 || (!isMoving(*b0) && !isMoving(*b1))) continue;
    for (int p = 0; p < manifold->getNumContacts(); ++p) {
      const btManifoldPoint& pt = manifold->getContactPoint(p);
      if (pt.getDistance() > kContactSlop) continue;
      const Side a = sideOf(o0, pt.m_index0);
      const Side b = sideOf(o1, pt.m_index1);
      if (!a.valid() || !b.valid()) continue;
      const Vector3 at = fromBt((pt.m_positionWorldOnA + pt.m_positionWorldOnB) * 0.5f);
      const Vector3 towardA = fromBt(pt.m_normalWorldOnB);
      if (keyOf(a) < keyOf(b))
        record(contacts, a, b).points.push_back({at, towardA});
      else
        record(contacts, b, a).points.push_back({at, -towardA});
    }
  }
  for (const auto& [key, pair] : contacts_) {
    if (contacts.contains(key)) continue;
    BodyRecord* a = bodies_.find(pair.bodyA);
    BodyRecord* b = bodies_.find(pair.bodyB);
    if (a == nullptr || b == nullptr || (!isMoving(*a) && !isMoving(*b))) continue;
    btCollisionObject* oa = objectOf(*a, key.first.shape);
    btCollisionObject* ob = objectOf(*b, key.second.shape);
    if (oa == nullptr || ob == nullptr) continue;
    TouchQuery near(a, kReleaseDistance);
    world_->contactPairTest(oa, ob, near);
    for (const TouchQuery::Touch& t : near.found) {
      if (t.mine.valid() && t.theirs.valid() && keyOf(t.mine) == key.first && keyOf(t.theirs) == key.second) {
        contacts.emplace(key, PairInfo{pair.userA, pair.userB, pair.bodyA, pair.bodyB, {}});
        break;
      }
    }
  }
}

// Bullet's own continuous collision ignores compound shapes, and every rigid body here is a
// compound; so a fast body's colliders are swept along the step's motion and the body is put
// back at the first hit. Its velocity is kept: the next step's contact stops it.
void BulletPhysicsWorld::sweepContinuous(BodyRecord& b, const SolverContacts& held, PairMap& contacts) {
  if (!b.continuous || !isMoving(b) || b.compound->getNumChildShapes() == 0) return;
  const btTransform start = b.stepStart;
  const btTransform end = b.rigid->getWorldTransform();
  const btScalar turn = start.getRotation().angleShortestPath(end.getRotation());
  b.stepTurn = turn;
  if ((end.getOrigin() - start.getOrigin()).length() + turn * b.reach <= b.sweepThreshold) return;
  btScalar first = 1;
  int mine = -1;
  const btCollisionObject* theirs = nullptr;
  int theirChild = -1;
  btVector3 normal(0, 0, 0), point(0, 0, 0);
  for (int i = 0; i < b.compound->getNumChildShapes(); ++i) {
    const auto* shape = static_cast<const btConvexShape*>(b.compound->getChildShape(i));
    const btTransform& child = b.compound->getChildTransform(i);
    const btTransform from = start * child;
    const btTransform to = end * child;
    SweepFirstHit hit(b.rigid.get(), held, from.getOrigin(), to.getOrigin());
    world_->convexSweepTest(shape, from, to, hit);
    if (hit.hasHit() && hit.m_closestHitFraction < first) {
      first = hit.m_closestHitFraction;
      mine = i;
      theirs = hit.m_hitCollisionObject;
      theirChild = hit.hitChild;
      normal = hit.m_hitNormalWorld;
      point = hit.m_hitPointWorld;
    }
  }
  if (first >= 1) return;
  btTransform clamped;
  clamped.setOrigin(start.getOrigin().lerp(end.getOrigin(), first));
  clamped.setRotation(start.getRotation().slerp(end.getRotation(), first));
  b.rigid->setWorldTransform(clamped);
  b.rigid->setInterpolationWorldTransform(clamped);
  b.stepTurn = -1;
  b.rigid->updateInertiaTensor();
  updatePlacedAabb(*b.rigid);
  // The body stopped at the obstacle: it no longer moves into it (a head-on hit would otherwise
  // be put back every step without ever touching), and the two are in contact from this step.
  if (normal.length2() > 0) {
    normal.normalize();
    const btVector3 v = b.rigid->getLinearVelocity();
    const btScalar into = v.dot(normal);
    if (into < 0) b.rigid->setLinearVelocity(v - normal * into);
  }
  const Side a = sideOf(b.rigid.get(), mine);
  const Side o = theirs ? sideOf(theirs, theirChild < 0 ? 0 : theirChild) : Side{};
  if (a.valid() && o.valid()) {
    const Vector3 at = fromBt(point);
    const Vector3 towardA = fromBt(normal);
    if (keyOf(a) < keyOf(o))
      record(contacts, a, o).points.push_back({at, towardA});
    else
      record(contacts, o, a).points.push_back({at, -towardA});
  }
}

namespace {

// The box that holds a shape at both ends of a step and on its way between (as a sweep test
// moves it: its origin along the straight line, turning about it): the union of its boxes at the
// two ends, grown by how far a turn of `turn` radians can carry a point of it off the straight
// line. `reach` bounds how far its points are from the body's centre, so no point of it is more
// than twice that from its own origin.
void sweptBox(const btCollisionShape& shape, const btTransform& from, const btTransform& to, btScalar reach,
              btScalar turn, btVector3& lo, btVector3& hi) {
  btVector3 lo2, hi2;
  shape.getAabb(from, lo, hi);
  shape.getAabb(to, lo2, hi2);
  lo.setMin(lo2);
  hi.setMax(hi2);
  const btScalar grow = 2 * reach * turn + gContactBreakingThreshold;
  lo -= btVector3(grow, grow, grow);
  hi += btVector3(grow, grow, grow);
}

// The objects of a broadphase whose boxes overlap a query box.
struct Candidates : btBroadphaseAabbCallback {
  std::vector<btCollisionObject*>& out;
  explicit Candidates(std::vector<btCollisionObject*>& found) : out(found) {}
  bool process(const btBroadphaseProxy* proxy) override {
    out.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
};

// Whether the broadphase would report an object to a query of `box`: the test its tree makes at
// a leaf. Candidates of a larger box that pass it are, in the same order, what a query of `box`
// alone finds, so one walk of the tree serves both a trigger's overlaps and its sweep.
bool inQuery(const btCollisionObject* object, const btDbvtVolume& box) {
  const auto* proxy = static_cast<const btDbvtProxy*>(object->getBroadphaseHandle());
  return Intersect(proxy->leaf->volume, box);
}

}  // namespace

// The bounds of what a moving body's colliders covered in this step, in which it turned `turn`.
void BulletPhysicsWorld::sweptBounds(const BodyRecord& b, btScalar turn, btVector3& lo, btVector3& hi) const {
  sweptBox(*b.rigid->getCollisionShape(), b.stepStart, b.rigid->getWorldTransform(), b.reach, turn, lo, hi);
}

// Pairs (trigger, collider) touching after this step or crossed during it. Every body that can
// move is checked both ways: its colliders against the triggers near where they went (found in
// the trigger grid, so that triggers far away cost a box test each), its triggers against the
// colliders near where they went (one broadphase walk of the box the trigger covered in the step
// gives both those it ends touching and those it may have crossed). A pair found touching at the
// end is not swept for again.
void BulletPhysicsWorld::readTriggers(PairMap& triggers) const {
  auto add = [&](const Side& trigger, const Side& collider) {
    if (!trigger.valid() || !collider.valid() || trigger.body == collider.body) return;
    if (!trigger.body->shapes[trigger.shape].trigger || collider.body->shapes[collider.shape].trigger) return;
    record(triggers, trigger, collider);
  };
  auto found = [&](const Side& trigger, const Side& collider) {
    return trigger.valid() && collider.valid() && triggers.contains({keyOf(trigger), keyOf(collider)});
  };
  for (BodyRecord* m : moving_) {
    BodyRecord& b = *m;
    const btTransform start = b.stepStart;
    const btTransform end = b.rigid->getWorldTransform();
    const bool moved = !(start == end);
    btScalar turn = 0;
    if (moved) turn = b.stepTurn >= 0 ? b.stepTurn : start.getRotation().angleShortestPath(end.getRotation());
    if (b.compound->getNumChildShapes() > 0) {
      btVector3 lo, hi;
      sweptBounds(b, turn, lo, hi);
      nearTriggers_.clear();
      triggers_.queryUnordered(lo, hi, nearTriggers_);
      // The body's own triggers are not its business here.
      std::erase_if(nearTriggers_, [&](const btCollisionObject* t) { return t->getUserPointer() == &b; });
      if (!nearTriggers_.empty()) {
        TouchQuery overlaps(&b, 0);
        for (btCollisionObject* t : nearTriggers_) triggerWorld_->contactPairTest(b.rigid.get(), t, overlaps);
        for (const TouchQuery::Touch& t : overlaps.found) add(t.theirs, t.mine);
        for (int i = 0; moved && i < b.compound->getNumChildShapes(); ++i) {
          const auto* shape = static_cast<const btConvexShape*>(b.compound->getChildShape(i));
          const btTransform& child = b.compound->getChildTransform(i);
          const Side mine{&b, shape->getUserIndex()};
          SweepAllHits sweep(&b);
          for (btCollisionObject* t : nearTriggers_)
            if (!found(sideOf(t, -1), mine))
              btCollisionWorld::objectQuerySingle(shape, start * child, end * child, t, t->getCollisionShape(),
                                                  t->getWorldTransform(), sweep, 0);
          for (const Side& trigger : sweep.hits) add(trigger, mine);
        }
      }
    }
    btTransform frameStart, frameEnd;  // the body frame's, once a trigger of it needs them
    bool framesKnown = false;
    for (std::size_t i = 0; i < b.shapes.size(); ++i) {
      const ShapeRecord& s = b.shapes[i];
      if (!s.trigger || !s.object) continue;
      const Side mine{&b, static_cast<int>(i)};
      btCollisionObject* self = s.object.get();
      btVector3 endLo, endHi;
      self->getCollisionShape()->getAabb(self->getWorldTransform(), endLo, endHi);
      const bool sweeps = moved && s.shape->isConvex();
      btVector3 lo = endLo, hi = endHi, sweptLo, sweptHi;
      const btConvexShape* shape = nullptr;
      btTransform from, to;
      if (sweeps) {
        shape = static_cast<const btConvexShape*>(s.shape.get());
        if (!framesKnown) {
          frameStart = start * offset(-b.centerOfMass);
          frameEnd = end * offset(-b.centerOfMass);
          framesKnown = true;
        }
        from = frameStart * s.local;
        to = frameEnd * s.local;
        const btScalar reach = (from(s.sphereCentre) - start.getOrigin()).length() + s.sphereRadius;
        sweptBox(*shape, from, to, reach, turn, sweptLo, sweptHi);
        lo.setMin(sweptLo);
        hi.setMax(sweptHi);
      }
      nearColliders_.clear();
      Candidates near(nearColliders_);
      world_->getBroadphase()->aabbTest(lo, hi, near);
      // Where it ends: the colliders it touches, tested as Bullet's contact test of it would.
      const btDbvtVolume endBox = btDbvtVolume::FromMM(endLo, endHi);
      TouchQuery overlaps(&b, 0);
      for (btCollisionObject* o : nearColliders_) {
        if (o == self || !inQuery(o, endBox) || !overlaps.needsCollision(o->getBroadphaseHandle())) continue;
        world_->contactPairTest(self, o, overlaps);
      }
      for (const TouchQuery::Touch& t : overlaps.found) add(mine, t.theirs);
      if (!sweeps) continue;
      const btDbvtVolume pathBox = btDbvtVolume::FromMM(sweptLo, sweptHi);
      SweepAllHits sweep(&b);
      for (btCollisionObject* o : nearColliders_) {
        // A still collider already touching at the end has nothing more to tell (one of a moving
        // body could be met with another of its shapes on the way).
        if (!inQuery(o, pathBox) || !sweep.needsCollision(o->getBroadphaseHandle()) ||
            (o->getUserIndex2() >= 0 && found(mine, sideOf(o, -1))))
          continue;
        btCollisionWorld::objectQuerySingle(shape, from, to, o, o->getCollisionShape(), o->getWorldTransform(), sweep,
                                            0);
      }
      for (const Side& collider : sweep.hits) add(mine, collider);
    }
  }
}

void emitChanges(const PairMap& before, const PairMap& now, PhysicsEvent::Kind begin, PhysicsEvent::Kind end,
                 std::vector<PhysicsEvent>& events) {
  auto both = [&](PhysicsEvent::Kind kind, const PairInfo& p, bool withPoints) {
    PhysicsEvent a{kind, p.userA, p.userB, p.bodyA, p.bodyB, {}};
    PhysicsEvent b{kind, p.userB, p.userA, p.bodyB, p.bodyA, {}};
    if (withPoints) {
      a.points = p.points;
      for (const ContactPoint& c : p.points) b.points.push_back({c.point, -c.normal});
    }
    events.push_back(std::move(a));
    events.push_back(std::move(b));
  };
  for (const auto& [key, pair] : now) {
    if (!before.contains(key)) both(begin, pair, true);
  }
  for (const auto& [key, pair] : before) {
    if (!now.contains(key)) both(end, pair, false);
  }
}

}  // namespace sg::bullet
