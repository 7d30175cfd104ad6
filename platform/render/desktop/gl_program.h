#pragma once

#include <map>
#include <string>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

namespace zx {

// A linked vertex + fragment shader pair. Uniform look-ups are by name; a name the driver
// optimised away reads as -1, which GL ignores on set.
class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  // Compiles and links; on failure `error` holds the driver's log.
  bool build(const char* vertex_source, const char* fragment_source, std::string& error);
  void use() const { glUseProgram(id_); }
  // Looked up once per name: asking the driver on every set costs more than the set.
  GLint uniform(const char* name) const;

  void set(const char* name, int v) const { glUniform1i(uniform(name), v); }
  void set(const char* name, float v) const { glUniform1f(uniform(name), v); }
  void set(const char* name, const glm::vec2& v) const;
  void set(const char* name, const glm::vec3& v) const;
  void set(const char* name, const glm::vec4& v) const;
  void set(const char* name, const glm::mat3& m) const;
  void set(const char* name, const glm::mat4& m) const;

 private:
  GLuint id_ = 0;
  mutable std::map<std::string, GLint, std::less<>> locations_;
};

}  // namespace zx
