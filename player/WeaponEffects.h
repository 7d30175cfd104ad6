#pragma once

#include <glm/vec3.hpp>

#include "platform/scene/describe.h"

// Shared hit effects: explosions, impacts and bullet marks.
class WeaponEffects : public zx::Component {
  ZX_COMPONENT(WeaponEffects)
 public:
  static zx::Ref<WeaponEffects> instance;

  void awake() override { instance = zx::ref_to(*this); }

  void ExplosionEffect(glm::vec3 position);
  // An impact effect and a bullet mark where a shot hit `hitObject` (the mark sticks to it).
  void ImpactEffects(zx::Object& hitObject, glm::vec3 point, glm::vec3 normal);
  void BulletMarks(zx::Object& hitObject, glm::vec3 point, glm::vec3 normal);
};
