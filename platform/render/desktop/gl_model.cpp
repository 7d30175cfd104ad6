/*
 * Turns loaded models into GPU buffers, cached textures and engine materials, and turns mesh
 * renderers that use them into draw items. The renderer loads a model the first time its name is
 * asked for and keeps the result; collecting then emits one item per primitive, posed by a
 * matching skeleton or else by the rest pose. Items hold plain pointers to primitives, bone
 * matrices and materials, so the model, skeleton and renderer materials behind them must stay
 * alive until the items are drawn.
 */
#include "platform/render/desktop/gl_model.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/anim/pose.h"
#include "platform/anim/skeleton.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/render/desktop/gl_renderer.h"
#include "platform/render/desktop/gl_texture.h"
#include "platform/render/mesh_renderer.h"

namespace zx {

// The four bone matrices are blended by weight before u_model applies: weights 0.75 and 0.25 on
// bones that shift x by 0 and by 4 move the vertex by 1. Weights should sum to 1, and joint
// numbers must stay below the array's 64. The tangent goes through the model matrix rather than
// the normal matrix because it lies along the surface; its w is only a sign and passes through
// unchanged.
const char* const kSkinnedVertexShader = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in uvec4 a_joints;
layout(location = 4) in vec4 a_weights;
layout(location = 5) in vec4 a_tangent;
uniform mat4 u_model;
uniform mat4 u_view_projection;
uniform mat3 u_normal_matrix;
uniform vec2 u_tiling;
uniform mat4 u_bones[64];
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_tangent;
void main() {
  mat4 skin = a_weights.x * u_bones[a_joints.x] + a_weights.y * u_bones[a_joints.y] +
              a_weights.z * u_bones[a_joints.z] + a_weights.w * u_bones[a_joints.w];
  vec4 world = u_model * (skin * vec4(a_position, 1.0));
  v_world = world.xyz;
  v_normal = u_normal_matrix * (mat3(skin) * a_normal);
  v_tangent = vec4(mat3(u_model) * (mat3(skin) * a_tangent.xyz), a_tangent.w);
  v_uv = a_uv * u_tiling;
  gl_Position = u_view_projection * world;
}
)";

// For each triangle this solves for the u and v directions whose mix, weighted by the texture
// point differences, gives the two edges. Edges (2,0,0) and (0,2,0) with differences (1,0) and
// (0,1) have a determinant of 1 and give u = (2,0,0) and v = (0,2,0). Sums per vertex are then
// made square to the normal, which is taken to be of unit length.
std::vector<glm::vec4> compute_tangents(const ModelPrimitive& p) {
  const size_t n = p.vertices.size();
  std::vector<glm::vec3> along_u(n, glm::vec3(0.f)), along_v(n, glm::vec3(0.f));
  // Stops before an incomplete last triangle.
  for (size_t i = 0; i + 2 < p.indices.size(); i += 3) {
    const uint32_t a = p.indices[i], b = p.indices[i + 1], c = p.indices[i + 2];
    if (a >= n || b >= n || c >= n) continue;
    const ModelVertex &va = p.vertices[a], &vb = p.vertices[b], &vc = p.vertices[c];
    const glm::vec3 e1 = vb.position - va.position, e2 = vc.position - va.position;
    const glm::vec2 d1 = vb.uv - va.uv, d2 = vc.uv - va.uv;
    const float det = d1.x * d2.y - d2.x * d1.y;
    // The determinant is twice the triangle's area in the picture; near zero there is no direction
    // to find, and dividing would blow up.
    if (std::abs(det) < 1e-12f) continue;
    const glm::vec3 u = (e1 * d2.y - e2 * d1.y) / det;
    const glm::vec3 v = (e2 * d1.x - e1 * d2.x) / det;
    for (uint32_t k : {a, b, c}) {
      along_u[k] += u;
      along_v[k] += v;
    }
  }
  std::vector<glm::vec4> out(n, glm::vec4(0.f));
  for (size_t k = 0; k < n; ++k) {
    const glm::vec3 normal = p.vertices[k].normal;
    const glm::vec3 t = along_u[k] - normal * glm::dot(normal, along_u[k]);
    // Nothing is left when no triangle contributed or their directions cancelled out. The zero
    // tangent stays, and the shader then skips the normal map.
    if (glm::dot(t, t) < 1e-16f) continue;
    const glm::vec3 tangent = glm::normalize(t);
    // The picture's up is the way v decreases.
    const float side = glm::dot(glm::cross(normal, tangent), -along_v[k]) < 0.f ? -1.f : 1.f;
    // With normal +z and tangent +x the cross product is +y: a picture whose v grows towards +y
    // gets -1, and one whose v grows towards -y gets 1.
    out[k] = glm::vec4(tangent, side);
  }
  return out;
}

