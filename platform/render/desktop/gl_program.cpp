/*
 * Compiles and links a vertex and fragment pair into a program, and sets its uniforms by name.
 * Building reports failure through its return value and an error text; uniform locations are
 * looked up once and then remembered. The setters write to whichever program is in use, so this
 * one must be made current before they are called.
 */
#include "platform/render/desktop/gl_program.h"

#include <glm/gtc/type_ptr.hpp>

namespace zx {

namespace {

GLuint compile(GLenum kind, const char* source, std::string& error) {
  const GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = GL_FALSE;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  // GL never names a shader 0, so 0 can stand for failure.
  if (ok == GL_TRUE) return s;
  // Starts zeroed so that it reads as empty text if GL writes no log; longer logs are cut to fit.
  char log[2048] = {};
  glGetShaderInfoLog(s, sizeof log, nullptr, log);
  error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
          " shader does not compile: " + log;
  glDeleteShader(s);
  return 0;
}

}  // namespace

GlProgram::~GlProgram() {
  if (id_) glDeleteProgram(id_);
}

bool GlProgram::build(const char* vertex_source, const char* fragment_source, std::string& error) {
  const GLuint vs = compile(GL_VERTEX_SHADER, vertex_source, error);
  if (!vs) return false;
  const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment_source, error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  // Locations belong to one linked program, so those of an earlier build must not be reused.
  locations_.clear();
  id_ = glCreateProgram();
  glAttachShader(id_, vs);
  glAttachShader(id_, fs);
  glLinkProgram(id_);
  // Attached shaders are only marked here; GL frees them along with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (ok == GL_TRUE) return true;
  char log[2048] = {};
  glGetProgramInfoLog(id_, sizeof log, nullptr, log);
  error = std::string("shader program does not link: ") + log;
  glDeleteProgram(id_);
  // Keeps the destructor from deleting the program a second time.
  id_ = 0;
  return false;
}

GLint GlProgram::uniform(const char* name) const {
  const auto it = locations_.find(std::string_view(name));
  if (it != locations_.end()) return it->second;
  const GLint at = glGetUniformLocation(id_, name);
  // A name the program lacks is remembered as -1, which GL ignores when a value is set. This lets
  // callers set uniforms that the linker dropped as unused.
  locations_.emplace(name, at);
  return at;
}

void GlProgram::set(const char* name, const glm::vec2& v) const {
  glUniform2fv(uniform(name), 1, glm::value_ptr(v));
}
void GlProgram::set(const char* name, const glm::vec3& v) const {
  glUniform3fv(uniform(name), 1, glm::value_ptr(v));
}
void GlProgram::set(const char* name, const glm::vec4& v) const {
  glUniform4fv(uniform(name), 1, glm::value_ptr(v));
}
void GlProgram::set(const char* name, const glm::mat3& m) const {
  // Not transposed, since glm stores matrices by column as GL expects.
  glUniformMatrix3fv(uniform(name), 1, GL_FALSE, glm::value_ptr(m));
}
void GlProgram::set(const char* name, const glm::mat4& m) const {
  glUniformMatrix4fv(uniform(name), 1, GL_FALSE, glm::value_ptr(m));
}

}  // namespace zx
