#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/core/world.h"
#include "platform/render/screen.h"

namespace zx {

class Camera;
class MeshRenderer;
class LineRenderer;
class ParticleSystem;
class Light;

// What a drawer draws: the cameras and what each of them sees, lines, particles and lights
// of the objects active in the scene, and the screen. Headless runs use the same lists, so
// tests can read what would be on screen.
class Render : public Service {
 public:
  explicit Render(World& world) : world_(world) {}

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }

  Camera* main_camera() const;
  // Enabled cameras in drawing order: increasing depth, then creation order.
  std::vector<Camera*> cameras() const;
  // Enabled renderers, lines, particle systems and lights, in creation order.
  std::vector<MeshRenderer*> renderers() const;
  std::vector<LineRenderer*> lines() const;
  std::vector<ParticleSystem*> particle_systems() const;
  std::vector<Light*> lights() const;
  // The same lists into the caller's own, emptied first: the drawer keeps them between frames.
  void cameras(std::vector<Camera*>& out) const;
  void renderers(std::vector<MeshRenderer*>& out) const;
  void lines(std::vector<LineRenderer*>& out) const;
  void particle_systems(std::vector<ParticleSystem*>& out) const;
  void lights(std::vector<Light*>& out) const;

  // The renderers the camera draws: on a layer of its culling mask, inside its view, and no
  // farther than the layer's culling distance (measured to the nearest point of their bounds,
  // so a large floor does not vanish while its middle is far away).
  std::vector<MeshRenderer*> visible_renderers(const Camera& camera) const;
  void visible_renderers(const Camera& camera, std::vector<MeshRenderer*>& out) const;
  static bool sees(const Camera& camera, const MeshRenderer& renderer);

 private:
  static bool sees(const Camera& camera, const glm::mat4& view_projection,
                   const MeshRenderer& renderer);

  World& world_;
  Screen screen_;
};

// The screen of the world's Render service, or the headless default screen without one.
const Screen& screen_of(const World& world);

}  // namespace zx
