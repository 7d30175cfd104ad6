#pragma once

#include <vector>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "platform/render/desktop/gl_program.h"

namespace zx {

// The lit surface shader every mesh path of the 3D view shares (plain meshes and any other
// vertex stage): linear-light shading of base colour and texture under the sun, with its
// shadow map, sky and ground ambient and point lights, then tone mapping, the screen's gamma
// and distance fog; models' normal, emission and metal-roughness pictures. A vertex stage
// feeding it writes v_world, v_normal (world space), v_uv and v_tangent (world space, w the
// bitangent's side).
const char* lit_fragment_source();

// Everything the shader reads that stays the same for a whole camera pass.
struct LitFrame {
  static constexpr int kMaxPointLights = 8;

  glm::vec3 eye{0.f};
  glm::vec3 sun_direction{0.f, -1.f, 0.f};            // the way the light travels
  glm::vec3 sun_color{1.f};                           // linear
  glm::vec3 sky_ambient{0.5f}, ground_ambient{0.3f};  // linear
  glm::vec3 fog_color{0.7f};                          // as on screen
  float fog_start = 30.f, fog_end = 250.f;
  float exposure = 1.f;
  std::vector<glm::vec4> points;        // position, range
  std::vector<glm::vec3> point_colors;  // linear
  // Shadow map: 0 for none. The matrix takes world points to the map's 0..1 cube.
  GLuint shadow_texture = 0;
  glm::mat4 shadow_matrix{1.f};
  float shadow_texel = 0.f;  // one texel in map units
};

// One surface's inputs; colours as on screen (converted to linear light in the shader).
struct LitSurface {
  glm::vec4 color{1.f};
  glm::vec3 emission{0.f};
  float gloss = 0.25f;
  GLuint texture = 0;  // bound to unit 0
  // Optional pictures, 0 for none: a tangent-space normal map (the vertex stage writes
  // v_tangent; a zero tangent leaves the normal alone), an emission picture the emission
  // multiplies, and glTF's metal-roughness picture that the two factors scale (it replaces
  // the gloss).
  GLuint normal_map = 0, emissive_map = 0, metal_rough_map = 0;
  float normal_scale = 1.f;
  glm::vec2 metal_rough{0.f, 1.f};
  // The flash overlay, as on screen: the lit colour is blended toward rgb by a (0: none).
  glm::vec4 overlay{0.f};
};

// Texture units the shader uses: 0 the surface's texture, 1 the shadow map, 2 the normal
// map, 3 the emission picture, 4 the metal-roughness picture.
void apply_lit_frame(const GlProgram& program, const LitFrame& frame);
void apply_lit_surface(const GlProgram& program, const LitSurface& surface);

}  // namespace zx
