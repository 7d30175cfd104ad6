/*
 * Enabling the component sets off one blast: an overlap query gathers the colliders, Falloff turns
 * each offset into a share between 0 and 1, and that share scales both damage and push.
 */
#include "enemies/Explosion.h"

#include <glm/geometric.hpp>

#include "enemies/DamageInfo.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

void Explosion::describe(zx::Describe<Explosion>& d) {
  d.field("effectRadius", &Explosion::effectRadius)
      .field("effectDamage", &Explosion::effectDamage)
      .field("effectForce", &Explosion::effectForce)
      .field("effectLayers", &Explosion::effectLayers);
}

float Explosion::Falloff(const glm::vec3& offset) const {
  if (effectRadius <= 0.f) return 0.f;
  // The dot product is the squared distance; with radius 5 and an offset 3 long this gives 1 -
  // 9/25 = 0.64.
  return zx::clamp01(1.f - glm::dot(offset, offset) / (effectRadius * effectRadius));
}

void Explosion::on_enable() {
  // A blast of no size reaches nothing (and would divide by zero).
  if (effectRadius <= 0.f) return;
  auto* physics = world().service<zx::Physics>();
  if (!physics) return;
  const glm::vec3 centre = transform().position();
  for (zx::Collider* c : physics->overlap_sphere(centre, effectRadius, effectLayers)) {
    if (c->is_trigger()) continue;
    // Measured to the collider's origin, which can lie beyond the radius though its shape
    // overlaps; Falloff then clamps the share to 0.
    const glm::vec3 offset = c->transform().position() - centre;
    const float k = Falloff(offset);
    if (auto health = c->object().get_interface<IHealth>())
      health->OnDamage(DamageInfo(DamageType::Explosion, k * effectDamage, -transform().forward()));
    if (auto* body = c->object().get_component<zx::Rigidbody>())
      body->add_force(effectForce * k * glm::vec3(offset.x, 0.f, offset.z), zx::ForceMode::Impulse);
  }
}
