/*
 * Draws one frame of a world through OpenGL into whatever framebuffer the caller has bound. Each
 * frame draw() gathers the lights once, then for each camera turns mesh renderers into a flat item
 * list, sorts it, and draws opaque meshes, see-through meshes, contact shadows, and lines with
 * particles, in that order. The shadow pass for the first camera fills the same item list, so the
 * list is rebuilt before the camera's own meshes are drawn. Scratch lists, cached meshes and
 * offscreen targets live on between frames. GL state is shared between the passes, so each relies
 * on depth writes being back on when the one before it ends.
 */
#include "platform/render/desktop/gl_renderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/sphere_collider.h"
#include "platform/render/atmosphere.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/render.h"
#include "platform/scene/scene_file.h"

namespace zx {

namespace {

// Normals go through their own matrix, the inverse transpose that draw_meshes computes per item,
// because u_model would tilt them off the surface under uneven scale. Tangents lie in the surface,
// so the plain model matrix is right for them.
const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 5) in vec4 a_tangent;
uniform mat4 u_model;
uniform mat4 u_view_projection;
uniform mat3 u_normal_matrix;
uniform vec2 u_tiling;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_tangent;
void main() {
  vec4 world = u_model * vec4(a_position, 1.0);
  v_world = world.xyz;
  v_normal = u_normal_matrix * a_normal;
  // Primitives without tangents read the default (0, 0, 0, 1): no relief.
  v_tangent = vec4(mat3(u_model) * a_tangent.xyz, a_tangent.w);
  v_uv = a_uv * u_tiling;
  gl_Position = u_view_projection * world;
}
)";

// A full-screen triangle; the direction through each pixel picks the gradient.
const char* kSkyVertex = R"(#version 330 core
out vec2 v_ndc;
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  v_ndc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Unprojecting the pixel at the near and far planes and subtracting gives the view direction
// without needing the eye position. Below the horizon the ground colour is complete at d.y =
// -0.25, since -d.y * 4 reaches 1 there. A u_sun_cos of 1 or more skips the disc and leaves just
// the glow.
const char* kSkyFragment = R"(#version 330 core
in vec2 v_ndc;
uniform mat4 u_inverse_view_projection;
uniform vec3 u_zenith;
uniform vec3 u_horizon;
uniform vec3 u_ground;
uniform vec3 u_to_sun;
uniform vec3 u_sun_color;
uniform float u_sun_cos;
out vec4 o_color;
void main() {
  vec4 near = u_inverse_view_projection * vec4(v_ndc, -1.0, 1.0);
  vec4 far = u_inverse_view_projection * vec4(v_ndc, 1.0, 1.0);
  vec3 d = normalize(far.xyz / far.w - near.xyz / near.w);
  vec3 c = d.y >= 0.0 ? mix(u_horizon, u_zenith, pow(d.y, 0.6))
                      : mix(u_horizon, u_ground, min(1.0, -d.y * 4.0));
  // The sun: a hard disc in a soft glow that brightens the sky around it.
  float towards = max(dot(d, u_to_sun), 0.0);
  c += u_sun_color * (0.3 * pow(towards, 64.0) + 0.1 * pow(towards, 8.0)) * step(0.0, d.y);
  if (u_sun_cos < 1.0) c = mix(c, vec3(1.0, 0.98, 0.92), smoothstep(u_sun_cos, mix(u_sun_cos, 1.0, 0.3), towards));
  o_color = vec4(min(c, vec3(1.0)), 1.0);
}
)";

// Depth only, from the sun: the shadow map.
const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
uniform mat4 u_model;
uniform mat4 u_view_projection;
void main() {
  gl_Position = u_view_projection * u_model * vec4(a_position, 1.0);
}
)";

// Depth is written by the fixed pipeline, so there is nothing to output. The plain and the skinned
// depth programs share this stage.
const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// The resolved anti-aliased picture onto the target.
const char* kCopyVertex = R"(#version 330 core
out vec2 v_uv;
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  v_uv = 0.5 * p + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// The picture has the same pixel size as the viewport, so each pixel reads exactly one texel and
// nothing is blurred.
const char* kCopyFragment = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_picture;
out vec4 o_color;
void main() {
  o_color = texture(u_picture, v_uv);
}
)";

// Lines, particles and contact shadows: vertex colours; round quads fade out from u_soft of
// their radius to the edge.
const char* kUnlitVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_view_projection;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = u_view_projection * vec4(a_position, 1.0);
}
)";

// Texture point (0.5, 0.5) maps to length 0 and stays fully opaque, which is how lines opt out of
// the rounding. The corners map to about 1.41 and vanish. With u_soft at 0.7, a point at 0.85 of
// the radius is half way through the fade and keeps half its alpha.
const char* kUnlitFragment = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
uniform float u_soft;
out vec4 o_color;
void main() {
  float edge = 1.0 - smoothstep(u_soft, 1.0, length(v_uv * 2.0 - 1.0));
  o_color = vec4(v_color.rgb, v_color.a * edge);
}
)";

glm::vec4 to_vec4(const Color& c) {
  return {c.r, c.g, c.b, c.a};
}
glm::vec3 to_vec3(const Color& c) {
  return {c.r, c.g, c.b};
}
// Negative channels are raised to zero first because pow of a negative base with this exponent is
// undefined. A channel of 0.5 becomes about 0.22.
glm::vec3 to_linear(const glm::vec3& c) {
  return glm::pow(glm::max(c, glm::vec3(0.f)), glm::vec3(2.2f));
}

// Objects wider than this cast no contact shadow: floors and walls would darken everything.
constexpr float kMaxBlobFootprint = 3.f;
// How far below an object its contact shadow still shows.
constexpr float kShadowReach = 3.f;
// The shadow map covers the view out to this distance; beyond, the fog takes over.
constexpr float kShadowDistance = 45.f;
// Casters smaller than this (metres, the largest side of their bounds) are left out.
constexpr float kSmallestCaster = 0.35f;
// How far behind the covered part of the view (towards the sun) casters still count.
constexpr float kShadowCasterReach = 40.f;

