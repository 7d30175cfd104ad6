#include "player/WeaponEffects.h"

zx::Ref<WeaponEffects> WeaponEffects::instance;

void WeaponEffects::describe(zx::Describe<WeaponEffects>& d) {
  d.static_field("instance", &instance);
}

void WeaponEffects::ExplosionEffect(glm::vec3) {}
void WeaponEffects::ImpactEffects(zx::Object&, glm::vec3, glm::vec3) {}
void WeaponEffects::BulletMarks(zx::Object&, glm::vec3, glm::vec3) {}
