#pragma once

#include <glm/glm.hpp>

#include "enemies/DamageInfo.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace zx {
class Object;
class World;
struct RaycastHit;
}  // namespace zx

// What the player's weapons do to what they hit; shared by guns, melee and explosives.
struct PlayerHit {
  int damage = 0;  // for soldiers; droids and vehicles take their own 10..14
  float force = 0.f;
  DamageType type = DamageType::Bullet;
  glm::vec3 direction{0.f, 0.f, 1.f};
  glm::vec3 attackerPos{0.f};
  zx::Ref<zx::Object> attacker;  // the player
};

// Hurts or marks what a shot hit and pushes its rigid body; true when it struck an enemy
// (a soldier, droid or vehicle) rather than scenery.
bool apply_player_hit(zx::World& world, const zx::RaycastHit& hit, const PlayerHit& shot);

// Hurts everything damageable within `radius` of `center` once, fading to nothing at the
// edge, and throws the rigid bodies there away from it; true when it hurt an enemy (a soldier,
// droid or vehicle).
bool apply_player_explosion(zx::World& world, glm::vec3 center, float radius, float damage,
                            float force, zx::Ref<zx::Object> attacker,
                            zx::LayerMask layers = zx::LayerMask::everything());

// The player core, or else the root of `from`'s hierarchy: who soldiers see as the attacker.
zx::Ref<zx::Object> player_object_for(zx::Object& from);