// True when the box lies wholly outside one of the six planes of the clip volume.
bool outside(const glm::mat4& view_projection, const glm::vec3& min, const glm::vec3& max) {
  // GLM stores columns, so after the transpose t[i] is row i of the matrix. A point is inside when
  // -w <= x, y, z <= w, and each of those six tests is a plane made of row 3 plus or minus another
  // row.
  const glm::mat4 t = glm::transpose(view_projection);
  const glm::vec4 planes[6] = {t[3] + t[0], t[3] - t[0], t[3] + t[1],
                               t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  for (const glm::vec4& plane : planes) {
    // Picks the corner lying furthest along the plane's inward normal: if even that one is behind
    // the plane, the whole box is. The planes are not normalised, which is fine as long as just
    // the sign of the result is used.
    const glm::vec3 far_corner(plane.x >= 0.f ? max.x : min.x, plane.y >= 0.f ? max.y : min.y,
                               plane.z >= 0.f ? max.z : min.z);
    if (glm::dot(glm::vec3(plane), far_corner) + plane.w < 0.f) return true;
  }
  // Conservative: a box near an edge of the volume can be outside without any single plane proving
  // it, and is then kept.
  return false;
}

}  // namespace

// The light of one frame. The inner frame goes to the lit shaders, while the three sky colours and
// the sun size feed draw_sky. The defaults here hold when no enabled Atmosphere exists.
struct GlRenderer::Lighting {
  LitFrame frame;
  glm::vec3 zenith{0.28f, 0.47f, 0.78f}, horizon{0.74f, 0.82f, 0.90f}, ground{0.42f, 0.44f, 0.47f};
  float sun_size = 2.5f;
  float fog_end = 250.f;
};

// The way to get a usable renderer: the constructor compiles nothing, and build() needs a current
// GL context. On failure the partly built object is destroyed, null is returned and `error` tells
// which shader step went wrong.
std::unique_ptr<GlRenderer> GlRenderer::create(const std::filesystem::path& content_dir,
                                               TextureCache& textures, std::string& error) {
  std::unique_ptr<GlRenderer> r(new GlRenderer(content_dir, textures));
  if (!r->build(error)) return nullptr;
  return r;
}

GlRenderer::GlRenderer(std::filesystem::path content_dir, TextureCache& textures)
    : content_dir_(std::move(content_dir)), textures_(textures) {
  const Color palette[] = {{0.70f, 0.71f, 0.68f, 1.f},
                           {0.72f, 0.64f, 0.52f, 1.f},
                           {0.50f, 0.56f, 0.62f, 1.f},
                           {0.56f, 0.62f, 0.50f, 1.f}};
  // Indexes the palette by material, so the palette needs at least as many entries as
  // collider_materials_ has.
  for (size_t i = 0; i < collider_materials_.size(); ++i)
    collider_materials_[i].set_color(palette[i]);
}

// Deletes GL objects, so the context they were made in must still be current when the renderer is
// destroyed.
GlRenderer::~GlRenderer() {
  free_shadow_map();
  free_targets();
  if (empty_vao_) glDeleteVertexArrays(1, &empty_vao_);
}

bool GlRenderer::build(std::string& error) {
  // The chain stops at the first program that fails, so `error` holds that program's log. The
  // skinned programs reuse the lit and depth fragment stages with a different vertex stage, so a
  // change to either fragment stage must suit both.
  if (!lit_.build(kLitVertex, lit_fragment_source(), error) ||
      !sky_.build(kSkyVertex, kSkyFragment, error) ||
      !unlit_.build(kUnlitVertex, kUnlitFragment, error) ||
      !depth_.build(kDepthVertex, kDepthFragment, error) ||
      !copy_.build(kCopyVertex, kCopyFragment, error) ||
      !skinned_.build(kSkinnedVertexShader, lit_fragment_source(), error) ||
      !skinned_depth_.build(kSkinnedVertexShader, kDepthFragment, error))
    return false;
  box_ = std::make_unique<GlMesh>(make_box());
  sphere_ = std::make_unique<GlMesh>(make_sphere());
  cylinder_ = std::make_unique<GlMesh>(make_cylinder());
  plane_ = std::make_unique<GlMesh>(make_plane());
  stream_ = std::make_unique<GlStream>();
  // The core profile refuses to draw without a vertex array bound, even when the shader makes its
  // vertices from gl_VertexID, as the sky and copy triangles do.
  glGenVertexArrays(1, &empty_vao_);
  return true;
}

// Just stores the clamped settings; GL objects are touched at the next draw, when the ensure_
// methods see the new sizes. A shadow map size of 0 turns shadow maps off, and 0 or 1 samples
// turns smoothing off. A request for 8192 becomes 4096.
void GlRenderer::set_quality(const RenderQuality& quality) {
  quality_ = quality;
  quality_.shadow_map_size = std::clamp(quality_.shadow_map_size, 0, 4096);
  quality_.samples = std::clamp(quality_.samples, 0, 8);
}

// Zeroing the names and the size makes a second call do nothing and forces ensure_shadow_map to
// build again.
void GlRenderer::free_shadow_map() {
  if (shadow_fbo_) glDeleteFramebuffers(1, &shadow_fbo_);
  if (shadow_texture_) glDeleteTextures(1, &shadow_texture_);
  shadow_fbo_ = shadow_texture_ = 0;
  shadow_size_ = 0;
}

