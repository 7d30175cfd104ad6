#pragma once

#include <glm/vec3.hpp>

#include "platform/core/math.h"
#include "platform/scene/describe.h"

class WeaponBehavior;

// A rocket: flies straight along its forward and explodes at the first thing it meets, or
// when its fuel is out.
class RocketProjectile : public zx::Component {
  ZX_COMPONENT(RocketProjectile)
 public:
  float speed = 40.f;
  float lifeTime = 6.f;
  float explosionRadius = 5.f;
  float explosionDamage = 90.f;
  float explosionForce = 15.f;
  zx::LayerMask hitLayers{~((1u << 11) | (1u << 20))};
  zx::Ref<zx::Object> attacker;
  zx::Ref<WeaponBehavior> launcher;  // counts the blast as a hit when it hurts an enemy
  bool exploded = false;

  // Sends the rocket off for `shooter`, whose own colliders it passes through.
  void Launch(zx::Ref<zx::Object> shooter);
  void start() override;
  void fixed_update() override;
  void on_collision_enter(const zx::Collision& c) override;
  void Explode();

 private:
  void ExplodeAt(glm::vec3 point);
  bool IsShooters(const zx::Object& o) const;

  glm::vec3 lastPos_{0.f};
  bool flying_ = false;
};
