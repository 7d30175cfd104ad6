/*
 * Describes a mesh collider, replaces its mesh and hands out its shape, which points at this
 * component's own vectors.
 */
#include "platform/physics/mesh_collider.h"

namespace zx {

void MeshCollider::describe(Describe<MeshCollider>& d) {
  describe_collider(d);
  d.field("vertices", &MeshCollider::vertices).field("indices", &MeshCollider::indices);
}

void MeshCollider::set_mesh(std::vector<glm::vec3> new_vertices, std::vector<int> new_indices) {
  vertices = std::move(new_vertices);
  indices = std::move(new_indices);
  // Shapes compare the vectors by address, which a new mesh leaves unchanged; the revision makes
  // them differ.
  ++revision_;
  shape_changed();
}

ColliderShape MeshCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Mesh;
  s.vertices = &vertices;
  s.indices = &indices;
  s.revision = revision_;
  return s;
}

}  // namespace zx