GlModelPrimitive::GlModelPrimitive(const ModelPrimitive& p)
    : count_(static_cast<GLsizei>(p.indices.size())), skinned_(p.skinned) {
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(p.vertices.size() * sizeof(ModelVertex)),
               p.vertices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &ibo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(p.indices.size() * sizeof(uint32_t)), p.indices.data(),
               GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(ModelVertex));
  // With a buffer bound, GL reads the pointer argument as a byte offset.
  auto at = [](size_t offset) { return reinterpret_cast<void*>(offset); };
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(ModelVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(ModelVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(ModelVertex, uv)));
  glEnableVertexAttribArray(3);
  // The integer form keeps joint numbers whole for the shader's uvec4; the plain call would
  // convert them to floats.
  glVertexAttribIPointer(3, 4, GL_UNSIGNED_SHORT, stride, at(offsetof(ModelVertex, joints)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(ModelVertex, weights)));
  // Tangents sit in a buffer of their own, tightly packed (stride 0), in vertex order so that the
  // same indices serve both buffers.
  const std::vector<glm::vec4> tangents = compute_tangents(p);
  glGenBuffers(1, &tangent_vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, tangent_vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(tangents.size() * sizeof(glm::vec4)),
               tangents.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(5);
  glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
  glBindVertexArray(0);
}

GlModelPrimitive::~GlModelPrimitive() {
  glDeleteBuffers(1, &ibo_);
  glDeleteBuffers(1, &vbo_);
  glDeleteBuffers(1, &tangent_vbo_);
  glDeleteVertexArrays(1, &vao_);
}

// The caller must have a program in use with its uniforms set, including the bones for a skinned
// primitive.
void GlModelPrimitive::draw() const {
  glBindVertexArray(vao_);
  glDrawElements(GL_TRIANGLES, count_, GL_UNSIGNED_INT, nullptr);
}

namespace {

// glTF factors are linear; the engine's materials hold colours as written in content (sRGB),
// so model materials are stored the same way and light the same as every other material.
float to_srgb(float linear) {
  // Values above 1 flatten to 1. A linear 0.5 becomes about 0.735, which the shader's power of 2.2
  // takes back to about 0.51.
  linear = std::clamp(linear, 0.f, 1.f);
  return linear <= 0.0031308f ? 12.92f * linear : 1.055f * std::pow(linear, 1.f / 2.4f) - 0.055f;
}

}  // namespace

// The order matters: pictures are registered before the materials look them up by name, and the
// rest pose is worked out before the skins that are built from it.
GlModel::GlModel(std::shared_ptr<const Model> model, TextureCache& textures)
    : model_(std::move(model)) {
  const Model& m = *model_;
  // Sized up front so that a material's picture index still matches when an earlier picture fails.
  std::vector<std::string> texture_names(m.textures.size());
  for (size_t i = 0; i < m.textures.size(); ++i) {
    std::vector<unsigned char> rgba;
    glm::ivec2 size;
    std::string error;
    if (!decode_model_texture(m.textures[i], rgba, size, error)) {
      // A bad picture is noted and skipped; the rest of the model still loads.
      problems_.push_back(m.name + ": picture " + std::to_string(i) + ": " + error);
      continue;
    }
    texture_names[i] = m.name + "#" + std::to_string(i);
    textures.set(texture_names[i], rgba.data(), size, true);
  }
  for (const ModelMaterial& mm : m.materials) {
    Material mat(mm.name);
    // Alpha counts only for blending materials; others are forced to 1. It is not a colour, so it
    // is not converted to sRGB.
    mat.set_color("_Color", {to_srgb(mm.base_color.x), to_srgb(mm.base_color.y),
                             to_srgb(mm.base_color.z), mm.blend ? mm.base_color.w : 1.f});
    if (mm.emissive != glm::vec3(0.f))
      mat.set_color("_EmissionColor",
                    {to_srgb(mm.emissive.x), to_srgb(mm.emissive.y), to_srgb(mm.emissive.z), 1.f});
    // Smooth metal shines most; rough surfaces hardly at all.
    mat.set_float("_Glossiness", (1.f - mm.roughness) * (0.4f + 0.6f * mm.metallic));
    if (mm.base_color_texture >= 0) mat.texture = texture_names[mm.base_color_texture];
    // Materials and maps grow by one entry each per pass, so one material index serves both lists.
    materials_.push_back(std::move(mat));
    // An absent picture, or one the cache does not find, becomes 0, which means no picture
    // throughout.
    auto id = [&](int index) -> GLuint {
      if (index < 0 || static_cast<size_t>(index) >= texture_names.size()) return 0;
      const TextureCache::Texture* t = textures.find(texture_names[index]);
      return t ? t->id : 0;
    };
    SurfaceMaps& maps = maps_.emplace_back();
    maps.normal = id(mm.normal_texture);
    maps.emissive = id(mm.emissive_texture);
    maps.metal_rough = id(mm.metallic_roughness_texture);
    maps.normal_scale = mm.normal_scale;
    maps.metallic = mm.metallic;
    maps.roughness = mm.roughness;
  }
  for (const ModelMesh& mesh : m.meshes) {
    auto& out = meshes_.emplace_back();
    for (const ModelPrimitive& p : mesh.primitives)
      out.push_back(std::make_unique<GlModelPrimitive>(p));
  }
  // Fills rest_ with a matrix for each node, which the skin matrices below are computed from.
  model_matrices(m, rest_pose(m), rest_);
  rest_skins_.resize(m.skins.size());
  for (size_t s = 0; s < m.skins.size(); ++s) skin_matrices(m.skins[s], rest_, rest_skins_[s]);
}

