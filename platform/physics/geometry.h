#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/core/math.h"

namespace zx {

class World;

// World-space triangles; each winds so that (b - a) x (c - a) points out of the solid.
struct TriangleSoup {
  std::vector<glm::vec3> vertices;
  std::vector<int> indices;
};

// The level as navigation sees it: every enabled, non-trigger collider without a Rigidbody on
// an active object in `layers`. Boxes give 12 triangles, spheres and capsules coarse meshes,
// mesh colliders their own triangles.
TriangleSoup collect_static_geometry(const World& world, LayerMask layers);

}  // namespace zx
