/*
 * Measures the gap or overlap of two turned rectangles in world x/y without using the physics
 * world. Each becomes four world corners, a separating-axis test over both sets of edge normals
 * decides whether they overlap, and only when they do not are corner-to-edge distances searched
 * for the gap.
 */
#include "platform/physics/box_collider_2d.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zx {

void BoxCollider2D::describe(Describe<BoxCollider2D>& d) {
  d.field("offset", &BoxCollider2D::offset).field("size", &BoxCollider2D::size);
}

void BoxCollider2D::corners(glm::vec2 (&out)[4]) const {
  const glm::vec2 h = size * 0.5f;
  const glm::vec2 local[4] = {offset + glm::vec2(-h.x, -h.y), offset + glm::vec2(h.x, -h.y),
                              offset + glm::vec2(h.x, h.y), offset + glm::vec2(-h.x, h.y)};
  const glm::mat4 m = transform().local_to_world();
  for (int i = 0; i < 4; ++i) out[i] = glm::vec2(m * glm::vec4(local[i], 0.f, 1.f));
  // A mirroring scale reverses the order; keep it counter-clockwise.
  const glm::vec2 e1 = out[1] - out[0], e2 = out[2] - out[0];
  // Twice the signed area of the first triangle: corners (0,0), (-1,0), (-1,1) after an x mirror
  // give -1, so 1 and 3 swap.
  if (e1.x * e2.y - e1.y * e2.x < 0.f) std::swap(out[1], out[3]);
}

namespace {

float point_segment(const glm::vec2& p, const glm::vec2& a, const glm::vec2& b) {
  const glm::vec2 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  // A segment of zero length counts as the point a, which avoids a division by zero.
  const float t = len2 > 0.f ? std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
  return glm::length(p - (a + ab * t));
}

// Smallest push along any edge normal of either rectangle that separates them; a negative
// value is a gap along that axis.
float overlap_depth(const glm::vec2 (&a)[4], const glm::vec2 (&b)[4]) {
  float depth = std::numeric_limits<float>::max();
  for (const auto* poly : {&a, &b}) {
    for (int i = 0; i < 4; ++i) {
      const glm::vec2 e = (*poly)[(i + 1) % 4] - (*poly)[i];
      const float len = glm::length(e);
      // A collapsed edge has no direction to normalise, so it adds no axis.
      if (len <= 0.f) continue;
      const glm::vec2 n(e.y / len, -e.x / len);
      float a_lo = std::numeric_limits<float>::max(), a_hi = -a_lo, b_lo = a_lo, b_hi = -a_lo;
      for (int k = 0; k < 4; ++k) {
        a_lo = std::min(a_lo, glm::dot(a[k], n));
        a_hi = std::max(a_hi, glm::dot(a[k], n));
        b_lo = std::min(b_lo, glm::dot(b[k], n));
        b_hi = std::max(b_hi, glm::dot(b[k], n));
      }
      // Projections 0..2 and 1.5..4 give min(2 - 1.5, 4 - 0) = 0.5; 0..2 and 3..4 give -1, a gap.
      depth = std::min(depth, std::min(a_hi - b_lo, b_hi - a_lo));
    }
  }
  return depth;
}

}  // namespace

RectDistance distance(const BoxCollider2D& a, const BoxCollider2D& b) {
  glm::vec2 ca[4], cb[4];
  a.corners(ca);
  b.corners(cb);
  const float depth = overlap_depth(ca, cb);
  if (depth >= 0.f) return {-depth, true};
  // The depth is only the widest gap along one axis, too short when corners face each other
  // diagonally: upright boxes 3 apart in x and 4 in y give 4 there, but 5 here.
  float gap = std::numeric_limits<float>::max();
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) {
      gap = std::min(gap, point_segment(ca[i], cb[k], cb[(k + 1) % 4]));
      gap = std::min(gap, point_segment(cb[i], ca[k], ca[(k + 1) % 4]));
    }
  return {gap, false};
}

}  // namespace zx
