#include "player/WeaponEffects.h"

#include <cmath>

#include "enemies/AzuObjectPool.h"
#include "platform/core/world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/light.h"
#include "platform/scene/scene_manager.h"

zx::Ref<WeaponEffects> WeaponEffects::instance;

void WeaponEffects::describe(zx::Describe<WeaponEffects>& d) {
  d.static_field("instance", &instance)
      .field("explosionEffect", &WeaponEffects::explosionEffect)
      .field("explosionLife", &WeaponEffects::explosionLife)
      .field("flashTime", &WeaponEffects::flashTime)
      .field("impactEffect", &WeaponEffects::impactEffect)
      .field("impactLife", &WeaponEffects::impactLife)
      .field("bulletMarkPool", &WeaponEffects::bulletMarkPool)
      .field("markOffset", &WeaponEffects::markOffset);
}

zx::Object* WeaponEffects::Spawn(const zx::TemplateRef& effect, glm::vec3 position,
                                 glm::vec3 normal, float life) {
  if (effect.empty() || !world().has_scenes()) return nullptr;
  zx::Object* o =
      world().scenes().instantiate(effect, position, zx::look_rotation(normal, zx::kUp));
  if (o) world().destroy(*o, life);
  return o;
}

void WeaponEffects::ExplosionEffect(glm::vec3 position) {
  zx::Object* o = Spawn(explosionEffect, position, zx::kUp, explosionLife);
  if (!o) return;
  // The flash is brief; the smoke and the sound outlive it.
  for (zx::Light* light : o->get_components_in_children<zx::Light>())
    world().destroy(*light, flashTime);
}

void WeaponEffects::ImpactEffects(zx::Object& hitObject, glm::vec3 point, glm::vec3 normal) {
  Spawn(impactEffect, point, normal, impactLife);
  BulletMarks(hitObject, point, normal);
}

void WeaponEffects::BulletMarks(zx::Object& hitObject, glm::vec3 point, glm::vec3 normal) {
  if (hitObject.compare_tag("NoHitMark") || !AzuObjectPool::instance) return;
  // A decal is flat in its x/z plane: its up goes along the surface normal.
  const glm::vec3 along = std::abs(normal.y) < 0.99f ? zx::kUp : zx::kForward;
  const glm::vec3 tangent = glm::cross(glm::cross(normal, along), normal);
  zx::Ref<zx::Object> mark = AzuObjectPool::instance->SpawnPooledObj(
      bulletMarkPool, point + normal * markOffset, zx::look_rotation(tangent, normal));
  // A mark on something that moves rides along with it; on the scenery it stays put, clear
  // of the scenery's scale.
  if (mark && hitObject.get_component_in_parent<zx::Rigidbody>())
    mark->transform().set_parent(&hitObject.transform(), true);
}
