#pragma once

#include <glm/vec3.hpp>

#include "platform/scene/describe.h"

// Shared hit effects: explosions, impacts and bullet marks.
class WeaponEffects : public zx::Component {
  ZX_COMPONENT(WeaponEffects)
 public:
  static zx::Ref<WeaponEffects> instance;

  zx::TemplateRef explosionEffect;  // particles, a light and a sound
  float explosionLife = 3.f;        // seconds before the explosion object goes
  float flashTime = 0.15f;          // seconds its light stays on
  zx::TemplateRef impactEffect;
  float impactLife = 1.f;
  int bulletMarkPool = 0;    // the decal pool's list that holds bullet holes
  float markOffset = 0.01f;  // lifts a mark off the surface so it does not flicker

  void awake() override { instance = zx::ref_to(*this); }

  void ExplosionEffect(glm::vec3 position);
  // An impact effect and a bullet mark where a shot hit `hitObject` (the mark sticks to it).
  void ImpactEffects(zx::Object& hitObject, glm::vec3 point, glm::vec3 normal);
  void BulletMarks(zx::Object& hitObject, glm::vec3 point, glm::vec3 normal);

 private:
  zx::Object* Spawn(const zx::TemplateRef& effect, glm::vec3 position, glm::vec3 normal,
                    float life);
};
