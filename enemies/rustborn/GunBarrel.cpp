/*
 * Turns one shot of a gatling into a ray and deals its damage. Shoot plays the effects, spreads
 * the ray, passes over hits that don't count and gives the first one left to Hurt, which picks the
 * kind of damage by what the struck object or its parents carry. CanBeHurt looks for the same
 * three receivers as Hurt, so a new kind of receiver has to be added to both.
 */
#include "enemies/rustborn/GunBarrel.h"

#include <glm/geometric.hpp>

#include "enemies/DamageInfo.h"
#include "enemies/LeanColliderDamage.h"
#include "enemies/rustborn/GatlingWeapon.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "player/FPSPlayer.h"

namespace Rustborn {

namespace {

bool CanBeHurt(zx::Object& o) {
  return o.get_component<LeanColliderDamage>() || o.get_component_in_parent<FPSPlayer>() ||
         o.get_component_in_parent<IHealth>();
}

void Hurt(zx::Object& o, const zx::RaycastHit& hit, const glm::vec3& direction,
          const GatlingWeapon& weapon) {
  zx::Random& random = o.world().random();
  const auto playerDamage = [&] {
    return static_cast<float>(
        random.range(GatlingWeapon::kPlayerDamageMin, GatlingWeapon::kPlayerDamageMax + 1));
  };
  // The lean collider is looked for first and the branches exclude each other, so an object that
  // has one and also sits under an FPSPlayer is hurt once.
  if (auto* lean = o.get_component<LeanColliderDamage>()) {
    lean->ApplyDamage(playerDamage());
    if (lean->FPSPlayerComponent) lean->FPSPlayerComponent->PainFadeCall();
  } else if (auto* player = o.get_component_in_parent<FPSPlayer>()) {
    player->ApplyDamage(playerDamage());
    player->PainFadeCall();
  } else if (auto* health = o.get_component_in_parent<IHealth>()) {
    DamageInfo info(weapon.damagePerShot, DamageType::Bullet);
    info.point = hit.point;
    info.direction = direction;
    health->OnDamage(info);
  }
}

}  // namespace

// Dividing a point near the centre by its tiny length would give a meaningless direction, so such
// draws are repeated, and after 16 of them kForward is returned.
glm::vec3 RandomUnitVector(zx::Random& random) {
  // A point drawn inside the ball, pushed out to its surface; the centre has no direction.
  for (int tries = 0; tries < 16; ++tries) {
    const glm::vec3 v = random.inside_unit_sphere();
    const float length = glm::length(v);
    if (length > 1e-4f) return v / length;
  }
  return zx::kForward;
}

void GunBarrel::describe(zx::Describe<GunBarrel>& d) {
  d.field("muzzleEffect", &GunBarrel::muzzleEffect)
      .field("shotSource", &GunBarrel::shotSource)
      .field("shotClip", &GunBarrel::shotClip);
}

bool GunBarrel::Shoot(const GatlingWeapon& weapon) {
  if (muzzleEffect) muzzleEffect->play();
  if (shotSource && shotClip) shotSource->play_one_shot(shotClip);

  // The effect and sound above have already played, so a world without physics still shows the
  // shot but reports no hit.
  auto* physics = world().service<zx::Physics>();
  if (!physics) return false;
  const glm::vec3 origin = transform().position();
  const glm::vec3 forward = transform().forward();
  // The random part has length `offset`, so 0.05 tilts the ray by at most about 2.9 degrees. With
  // an offset near 1 it can cancel `forward`, hence the length test before normalizing.
  glm::vec3 direction = forward + RandomUnitVector(world().random()) * weapon.offset;
  direction = glm::length(direction) > 1e-4f ? glm::normalize(direction) : forward;
  const zx::Transform* droid = weapon.transform().root();
  // The first hit that passes both tests ends the shot, so the order of this list decides what is
  // struck.
  for (const zx::RaycastHit& hit :
       physics->raycast_all(origin, direction, weapon.rangeMax, weapon.hitLayers)) {
    zx::Object& o = hit.collider->object();
    if (o.transform().is_child_of(*droid)) continue;
    if (hit.collider->is_trigger() && !CanBeHurt(o)) continue;
    Hurt(o, hit, direction, weapon);
    return true;
  }
  return false;
}

}  // namespace Rustborn
