/*
 * Makes a projectile home in on a target by replacing the enabling and move steps of Projectile,
 * whose update still handles collision and expiry. Enabling resets heading and speed and falls
 * back to the player when no target is set. Each move turns the heading toward the target, then
 * turns and shifts the object along it. It must also advance lifeDistance, because the base's
 * collision test and distance limit read it.
 */
#include "enemies/rustborn/ProjectileTargetable.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "platform/core/world.h"
#include "player/FPSPlayer.h"

namespace Rustborn {

void ProjectileTargetable::describe(zx::Describe<ProjectileTargetable>& d) {
  describe_projectile(d);
  d.field("acceleration", &ProjectileTargetable::acceleration)
      .field("seekPrecision", &ProjectileTargetable::seekPrecision)
      .field("noise", &ProjectileTargetable::noise)
      .field("effectRadius", &ProjectileTargetable::effectRadius)
      .field("effectDamage", &ProjectileTargetable::effectDamage)
      .field("effectForce", &ProjectileTargetable::effectForce)
      .field("targetObject", &ProjectileTargetable::targetObject);
}

// Turns `from` toward `to` by the share `t` of the angle between them, while the length changes
// linearly: lengths 1 and 3 at t = 0.5 give half the angle and length 2. If either vector is close
// to zero it has no direction, and the other is returned.
glm::vec3 SlerpDirection(const glm::vec3& from, const glm::vec3& to, float t) {
  const float lf = glm::length(from), lt = glm::length(to);
  if (lt < 1e-6f) return from;
  if (lf < 1e-6f) return to;
  t = zx::clamp01(t);
  const glm::vec3 a = from / lf, b = to / lt;
  const float cosAngle = std::clamp(glm::dot(a, b), -1.f, 1.f);
  const float angle = std::acos(cosAngle);
  const float len = zx::lerp(lf, lt, t);
  // The general formula at the end divides by sin(angle), which nears 0 both here and for opposite
  // directions, so both cases are handled apart.
  if (angle < 1e-4f) return glm::normalize(zx::lerp(a, b, t)) * len;
  if (std::fabs(angle - glm::pi<float>()) < 1e-4f) {
    // Opposite directions: any perpendicular will do as the way round.
    glm::vec3 side = glm::cross(a, zx::kUp);
    if (glm::dot(side, side) < 1e-6f) side = glm::cross(a, glm::vec3(1, 0, 0));
    const glm::vec3 mid = glm::normalize(side);
    const float half = angle * t;
    return (a * std::cos(half) + mid * std::sin(half)) * len;
  }
  const float s = std::sin(angle);
  const glm::vec3 v = a * (std::sin((1.f - t) * angle) / s) + b * (std::sin(t * angle) / s);
  return v * len;
}

void ProjectileTargetable::OnEnableProjectile() {
  Projectile::OnEnableProjectile();
  dir = transform().forward();
  currentSpeed = 0.f;
  if (!targetObject && FPSPlayer::instance) targetObject = FPSPlayer::instance->object().ref();
  targetCollider = {};
  if (targetObject)
    if (auto* c = targetObject->get_component<zx::Collider>()) targetCollider = zx::ref_to(*c);
}

void ProjectileTargetable::Move() {
  if (!targetObject) {
    MoveStraight();
    return;
  }
  zx::Transform& t = transform();
  const float dt = world().time().delta_time();
  const glm::vec3 centre =
      targetCollider ? targetCollider->bounds().center() : targetObject->transform().position();
  // Swings between -0.5 and 0.5 every two seconds, so a `noise` of 2 shifts the aim point by up to
  // 1 unit to either side.
  const float weave = zx::ping_pong(static_cast<float>(world().time().time()), 1.f) - 0.5f;
  const glm::vec3 aim = centre + t.right() * noise * weave - t.position();
  const float m = glm::length(aim);
  // Right on the target there is no way to turn: keep the old heading.
  if (m > 1e-6f) {
    glm::vec3 a = aim / m;
    // Within one unit of the target the aim dips: a level one points about 14 degrees down.
    if (m < 1.f) a += -zx::kUp * 0.25f;
    // A target in the front half is turned to twice as fast: with dt 0.02 and seekPrecision 5, a
    // step closes 0.2 of the angle instead of 0.1.
    const float k = zx::angle_between(t.forward(), a) <= 90.f ? 2.f : 1.f;
    dir = SlerpDirection(dir, a, k * dt * seekPrecision);
  }
  t.set_rotation(zx::look_rotation(dir, zx::kUp, t.rotation()));
  currentSpeed = zx::lerp(currentSpeed, speed, dt * acceleration);
  t.set_position(t.position() + dir * currentSpeed * dt);
  lifeDistance += currentSpeed * dt;
}

}  // namespace Rustborn