// Keeps the existing map while the size is unchanged. When it builds a new one it leaves the
// shadow framebuffer bound, so a caller has to bind whatever it wants to draw into afterwards.
bool GlRenderer::ensure_shadow_map(int size) {
  if (size == shadow_size_ && shadow_fbo_) return true;
  free_shadow_map();
  glGenTextures(1, &shadow_texture_);
  glBindTexture(GL_TEXTURE_2D, shadow_texture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  // The default minifying filter expects mipmaps, which this texture does not have, and it would
  // count as incomplete. With the comparison mode below, linear filtering also lets the driver
  // blend neighbouring comparison results.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // A lookup through a shadow sampler now returns the result of a comparison rather than a depth:
  // 1 where the reference depth is less than or equal to the stored one, meaning lit.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadow_fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_texture_, 0);
  // There is no colour attachment, so colour drawing and reading are switched off; otherwise the
  // framebuffer could be reported incomplete.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindTexture(GL_TEXTURE_2D, 0);
  if (!ok) {
    free_shadow_map();
    return false;
  }
  shadow_size_ = size;
  return true;
}

// Clears the recorded size and sample count together with the names, so that no later check
// mistakes freed targets for usable ones.
void GlRenderer::free_targets() {
  if (msaa_fbo_) glDeleteFramebuffers(1, &msaa_fbo_);
  if (msaa_color_) glDeleteRenderbuffers(1, &msaa_color_);
  if (msaa_depth_) glDeleteRenderbuffers(1, &msaa_depth_);
  if (resolve_fbo_) glDeleteFramebuffers(1, &resolve_fbo_);
  if (resolve_texture_) glDeleteTextures(1, &resolve_texture_);
  msaa_fbo_ = msaa_color_ = msaa_depth_ = resolve_fbo_ = resolve_texture_ = 0;
  target_size_ = glm::ivec2(0);
  target_samples_ = 0;
}

// Builds a pair of framebuffers: a multisampled one that the scene is drawn into, and a
// single-sample texture it is resolved to, since an ordinary sampler2D cannot read multisampled
// storage. False means smoothing is unavailable, and draw() then renders straight into the
// caller's target.
bool GlRenderer::ensure_targets(glm::ivec2 pixels, int samples) {
  if (pixels == target_size_ && samples == target_samples_ && msaa_fbo_) return true;
  free_targets();
  GLint most = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &most);
  // The driver's limit wins over the requested count. With fewer than 2 samples there is nothing
  // to smooth, so nothing is allocated.
  samples = std::min(samples, static_cast<int>(most));
  if (samples < 2) return false;
  glGenRenderbuffers(1, &msaa_color_);
  glBindRenderbuffer(GL_RENDERBUFFER, msaa_color_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, pixels.x, pixels.y);
  glGenRenderbuffers(1, &msaa_depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, msaa_depth_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, pixels.x,
                                   pixels.y);
  glGenFramebuffers(1, &msaa_fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, msaa_fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaa_color_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                            msaa_depth_);
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glGenTextures(1, &resolve_texture_);
  glBindTexture(GL_TEXTURE_2D, resolve_texture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pixels.x, pixels.y, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               nullptr);
  // Replaces the default filter, which needs mipmaps this texture lacks. Nearest is enough because
  // the copy is one to one.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glGenFramebuffers(1, &resolve_fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, resolve_fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolve_texture_, 0);
  // Keeps the verdict on the first framebuffer, so a failure of either one frees both.
  ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindTexture(GL_TEXTURE_2D, 0);
  if (!ok) {
    free_targets();
    return false;
  }
  target_size_ = pixels;
  target_samples_ = samples;
  return true;
}

// Combines the atmosphere and the lights into one set of values for the whole frame. `eye` is the
// first camera's position and affects just which point lights are kept; draw_meshes fills in each
// camera's own eye later.
GlRenderer::Lighting GlRenderer::gather_lighting(World& world, Render& render,
                                                 const glm::vec3& eye) const {
  Lighting l;
  LitFrame& f = l.frame;
  // The sun used when no directional light is shining. The direction runs from the sun towards the
  // ground.
  f.sun_direction = glm::normalize(glm::vec3(-0.35f, -1.f, 0.45f));
  f.sun_color = glm::vec3(0.95f, 0.92f, 0.85f);
  const Atmosphere* air = nullptr;
  // The first enabled Atmosphere decides everything; further ones are ignored.
  for (const Component* c : world.find_components(Atmosphere::static_type()))
    if (c->enabled()) {
      air = static_cast<const Atmosphere*>(c);
      break;
    }
  if (air) {
    l.zenith = to_vec3(air->zenith);
    l.horizon = to_vec3(air->horizon);
    l.ground = to_vec3(air->ground);
    l.sun_size = air->sun_size;
    f.sky_ambient = to_linear(to_vec3(air->sky_ambient));
    f.ground_ambient = to_linear(to_vec3(air->ground_ambient));
    f.fog_color = to_vec3(air->fog_color);
    f.fog_start = air->fog_start;
    l.fog_end = air->fog_end;
    f.exposure = air->exposure;
  } else {
    // Without an Atmosphere in the world, a default-constructed one supplies the ambient light and
    // the fog start, while the fog takes the horizon colour so distant things melt into the sky.
    const Atmosphere plain;
    f.sky_ambient = to_linear(to_vec3(plain.sky_ambient));
    f.ground_ambient = to_linear(to_vec3(plain.ground_ambient));
    f.fog_color = l.horizon;
    f.fog_start = plain.fog_start;
  }
  // The draw distance ends in full fog, so nothing pops out of the air at its edge.
  f.fog_end = std::min(l.fog_end, quality_.draw_distance);
  // Leaves at least the last 40 percent of the range for the fog to build up. With a draw distance
  // of 100 and an atmosphere fog end of 250, the fog ends at 100 and starts at 60 or nearer.
  f.fog_start = std::min(f.fog_start, 0.6f * f.fog_end);

  bool has_sun = false;
  std::vector<LightPoint>& points = frame_lists_.points;
  points.clear();
  render.lights(frame_lists_.lights);
  for (Light* light : frame_lists_.lights) {
    const float intensity = light->current_intensity();
    if (intensity <= 0.f) continue;
    const glm::vec3 color = to_vec3(light->color) * intensity;
    if (light->kind == LightKind::Directional) {
      // There is one sun: the first directional light with positive intensity. Later ones are
      // dropped, not treated as point lights.
      if (has_sun) continue;
      f.sun_direction = light->transform().forward();
      f.sun_color = color;
      has_sun = true;
    } else {
      const glm::vec3 at = light->transform().position();
      // Keeps a range of zero or less from reaching the shader.
      const float range = std::max(light->range, 0.01f);
      // The brightest near the eye win when there are more than the shader takes.
      const float beyond = std::max(0.f, glm::distance(at, eye) - range);
      // Inside its range a light scores its full intensity; outside, the score falls with the
      // square of the distance beyond it. Intensity 2 and range 10 seen from 13 away gives 2 / (1
      // + 9) = 0.2.
      points.push_back({intensity / (1.f + beyond * beyond), glm::vec4(at, range), color});
    }
  }
  // Stable, so lights with equal scores keep the order they were gathered in and the choice at the
  // cut-off does not depend on the sort.
  std::stable_sort(points.begin(), points.end(),
                   [](const LightPoint& a, const LightPoint& b) { return a.score > b.score; });
  for (const LightPoint& p : points) {
    if (f.points.size() >= static_cast<size_t>(kMaxPointLights)) break;
    f.points.push_back(p.where);
    f.point_colors.push_back(p.color);
  }
  return l;
}