// Any index out of range, not only -1, gets the default material, so callers need no check.
const Material& GlModel::material(int index) const {
  return index >= 0 && static_cast<size_t>(index) < materials_.size() ? materials_[index]
                                                                      : default_;
}

const SurfaceMaps* GlModel::maps(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= maps_.size()) return nullptr;
  const SurfaceMaps& m = maps_[index];
  // A material with factors but no extra pictures also gives null; its roughness already went into
  // the gloss.
  return m.normal || m.emissive || m.metal_rough ? &m : nullptr;
}

GlModel* GlRenderer::model_for(const std::string& name) {
  auto it = models_.find(name);
  if (it != models_.end()) return it->second.get();
  std::string error;
  std::unique_ptr<GlModel> model;
  if (auto m = load_model(content_dir_, name, error))
    model = std::make_unique<GlModel>(std::move(m), textures_);
  // A failed load is stored as null, so the file is not tried again at every call. Each model sits
  // behind its own pointer, so the returned address holds while others are added.
  return models_.emplace(name, std::move(model)).first->second.get();
}

// Returns false, with no items added, when the model cannot be loaded or the named node does not
// exist. The item passed in is a template: each primitive gets a copy with its own geometry,
// matrix and material, and the other fields carry over.
bool GlRenderer::collect_model(const MeshRenderer& r, Item item) {
  GlModel* gl = model_for(r.mesh);
  if (!gl) return false;
  const Model& m = gl->model();
  // The skeleton poses the model only when it poses this very file.
  const Skeleton* skeleton = r.object().get_component_in_parent<Skeleton>();
  // Node and skin numbers only mean the same thing within one model, so a skeleton of another one
  // is ignored.
  if (skeleton && skeleton->model_asset() != gl->shared().get()) skeleton = nullptr;
  const glm::mat4 object_matrix = r.transform().local_to_world();
  // Here -1 stands for drawing every node that has a mesh.
  const int only = r.node.empty() ? -1 : m.find_node(r.node);
  if (!r.node.empty() && only < 0) return false;
  bool first = true;
  for (size_t n = 0; n < m.nodes.size(); ++n) {
    const ModelNode& node = m.nodes[n];
    if (node.mesh < 0 || (only >= 0 && static_cast<int>(n) != only)) continue;
    const auto& primitives = gl->meshes()[node.mesh];
    for (size_t p = 0; p < primitives.size(); ++p) {
      const ModelPrimitive& mp = m.meshes[node.mesh].primitives[p];
      Item it = item;
      it.primitive = primitives[p].get();
      it.mesh = nullptr;
      if (mp.skinned && node.skin >= 0) {
        // Skin matrices are in the object's space already.
        it.model = object_matrix;
        // A pointer, not a copy: the matrices still belong to the skeleton or to the model's rest
        // pose.
        it.bones = skeleton ? &skeleton->skin_matrices(node.skin) : &gl->rest_skin(node.skin);
      } else if (only >= 0) {
        // A node picked by name is placed by the object alone; its own place in the model is left
        // out.
        it.model = object_matrix;
      } else {
        // Read right to left: the node's matrix takes the mesh into the model's space, then the
        // object's takes it into the world.
        it.model = object_matrix *
                   (skeleton ? skeleton->bone_matrix(static_cast<int>(n)) : gl->rest_matrices()[n]);
      }
      // One slot covers the whole model, as it does a primitive (a hit flash); more go by
      // the model's material index.
      const size_t slot =
          r.materials().size() == 1 || mp.material < 0 ? 0 : static_cast<size_t>(mp.material);
      // With one material, every primitive uses slot 0. With three, model material 2 uses slot 2;
      // with two, model material 5 finds no slot and falls back to the model's own, as does a null
      // slot.
      const Material* own = slot < r.materials().size() ? r.materials()[slot].get() : nullptr;
      it.material = own ? own : &gl->material(mp.material);
      // The extra pictures come from the model's material even when the renderer's own material
      // replaces it.
      it.maps = gl->maps(mp.material);
      const Color overlay = r.overlay_for(it.material);
      it.overlay = {overlay.r, overlay.g, overlay.b, overlay.a};
      // One contact shadow per renderer, not one per primitive.
      if (!first) it.object = nullptr;
      first = false;
      items_.push_back(it);
    }
  }
  return true;
}

}  // namespace zx
