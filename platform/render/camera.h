#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/core/math.h"
#include "platform/scene/describe.h"

namespace zx {

class World;

// A perspective view from its object's transform (forward is the object's forward; scale is
// ignored). The aspect follows the screen of the world's Render service, or the headless
// default screen when there is none. Screen points count pixels from the bottom-left.
class Camera final : public Component {
  ZX_COMPONENT(Camera)
 public:
  struct Ray {
    glm::vec3 origin{0.f};
    glm::vec3 direction{0.f, 0.f, 1.f};  // unit length
    glm::vec3 point(float distance) const { return origin + direction * distance; }
  };

  static constexpr int kLayers = 32;

  float field_of_view = 60.f;  // vertical, degrees
  float near_clip = 0.3f;
  float far_clip = 1000.f;
  // One distance per layer beyond which that layer is not drawn; 0 uses far_clip.
  std::vector<float> layer_cull_distances = std::vector<float>(kLayers, 0.f);
  LayerMask culling_mask = LayerMask::everything();
  float depth = 0.f;  // cameras draw in increasing depth
  Color clear_color{0.f, 0.f, 0.f, 1.f};

  // The enabled camera on the first active object tagged "MainCamera", if any.
  static Camera* main(const World& world);

  float aspect() const;
  glm::vec2 pixel_size() const;
  float cull_distance(int layer) const;

  // World to eye space for a drawer (eye space looks down -z, as clip-space projections
  // expect; this mirrors the world, so front faces wind the other way).
  glm::mat4 view_matrix() const;
  glm::mat4 projection_matrix() const;
  glm::mat4 view_projection_matrix() const { return projection_matrix() * view_matrix(); }

  // A ray from the near plane through the pixel.
  Ray screen_point_to_ray(const glm::vec2& pixel) const;
  // x, y in pixels; z is the distance along the camera's forward.
  glm::vec3 world_to_screen_point(const glm::vec3& world) const;
  // The inverse: the point at distance z along the forward that shows at pixel (x, y).
  glm::vec3 screen_to_world_point(const glm::vec3& screen) const;
  // The same on a viewport of 0..1 in each axis.
  glm::vec3 world_to_viewport_point(const glm::vec3& world) const;
  glm::vec3 viewport_to_world_point(const glm::vec3& viewport) const;
  Ray viewport_point_to_ray(const glm::vec2& viewport) const;

  void awake() override;

 private:
  // The direction through a viewport point, in the camera's frame, scaled so its z is 1.
  glm::vec3 eye_direction(const glm::vec2& viewport) const;
};

}  // namespace zx
