#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace zx {

struct MeshVertex {
  glm::vec3 position{0.f};
  glm::vec3 normal{0.f, 1.f, 0.f};
  glm::vec2 uv{0.f};
};

// Triangles on the CPU side. Front faces wind counter-clockwise seen from outside, that is
// cross(b - a, c - a) points the way the surface faces.
struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;

  glm::vec3 min() const;
  glm::vec3 max() const;
};

// Primitives centred on the origin with full extents of 1 (a plane lies in x/z facing up),
// so a renderer's size scales them to its extents.
MeshData make_box();
MeshData make_sphere(int slices = 24, int stacks = 16);
MeshData make_cylinder(int slices = 24);
MeshData make_plane();
// A capsule of these full extents: round ends keep their shape, so it is built per size
// rather than scaled. The radius is half the larger of x and z, the height at least 2 radii.
MeshData make_capsule(const glm::vec3& size, int slices = 20, int stacks = 8);

// A Wavefront OBJ file: v, vt, vn and polygonal f lines (fans); other lines are ignored.
// Indices are range-checked and the file size and counts bounded, since mesh files come
// from outside the code. Returns false with the line and what is wrong.
bool load_obj(const std::filesystem::path& file, MeshData& out, std::string& error);

}  // namespace zx
