/*
 * Burns a fuse from the start, then sets off one blast where the grenade lies: it deals the
 * damage, credits the launcher with a hit if the blast reports one, shows the effect and removes
 * the object.
 */
#include "player/GrenadeProjectile.h"

#include "platform/core/world.h"
#include "player/WeaponBehavior.h"
#include "player/WeaponEffects.h"
#include "player/WeaponHits.h"

void GrenadeProjectile::describe(zx::Describe<GrenadeProjectile>& d) {
  d.field("fuseTime", &GrenadeProjectile::fuseTime)
      .field("explosionRadius", &GrenadeProjectile::explosionRadius)
      .field("explosionDamage", &GrenadeProjectile::explosionDamage)
      .field("explosionForce", &GrenadeProjectile::explosionForce)
      .field("attacker", &GrenadeProjectile::attacker)
      .op("Explode", &GrenadeProjectile::Explode);
}

void GrenadeProjectile::start() {
  invoke("Explode", fuseTime);
}

void GrenadeProjectile::Explode() {
  // Explode can also be called by name, so the flag keeps a second call from repeating the damage
  // and the hit.
  if (exploded) return;
  exploded = true;
  const glm::vec3 at = transform().position();
  if (apply_player_explosion(world(), at, explosionRadius, explosionDamage, explosionForce,
                             attacker) &&
      launcher)
    ++launcher->hits;
  if (WeaponEffects::instance) WeaponEffects::instance->ExplosionEffect(at);
  world().destroy(object());
}
