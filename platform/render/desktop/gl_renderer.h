#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/desktop/gl_lit_shader.h"
#include "platform/render/desktop/gl_mesh.h"
#include "platform/render/desktop/gl_model.h"
#include "platform/render/desktop/gl_program.h"
#include "platform/render/desktop/gl_texture.h"
#include "platform/render/material.h"
#include "platform/render/quality.h"

namespace zx {

class World;
class Camera;
class MeshRenderer;
class Light;
class LineRenderer;
class ParticleSystem;
class Render;
class Object;

// Draws the world's 3D view with OpenGL 3.3 core: one pass per enabled camera in drawing
// order. The first camera paints the sky (with the sun, in the colours of the scene's
// Atmosphere) and gets the sun's shadow map; later ones keep the picture and draw over it.
// Lit primitives and mesh assets (content/meshes/<name>.obj), glTF models (content/models/,
// skinned on the GPU from their Skeleton's bones), materials' colour, emission and texture
// (content/textures, then content/sprites), point lights, distance fog, contact shadows under
// small objects when there is no shadow map, lines and particles. With anti-aliasing the view
// is drawn multisampled and resolved onto the target.
class GlRenderer {
 public:
  struct Stats {
    int cameras = 0;
    int meshes = 0;
    int line_segments = 0;
    int particles = 0;
    int shadow_casters = 0;
  };
  // Contact shadows drawn, nearest objects first.
  static constexpr int kMaxBlobs = 32;
  static constexpr int kMaxPointLights = LitFrame::kMaxPointLights;

  // Null with the reason when the shaders do not build on this driver.
  static std::unique_ptr<GlRenderer> create(const std::filesystem::path& content_dir,
                                            TextureCache& textures, std::string& error);
  ~GlRenderer();

  // Developer view: solid shapes for the colliders of objects that draw nothing themselves
  // (triggers stay hidden).
  void set_show_colliders(bool on) { show_colliders_ = on; }
  bool show_colliders() const { return show_colliders_; }
  // Developer view: models without their normal, emission and metal-roughness pictures,
  // whatever the quality allows.
  void set_show_surface_maps(bool on) { show_surface_maps_ = on; }

  // Shadow map size, anti-aliasing and draw distance, from the next frame on.
  void set_quality(const RenderQuality& quality);
  const RenderQuality& quality() const { return quality_; }

  // Draws into the bound framebuffer, `pixels` large. Leaves depth test and culling off.
  void draw(World& world, glm::ivec2 pixels);
  const Stats& stats() const { return stats_; }

 private:
  struct Lighting;
  struct Item {
    const GlMesh* mesh = nullptr;
    const GlModelPrimitive* primitive = nullptr;    // drawn instead of `mesh` when set
    const std::vector<glm::mat4>* bones = nullptr;  // skinned: joint matrices
    glm::mat4 model{1.f};
    const Material* material = nullptr;  // null: the default material
    const SurfaceMaps* maps = nullptr;   // a model material's extra pictures
    glm::vec4 overlay{0.f};              // the renderer's flash overlay on this surface
    glm::vec3 min{0.f}, max{0.f};        // world bounds
    const Object* object = nullptr;
  };
  struct SurfaceKey {
    const Material* material = nullptr;
    const SurfaceMaps* maps = nullptr;
    glm::vec4 overlay{0.f};
    bool operator==(const SurfaceKey&) const = default;
  };
  // One pass's programs (the plain and the skinned vertex stage) and what is already set.
  struct ProgramState {
    const GlProgram* plain;
    const GlProgram* skinned;
    const GlProgram* in_use;
    const std::vector<glm::mat4>* bones = nullptr;
    const SurfaceKey* surface = nullptr;  // null: none set on the program in use
    SurfaceKey last;
  };
  GlRenderer(std::filesystem::path content_dir, TextureCache& textures);
  bool build(std::string& error);

  Lighting gather_lighting(World& world, Render& render, const glm::vec3& eye) const;
  bool draw_shadow_map(World& world, Render& render, const Camera& camera, LitFrame& frame);
  bool ensure_shadow_map(int size);
  void free_shadow_map();
  bool ensure_targets(glm::ivec2 pixels, int samples);
  void free_targets();
  void draw_camera(World& world, Render& render, const Camera& camera, bool first,
                   const Lighting& lighting);
  void collect(const std::vector<MeshRenderer*>& renderers, const Camera& camera, World& world);
  void draw_sky(const Camera& camera, const Lighting& lighting);
  void draw_meshes(const Camera& camera, const Lighting& lighting);
  // Both passes: the item's program (plain or skinned) in use, with its bone matrices.
  const GlProgram& use_program(const Item& item, ProgramState& state);
  static void sort_for_drawing(std::vector<Item>::iterator from, std::vector<Item>::iterator to);
  void apply_surface(const GlProgram& program, const Item& item);
  // The item's triangles with whatever program is bound: the view's and the shadow map's.
  void draw_geometry(const Item& item) const;
  void draw_contact_shadows(World& world, const Camera& camera);
  void draw_lines_and_particles(Render& render, const Camera& camera);
  const GlMesh* mesh_for(const MeshRenderer& r, glm::vec3& scale);
  const GlMesh* capsule(const glm::vec3& size);
  // Model files (gl_model.cpp): one item per primitive; false when the file is bad.
  GlModel* model_for(const std::string& name);
  bool collect_model(const MeshRenderer& r, Item item);

  std::filesystem::path content_dir_;
  TextureCache& textures_;
  GlProgram lit_, sky_, unlit_, depth_, copy_, skinned_, skinned_depth_;
  std::unique_ptr<GlMesh> box_, sphere_, cylinder_, plane_;
  std::map<std::tuple<int, int, int>, std::unique_ptr<GlMesh>> capsules_;  // by size in mm
  std::map<std::string, std::unique_ptr<GlMesh>, std::less<>> assets_;     // null: unreadable
  std::map<std::string, std::unique_ptr<GlModel>, std::less<>> models_;    // null: unreadable
  std::unique_ptr<GlStream> stream_;
  GLuint empty_vao_ = 0;
  std::vector<ColorVertex> scratch_;
  std::vector<Item> items_;
  // A point light's claim to one of the shader's few slots.
  struct LightPoint {
    float score;
    glm::vec4 where;
    glm::vec3 color;
  };
  // The frame's lists, kept so that drawing a frame allocates nothing once they have grown.
  struct FrameLists {
    std::vector<Camera*> cameras;
    std::vector<MeshRenderer*> renderers, casters;
    std::vector<const Item*> blob_casters;
    std::vector<Light*> lights;
    std::vector<LightPoint> points;
    std::vector<LineRenderer*> lines;
    std::vector<ParticleSystem*> particle_systems;
  };
  mutable FrameLists frame_lists_;  // gathering the lights is const but fills its list
  std::array<Material, 4> collider_materials_;
  bool show_colliders_ = false;
  bool show_surface_maps_ = true;
  RenderQuality quality_;
  GLuint shadow_fbo_ = 0, shadow_texture_ = 0;
  int shadow_size_ = 0;
  GLuint msaa_fbo_ = 0, msaa_color_ = 0, msaa_depth_ = 0, resolve_fbo_ = 0, resolve_texture_ = 0;
  glm::ivec2 target_size_{0};
  int target_samples_ = 0;
  Stats stats_;
};

}  // namespace zx
