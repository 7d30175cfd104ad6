/*
 * Decides by distance and angle alone whether bounds can be seen from a transform; no ray is cast,
 * so a wall in between does not hide the target.
 */
#include "enemies/rustborn/Sight.h"

#include <glm/geometric.hpp>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace Rustborn {

bool IsVisible(const zx::Transform& from, const zx::Bounds& bounds, float fov, float rangeMin,
               float rangeMax) {
  const glm::vec3 origin = from.position();
  const glm::vec3 d = bounds.center() - origin;
  const float distance = glm::length(d);
  if (distance > rangeMax || distance < rangeMin) return false;

  const glm::vec3 forward = from.forward();
  // The cone is split evenly about the forward axis: a fov of 60 accepts angles below 30, and
  // exactly 30 fails.
  const float halfFov = fov * 0.5f;
  if (zx::angle_between(forward, d) < halfFov) return true;
  if (zx::angle_between(forward, {d.x, bounds.top() - origin.y, d.z}) < halfFov) return true;
  return zx::angle_between(forward, {d.x, bounds.bottom() - origin.y, d.z}) < halfFov;
}

zx::Bounds TargetBounds(const zx::Object& target) {
  if (const auto* collider = target.get_component<zx::Collider>()) return collider->bounds();
  const glm::vec3 p = target.transform().position();
  return {p, p};
}

}  // namespace Rustborn
