/*
 * Appends quads and boxes to a triangle list; every quad brings its own four vertices, so
 * neighbouring faces share none.
 */
#include "platform/nav/nav_geometry.h"

namespace zx {

NavGeometry& NavGeometry::add_quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                                   const glm::vec3& d) {
  // Read before the insert: with 4 vertices present, the new triangles are 4, 5, 6 and 4, 6, 7.
  const int base = static_cast<int>(vertices.size());
  vertices.insert(vertices.end(), {a, b, c, d});
  indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  return *this;
}

NavGeometry& NavGeometry::add_box(const glm::vec3& lo, const glm::vec3& hi) {
  const auto at = [&](int x, int y, int z) {
    return glm::vec3(x ? hi.x : lo.x, y ? hi.y : lo.y, z ? hi.z : lo.z);
  };
  // The corner order makes each face's right-hand normal point out of the box, given lo below hi.
  add_quad(at(0, 1, 0), at(0, 1, 1), at(1, 1, 1), at(1, 1, 0));  // top
  add_quad(at(0, 0, 0), at(1, 0, 0), at(1, 0, 1), at(0, 0, 1));  // bottom
  add_quad(at(0, 0, 0), at(0, 1, 0), at(1, 1, 0), at(1, 0, 0));  // -z
  add_quad(at(0, 0, 1), at(1, 0, 1), at(1, 1, 1), at(0, 1, 1));  // +z
  add_quad(at(0, 0, 0), at(0, 0, 1), at(0, 1, 1), at(0, 1, 0));  // -x
  add_quad(at(1, 0, 0), at(1, 1, 0), at(1, 1, 1), at(1, 0, 1));  // +x
  return *this;
}

}  // namespace zx
