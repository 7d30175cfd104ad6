/*
 * Turns a ColliderShape and a pose or scale into what its users need: a Bullet shape, a centre, a
 * volume, world bounds or triangles. The size helpers `box_half` and `capsule_dims` apply scale
 * and minimum size in one place, so that these results agree with each other. Boxes, spheres and
 * capsules are measured about their own centre, while mesh vertices are relative to the object's
 * origin. Mesh data is checked by `mesh_problem` before its indices are followed.
 */
#include "platform/physics/shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <btBulletCollisionCommon.h>

#include "platform/core/transform.h"
#include "platform/physics/geometry.h"

namespace zx {

namespace {

// Floor for half extents and radii, so that a zero size or scale still gives a solid with some
// thickness.
constexpr float kMinExtent = 1e-3f;
constexpr float kPi = 3.14159265358979f;
// Coarse enough for navigation input, fine enough that a walked-around pillar stays round.
constexpr int kSlices = 8;
// Steps from pole to equator, 30 degrees each; it is also the index of the first equator ring in a
// capsule profile.
constexpr int kRingsPerCap = 3;

float max_abs(const glm::vec3& v) {
  return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

struct CapsuleDims {
  float radius;
  float half_segment;  // centre to the centre of either cap
};

// The height includes both caps, and the wider of the two cross axes scales the radius. For axis
// 1, radius 0.5, height 2 and scale (1, 3, 2), the radius is 1 and the half segment 2 * 3 * 0.5 -
// 1 = 2. A height below the diameter gives a half segment of 0, which is a sphere.
CapsuleDims capsule_dims(const ColliderShape& s, const glm::vec3& scale) {
  const int a = std::clamp(s.axis, 0, 2);
  const float along = std::fabs(scale[a]);
  const float across = std::max(std::fabs(scale[(a + 1) % 3]), std::fabs(scale[(a + 2) % 3]));
  const float r = std::max(kMinExtent, s.radius * across);
  return {r, std::max(0.f, s.height * along * 0.5f - r)};
}

glm::vec3 axis_vector(int axis) {
  glm::vec3 v(0.f);
  v[std::clamp(axis, 0, 2)] = 1.f;
  return v;
}

// Adds a triangle wound so that its normal points away from `inside`.
void add_outward(TriangleSoup& out, int a, int b, int c, const glm::vec3& inside) {
  // This reference stays valid because only the index list grows below.
  const glm::vec3& pa = out.vertices[a];
  const glm::vec3 n = glm::cross(out.vertices[b] - pa, out.vertices[c] - pa);
  const glm::vec3 centroid = (pa + out.vertices[b] + out.vertices[c]) / 3.f;
  // The sign test works for convex solids with `inside` in their interior, where every face looks
  // away from that point. Swapping two corners reverses the normal.
  if (glm::dot(n, centroid - inside) < 0.f) std::swap(b, c);
  out.indices.insert(out.indices.end(), {a, b, c});
}

// A solid of revolution around `axis`: `profile` lists (ring radius, offset along the axis)
// from one pole to the other; the poles have radius 0.
void append_lathe(const std::vector<glm::vec2>& profile, const glm::vec3& center,
                  const glm::quat& rotation, int axis, TriangleSoup& out) {
  const glm::vec3 along = rotation * axis_vector(axis);
  const glm::vec3 u = rotation * axis_vector((axis + 1) % 3);
  const glm::vec3 w = rotation * axis_vector((axis + 2) % 3);
  std::vector<int> ring_start;
  for (const glm::vec2& p : profile) {
    // Indices count from the soup's present size, so shapes can be appended one after another.
    ring_start.push_back(static_cast<int>(out.vertices.size()));
    // A pole gets one vertex instead of a ring of eight equal ones, which would produce triangles
    // without area.
    if (p.x <= 0.f) {
      out.vertices.push_back(center + along * p.y);
      continue;
    }
    for (int i = 0; i < kSlices; ++i) {
      const float t = 2.f * kPi * static_cast<float>(i) / kSlices;
      out.vertices.push_back(center + along * p.y + (u * std::cos(t) + w * std::sin(t)) * p.x);
    }
  }
  for (size_t r = 0; r + 1 < profile.size(); ++r) {
    const bool pole_a = profile[r].x <= 0.f, pole_b = profile[r + 1].x <= 0.f;
    const int a0 = ring_start[r], b0 = ring_start[r + 1];
    for (int i = 0; i < kSlices; ++i) {
      // Wraps the last slice back to the first vertex, closing the ring without duplicates.
      const int j = (i + 1) % kSlices;
      if (pole_a && pole_b) break;
      // Next to a pole each slice is one triangle; between two rings it is a quad split in two.
      // The order of corners does not matter, as `add_outward` settles it.
      if (pole_a) {
        add_outward(out, a0, b0 + i, b0 + j, center);
      } else if (pole_b) {
        add_outward(out, a0 + i, a0 + j, b0, center);
      } else {
        add_outward(out, a0 + i, a0 + j, b0 + j, center);
        add_outward(out, a0 + i, b0 + j, b0 + i, center);
      }
    }
  }
}

// Runs from the positive pole to the negative one. A capsule has 8 entries, two poles and six
// rings, hence 50 vertices; a sphere has 7 entries and 42 vertices.
std::vector<glm::vec2> capsule_profile(float radius, float half_segment) {
  std::vector<glm::vec2> profile;
  for (int i = 0; i <= kRingsPerCap; ++i) {
    // Measured from the pole, not the equator: at 0 the sine is exactly 0, which `append_lathe`
    // recognises as a pole.
    const float lat = 0.5f * kPi * static_cast<float>(i) / kRingsPerCap;
    profile.push_back({radius * std::sin(lat), half_segment + radius * std::cos(lat)});
  }
  for (int i = kRingsPerCap; i >= 0; --i) {
    const float lat = 0.5f * kPi * static_cast<float>(i) / kRingsPerCap;
    profile.push_back({radius * std::sin(lat), -half_segment - radius * std::cos(lat)});
  }
  // A sphere has no segment: the two equator rings would coincide.
  if (half_segment <= 0.f) profile.erase(profile.begin() + kRingsPerCap + 1);
  return profile;
}

// The absolute value makes a mirroring scale harmless to the size. Size (2, 0, 1) at scale 1 gives
// (1, 0.001, 0.5).
glm::vec3 box_half(const ColliderShape& s, const glm::vec3& scale) {
  return glm::max(glm::abs(s.size * scale) * 0.5f, glm::vec3(kMinExtent));
}

// Scale first, then rotation, then position; the scale acts along the object's own axes.
glm::vec3 to_world(const ShapePose& pose, const glm::vec3& local) {
  return pose.position + pose.rotation * (local * pose.scale);
}

}  // namespace

ShapePose pose_of(const Transform& t) {
  return {t.position(), t.rotation(), t.lossy_scale()};
}

// Defined here, where Bullet's full type is known, because the header only forward-declares what
// the `unique_ptr` must delete.
MeshStorage::MeshStorage() = default;
MeshStorage::~MeshStorage() = default;

// Checks the pointers first, as the later tests follow them. With no vertices, the first index is
// already out of range. A vertex that is not finite fails the mesh even if no triangle uses it.
std::string mesh_problem(const ColliderShape& s) {
  if (!s.vertices || !s.indices) return "no mesh";
  if (s.indices->empty()) return "no triangles";
  if (s.indices->size() % 3 != 0) return "indices are not a multiple of three";
  const int n = static_cast<int>(s.vertices->size());
  for (size_t i = 0; i < s.indices->size(); ++i)
    if ((*s.indices)[i] < 0 || (*s.indices)[i] >= n)
      return "index " + std::to_string(i) + " is out of range";
  for (const glm::vec3& v : *s.vertices)
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
      return "a vertex is not a finite number";
  return {};
}

// A failed mesh leaves `shape` null and `problem` filled. The shape's own centre is not applied
// here; `shape_center` gives it separately.
BuiltShape make_bullet_shape(const ColliderShape& s, const glm::vec3& scale) {
  BuiltShape out;
  switch (s.kind) {
    case ColliderShape::Kind::Box: {
      const glm::vec3 h = box_half(s, scale);
      auto box = std::make_unique<btBoxShape>(btVector3(h.x, h.y, h.z));
      // The margin sits inside the box; a thin box needs a thinner one.
      box->setMargin(std::min(box->getMargin(), 0.2f * std::min({h.x, h.y, h.z})));
      out.shape = std::move(box);
      break;
    }
    case ColliderShape::Kind::Sphere:
      out.shape = std::make_unique<btSphereShape>(std::max(kMinExtent, s.radius * max_abs(scale)));
      break;
    case ColliderShape::Kind::Capsule: {
      const CapsuleDims d = capsule_dims(s, scale);
      // Bullet's capsule height leaves out the caps: radius 0.5 and full height 2 pass a segment
      // of 1.
      const float segment = 2.f * d.half_segment;
      switch (std::clamp(s.axis, 0, 2)) {
        case 0:
          out.shape = std::make_unique<btCapsuleShapeX>(d.radius, segment);
          break;
        case 1:
          out.shape = std::make_unique<btCapsuleShape>(d.radius, segment);
          break;
        default:
          out.shape = std::make_unique<btCapsuleShapeZ>(d.radius, segment);
          break;
      }
      break;
    }
    case ColliderShape::Kind::Mesh: {
      out.problem = mesh_problem(s);
      if (!out.problem.empty()) break;
      // Kept on the heap because Bullet stores raw pointers into these vectors: moving the owner
      // keeps the addresses, but resizing a vector after the array is made would break them.
      auto mesh = std::make_unique<MeshStorage>();
      mesh->vertices.reserve(s.vertices->size() * 3);
      // The scale is baked into the copied vertices, so the Bullet shape itself needs none.
      for (const glm::vec3& v : *s.vertices)
        for (int k = 0; k < 3; ++k) mesh->vertices.push_back(v[k] * scale[k]);
      mesh->indices = *s.indices;
      // A mirroring scale turns the triangles inside out.
      if (scale.x * scale.y * scale.z < 0.f)
        for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3)
          std::swap(mesh->indices[i + 1], mesh->indices[i + 2]);
      mesh->array = std::make_unique<btTriangleIndexVertexArray>(
          static_cast<int>(mesh->indices.size() / 3), mesh->indices.data(),
          static_cast<int>(3 * sizeof(int)), static_cast<int>(s.vertices->size()),
          mesh->vertices.data(), static_cast<int>(3 * sizeof(float)));
      out.shape = std::make_unique<btBvhTriangleMeshShape>(mesh->array.get(), true);
      out.mesh = std::move(mesh);
      break;
    }
  }
  return out;
}

// A mesh has no centre offset, so `center` is ignored for it.
glm::vec3 shape_center(const ColliderShape& s, const ShapePose& pose) {
  return s.kind == ColliderShape::Kind::Mesh ? pose.position : to_world(pose, s.center);
}

float shape_volume(const ColliderShape& s, const glm::vec3& scale) {
  switch (s.kind) {
    case ColliderShape::Kind::Box: {
      const glm::vec3 h = box_half(s, scale);
      return 8.f * h.x * h.y * h.z;
    }
    case ColliderShape::Kind::Sphere: {
      const float r = std::max(kMinExtent, s.radius * max_abs(scale));
      return 4.f / 3.f * kPi * r * r * r;
    }
    case ColliderShape::Kind::Capsule: {
      const CapsuleDims d = capsule_dims(s, scale);
      // The cylinder plus one whole sphere made of the two caps: radius 0.5 and half segment 0.5
      // give about 1.31.
      return kPi * d.radius * d.radius * (2.f * d.half_segment + 4.f / 3.f * d.radius);
    }
    case ColliderShape::Kind::Mesh:
      return 0.f;
  }
  return 0.f;
}

Bounds shape_bounds(const ColliderShape& s, const ShapePose& pose) {
  Bounds b;
  // Starts inside out, so the first point grown sets both ends; if none comes, min stays above
  // max, which the check at the end detects.
  b.min = glm::vec3(std::numeric_limits<float>::max());
  b.max = -b.min;
  auto grow = [&](const glm::vec3& p) {
    b.min = glm::min(b.min, p);
    b.max = glm::max(b.max, p);
  };
  const glm::vec3 c = shape_center(s, pose);
  switch (s.kind) {
    case ColliderShape::Kind::Box: {
      const glm::vec3 h = box_half(s, pose.scale);
      for (int i = 0; i < 8; ++i) {
        // The three bits of `i` choose the signs: 5 is binary 101, so +x, -y, +z.
        const glm::vec3 corner(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
        grow(c + pose.rotation * corner);
      }
      break;
    }
    case ColliderShape::Kind::Sphere: {
      const float r = std::max(kMinExtent, s.radius * max_abs(pose.scale));
      grow(c - glm::vec3(r));
      grow(c + glm::vec3(r));
      break;
    }
    case ColliderShape::Kind::Capsule: {
      const CapsuleDims d = capsule_dims(s, pose.scale);
      const glm::vec3 half = pose.rotation * axis_vector(s.axis) * d.half_segment;
      // A capsule is bounded by its two end spheres, which need no rotation of their own.
      for (const glm::vec3& end : {c - half, c + half}) {
        grow(end - glm::vec3(d.radius));
        grow(end + glm::vec3(d.radius));
      }
      break;
    }
    case ColliderShape::Kind::Mesh:
      if (s.vertices)
        for (const glm::vec3& v : *s.vertices) grow(to_world(pose, v));
      break;
  }
  if (b.min.x > b.max.x) b.min = b.max = c;  // an empty mesh
  return b;
}

// Adds to whatever the soup already holds, in world space. The solid kinds are wound outward; a
// mesh keeps its own winding, and one with faulty data adds nothing.
void append_triangles(const ColliderShape& s, const ShapePose& pose, TriangleSoup& out) {
  const glm::vec3 c = shape_center(s, pose);
  switch (s.kind) {
    case ColliderShape::Kind::Box: {
      const glm::vec3 h = box_half(s, pose.scale);
      const int base = static_cast<int>(out.vertices.size());
      for (int i = 0; i < 8; ++i) {
        const glm::vec3 corner(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
        out.vertices.push_back(c + pose.rotation * corner);
      }
      // Corner bits: 1 = +x, 2 = +y, 4 = +z; two triangles per face.
      static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                           {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
      // Each row walks around its face, so corners 0-1-2 and 0-2-3 split it along a diagonal
      // without overlap.
      for (const auto& f : kFaces) {
        add_outward(out, base + f[0], base + f[1], base + f[2], c);
        add_outward(out, base + f[0], base + f[2], base + f[3], c);
      }
      break;
    }
    case ColliderShape::Kind::Sphere: {
      const float r = std::max(kMinExtent, s.radius * max_abs(pose.scale));
      // Any axis would do for a sphere; 1 puts the poles on the object's own y axis.
      append_lathe(capsule_profile(r, 0.f), c, pose.rotation, 1, out);
      break;
    }
    case ColliderShape::Kind::Capsule: {
      const CapsuleDims d = capsule_dims(s, pose.scale);
      append_lathe(capsule_profile(d.radius, d.half_segment), c, pose.rotation, s.axis, out);
      break;
    }
    case ColliderShape::Kind::Mesh: {
      if (!mesh_problem(s).empty()) break;
      const int base = static_cast<int>(out.vertices.size());
      for (const glm::vec3& v : *s.vertices) out.vertices.push_back(to_world(pose, v));
      // One or three negative axes mirror the mesh; two amount to a rotation, so the product's
      // sign decides. Swapping the last two corners restores the facing.
      const bool mirrored = pose.scale.x * pose.scale.y * pose.scale.z < 0.f;
      for (size_t i = 0; i + 2 < s.indices->size(); i += 3) {
        const int a = (*s.indices)[i], b = (*s.indices)[i + 1], d = (*s.indices)[i + 2];
        out.indices.insert(out.indices.end(),
                           {base + a, base + (mirrored ? d : b), base + (mirrored ? b : d)});
      }
      break;
    }
  }
}

}  // namespace zx
