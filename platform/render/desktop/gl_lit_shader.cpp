/*
 * Supplies the fragment stage that lights mesh surfaces and fills in its uniforms. Inputs are
 * split by how often they change: one function writes the camera, sun, fog, lights and shadow map
 * for a pass, the other writes the colours and textures of a surface before it is drawn. Both go
 * through the uniforms of the program in use, so that program must be current first. They also
 * share a fixed numbering of texture units: the frame part points the samplers at the units, and
 * the surface part binds its pictures there.
 */
#include "platform/render/desktop/gl_lit_shader.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace zx {

// Lighting runs in linear light, then comes tone mapping and gamma; the overlay and fog are mixed
// in after that because their colours are given as on screen. The normal is flipped on back faces
// before the relief is applied, so both sides of a sheet are lit. With a metal-roughness picture
// the gloss is recomputed per pixel: roughness 0.5 and metalness 1 give 0.5 * 1.0 = 0.5, and so a
// highlight exponent of 8 + 56 * 0.5 = 36. A point light halfway to its range contributes 0.5 *
// 0.5 = 0.25 of its strength.
const char* lit_fragment_source() {
  return R"(#version 330 core
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_tangent;
uniform vec4 u_color;
uniform vec3 u_emission;
uniform sampler2D u_texture;
uniform float u_gloss;
uniform vec3 u_eye;
uniform vec3 u_sun_direction;
uniform vec3 u_sun_color;
uniform vec3 u_sky_ambient;
uniform vec3 u_ground_ambient;
uniform vec3 u_fog_color;
uniform vec2 u_fog_range;
uniform float u_exposure;
uniform int u_point_count;
uniform vec4 u_points[8];
uniform vec3 u_point_colors[8];
uniform int u_shadow_on;
uniform sampler2DShadow u_shadow_map;
uniform mat4 u_shadow_matrix;
uniform float u_shadow_texel;
// A model's extra pictures: each on when its flag is 1.
uniform int u_has_normal_map;
uniform int u_has_emissive_map;
uniform int u_has_metal_rough_map;
uniform sampler2D u_normal_map;
uniform sampler2D u_emissive_map;
uniform sampler2D u_metal_rough_map;
uniform float u_normal_scale;
uniform vec2 u_metal_rough;
// The flash overlay: the shaded colour is blended toward rgb by a.
uniform vec4 u_overlay;
out vec4 o_color;

vec3 to_linear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }

// Four filtered taps of the map: soft edges without a wide kernel.
float sun_visibility(vec3 n, float facing) {
  if (u_shadow_on == 0) return 1.0;
  // Pushed out along the normal, more where the sun grazes the surface: no shadow acne.
  vec3 p = v_world + n * (0.04 + 0.08 * (1.0 - facing));
  vec3 s = (u_shadow_matrix * vec4(p, 1.0)).xyz;
  if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
  float bias = 0.0015;
  float sum = 0.0;
  sum += texture(u_shadow_map, vec3(s.xy + vec2(-0.5, -0.5) * u_shadow_texel, s.z - bias));
  sum += texture(u_shadow_map, vec3(s.xy + vec2(0.5, -0.5) * u_shadow_texel, s.z - bias));
  sum += texture(u_shadow_map, vec3(s.xy + vec2(-0.5, 0.5) * u_shadow_texel, s.z - bias));
  sum += texture(u_shadow_map, vec3(s.xy + vec2(0.5, 0.5) * u_shadow_texel, s.z - bias));
  return sum * 0.25;
}

// A filmic curve: highlights roll off instead of clipping, shadows keep their depth.
vec3 tone_map(vec3 c) {
  c *= u_exposure;
  return clamp((c * (2.51 * c + 0.03)) / (c * (2.43 * c + 0.59) + 0.14), 0.0, 1.0);
}

// The picture's relief on the surface's normal; tangent-space, green up.
vec3 relief(vec3 n) {
  if (u_has_normal_map == 0 || dot(v_tangent.xyz, v_tangent.xyz) < 1e-8) return n;
  vec3 t = v_tangent.xyz - n * dot(n, v_tangent.xyz);
  if (dot(t, t) < 1e-8) return n;
  t = normalize(t);
  vec3 b = cross(n, t) * (v_tangent.w < 0.0 ? -1.0 : 1.0);
  vec3 m = texture(u_normal_map, v_uv).xyz * 2.0 - 1.0;
  m.xy *= u_normal_scale;
  return normalize(t * m.x + b * m.y + n * max(m.z, 0.05));
}

