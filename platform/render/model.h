#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace zx {

// A model read from a glTF binary file (content/models/NAME.glb): meshes, materials,
// pictures, the node tree, skins and animation clips. Everything is converted to the
// engine's space on load: glTF is right-handed, the engine left-handed with the same up
// (+y) and forward (+z), so x is mirrored (positions, rotations, matrices) and triangles
// are rewound, keeping a model's left hand on its left. Texture rows are flipped the way
// the engine's pictures are (v counts from the bottom).
//
// Pictures are kept encoded: only a drawer needs their pixels (decode_model_texture), so
// headless runs never pay for decoding.

struct ModelVertex {
  glm::vec3 position{0.f};
  glm::vec3 normal{0.f, 1.f, 0.f};
  glm::vec2 uv{0.f};
  glm::u16vec4 joints{0};  // indices into the skin's joint list
  glm::vec4 weights{0.f};  // sum to 1 on skinned primitives, all 0 otherwise
};

struct ModelPrimitive {
  std::vector<ModelVertex> vertices;
  std::vector<uint32_t> indices;  // triangles, counter-clockwise seen from the front
  int material = -1;              // -1: the default material
  bool skinned = false;
  glm::vec3 min{0.f}, max{0.f};
};

struct ModelMesh {
  std::string name;
  std::vector<ModelPrimitive> primitives;
};

struct ModelTexture {
  std::string name;
  std::string mime_type;
  std::vector<unsigned char> encoded;  // the file's PNG or JPEG bytes
  glm::ivec2 size{0};
};

struct ModelMaterial {
  std::string name;
  glm::vec4 base_color{1.f};
  float metallic = 1.f;
  float roughness = 1.f;
  glm::vec3 emissive{0.f};
  float normal_scale = 1.f;
  // Indices into the model's textures; -1 for none.
  int base_color_texture = -1;
  int metallic_roughness_texture = -1;
  int normal_texture = -1;
  int emissive_texture = -1;
  bool blend = false;  // alpha mode "BLEND"
  bool double_sided = false;
};

struct ModelNode {
  std::string name;
  int parent = -1;
  std::vector<int> children;
  // Rest pose, relative to the parent.
  glm::vec3 translation{0.f};
  glm::quat rotation{1.f, 0.f, 0.f, 0.f};
  glm::vec3 scale{1.f};
  int mesh = -1;
  int skin = -1;
};

struct ModelSkin {
  std::string name;
  std::vector<int> joints;              // node indices
  std::vector<glm::mat4> inverse_bind;  // one per joint
};

enum class ModelPath { Translation, Rotation, Scale };
enum class ModelInterpolation { Linear, Step, CubicSpline };

struct ModelChannel {
  int node = 0;
  ModelPath path = ModelPath::Translation;
  ModelInterpolation interpolation = ModelInterpolation::Linear;
  std::vector<float> times;  // seconds, never decreasing
  // One value per key (xyz, or a quaternion as xyzw); cubic splines hold three per key:
  // in-tangent, value, out-tangent.
  std::vector<glm::vec4> values;
};

struct ModelClip {
  std::string name;
  float duration = 0.f;  // the last key's time
  std::vector<ModelChannel> channels;
};

struct Model {
  std::string name;  // as named in content, "models/NAME.glb"
  std::vector<ModelMesh> meshes;
  std::vector<ModelMaterial> materials;
  std::vector<ModelTexture> textures;
  std::vector<ModelNode> nodes;
  std::vector<int> order;  // every node, parents before their children
  std::vector<ModelSkin> skins;
  std::vector<ModelClip> clips;
  glm::vec3 min{0.f}, max{0.f};  // rest-pose bounds of every mesh

  // -1 when there is none.
  int find_node(std::string_view node_name) const;
  int find_clip(std::string_view clip_name) const;
};

// Caps on what a file may hold, since model files come from outside the code.
struct ModelLimits {
  static constexpr size_t kMaxFileBytes = 64u << 20;
  static constexpr size_t kMaxVertices = 1u << 20;  // per primitive
  static constexpr size_t kMaxIndices = 3u << 20;   // per primitive
  static constexpr size_t kMaxNodes = 4096;
  static constexpr size_t kMaxJoints = 64;    // per skin: what the skinned drawer takes
  static constexpr size_t kMaxKeys = 100000;  // per channel
  static constexpr int kMaxTextureSide = 8192;
};

// Reads a glTF binary file; null with `error` ("models/x.glb: what is wrong") when it is
// missing, unsafe to read or damaged. Never throws.
std::shared_ptr<const Model> read_model(const std::filesystem::path& file, const std::string& label,
                                        std::string& error);

// The model `name` ("models/NAME.glb", a content name) of the content folder, read once per
// file and kept for the whole process (again only when the file changes); null with `error`
// for a bad name or file, which is remembered as well.
std::shared_ptr<const Model> load_model(const std::filesystem::path& content_dir,
                                        const std::string& name, std::string& error);

// Is this a renderer mesh name that names a model file?
bool is_model_name(std::string_view mesh);

// The picture's pixels as RGBA, top row first; false with `error` when it cannot be decoded.
bool decode_model_texture(const ModelTexture& texture, std::vector<unsigned char>& rgba,
                          glm::ivec2& size, std::string& error);

}  // namespace zx
