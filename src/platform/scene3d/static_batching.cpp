/*
 * Builds box meshes and merges those under a root into a single mesh kept on that root. The
 * filters are gathered first, then each one's corners go to world space and back into the root's
 * space, and the filter is marked so that a later call adds only new ones. Transforms are read
 * during the call, so a later move of a merged object does not reach the batch.
 */
#include "platform/scene3d/static_batching.h"

#include "platform/core/game_object.h"
#include "platform/core/type_registry.h"

namespace sg {

SG_COMPONENT(MeshFilter) { t.field("size", &MeshFilter::size); }
SG_COMPONENT(StaticBatch) {
  t.field("meshCount", &StaticBatch::meshCount).field("vertexCount", &StaticBatch::vertexCount);
}

Mesh Mesh::box(const Vector3& size) {
  Mesh m;
  const Vector3 h = size * 0.5f;
  // The bits of k choose the signs: k = 5 (binary 101) gives (+x, -y, +z). The face table relies
  // on this numbering.
  for (int k = 0; k < 8; ++k) m.vertices.push_back({(k & 1) ? h.x : -h.x, (k & 2) ? h.y : -h.y, (k & 4) ? h.z : -h.z});
  // Two triangles per face, wound outwards.
  static const uint32_t faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                        {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  for (const auto& f : faces) m.indices.insert(m.indices.end(), {f[0], f[1], f[2]});
  return m;
}

namespace {
void collect(GameObject& o, std::vector<MeshFilter*>& out) {
  // An inactive object hides its whole subtree.
  if (!o.activeInHierarchy()) return;
  for (const auto& c : o.components())
    if (auto* f = dynamic_cast<MeshFilter*>(c.get()); f && !f->isDestroyed() && !f->batched()) out.push_back(f);
  for (const auto& ch : o.children()) collect(*ch, out);
}
}  // namespace

int combineStaticBatch(GameObject& root) {
  std::vector<MeshFilter*> filters;
  collect(root, filters);
  if (filters.empty()) return 0;
  StaticBatch* batch = root.getComponent<StaticBatch>();
  if (!batch) batch = root.addComponent<StaticBatch>();
  const Transform& base = root.transform();
  for (MeshFilter* f : filters) {
    const Mesh m = f->mesh();
    // Taken before this mesh's corners are appended: for a second box it is 8, so its index 3
    // becomes 11.
    const auto offset = static_cast<uint32_t>(batch->mesh.vertices.size());
    const Transform& t = f->gameObject().transform();
    for (const Vector3& v : m.vertices) batch->mesh.vertices.push_back(base.inverseTransformPoint(t.transformPoint(v)));
    for (uint32_t i : m.indices) batch->mesh.indices.push_back(offset + i);
    batch->members.emplace_back(f);
    f->batched_ = true;
  }
  // Adds up over repeated calls, while vertexCount is read afresh from the whole mesh.
  batch->meshCount += static_cast<int>(filters.size());
  batch->vertexCount = static_cast<int>(batch->mesh.vertices.size());
  return static_cast<int>(filters.size());
}

}  // namespace sg
