/*
 * Converts between world, viewport and pixel coordinates for a camera that looks along its
 * object's +z axis. Viewport points run from (0, 0) at the bottom left to (1, 1) at the top right,
 * and pixel variants only scale them by the screen size. `eye_direction` drives the conversions
 * into the world, and the view and projection matrices drive the way back.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/render/render.h"

namespace zx {

void Camera::describe(Describe<Camera>& d) {
  d.field("field_of_view", &Camera::field_of_view)
      .field("near_clip", &Camera::near_clip)
      .field("far_clip", &Camera::far_clip)
      .field("layer_cull_distances", &Camera::layer_cull_distances)
      .field("culling_mask", &Camera::culling_mask)
      .field("depth", &Camera::depth)
      .field("clear_color", &Camera::clear_color);
}

// Takes the first enabled camera in the order found, without looking at `depth`; null if there is
// none.
Camera* Camera::main(const World& world) {
  for (Object* o : world.find_all_with_tag("MainCamera"))
    for (Camera* c : o->get_components<Camera>())
      if (c->enabled()) return c;
  return nullptr;
}

void Camera::awake() {
  // Content may list fewer layers than there are; the rest fall back to far_clip.
  layer_cull_distances.resize(kLayers, 0.f);
}

float Camera::aspect() const {
  return screen_of(world()).aspect();
}

glm::vec2 Camera::pixel_size() const {
  const Screen& s = screen_of(world());
  return {static_cast<float>(s.width()), static_cast<float>(s.height())};
}

// A layer can only shorten the view: with far_clip 1000, 200 gives 200, while 0, 5000 or an
// unknown layer gives 1000.
float Camera::cull_distance(int layer) const {
  if (layer >= 0 && static_cast<size_t>(layer) < layer_cull_distances.size()) {
    const float d = layer_cull_distances[static_cast<size_t>(layer)];
    if (d > 0.f) return std::min(d, far_clip);
  }
  return far_clip;
}

glm::mat4 Camera::view_matrix() const {
  const Transform& t = transform();
  const glm::mat4 camera_to_world =
      glm::translate(glm::mat4(1.f), t.position()) * glm::mat4_cast(t.rotation());
  // OpenGL's eye looks along -z, so z is flipped after the inverse. The object's scale is left out
  // on purpose of a rigid view.
  return glm::scale(glm::mat4(1.f), glm::vec3(1.f, 1.f, -1.f)) * glm::inverse(camera_to_world);
}

glm::mat4 Camera::projection_matrix() const {
  return glm::perspective(glm::radians(field_of_view), aspect(), near_clip, far_clip);
}

// Not normalised: z stays 1, so multiplying by a depth lands on the plane that far ahead. At a 90
// degree field of view the top centre gives (0, 1, 1).
glm::vec3 Camera::eye_direction(const glm::vec2& viewport) const {
  const float half_height = std::tan(glm::radians(field_of_view) * 0.5f);
  const float half_width = half_height * aspect();
  return {(viewport.x * 2.f - 1.f) * half_width, (viewport.y * 2.f - 1.f) * half_height, 1.f};
}

Camera::Ray Camera::viewport_point_to_ray(const glm::vec2& viewport) const {
  const glm::vec3 eye = eye_direction(viewport);
  const Transform& t = transform();
  const glm::quat rotation = t.rotation();
  Ray ray;
  // As z is 1, the ray starts on the near plane, not at the eye.
  ray.origin = t.position() + rotation * (eye * near_clip);
  ray.direction = glm::normalize(rotation * eye);
  return ray;
}

Camera::Ray Camera::screen_point_to_ray(const glm::vec2& pixel) const {
  return viewport_point_to_ray(pixel / pixel_size());
}

glm::vec3 Camera::world_to_viewport_point(const glm::vec3& world) const {
  const Transform& t = transform();
  const glm::vec4 clip = view_projection_matrix() * glm::vec4(world, 1.f);
  // Returned as z: metres along the view direction, negative behind the eye. Callers need that
  // sign, because x and y alone can look valid for a point behind.
  const float forward = glm::dot(world - t.position(), t.forward());
  // A point on the eye's plane has no projection; put it at the centre rather than divide by 0.
  if (std::fabs(clip.w) < 1e-12f) return {0.5f, 0.5f, forward};
  const glm::vec2 ndc = glm::vec2(clip) / clip.w;
  return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, forward};
}

glm::vec3 Camera::world_to_screen_point(const glm::vec3& world) const {
  const glm::vec3 v = world_to_viewport_point(world);
  const glm::vec2 size = pixel_size();
  return {v.x * size.x, v.y * size.y, v.z};
}

// Reverses `world_to_viewport_point`, with z again the depth along the view direction, not the
// distance from the eye.
glm::vec3 Camera::viewport_to_world_point(const glm::vec3& viewport) const {
  const Transform& t = transform();
  return t.position() + t.rotation() * (eye_direction(glm::vec2(viewport)) * viewport.z);
}

glm::vec3 Camera::screen_to_world_point(const glm::vec3& screen) const {
  const glm::vec2 size = pixel_size();
  return viewport_to_world_point({screen.x / size.x, screen.y / size.y, screen.z});
}

}  // namespace zx
