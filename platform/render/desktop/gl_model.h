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

// The vertex stage of skinned drawing: the lit vertex inputs plus joints (3) and weights (4),
// each vertex moved by its weighted bone matrices (u_bones, this object's space) before
// u_model. It feeds the lit fragment stage unchanged.
extern const char* const kSkinnedVertexShader;
inline constexpr int kMaxShaderBones = static_cast<int>(ModelLimits::kMaxJoints);

// One primitive of a model in GPU buffers: position (0), normal (1), texture point (2),
// joints (3, integers) and weights (4).
class GlModelPrimitive {
 public:
  explicit GlModelPrimitive(const ModelPrimitive& p);
  ~GlModelPrimitive();
  GlModelPrimitive(const GlModelPrimitive&) = delete;
  GlModelPrimitive& operator=(const GlModelPrimitive&) = delete;

  void draw() const;
  bool skinned() const { return skinned_; }

 private:
  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
  GLsizei count_ = 0;
  bool skinned_ = false;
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
  const std::vector<glm::mat4>& rest_matrices() const { return rest_; }
  const std::vector<glm::mat4>& rest_skin(int skin) const { return rest_skins_[skin]; }
  // Pictures that could not be decoded, with why.
  const std::vector<std::string>& problems() const { return problems_; }

 private:
  std::shared_ptr<const Model> model_;
  std::vector<std::vector<std::unique_ptr<GlModelPrimitive>>> meshes_;
  std::vector<Material> materials_;
  Material default_;
  std::vector<glm::mat4> rest_;
  std::vector<std::vector<glm::mat4>> rest_skins_;
  std::vector<std::string> problems_;
};

}  // namespace zx
