#pragma once
// Private to the Bullet backend: collision shapes from shape descriptions.
#include <memory>

#include "platform/physics_bullet/bullet_records.h"

namespace sg::bullet {

// The shape of one description; null when it holds nothing to collide. A mesh on a static body
// collides with its exact triangles (kept in `mesh`), on a moving body as their convex hull.
std::unique_ptr<btCollisionShape> makeShape(const ShapeDesc& d, bool onStaticBody,
                                            std::unique_ptr<btTriangleMesh>& mesh);

// The compound of a moving body's enabled colliders, placed about its centre of mass.
std::unique_ptr<btCompoundShape> buildCompound(const BodyRecord& b);

// Sizes used for continuous sweeps: a body moving less than half its thinnest half-extent per
// step cannot skip anything it would not already overlap.
void measure(BodyRecord& b);

}  // namespace sg::bullet
