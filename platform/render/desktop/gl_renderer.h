#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/desktop/gl_mesh.h"
#include "platform/render/desktop/gl_model.h"
#include "platform/render/desktop/gl_program.h"
#include "platform/render/desktop/gl_texture.h"
#include "platform/render/material.h"

namespace zx {

class World;
class Camera;
class MeshRenderer;
class Render;
class Object;

// Draws the world's 3D view with OpenGL 3.3 core: one pass per enabled camera in drawing
// order. The first camera paints the sky; later ones keep the picture and draw over it.
// Lit primitives and mesh assets (content/meshes/<name>.obj), glTF models (content/models/,
// skinned on the GPU from their Skeleton's bones), materials' colour, emission and texture
// (content/textures, then content/sprites), contact shadows under small objects, lines and
// particles.
class GlRenderer {
 public:
  struct Stats {
    int cameras = 0;
    int meshes = 0;
    int line_segments = 0;
    int particles = 0;
  };
  // Contact shadows drawn, nearest objects first.
  static constexpr int kMaxBlobs = 32;
  static constexpr int kMaxPointLights = 4;

  // Null with the reason when the shaders do not build on this driver.
  static std::unique_ptr<GlRenderer> create(const std::filesystem::path& content_dir,
                                            TextureCache& textures, std::string& error);
  ~GlRenderer();

  // Developer view: solid shapes for the colliders of objects that draw nothing themselves
  // (triggers stay hidden).
  void set_show_colliders(bool on) { show_colliders_ = on; }
  bool show_colliders() const { return show_colliders_; }

  // Draws into the bound framebuffer, `pixels` large. Leaves depth test and culling off.
  void draw(World& world, glm::ivec2 pixels);
  const Stats& stats() const { return stats_; }

 private:
  struct Lighting;
  struct Item {
    const GlMesh* mesh = nullptr;
    const GlModelPrimitive* primitive = nullptr;  // drawn instead of `mesh` when set
    const std::vector<glm::mat4>* bones = nullptr;  // skinned: joint matrices
    glm::mat4 model{1.f};
    const Material* material = nullptr;  // null: the default material
    glm::vec3 min{0.f}, max{0.f};        // world bounds
    const Object* object = nullptr;
  };
  GlRenderer(std::filesystem::path content_dir, TextureCache& textures);
  bool build(std::string& error);

  void draw_camera(World& world, Render& render, const Camera& camera, bool first,
                   const Lighting& lighting);
  void collect(const std::vector<MeshRenderer*>& renderers, const Camera& camera, World& world);
  void draw_sky(const Camera& camera);
  void draw_meshes(const Camera& camera, const Lighting& lighting);
  void draw_contact_shadows(World& world, const Camera& camera);
  void draw_lines_and_particles(Render& render, const Camera& camera);
  const GlMesh* mesh_for(const MeshRenderer& r, glm::vec3& scale);
  const GlMesh* capsule(const glm::vec3& size);
  // Model files (gl_model.cpp): one item per primitive; false when the file is bad.
  GlModel* model_for(const std::string& name);
  bool collect_model(const MeshRenderer& r, Item item);

  std::filesystem::path content_dir_;
  TextureCache& textures_;
  GlProgram lit_, sky_, unlit_, skinned_;
  std::unique_ptr<GlMesh> box_, sphere_, cylinder_, plane_;
  std::map<std::tuple<int, int, int>, std::unique_ptr<GlMesh>> capsules_;  // by size in mm
  std::map<std::string, std::unique_ptr<GlMesh>, std::less<>> assets_;     // null: unreadable
  std::map<std::string, std::unique_ptr<GlModel>, std::less<>> models_;    // null: unreadable
  std::unique_ptr<GlStream> stream_;
  GLuint empty_vao_ = 0;
  std::vector<ColorVertex> scratch_;
  std::vector<Item> items_;
  std::array<Material, 4> collider_materials_;
  bool show_colliders_ = false;
  Stats stats_;
};

}  // namespace zx