void GlRenderer::draw(World& world, glm::ivec2 pixels) {
  stats_ = {};
  GLint target = 0;
  // The caller's framebuffer is where the picture must end up. It has to be read before
  // ensure_targets or the shadow pass binds another.
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
  Render* render = world.service<Render>();
  std::vector<Camera*>& cameras = frame_lists_.cameras;
  cameras.clear();
  if (render) render->cameras(cameras);
  // The camera test comes first, so a world without cameras allocates no targets. ensure_targets
  // can change the framebuffer binding, which is why the bind follows it.
  const bool smooth =
      !cameras.empty() && quality_.samples >= 2 && ensure_targets(pixels, quality_.samples);
  glBindFramebuffer(GL_FRAMEBUFFER, smooth ? msaa_fbo_ : static_cast<GLuint>(target));
  glViewport(0, 0, pixels.x, pixels.y);
  // Nothing looks at the world: the first camera's clear colour has no camera to come from.
  glClearColor(0.f, 0.f, 0.f, 1.f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (cameras.empty()) return;

  Lighting lighting = gather_lighting(world, *render, cameras.front()->transform().position());
  bool first = true;
  for (const Camera* camera : cameras) {
    // Cleared for each camera because the map fits the first camera's view alone. Later cameras
    // see 0 here and get contact shadows instead.
    lighting.frame.shadow_texture = 0;
    if (first && quality_.shadow_map_size > 0 &&
        draw_shadow_map(world, *render, *camera, lighting.frame)) {
      // The shadow pass leaves its own framebuffer and its square viewport in place, so both are
      // put back before the camera draws.
      glBindFramebuffer(GL_FRAMEBUFFER, smooth ? msaa_fbo_ : static_cast<GLuint>(target));
      glViewport(0, 0, pixels.x, pixels.y);
    }
    draw_camera(world, *render, *camera, first, lighting);
    first = false;
    ++stats_.cameras;
  }
  // Leaves plain state for whatever draws next, and also for the full-screen copy below, which
  // must not be depth tested, culled or blended.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  if (!smooth) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa_fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve_fbo_);
  // Blitting from a multisampled to a single-sample framebuffer averages the samples. GL requires
  // both rectangles to have the same size for this, so any scaling would need a separate step.
  glBlitFramebuffer(0, 0, pixels.x, pixels.y, 0, 0, pixels.x, pixels.y, GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
  glViewport(0, 0, pixels.x, pixels.y);
  copy_.use();
  copy_.set("u_picture", 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, resolve_texture_);
  glBindVertexArray(empty_vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  // Later passes (the canvas) test against a cleared depth, as they would without smoothing.
  glClear(GL_DEPTH_BUFFER_BIT);
}

// The sun's view of the part of the camera's view nearer than the shadow distance, as a
// sphere so the map's scale stays put while the camera turns, moved in whole texels so
// shadow edges do not crawl as it moves.
bool GlRenderer::draw_shadow_map(World& world, Render& render, const Camera& camera,
                                 LitFrame& frame) {
  const int size = quality_.shadow_map_size;
  if (!ensure_shadow_map(size)) return false;
  const float near = std::max(camera.near_clip, 0.01f);
  // Shadows cover the nearest of the camera's far plane, the draw distance and kShadowDistance,
  // but at least one unit of depth. With a near plane of 0.3, a far plane of 1000 and a draw
  // distance of 200, the slice runs from 0.3 to 45.
  const float far =
      std::clamp(std::min(camera.far_clip, quality_.draw_distance), near + 1.f, kShadowDistance);
  const glm::mat4 slice =
      glm::perspective(glm::radians(camera.field_of_view), camera.aspect(), near, far) *
      camera.view_matrix();
  // The inverse carries the corners of the clip cube back into the world, which gives the eight
  // corners of the visible slice.
  const glm::mat4 back = glm::inverse(slice);
  glm::vec3 corners[8];
  glm::vec3 centre(0.f);
  for (int i = 0; i < 8; ++i) {
    // The low three bits of i choose the sides: i = 5 is binary 101, giving (1, -1, 1). The
    // division by w below undoes the perspective.
    const glm::vec4 c =
        back * glm::vec4(i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f, 1.f);
    corners[i] = glm::vec3(c) / c.w;
    centre += corners[i] / 8.f;
  }
  float radius = 0.f;
  for (const glm::vec3& c : corners) radius = std::max(radius, glm::distance(c, centre));
  // Rounding up hides tiny floating-point changes in the radius as the camera turns. Without it
  // the texel size would vary slightly and defeat the snapping below.
  radius = std::ceil(radius);
  const glm::vec3 dir = glm::normalize(frame.sun_direction);
  // lookAt breaks down when the up vector is parallel to the view direction, so a nearly vertical
  // sun uses z as up.
  const glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  // Looks from the world origin, not from the camera, so the texel grid stays fixed in the world
  // while the camera moves.
  glm::mat4 view = glm::lookAt(glm::vec3(0.f), dir, up);
  // Snap the centre to the texel grid in the sun's frame.
  const float texel = 2.f * radius / static_cast<float>(size);
  glm::vec3 c = glm::vec3(view * glm::vec4(centre, 1.f));
  // With a radius of 32 and a map of 2048, a texel is 64 / 2048 = 0.03125 wide. A centre at x =
  // 10.02 is 320.64 texels along and snaps to 320, which is 10.0.
  c.x = std::floor(c.x / texel) * texel;
  c.y = std::floor(c.y / texel) * texel;
  // lookAt faces down negative z, so depth ahead is -z. The near side is pulled towards the sun by
  // kShadowCasterReach, so that things above or behind the view still cast into it; a negative
  // near value is fine in an orthographic projection.
  const glm::mat4 projection = glm::ortho(c.x - radius, c.x + radius, c.y - radius, c.y + radius,
                                          -c.z - radius - kShadowCasterReach, -c.z + radius);
  const glm::mat4 light = projection * view;

  glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
  glViewport(0, 0, size, size);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  // Both faces: planes and open meshes cast as well as closed ones.
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  // The casters go through the same collection as the view, so every kind of mesh casts.
  std::vector<MeshRenderer*>& casters = frame_lists_.casters;
  casters.clear();
  // Takes the full list of renderers, not those visible to the camera, because something off
  // screen can throw its shadow into view. The test against the light's volume below does the
  // culling instead.
  render.renderers(frame_lists_.renderers);
  for (MeshRenderer* r : frame_lists_.renderers) {
    if (!camera.culling_mask.contains(r->object().layer())) continue;
    const auto b = r->world_bounds();
    if (outside(light, b.min, b.max)) continue;
    // Details smaller than a few texels of the map cast nothing anyone would see, and each
    // costs a draw.
    const glm::vec3 extent = b.max - b.min;
    if (std::max({extent.x, extent.y, extent.z}) < kSmallestCaster) continue;
    // See-through surfaces let the sun through.
    if (!r->materials().empty() && r->materials()[0] && r->materials()[0]->color().a < 0.5f)
      continue;
    casters.push_back(r);
  }
  // Fills items_ with casters; nothing may expect the camera's own items there until draw_camera
  // collects again. The camera's draw distance applies to casters too.
  collect(casters, camera, world);
  // Skinned casters go through the skinned vertex stage, so their shadows take their pose.
  for (const GlProgram* p : {&skinned_depth_, &depth_}) {
    // Uniforms belong to a program, so both need the matrix. The plain program comes last and
    // stays in use, which is what the third field of the ProgramState below claims; changing the
    // order here means changing that too.
    p->use();
    p->set("u_view_projection", light);
  }
  sort_for_drawing(items_.begin(), items_.end());
  ProgramState state{&depth_, &skinned_depth_, &depth_, nullptr, nullptr, {}};
  for (const Item& item : items_) {
    const GlProgram& program = use_program(item, state);
    program.set("u_model", item.model);
    draw_geometry(item);
    ++stats_.shadow_casters;
  }
  // Clip coordinates run from -1 to 1 but texture coordinates and stored depth from 0 to 1, so
  // every axis is halved and then shifted by 0.5: -1 becomes 0 and 1 becomes 1.
  const glm::mat4 to_map =
      glm::translate(glm::mat4(1.f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.f), glm::vec3(0.5f));
  frame.shadow_matrix = to_map * light;
  frame.shadow_texture = shadow_texture_;
  // The width of one texel in texture coordinates, for stepping to neighbouring samples.
  frame.shadow_texel = 1.f / static_cast<float>(size);
  return true;
}

// Clears depth but not colour, so a later camera draws over the picture of the earlier ones. The
// sky would cover that picture, so just the first camera paints it.
void GlRenderer::draw_camera(World& world, Render& render, const Camera& camera, bool first,
                             const Lighting& lighting) {
  glClear(GL_DEPTH_BUFFER_BIT);
  if (first) draw_sky(camera, lighting);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  // The camera's view mirrors the world, so outward faces land clockwise on the screen.
  glFrontFace(GL_CW);
  render.visible_renderers(camera, frame_lists_.renderers);
  // Replaces any shadow casters left in items_. draw_meshes and draw_contact_shadows both work
  // from this list, so it must not change between them.
  collect(frame_lists_.renderers, camera, world);
  draw_meshes(camera, lighting);
  // With a shadow map the sun's own shadows ground things; without, a soft disc does.
  if (!lighting.frame.shadow_texture) draw_contact_shadows(world, camera);
  // Comes last because lines and particles are blended and need the finished opaque depth to be
  // hidden correctly.
  draw_lines_and_particles(render, camera);
}

void GlRenderer::draw_sky(const Camera& camera, const Lighting& lighting) {
  // With the depth test off GL writes no depth either, so the sky stays behind everything drawn
  // after it.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  sky_.use();
  sky_.set("u_inverse_view_projection", glm::inverse(camera.view_projection_matrix()));
  sky_.set("u_zenith", lighting.zenith);
  sky_.set("u_horizon", lighting.horizon);
  sky_.set("u_ground", lighting.ground);
  // The shader wants the direction towards the sun, so the direction the light travels in is
  // reversed.
  sky_.set("u_to_sun", -glm::normalize(lighting.frame.sun_direction));
  sky_.set("u_sun_color", glm::min(lighting.frame.sun_color, glm::vec3(1.5f)));
  // sun_size is the angle in degrees from the centre of the disc to its edge, capped at 30. A size
  // of 2.5 gives a cosine of about 0.999. For no disc the value is 2, which no cosine reaches and
  // which the shader's test rejects.
  sky_.set("u_sun_cos", lighting.sun_size > 0.f
                            ? std::cos(glm::radians(std::min(lighting.sun_size, 30.f)))
                            : 2.f);
  glBindVertexArray(empty_vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
}
// Returns the mesh to draw and, through `scale`, the stretch the caller must put into the model
// matrix. The shared shapes are stretched to r.size. A capsule is built at its real size with a
// scale of 1, since stretching would flatten its round ends.
const GlMesh* GlRenderer::mesh_for(const MeshRenderer& r, glm::vec3& scale) {
  scale = r.size;
  switch (r.mesh_kind()) {
    case MeshKind::Box:
      return box_.get();
    case MeshKind::Sphere:
      return sphere_.get();
    case MeshKind::Cylinder:
      return cylinder_.get();
    case MeshKind::Plane:
      return plane_.get();
    case MeshKind::Capsule:
      scale = glm::vec3(1.f);
      return capsule(r.size);
    case MeshKind::Asset:
      break;
  }
  // Loaded once per name. A failed load is stored as null, so a missing or broken file is not
  // opened again on every frame.
  auto it = assets_.find(r.mesh);
  if (it == assets_.end()) {
    MeshData data;
    std::string error;
    std::unique_ptr<GlMesh> mesh;
    const auto file = resolve_content_file(content_dir_, "meshes", r.mesh, ".obj");
    if (file && load_obj(*file, data, error)) mesh = std::make_unique<GlMesh>(data);
    it = assets_.emplace(r.mesh, std::move(mesh)).first;
  }
  // A loaded asset keeps its own dimensions, so r.size is not applied. It still applies to the box
  // used when loading failed.
  if (it->second) {
    scale = glm::vec3(1.f);
    return it->second.get();
  }
  // A mesh that cannot be read still shows where it is: its bounds as a box.
  return box_.get();
}

// Rebuilds items_, the list that sorting and drawing work on. Items hold raw pointers to objects,
// meshes and materials, so they are good for the current pass and must not be used after the world
// changes.
void GlRenderer::collect(const std::vector<MeshRenderer*>& renderers, const Camera& camera,
                         World& world) {
  items_.clear();
  const glm::vec3 eye = camera.transform().position();
  for (const MeshRenderer* r : renderers) {
    const auto b = r->world_bounds();
    // Measured to the nearest point of the bounds, so a large floor stays while any part of it is
    // near, even if its centre is far away.
    if (glm::distance(b.closest_point(eye), eye) > quality_.draw_distance) continue;
    Item item;
    item.object = &r->object();
    item.min = b.min;
    item.max = b.max;
    // A renderer that collect_model accepts is finished here; if it returns false, the code goes
    // on with mesh_for.
    if (is_model_name(r->mesh) && collect_model(*r, item)) continue;
    glm::vec3 scale;
    item.mesh = mesh_for(*r, scale);
    // The size is applied to the vertices first and the object's own transform afterwards, so it
    // stretches along the object's axes.
    item.model = glm::scale(r->transform().local_to_world(), scale);
    item.material = !r->materials().empty() ? r->materials()[0].get() : nullptr;
    item.overlay = to_vec4(r->overlay_for(item.material));
    items_.push_back(item);
  }
  if (!show_colliders_) return;
  // Grey boxes for the shapes that nothing draws: level blocks before they get their art.
  auto add = [&](const Collider& c, const GlMesh* mesh, const glm::mat4& local) {
    const Object& o = c.object();
    if (c.is_trigger() || !camera.culling_mask.contains(o.layer())) return;
    for (const MeshRenderer* r : renderers)
      if (&r->object() == &o) return;
    Item item;
    item.mesh = mesh;
    item.model = c.transform().local_to_world() * local;
    // A colour per object keeps neighbouring blocks apart where their faces line up.
    item.material =
        &collider_materials_[std::hash<std::string>{}(o.name()) % collider_materials_.size()];
    item.object = &o;
    const Bounds b = c.bounds();
    item.min = b.min;
    item.max = b.max;
    items_.push_back(item);
  };
  for (const BoxCollider* c : world.find_objects_of_type<BoxCollider>())
    if (c->enabled())
      add(*c, box_.get(), glm::scale(glm::translate(glm::mat4(1.f), c->center()), c->size()));
  for (const SphereCollider* c : world.find_objects_of_type<SphereCollider>())
    if (c->enabled())
      add(*c, sphere_.get(),
          glm::scale(glm::translate(glm::mat4(1.f), c->center()), glm::vec3(2.f * c->radius())));
  for (const CapsuleCollider* c : world.find_objects_of_type<CapsuleCollider>()) {
    if (!c->enabled()) continue;
    // A capsule cannot be shorter than its two round ends. With a radius of 0.5 and a height of
    // 0.6, the height becomes 1, which is a sphere.
    const glm::vec3 size{2.f * c->radius(), std::max(c->height(), 2.f * c->radius()),
                         2.f * c->radius()};
    glm::mat4 local = glm::translate(glm::mat4(1.f), c->center());
    // Capsules stand along y; an x or z capsule lies down.
    if (c->direction() == 0) local = glm::rotate(local, glm::radians(90.f), glm::vec3(0, 0, 1));
    // The rotation is multiplied on the right, so it turns the capsule about its own centre before
    // the offset moves it into place.
    if (c->direction() == 2) local = glm::rotate(local, glm::radians(90.f), glm::vec3(1, 0, 0));
    add(*c, capsule(size), local);
  }
}

// An item carries either a primitive or a mesh, and the primitive wins. `mesh` must be set
// whenever `primitive` is null.
void GlRenderer::draw_geometry(const Item& item) const {
  if (item.primitive)
    item.primitive->draw();
  else
    item.mesh->draw();
}

const GlMesh* GlRenderer::capsule(const glm::vec3& size) {
  // Sizes are keyed in whole millimetres, so 0.5 and 0.5004 share one mesh and rounding noise does
  // not build new ones. The mesh is made from the rounded size, so it does not depend on which
  // caller came first. Each new size stays cached.
  const glm::ivec3 mm = glm::ivec3(glm::round(glm::abs(size) * 1000.f));
  auto& mesh = capsules_[{mm.x, mm.y, mm.z}];
  if (!mesh) mesh = std::make_unique<GlMesh>(make_capsule(glm::vec3(mm) / 1000.f));
  return mesh.get();
}

// Switches program just when the item needs the other one. `state.in_use` must name the program GL
// really has active when the pass starts, or the first item would draw with the wrong one.
const GlProgram& GlRenderer::use_program(const Item& item, ProgramState& state) {
  const GlProgram& program = item.bones ? *state.skinned : *state.plain;
  if (&program != state.in_use) {
    program.use();
    state.in_use = &program;
    // Surface uniforms are stored per program, so those sent to the previous one do not count. The
    // bone record can stay, since a pass has one skinned program and it keeps its uniforms while
    // another is in use.
    state.surface = nullptr;
  }
  // The primitives of one character share its bone list: sent once per pass.
  if (item.bones && !item.bones->empty() && item.bones != state.bones) {
    // Sends at most kMaxShaderBones matrices, the size of the shader's array. The address of the
    // first float works for the whole list because a vector of matrices is contiguous.
    glUniformMatrix4fv(program.uniform("u_bones"),
                       static_cast<GLsizei>(std::min<size_t>(item.bones->size(), kMaxShaderBones)),
                       GL_FALSE, &(*item.bones)[0][0][0]);
    state.bones = item.bones;
  }
  return program;
}

void GlRenderer::sort_for_drawing(std::vector<Item>::iterator from,
                                  std::vector<Item>::iterator to) {
  // Plain before skinned, then by skeleton and surface: fewer program, bone and material
  // changes. Each item still draws with its own matrices, so the order changes nothing seen.
  std::stable_sort(from, to, [](const Item& a, const Item& b) {
    // When exactly one is skinned, returning `sb` puts the plain one first.
    const bool sa = a.bones != nullptr, sb = b.bones != nullptr;
    if (sa != sb) return sb;
    // std::less gives a total order on unrelated pointers, which the plain < operator does not
    // promise. The order follows addresses and can differ between runs.
    if (a.bones != b.bones) return std::less<>()(a.bones, b.bones);
    if (a.material != b.material) return std::less<>()(a.material, b.material);
    return std::less<>()(a.maps, b.maps);
  });
}

// Turns a material into the uniforms of a lit surface. The program must already be in use, since
// uniforms go to the active one.
void GlRenderer::apply_surface(const GlProgram& program, const Item& item) {
  static const Material fallback;
  const Material& m = item.material ? *item.material : fallback;
  LitSurface surface;
  // _TintColor is used just when the material has it and lacks _Color. With neither, _Color is
  // asked for and the material's own default applies.
  const Color c = m.has_color("_Color") || !m.has_color("_TintColor") ? m.color("_Color")
                                                                      : m.color("_TintColor");
  surface.color = to_vec4(c);
  const Color e = m.has_color("_EmissionColor") ? m.color("_EmissionColor") : Color::black();
  surface.emission = glm::vec3(e.r, e.g, e.b);
  surface.gloss = m.has_float("_Glossiness") ? m.get_float("_Glossiness") : 0.25f;
  surface.overlay = item.overlay;
  const TextureCache::Texture* t = textures_.find(m.texture);
  // A texture that is not found is replaced by the white one, so the surface always has something
  // bound to sample.
  surface.texture = t ? t->id : textures_.white();
  // The extra maps need three things: the item has them, the quality setting allows them, and they
  // are switched on for display. Otherwise the LitSurface defaults stand.
  if (item.maps && quality_.surface_maps && show_surface_maps_) {
    surface.normal_map = item.maps->normal;
    surface.emissive_map = item.maps->emissive;
    surface.metal_rough_map = item.maps->metal_rough;
    surface.normal_scale = item.maps->normal_scale;
    surface.metal_rough = {item.maps->metallic, item.maps->roughness};
  }
  apply_lit_surface(program, surface);
  program.set("u_tiling", t ? m.texture_scale("_MainTex") : glm::vec2(1.f));
}

void GlRenderer::draw_meshes(const Camera& camera, const Lighting& lighting) {
  // A copy, because the eye differs per camera while the gathered lighting is shared by all of
  // them.
  LitFrame frame = lighting.frame;
  frame.eye = camera.transform().position();
  // Skinned meshes share the lit fragment stage, so they take the same frame.
  for (const GlProgram* p : {&skinned_, &lit_}) {
    // The plain lit program is last in this loop and so remains active, matching the starting
    // `in_use` of the ProgramState below.
    p->use();
    p->set("u_view_projection", camera.view_projection_matrix());
    apply_lit_frame(*p, frame);
  }

  ProgramState state{&lit_, &skinned_, &lit_, nullptr, nullptr, {}};
  auto draw_one = [&](const Item& item) {
    const GlProgram& program = use_program(item, state);
    program.set("u_model", item.model);
    // The inverse transpose keeps normals perpendicular under uneven scale: stretching x by 2
    // shrinks the normal's x part to half.
    program.set("u_normal_matrix", glm::transpose(glm::inverse(glm::mat3(item.model))));
    // Neighbours in the sorted list often share a surface: set it once for the run.
    const SurfaceKey key{item.material, item.maps, item.overlay};
    // A null `surface` means this program has no known surface yet, at the start or after a
    // switch. Otherwise the key is compared by value, including the overlay, so two objects
    // sharing a material but tinted differently are still sent separately.
    if (!state.surface || *state.surface != key) {
      apply_surface(program, item);
      state.last = key;
      state.surface = &state.last;
    }
    draw_geometry(item);
    ++stats_.meshes;
  };
  const glm::vec3 eye = frame.eye;
  // Opaque first; see-through surfaces afterwards, farthest first, without writing depth.
  const auto opaque_end = std::stable_partition(items_.begin(), items_.end(), [](const Item& i) {
    return !i.material || i.material->color("_Color").a >= 0.999f;
  });
  // Just the opaque part is sorted for fewer state changes; the blended part needs its order by
  // distance to look right.
  sort_for_drawing(items_.begin(), opaque_end);
  glDisable(GL_BLEND);
  for (auto it = items_.begin(); it != opaque_end; ++it) draw_one(*it);
  // Distance is taken to the centre of the bounds, one value per item, so items that pass through
  // each other are ordered as wholes.
  auto distance = [&](const Item& i) { return glm::distance(0.5f * (i.min + i.max), eye); };
  std::stable_sort(opaque_end, items_.end(),
                   [&](const Item& a, const Item& b) { return distance(a) > distance(b); });
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Blended surfaces are still hidden by opaque ones, but do not hide each other or the lines and
  // particles drawn later.
  glDepthMask(GL_FALSE);
  for (auto it = opaque_end; it != items_.end(); ++it) draw_one(*it);
  // Must be restored: glClear obeys the depth mask, so the next depth clear would otherwise do
  // nothing.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// A soft dark disc on whatever each small object stands over, found by a ray down from its
// bottom: darkest in contact, fading and widening with height.
void GlRenderer::draw_contact_shadows(World& world, const Camera& camera) {
  Physics* physics = world.service<Physics>();
  if (!physics) return;
  const glm::vec3 eye = camera.transform().position();
  std::vector<const Item*>& casters = frame_lists_.blob_casters;
  casters.clear();
  for (const Item& item : items_) {
    const glm::vec3 extent = item.max - item.min;
    // Width is judged on x and z alone, so a tall thin pole still qualifies. The pointers lead
    // into items_, which must not be resorted or refilled while they are in use.
    if (item.object && std::max(extent.x, extent.z) <= kMaxBlobFootprint) casters.push_back(&item);
  }
  auto centre = [](const Item* i) { return 0.5f * (i->min + i->max); };
  std::sort(casters.begin(), casters.end(), [&](const Item* a, const Item* b) {
    return glm::distance(centre(a), eye) < glm::distance(centre(b), eye);
  });
  // Each disc costs a ray through the physics world, so just the nearest kMaxBlobs objects get
  // one. The minimum ensures that the list is cut and not padded with nulls.
  casters.resize(std::min(casters.size(), static_cast<size_t>(kMaxBlobs)));
  scratch_.clear();
  for (const Item* item : casters) {
    const glm::vec3 c = centre(item);
    // Starts 5 cm above the bottom, so an object resting on the ground, or sunk slightly into it,
    // still finds it.
    const glm::vec3 from{c.x, item->min.y + 0.05f, c.z};
    // Climbs to the top of the hierarchy. Hits under the same root are skipped below, so a
    // character's own parts do not catch its shadow.
    const Transform* root = &item->object->transform();
    while (root->parent()) root = root->parent();
    std::optional<RaycastHit> ground;
    for (const auto& hit : physics->raycast_all(from, -kUp, kShadowReach, LayerMask::everything(),
                                                QueryTriggers::Ignore)) {
      const Transform* hit_root = &hit.collider->transform();
      while (hit_root->parent()) hit_root = hit_root->parent();
      if (hit_root == root) continue;
      // Keeps the nearest hit itself and does not depend on the order raycast_all returns them in.
      if (!ground || hit.distance < ground->distance) ground = hit;
    }
    if (!ground) continue;
    // Takes off the 5 cm the ray was raised by. An object 1 m wide gets a radius of 0.7 in
    // contact; at a height of 1 the radius is 0.7 * 1.3 = 0.91, the fade is two thirds and the
    // alpha about 0.37.
    const float height = std::max(0.f, ground->distance - 0.05f);
    const float fade = 1.f - height / kShadowReach;
    const glm::vec3 extent = item->max - item->min;
    const float radius = (0.6f * std::max(extent.x, extent.z) + 0.1f) * (1.f + 0.3f * height);
    const glm::vec3 n = ground->normal;
    // The helper axis must not be parallel to the normal, or the cross product would be zero, so a
    // normal close to x uses the forward axis instead.
    const glm::vec3 u = glm::normalize(glm::cross(n, std::abs(n.x) < 0.9f ? kRight : kForward));
    const glm::vec3 v = glm::cross(n, u);
    // Raised 2 cm off the surface; together with the polygon offset below this keeps the disc from
    // flickering against the ground.
    const glm::vec3 p = ground->point + n * 0.02f;
    const glm::vec3 ru = u * radius, rv = v * radius;
    const glm::vec4 colour{0.f, 0.f, 0.f, 0.55f * fade};
    scratch_.insert(scratch_.end(), {{p - ru - rv, {0, 0}, colour},
                                     {p + ru - rv, {1, 0}, colour},
                                     {p + ru + rv, {1, 1}, colour},
                                     {p - ru - rv, {0, 0}, colour},
                                     {p + ru + rv, {1, 1}, colour},
                                     {p - ru + rv, {0, 1}, colour}});
  }
  if (scratch_.empty()) return;
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1.f, -1.f);
  unlit_.use();
  unlit_.set("u_view_projection", camera.view_projection_matrix());
  // The fade begins at a tenth of the radius, so nearly the whole disc is soft.
  unlit_.set("u_soft", 0.1f);
  stream_->draw(scratch_);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  // Returns culling to the state draw_camera set up.
  glEnable(GL_CULL_FACE);
}

// Gathers all lines and then all particles into one vertex list, so a camera pays for a single
// draw call. Both are built facing this camera, so the list cannot be reused for another.
void GlRenderer::draw_lines_and_particles(Render& render, const Camera& camera) {
  scratch_.clear();
  const glm::vec3 eye = camera.transform().position();
  auto quad = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec4 ca, glm::vec4 cb,
                  bool round) {
    // a-b along one edge, d-c along the other; round quads carry corner texture points.
    const glm::vec2 ua = round ? glm::vec2(0, 0) : glm::vec2(0.5f),
                    ub = round ? glm::vec2(1, 0) : glm::vec2(0.5f),
                    uc = round ? glm::vec2(1, 1) : glm::vec2(0.5f),
                    ud = round ? glm::vec2(0, 1) : glm::vec2(0.5f);
    scratch_.insert(scratch_.end(),
                    {{a, ua, ca}, {b, ub, cb}, {c, uc, cb}, {a, ua, ca}, {c, uc, cb}, {d, ud, ca}});
  };
  render.lines(frame_lists_.lines);
  for (const LineRenderer* line : frame_lists_.lines) {
    if (!camera.culling_mask.contains(line->object().layer())) continue;
    const auto points = line->world_positions();
    const auto fractions = line->position_fractions();
    // Stops at the shorter of the two lists. A line with fewer than two points yields no segment.
    for (size_t i = 0; i + 1 < points.size() && i + 1 < fractions.size(); ++i) {
      const glm::vec3 p = points[i], q = points[i + 1];
      const glm::vec3 along = q - p;
      // The cross product of the segment and the direction to the eye is at right angles to both,
      // so the flat ribbon turns its broad side to the viewer.
      glm::vec3 side = glm::cross(along, eye - 0.5f * (p + q));
      // The product is almost zero when the segment has no length or points straight at the eye.
      // Normalising it would give invalid numbers, so the segment is skipped.
      if (glm::length(side) < 1e-6f) continue;
      side = glm::normalize(side);
      // Half the width goes to each side. Both ends have their own width and colour, so a segment
      // can taper and blend along its length.
      const glm::vec3 sp = side * (0.5f * line->width_at(fractions[i]));
      const glm::vec3 sq = side * (0.5f * line->width_at(fractions[i + 1]));
      const glm::vec4 cp = to_vec4(line->color_at(fractions[i]));
      const glm::vec4 cq = to_vec4(line->color_at(fractions[i + 1]));
      // Edges: p-sp .. q-sq and p+sp .. q+sq.
      scratch_.insert(scratch_.end(), {{p - sp, glm::vec2(0.5f), cp},
                                       {q - sq, glm::vec2(0.5f), cq},
                                       {q + sq, glm::vec2(0.5f), cq},
                                       {p - sp, glm::vec2(0.5f), cp},
                                       {q + sq, glm::vec2(0.5f), cq},
                                       {p + sp, glm::vec2(0.5f), cp}});
      ++stats_.line_segments;
    }
  }
  const glm::vec3 right = camera.transform().right(), up = camera.transform().up();
  render.particle_systems(frame_lists_.particle_systems);
  for (const ParticleSystem* ps : frame_lists_.particle_systems) {
    if (!camera.culling_mask.contains(ps->object().layer())) continue;
    for (const auto& p : ps->particles()) {
      // Half the size along the camera's right and up axes makes a square with sides of p.size
      // that faces the screen.
      const glm::vec3 r = right * (0.5f * p.size), u = up * (0.5f * p.size);
      const glm::vec4 c = to_vec4(p.color);
      quad(p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u, c, c,
           true);
      ++stats_.particles;
    }
  }
  if (scratch_.empty()) return;
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  unlit_.use();
  unlit_.set("u_view_projection", camera.view_projection_matrix());
  // Particles stay solid to 70 percent of their radius and fade over the rest.
  unlit_.set("u_soft", 0.7f);
  stream_->draw(scratch_);
  // Depth writes must be back on for the next camera's clear. Culling stays off here; draw_camera
  // turns it on again before its meshes.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace zx
