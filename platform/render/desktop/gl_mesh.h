#pragma once

#include <epoxy/gl.h>

#include "platform/render/desktop/mesh_data.h"

namespace zx {

// A mesh in GPU buffers: position (0), normal (1), texture point (2).
class GlMesh {
 public:
  explicit GlMesh(const MeshData& data);
  ~GlMesh();
  GlMesh(const GlMesh&) = delete;
  GlMesh& operator=(const GlMesh&) = delete;

  void draw() const;

 private:
  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
  GLsizei count_ = 0;
};

// A growing buffer of position, texture point and colour vertices, rewritten every frame:
// lines, particles and the UI canvas.
struct ColorVertex {
  glm::vec3 position{0.f};
  glm::vec2 uv{0.5f};
  glm::vec4 color{1.f};
};

class GlStream {
 public:
  GlStream();
  ~GlStream();
  GlStream(const GlStream&) = delete;
  GlStream& operator=(const GlStream&) = delete;

  // Uploads the triangles and draws them.
  void draw(const std::vector<ColorVertex>& triangles);
  // The same in two steps, for drawing a buffer in ranges (one per texture).
  void upload(const std::vector<ColorVertex>& triangles);
  void draw_range(size_t first, size_t count) const;

 private:
  GLuint vao_ = 0, vbo_ = 0;
  size_t capacity_ = 0;
};

}  // namespace zx
