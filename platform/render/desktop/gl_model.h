#pragma once

#include <memory>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "platform/render/material.h"
#include "platform/render/model.h"

namespace zx {

class TextureCache;

// The vertex stage of skinned drawing: the lit vertex inputs plus joints (3), weights (4) and
// the tangent (5),
// each vertex moved by its weighted bone matrices (u_bones, this object's space) before
// u_model. It feeds the lit fragment stage unchanged.
extern const char* const kSkinnedVertexShader;
inline constexpr int kMaxShaderBones = static_cast<int>(ModelLimits::kMaxJoints);

// One primitive of a model in GPU buffers: position (0), normal (1), texture point (2),
// joints (3, integers), weights (4) and the tangent (5: xyz along the picture's u, w the
// side the bitangent lies on), derived from the texture points since the files store none.
class GlModelPrimitive {
 public:
  explicit GlModelPrimitive(const ModelPrimitive& p);
  ~GlModelPrimitive();
  GlModelPrimitive(const GlModelPrimitive&) = delete;
  GlModelPrimitive& operator=(const GlModelPrimitive&) = delete;

  void draw() const;
  bool skinned() const { return skinned_; }

 private:
  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0, tangent_vbo_ = 0;
  GLsizei count_ = 0;
  bool skinned_ = false;
};

// Tangents for normal mapping, one per vertex: each triangle's direction of increasing u,
// summed over the triangles that share the vertex and made square to its normal. The w sign
// makes cross(normal, tangent) * w point the way the picture's rows run upwards (glTF's
// texture points count v downwards). Zero where the texture points give no direction.
std::vector<glm::vec4> compute_tangents(const ModelPrimitive& p);

// A model material's pictures beyond the base colour: 0 where it has none.
struct SurfaceMaps {
  GLuint normal = 0, emissive = 0, metal_rough = 0;
  float normal_scale = 1.f;
  float metallic = 0.f, roughness = 1.f;  // the factors the metal-roughness picture scales
};

// A model's meshes and materials uploaded once: pictures go to the texture cache under
// "<model name>#<index>", and each glTF material becomes a lit material (base colour and its
// picture, emission, gloss from the roughness). The rest pose's matrices are kept for
// renderers without a skeleton.
class GlModel {
 public:
  GlModel(std::shared_ptr<const Model> model, TextureCache& textures);

  const Model& model() const { return *model_; }
  const std::shared_ptr<const Model>& shared() const { return model_; }
  // By mesh, by primitive.
  const std::vector<std::vector<std::unique_ptr<GlModelPrimitive>>>& meshes() const {
    return meshes_;
  }
  // A primitive's material index -1 draws with the default material.
  const Material& material(int index) const;
  // Null for the default material and for materials with no extra pictures.
  const SurfaceMaps* maps(int index) const;
  const std::vector<glm::mat4>& rest_matrices() const { return rest_; }
  const std::vector<glm::mat4>& rest_skin(int skin) const { return rest_skins_[skin]; }
  // Pictures that could not be decoded, with why.
  const std::vector<std::string>& problems() const { return problems_; }

 private:
  std::shared_ptr<const Model> model_;
  std::vector<std::vector<std::unique_ptr<GlModelPrimitive>>> meshes_;
  std::vector<Material> materials_;
  std::vector<SurfaceMaps> maps_;  // by material
  Material default_;
  std::vector<glm::mat4> rest_;
  std::vector<std::vector<glm::mat4>> rest_skins_;
  std::vector<std::string> problems_;
};

}  // namespace zx
