/*
 * Puts triangles into GPU buffers in two ways: a fixed indexed mesh uploaded once, and a vertex
 * stream that is refilled and drawn whole or in ranges. Each object owns its GL names and records
 * its vertex layout in a vertex array at construction, so drawing needs little more than binding
 * that array. A GL context must be current from construction to destruction, and the caller
 * chooses the program.
 */
#include "platform/render/desktop/gl_mesh.h"

#include <cstddef>

namespace zx {

GlMesh::GlMesh(const MeshData& data) : count_(static_cast<GLsizei>(data.indices.size())) {
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
               data.vertices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &ibo_);
  // The vertex array remembers this binding, so it has to be made while the array is bound; draw()
  // relies on it.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)), data.indices.data(),
               GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
  // Each attribute pointer captures the buffer bound to GL_ARRAY_BUFFER at the time of the call.
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
  // Unbound so that a later index buffer bind cannot change this mesh's array.
  glBindVertexArray(0);
}

GlMesh::~GlMesh() {
  glDeleteBuffers(1, &ibo_);
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

void GlMesh::draw() const {
  glBindVertexArray(vao_);
  // The null pointer is an offset of 0 into the index buffer recorded in the vertex array.
  glDrawElements(GL_TRIANGLES, count_, GL_UNSIGNED_INT, nullptr);
}

GlStream::GlStream() {
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  // The buffer has no storage yet. The attributes refer to it by name, so they stay valid when
  // upload() reallocates it.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const auto stride = static_cast<GLsizei>(sizeof(ColorVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(ColorVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(ColorVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(ColorVertex, color)));
  glBindVertexArray(0);
}

GlStream::~GlStream() {
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

void GlStream::draw(const std::vector<ColorVertex>& triangles) {
  upload(triangles);
  draw_range(0, triangles.size());
}

void GlStream::upload(const std::vector<ColorVertex>& triangles) {
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const size_t bytes = triangles.size() * sizeof(ColorVertex);
  if (bytes == 0) return;
  // Grows to twice the need and never shrinks: 100 vertices of 36 bytes take 3600 bytes and
  // reserve 7200, so up to 200 fit before the next reallocation. Reallocating drops the old
  // contents, which is fine as the new ones are written from the start.
  if (bytes > capacity_) {
    capacity_ = bytes * 2;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), triangles.data());
}

// Both numbers count vertices, not triangles, and the range must lie within the last upload.
void GlStream::draw_range(size_t first, size_t count) const {
  if (count == 0) return;
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(count));
}

}  // namespace zx