void main() {
  vec3 n = normalize(v_normal);
  if (!gl_FrontFacing) n = -n;
  n = relief(n);
  vec4 texel = texture(u_texture, v_uv);
  float gloss = u_gloss;
  float metal = 0.0;
  if (u_has_metal_rough_map != 0) {
    // glTF's channels: roughness in green, metalness in blue.
    vec4 mr = texture(u_metal_rough_map, v_uv);
    float rough = clamp(u_metal_rough.y * mr.g, 0.0, 1.0);
    metal = clamp(u_metal_rough.x * mr.b, 0.0, 1.0);
    gloss = (1.0 - rough) * (0.4 + 0.6 * metal);
  }
  vec3 base = to_linear(u_color.rgb * texel.rgb);
  vec3 to_light = -u_sun_direction;
  vec3 view = normalize(u_eye - v_world);
  float facing = max(dot(n, to_light), 0.0);
  float shade = facing > 0.0 ? sun_visibility(n, facing) : 0.0;
  float specular = pow(max(dot(n, normalize(to_light + view)), 0.0), 8.0 + 56.0 * gloss) *
                   gloss * 0.6;
  vec3 ambient = mix(u_ground_ambient, u_sky_ambient, 0.5 + 0.5 * n.y);
  vec3 light = ambient + u_sun_color * facing * shade;
  // Metal tints its highlights with its own colour.
  vec3 highlight = u_sun_color * specular * shade * mix(vec3(1.0), base * 4.0, metal);
  for (int i = 0; i < u_point_count; ++i) {
    vec3 d = u_points[i].xyz - v_world;
    float fall = clamp(1.0 - length(d) / u_points[i].w, 0.0, 1.0);
    light += u_point_colors[i] * (0.25 + 0.75 * max(dot(n, normalize(d)), 0.0)) * fall * fall;
  }
  vec3 emission = to_linear(u_emission);
  if (u_has_emissive_map != 0) emission *= to_linear(texture(u_emissive_map, v_uv).rgb);
  vec3 c = tone_map(base * light + highlight + emission * 1.5);
  c = pow(c, vec3(1.0 / 2.2));
  c = mix(c, u_overlay.rgb, clamp(u_overlay.a, 0.0, 1.0));
  float d = length(u_eye - v_world);
  float fog = smoothstep(u_fog_range.x, u_fog_range.y, d);
  o_color = vec4(mix(c, u_fog_color, fog), u_color.a * texel.a);
}
)";
}

void apply_lit_frame(const GlProgram& p, const LitFrame& f) {
  p.set("u_eye", f.eye);
  // The shader uses this as a unit vector in its dot products without normalising it again. The
  // direction must not be zero, since normalising that gives NaN.
  p.set("u_sun_direction", glm::normalize(f.sun_direction));
  p.set("u_sun_color", f.sun_color);
  p.set("u_sky_ambient", f.sky_ambient);
  p.set("u_ground_ambient", f.ground_ambient);
  p.set("u_fog_color", f.fog_color);
  // smoothstep is undefined unless its second edge lies beyond the first, so the end is pushed
  // past the start: a start of 30 with an end of 20 becomes 30 to 30.01.
  p.set("u_fog_range", glm::vec2(f.fog_start, std::max(f.fog_end, f.fog_start + 0.01f)));
  p.set("u_exposure", f.exposure);
  // Samplers take unit numbers, not texture names. Units 2 to 4 must keep the order of the table
  // in apply_lit_surface.
  p.set("u_texture", 0);
  p.set("u_normal_map", 2);
  p.set("u_emissive_map", 3);
  p.set("u_metal_rough_map", 4);
  // The two lists are read in step, so the shorter one decides, and the shader's arrays end at
  // eight: 10 points with 9 colours send 8, and the rest are dropped.
  const int points = static_cast<int>(
      std::min({f.points.size(), f.point_colors.size(), size_t{LitFrame::kMaxPointLights}}));
  p.set("u_point_count", points);
  // An empty vector has no first element to take the address of. Otherwise the elements lie end to
  // end, so one call uploads the whole array.
  if (points > 0) {
    glUniform4fv(p.uniform("u_points"), points, &f.points[0].x);
    glUniform3fv(p.uniform("u_point_colors"), points, &f.point_colors[0].x);
  }
  p.set("u_shadow_on", f.shadow_texture ? 1 : 0);
  // Set even without a shadow map: a shadow sampler and an ordinary one must not point at the same
  // unit when drawing, and unit 0 is the surface texture's.
  p.set("u_shadow_map", 1);
  p.set("u_shadow_matrix", f.shadow_matrix);
  p.set("u_shadow_texel", f.shadow_texel);
  // With no shadow map this binds 0 and so clears the last one from the unit. Unit 0 is made
  // active again for the binds that follow.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, f.shadow_texture);
  glActiveTexture(GL_TEXTURE0);
}

void apply_lit_surface(const GlProgram& p, const LitSurface& s) {
  p.set("u_color", s.color);
  p.set("u_emission", s.emission);
  p.set("u_gloss", s.gloss);
  p.set("u_overlay", s.overlay);
  // The position in the table picks the unit: entry 0 goes to unit 2, and the metal-roughness
  // picture, entry 2, to unit 4.
  const std::pair<const char*, GLuint> maps[] = {{"u_has_normal_map", s.normal_map},
                                                 {"u_has_emissive_map", s.emissive_map},
                                                 {"u_has_metal_rough_map", s.metal_rough_map}};
  for (size_t i = 0; i < std::size(maps); ++i) {
    // The flag is written for absent pictures too, because the program keeps the value of the
    // previous surface. The old texture may then stay bound, as the shader ignores it.
    p.set(maps[i].first, maps[i].second ? 1 : 0);
    if (!maps[i].second) continue;
    glActiveTexture(GL_TEXTURE2 + static_cast<GLenum>(i));
    glBindTexture(GL_TEXTURE_2D, maps[i].second);
  }
  if (s.normal_map) p.set("u_normal_scale", s.normal_scale);
  if (s.metal_rough_map) p.set("u_metal_rough", s.metal_rough);
  // The loop may have left another unit active, and the base texture has to land on unit 0.
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, s.texture);
}

}  // namespace zx
