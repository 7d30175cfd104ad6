#pragma once

#include <vector>

#include "platform/physics/collider.h"

namespace zx {

// A triangle mesh for level geometry: `vertices` in its object's space, `indices` three per
// triangle. It never moves with a body's dynamics: under a Rigidbody it follows its own
// transform. Indices out of range make the collider take no part (logged once).
class MeshCollider final : public Collider {
  ZX_COMPONENT(MeshCollider)
 public:
  std::vector<glm::vec3> vertices;
  std::vector<int> indices;

  // Replaces the mesh; edits made to the fields after the collider was enabled need this too,
  // so that the physics world rebuilds its copy.
  void set_mesh(std::vector<glm::vec3> new_vertices, std::vector<int> new_indices);

  ColliderShape shape() const override;

 private:
  unsigned revision_ = 0;
};

}  // namespace zx
