#pragma once

#include <vector>

#include <glm/glm.hpp>

namespace zx {

// Triangles put together by hand from boxes and quads: for tools, tests and benchmarks
// that need walkable geometry without a physics scene.
struct NavGeometry {
  std::vector<glm::vec3> vertices;
  std::vector<int> indices;

  // A quad of four corners in order around its edge.
  NavGeometry& add_quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                        const glm::vec3& d);
  // An axis-aligned box, all six faces.
  NavGeometry& add_box(const glm::vec3& min, const glm::vec3& max);
};

}  // namespace zx
