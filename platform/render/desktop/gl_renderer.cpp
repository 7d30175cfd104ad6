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
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/render.h"

namespace zx {

namespace {

const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_model;
uniform mat4 u_view_projection;
uniform mat3 u_normal_matrix;
uniform vec2 u_tiling;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
void main() {
  vec4 world = u_model * vec4(a_position, 1.0);
  v_world = world.xyz;
  v_normal = u_normal_matrix * a_normal;
  v_uv = a_uv * u_tiling;
  gl_Position = u_view_projection * world;
}
)";

const char* kLitFragment = R"(#version 330 core
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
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
uniform float u_fog_distance;
uniform int u_point_count;
uniform vec4 u_points[4];
uniform vec3 u_point_colors[4];
out vec4 o_color;

void main() {
  vec3 n = normalize(v_normal);
  vec4 base = u_color * texture(u_texture, v_uv);
  vec3 to_light = -u_sun_direction;
  vec3 view = normalize(u_eye - v_world);
  float diffuse = max(dot(n, to_light), 0.0);
  float specular = pow(max(dot(n, normalize(to_light + view)), 0.0), 32.0) * u_gloss;
  vec3 ambient = mix(u_ground_ambient, u_sky_ambient, 0.5 + 0.5 * n.y);
  vec3 light = ambient + u_sun_color * diffuse;
  for (int i = 0; i < u_point_count; ++i) {
    vec3 d = u_points[i].xyz - v_world;
    float fall = clamp(1.0 - length(d) / u_points[i].w, 0.0, 1.0);
    light += u_point_colors[i] * max(dot(n, normalize(d)), 0.0) * fall * fall;
  }
  vec3 c = base.rgb * light + u_sun_color * specular + u_emission;
  // Rolls highlights off instead of clipping them: a white floor under a strong sun still
  // shows its shading. Below about half brightness it changes little.
  c = vec3(1.0) - exp(-1.4 * c);
  float fog = clamp(length(u_eye - v_world) / u_fog_distance, 0.0, 1.0);
  o_color = vec4(mix(c, u_fog_color, 0.5 * fog * fog), base.a);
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

const char* kSkyFragment = R"(#version 330 core
in vec2 v_ndc;
uniform mat4 u_inverse_view_projection;
uniform vec3 u_zenith;
uniform vec3 u_horizon;
uniform vec3 u_ground;
out vec4 o_color;
void main() {
  vec4 near = u_inverse_view_projection * vec4(v_ndc, -1.0, 1.0);
  vec4 far = u_inverse_view_projection * vec4(v_ndc, 1.0, 1.0);
  vec3 d = normalize(far.xyz / far.w - near.xyz / near.w);
  vec3 c = d.y >= 0.0 ? mix(u_horizon, u_zenith, pow(d.y, 0.6))
                      : mix(u_horizon, u_ground, min(1.0, -d.y * 4.0));
  o_color = vec4(c, 1.0);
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

const glm::vec3 kZenith{0.28f, 0.47f, 0.78f};
const glm::vec3 kHorizon{0.74f, 0.82f, 0.90f};
const glm::vec3 kGroundHaze{0.42f, 0.44f, 0.47f};

glm::vec4 to_vec4(const Color& c) {
  return {c.r, c.g, c.b, c.a};
}

// Objects wider than this cast no contact shadow: floors and walls would darken everything.
constexpr float kMaxBlobFootprint = 3.f;
// How far below an object its contact shadow still shows.
constexpr float kShadowReach = 3.f;

}  // namespace

struct GlRenderer::Lighting {
  glm::vec3 sun_direction = glm::normalize(glm::vec3(-0.35f, -1.f, 0.45f));
  glm::vec3 sun_color{0.95f, 0.92f, 0.85f};
  std::vector<glm::vec4> points;  // position, range
  std::vector<glm::vec3> point_colors;
};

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
  for (size_t i = 0; i < collider_materials_.size(); ++i)
    collider_materials_[i].set_color(palette[i]);
}

GlRenderer::~GlRenderer() {
  if (empty_vao_) glDeleteVertexArrays(1, &empty_vao_);
}

bool GlRenderer::build(std::string& error) {
  if (!lit_.build(kLitVertex, kLitFragment, error) ||
      !sky_.build(kSkyVertex, kSkyFragment, error) ||
      !unlit_.build(kUnlitVertex, kUnlitFragment, error) ||
      !skinned_.build(kSkinnedVertexShader, kLitFragment, error))
    return false;
  box_ = std::make_unique<GlMesh>(make_box());
  sphere_ = std::make_unique<GlMesh>(make_sphere());
  cylinder_ = std::make_unique<GlMesh>(make_cylinder());
  plane_ = std::make_unique<GlMesh>(make_plane());
  stream_ = std::make_unique<GlStream>();
  glGenVertexArrays(1, &empty_vao_);
  return true;
}

void GlRenderer::draw(World& world, glm::ivec2 pixels) {
  stats_ = {};
  glViewport(0, 0, pixels.x, pixels.y);
  Render* render = world.service<Render>();
  const std::vector<Camera*> cameras = render ? render->cameras() : std::vector<Camera*>{};
  // Nothing looks at the world: the first camera's clear colour has no camera to come from.
  glClearColor(0.f, 0.f, 0.f, 1.f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (cameras.empty()) return;

  Lighting lighting;
  bool has_sun = false;
  for (Light* l : render->lights()) {
    const glm::vec3 color = glm::vec3(l->color.r, l->color.g, l->color.b) * l->intensity;
    if (l->kind == LightKind::Directional && !has_sun) {
      lighting.sun_direction = l->transform().forward();
      lighting.sun_color = color;
      has_sun = true;
    } else if (l->kind == LightKind::Point &&
               lighting.points.size() < static_cast<size_t>(kMaxPointLights)) {
      lighting.points.emplace_back(l->transform().position(), std::max(l->range, 0.01f));
      lighting.point_colors.push_back(color);
    }
  }
  bool first = true;
  for (const Camera* camera : cameras) {
    draw_camera(world, *render, *camera, first, lighting);
    first = false;
    ++stats_.cameras;
  }
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

void GlRenderer::draw_camera(World& world, Render& render, const Camera& camera, bool first,
                             const Lighting& lighting) {
  glClear(GL_DEPTH_BUFFER_BIT);
  if (first) draw_sky(camera);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  // The camera's view mirrors the world, so outward faces land clockwise on the screen.
  glFrontFace(GL_CW);
  collect(render.visible_renderers(camera), camera, world);
  draw_meshes(camera, lighting);
  draw_contact_shadows(world, camera);
  draw_lines_and_particles(render, camera);
}

void GlRenderer::draw_sky(const Camera& camera) {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  sky_.use();
  sky_.set("u_inverse_view_projection", glm::inverse(camera.view_projection_matrix()));
  sky_.set("u_zenith", kZenith);
  sky_.set("u_horizon", kHorizon);
  sky_.set("u_ground", kGroundHaze);
  glBindVertexArray(empty_vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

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
  auto it = assets_.find(r.mesh);
  if (it == assets_.end()) {
    MeshData data;
    std::string error;
    std::unique_ptr<GlMesh> mesh;
    if (r.mesh.find("..") == std::string::npos &&
        load_obj(content_dir_ / "meshes" / (r.mesh + ".obj"), data, error))
      mesh = std::make_unique<GlMesh>(data);
    it = assets_.emplace(r.mesh, std::move(mesh)).first;
  }
  if (it->second) {
    scale = glm::vec3(1.f);
    return it->second.get();
  }
  // A mesh that cannot be read still shows where it is: its bounds as a box.
  return box_.get();
}

void GlRenderer::collect(const std::vector<MeshRenderer*>& renderers, const Camera& camera,
                         World& world) {
  items_.clear();
  for (const MeshRenderer* r : renderers) {
    Item item;
    item.object = &r->object();
    const auto b = r->world_bounds();
    item.min = b.min;
    item.max = b.max;
    if (is_model_name(r->mesh) && collect_model(*r, item)) continue;
    glm::vec3 scale;
    item.mesh = mesh_for(*r, scale);
    item.model = glm::scale(r->transform().local_to_world(), scale);
    item.material = !r->materials().empty() ? r->materials()[0].get() : nullptr;
    items_.push_back(item);
  }
  if (!show_colliders_) return;
  // Grey boxes for the shapes that nothing draws: level blocks before they get their art.
  auto add = [&](const Collider& c, const GlMesh* mesh, const glm::mat4& local) {
    const Object& o = c.object();
    if (c.is_trigger || !camera.culling_mask.contains(o.layer())) return;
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
      add(*c, box_.get(), glm::scale(glm::translate(glm::mat4(1.f), c->center), c->size));
  for (const SphereCollider* c : world.find_objects_of_type<SphereCollider>())
    if (c->enabled())
      add(*c, sphere_.get(),
          glm::scale(glm::translate(glm::mat4(1.f), c->center), glm::vec3(2.f * c->radius)));
  for (const CapsuleCollider* c : world.find_objects_of_type<CapsuleCollider>()) {
    if (!c->enabled()) continue;
    const glm::vec3 size{2.f * c->radius, std::max(c->height, 2.f * c->radius), 2.f * c->radius};
    glm::mat4 local = glm::translate(glm::mat4(1.f), c->center);
    // Capsules stand along y; an x or z capsule lies down.
    if (c->direction == 0) local = glm::rotate(local, glm::radians(90.f), glm::vec3(0, 0, 1));
    if (c->direction == 2) local = glm::rotate(local, glm::radians(90.f), glm::vec3(1, 0, 0));
    add(*c, capsule(size), local);
  }
}

const GlMesh* GlRenderer::capsule(const glm::vec3& size) {
  const glm::ivec3 mm = glm::ivec3(glm::round(glm::abs(size) * 1000.f));
  auto& mesh = capsules_[{mm.x, mm.y, mm.z}];
  if (!mesh) mesh = std::make_unique<GlMesh>(make_capsule(glm::vec3(mm) / 1000.f));
  return mesh.get();
}

void GlRenderer::draw_meshes(const Camera& camera, const Lighting& lighting) {
  const glm::vec3 eye = camera.transform().position();
  // Skinned meshes share the lit fragment stage, so they take the same frame uniforms.
  for (const GlProgram* p : {&skinned_, &lit_}) {
    p->use();
    p->set("u_view_projection", camera.view_projection_matrix());
    p->set("u_eye", eye);
    p->set("u_sun_direction", glm::normalize(lighting.sun_direction));
    p->set("u_sun_color", lighting.sun_color);
    p->set("u_sky_ambient", glm::vec3(0.42f, 0.46f, 0.52f));
    p->set("u_ground_ambient", glm::vec3(0.22f, 0.21f, 0.20f));
    p->set("u_fog_color", kHorizon);
    p->set("u_fog_distance", std::max(camera.far_clip, 1.f) * 0.25f);
    p->set("u_texture", 0);
    p->set("u_point_count", static_cast<int>(lighting.points.size()));
    if (!lighting.points.empty()) {
      glUniform4fv(p->uniform("u_points"), static_cast<GLsizei>(lighting.points.size()),
                   &lighting.points[0].x);
      glUniform3fv(p->uniform("u_point_colors"), static_cast<GLsizei>(lighting.point_colors.size()),
                   &lighting.point_colors[0].x);
    }
  }
  glActiveTexture(GL_TEXTURE0);

  const Material fallback;
  const GlProgram* in_use = &lit_;
  auto draw_one = [&](const Item& item) {
    const Material& m = item.material ? *item.material : fallback;
    const GlProgram& program = item.bones ? skinned_ : lit_;
    if (&program != in_use) {
      program.use();
      in_use = &program;
    }
    if (item.bones && !item.bones->empty())
      glUniformMatrix4fv(
          program.uniform("u_bones"),
          static_cast<GLsizei>(std::min<size_t>(item.bones->size(), kMaxShaderBones)), GL_FALSE,
          &(*item.bones)[0][0][0]);
    program.set("u_model", item.model);
    program.set("u_normal_matrix", glm::transpose(glm::inverse(glm::mat3(item.model))));
    const Color c = m.has_color("_Color") || !m.has_color("_TintColor") ? m.color("_Color")
                                                                        : m.color("_TintColor");
    program.set("u_color", to_vec4(c));
    const Color e = m.has_color("_EmissionColor") ? m.color("_EmissionColor") : Color::black();
    program.set("u_emission", glm::vec3(e.r, e.g, e.b));
    program.set("u_gloss", m.has_float("_Glossiness") ? m.get_float("_Glossiness") : 0.25f);
    const TextureCache::Texture* t = textures_.find(m.texture);
    glBindTexture(GL_TEXTURE_2D, t ? t->id : textures_.white());
    program.set("u_tiling", t ? m.texture_scale("_MainTex") : glm::vec2(1.f));
    if (item.primitive)
      item.primitive->draw();
    else
      item.mesh->draw();
    ++stats_.meshes;
  };
  // Opaque first; see-through surfaces afterwards, farthest first, without writing depth.
  std::vector<std::pair<float, const Item*>> see_through;
  glDisable(GL_BLEND);
  for (const Item& item : items_) {
    if (item.material && item.material->color("_Color").a < 0.999f)
      see_through.emplace_back(glm::distance(0.5f * (item.min + item.max), eye), &item);
    else
      draw_one(item);
  }
  std::sort(see_through.begin(), see_through.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  for (const auto& [distance, item] : see_through) draw_one(*item);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// A soft dark disc on whatever each small object stands over, found by a ray down from its
// bottom: darkest in contact, fading and widening with height.
void GlRenderer::draw_contact_shadows(World& world, const Camera& camera) {
  Physics* physics = world.service<Physics>();
  if (!physics) return;
  const glm::vec3 eye = camera.transform().position();
  std::vector<const Item*> casters;
  for (const Item& item : items_) {
    const glm::vec3 extent = item.max - item.min;
    if (item.object && std::max(extent.x, extent.z) <= kMaxBlobFootprint) casters.push_back(&item);
  }
  auto centre = [](const Item* i) { return 0.5f * (i->min + i->max); };
  std::sort(casters.begin(), casters.end(), [&](const Item* a, const Item* b) {
    return glm::distance(centre(a), eye) < glm::distance(centre(b), eye);
  });
  casters.resize(std::min(casters.size(), static_cast<size_t>(kMaxBlobs)));
  scratch_.clear();
  for (const Item* item : casters) {
    const glm::vec3 c = centre(item);
    const glm::vec3 from{c.x, item->min.y + 0.05f, c.z};
    const Transform* root = &item->object->transform();
    while (root->parent()) root = root->parent();
    std::optional<RaycastHit> ground;
    for (const auto& hit : physics->raycast_all(from, -kUp, kShadowReach, LayerMask::everything(),
                                                QueryTriggers::Ignore)) {
      const Transform* hit_root = &hit.collider->transform();
      while (hit_root->parent()) hit_root = hit_root->parent();
      if (hit_root == root) continue;
      if (!ground || hit.distance < ground->distance) ground = hit;
    }
    if (!ground) continue;
    const float height = std::max(0.f, ground->distance - 0.05f);
    const float fade = 1.f - height / kShadowReach;
    const glm::vec3 extent = item->max - item->min;
    const float radius = (0.6f * std::max(extent.x, extent.z) + 0.1f) * (1.f + 0.3f * height);
    const glm::vec3 n = ground->normal;
    const glm::vec3 u = glm::normalize(glm::cross(n, std::abs(n.x) < 0.9f ? kRight : kForward));
    const glm::vec3 v = glm::cross(n, u);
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
  unlit_.set("u_soft", 0.1f);
  stream_->draw(scratch_);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
}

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
  for (const LineRenderer* line : render.lines()) {
    if (!camera.culling_mask.contains(line->object().layer())) continue;
    const auto points = line->world_positions();
    const auto fractions = line->position_fractions();
    for (size_t i = 0; i + 1 < points.size() && i + 1 < fractions.size(); ++i) {
      const glm::vec3 p = points[i], q = points[i + 1];
      const glm::vec3 along = q - p;
      glm::vec3 side = glm::cross(along, eye - 0.5f * (p + q));
      if (glm::length(side) < 1e-6f) continue;
      side = glm::normalize(side);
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
  for (const ParticleSystem* ps : render.particle_systems()) {
    if (!camera.culling_mask.contains(ps->object().layer())) continue;
    for (const auto& p : ps->particles()) {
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
  unlit_.set("u_soft", 0.7f);
  stream_->draw(scratch_);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace zx
