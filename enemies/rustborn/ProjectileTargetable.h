#pragma once

#include <glm/vec3.hpp>

#include "enemies/rustborn/Projectile.h"

namespace Rustborn {

// A homing projectile: speeds up from rest and bends toward its target's collider (the
// player when none is set), weaving sideways by `noise`; without a target it flies straight.
class ProjectileTargetable : public Projectile {
  ZX_COMPONENT_NAMED(ProjectileTargetable, "Rustborn.ProjectileTargetable")
 public:
  float acceleration = 1.f;
  float seekPrecision = 1.3f;
  float noise = 0.f;
  float effectRadius = 5.f;
  float effectDamage = 5.f;
  float effectForce = 5.f;
  glm::vec3 dir{0.f, 0.f, 1.f};
  zx::Ref<zx::Object> targetObject;
  zx::Ref<zx::Collider> targetCollider;
  float currentSpeed = 0.f;

 protected:
  void OnEnableProjectile() override;
  void Move() override;
};

// Turns unit vector `from` toward `to` by the share `t` of the angle between them, keeping
// unit length; a zero `to` leaves `from`.
glm::vec3 SlerpDirection(const glm::vec3& from, const glm::vec3& to, float t);

}  // namespace Rustborn
