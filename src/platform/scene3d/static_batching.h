#pragma once
// Meshes on scene objects and static batching: the meshes under a root that never move are merged
// into one batch held by the root, in the root's own space, so they draw as one.
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/vector3.h"

namespace sg {

struct Mesh {
  std::vector<Vector3> vertices;
  std::vector<uint32_t> indices;  // three per triangle
  // A box of the given full size, centred on the origin: 8 corners, 12 triangles.
  static Mesh box(const Vector3& size);
};

// A box mesh on its object, in the object's own space.
class MeshFilter : public Component {
 public:
  Vector3 size = Vector3::one();
  Mesh mesh() const { return Mesh::box(size); }
  // True once the mesh belongs to a static batch: the batch draws it from then on.
  bool batched() const { return batched_; }

 private:
  friend int combineStaticBatch(class GameObject& root);
  bool batched_ = false;
};

// The merged meshes under a root, in the root's own space.
class StaticBatch : public Component {
 public:
  Mesh mesh;
  std::vector<Handle<MeshFilter>> members;
  int meshCount = 0;
  int vertexCount = 0;
};

// Merges every active mesh under `root` (the root's own included) that is not batched yet into
// the root's static batch, and returns how many it merged.
int combineStaticBatch(GameObject& root);

}  // namespace sg
