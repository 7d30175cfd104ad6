/*
 * Turns what a physics query found into damage, marks and pushes. A single ray hit goes through
 * apply_player_hit, which tries the kinds of health in a fixed order and falls back to an impact
 * effect on scenery. A blast goes through apply_player_explosion, which first gathers its victims
 * and bodies and only then hurts and pushes them. Both send droids through hurt_droid, and both
 * keep handles rather than bare pointers across the damage calls, since a death may destroy what
 * they point at.
 */
#include "player/WeaponHits.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "enemies/CharacterDamage.h"
#include "enemies/DroidHealth.h"
#include "enemies/EnemyVehicleHealth.h"
#include "enemies/LocationDamage.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "player/FPSPlayer.h"
#include "player/WeaponEffects.h"

namespace {

// Droids and vehicles take a light, random hit whatever the weapon.
float light_hit(zx::World& world) {
  return static_cast<float>(world.random().range(10, 15));
}

// A kill counts once: only the hit that takes the droid from alive to dead reports it.
void hurt_droid(DroidHealth& droid, float amount, DamageType type) {
  // Read before OnDamage, since afterwards a fresh kill looks the same as a hit on a droid already
  // dead. When several pellets land on one droid, the one that brings health to 0 or below calls
  // CallDeath; the next finds was_alive false.
  const bool was_alive = droid.health > 0.f;
  droid.OnDamage(DamageInfo(amount, type));
  if (was_alive && droid.health <= 0.f && droid._char) droid._char->CallDeath();
}

zx::Ref<zx::Rigidbody> body_ref(zx::Rigidbody* body) {
  return body ? zx::ref_to(*body) : zx::Ref<zx::Rigidbody>{};
}

}  // namespace

// An FPSPlayer above `from` wins over the shared instance, and the root is used only when there is
// neither.
zx::Ref<zx::Object> player_object_for(zx::Object& from) {
  if (FPSPlayer* p = from.get_component_in_parent<FPSPlayer>(true)) return p->object().ref();
  if (FPSPlayer::instance) return FPSPlayer::instance->object().ref();
  return from.transform().root()->object().ref();
}

bool apply_player_hit(zx::World& world, const zx::RaycastHit& hit, const PlayerHit& shot) {
  if (!hit.collider) return false;
  zx::Object& o = hit.collider->object();
  // Taken as a handle before any damage is dealt: if the hit destroys the body, the check before
  // the push below sees an empty handle.
  const zx::Ref<zx::Rigidbody> body = body_ref(hit.rigidbody());
  const bool explosive = shot.type == DamageType::Explosion;
  const auto damage = static_cast<float>(shot.damage);

  bool struck = true;
  // The order decides who takes the hit. A body part is looked for only on the struck object
  // itself and comes before the soldier above it, so a collider with its own LocationDamage passes
  // the hit to that part and not straight to CharacterDamage.
  if (DroidHealth* droid = o.get_component_in_parent<DroidHealth>()) {
    hurt_droid(*droid, light_hit(world), shot.type);
  } else if (EnemyVehicleHealth* vehicle = o.get_component_in_parent<EnemyVehicleHealth>()) {
    vehicle->ApplyDamage(light_hit(world));
  } else if (LocationDamage* part = o.get_component<LocationDamage>()) {
    part->ApplyDamage(damage, shot.direction, shot.attackerPos, shot.attacker, true, explosive);
  } else if (CharacterDamage* soldier = o.get_component_in_parent<CharacterDamage>()) {
    soldier->ApplyDamage(damage, shot.direction, shot.attackerPos, shot.attacker, true, explosive,
                         body, shot.force);
  } else {
    struck = false;
    if (WeaponEffects::instance) WeaponEffects::instance->ImpactEffects(o, hit.point, hit.normal);
  }

  // Scenery is pushed too, not just enemies. Kinematic bodies are left out because impulses do not
  // move them.
  if (body && !body->is_kinematic() && shot.force > 0.f)
    body->add_force_at_position(shot.direction * shot.force, hit.point, zx::ForceMode::Impulse);
  return struck;
}

bool apply_player_explosion(zx::World& world, glm::vec3 center, float radius, float damage,
                            float force, zx::Ref<zx::Object> attacker, zx::LayerMask layers) {
  auto* physics = world.service<zx::Physics>();
  // The strength below divides by the radius, so zero or less must stop here.
  if (!physics || radius <= 0.f) return false;

  // One entry per thing hurt, at the strength of its nearest collider: a soldier's many body
  // parts must not multiply the blast.
  struct Victim {
    zx::Ref<zx::Component> health;  // handles: a death below may destroy a later entry
    float strength;
    glm::vec3 toward;
    zx::Ref<zx::Rigidbody> body;
  };
  std::vector<Victim> victims;
  std::vector<zx::Rigidbody*> bodies;

  for (zx::Collider* c :
       physics->overlap_sphere(center, radius, layers, zx::QueryTriggers::Ignore)) {
    zx::Object& o = c->object();
    const zx::Bounds b = c->bounds();
    // The closest point of the collider's bounding box, or the center itself when it lies inside
    // the box, which gives full strength. With radius 5 and a box 2 away, strength is 1 - 2/5 =
    // 0.6, so 100 damage becomes 60.
    const glm::vec3 nearest = glm::clamp(center, b.min, b.max);
    const float strength = zx::clamp01(1.f - glm::length(nearest - center) / radius);
    const glm::vec3 away = b.center() - center;
    // Normalizing a zero-length vector would give NaN, so a box centered on the blast is thrown
    // upwards.
    const glm::vec3 toward = glm::length(away) > 1e-4f ? glm::normalize(away) : zx::kUp;

    // Body parts are not asked for: a soldier is found through the CharacterDamage above them,
    // which lets all its colliders share one entry. The player is a victim here as well.
    zx::Component* health = o.get_component_in_parent<DroidHealth>();
    if (!health) health = o.get_component_in_parent<EnemyVehicleHealth>();
    if (!health) health = o.get_component_in_parent<CharacterDamage>();
    if (!health) health = o.get_component_in_parent<FPSPlayer>();
    zx::Rigidbody* body = c->attached_rigidbody();
    if (health) {
      const Victim mine{health->ref(), strength, toward, body_ref(body)};
      auto it = std::find_if(victims.begin(), victims.end(),
                             [&](const Victim& v) { return v.health.get() == health; });
      // The whole entry is replaced, so direction and body come from the same collider as the
      // strength. Parts at 0.3 and then 0.6 leave one entry at 0.6.
      if (it == victims.end())
        victims.push_back(mine);
      else if (strength > it->strength)
        *it = mine;
    }
    if (body && !body->is_kinematic() &&
        std::find(bodies.begin(), bodies.end(), body) == bodies.end())
      bodies.push_back(body);
  }

  // Bare pointers will do while gathering, as nothing is hurt yet; from here on deaths may destroy
  // bodies, so they become handles.
  std::vector<zx::Ref<zx::Rigidbody>> pushed;
  for (zx::Rigidbody* b : bodies) pushed.push_back(zx::ref_to(*b));

  bool struck = false;
  for (const Victim& v : victims) {
    zx::Component* handle = v.health.get();
    if (!handle) continue;
    const float amount = damage * v.strength;
    // Something exactly at the edge has strength 0: it is not hurt and does not count as struck.
    if (amount <= 0.f) continue;
    if (auto* droid = dynamic_cast<DroidHealth*>(handle)) {
      hurt_droid(*droid, amount, DamageType::Explosion);
      struck = true;
    } else if (auto* vehicle = dynamic_cast<EnemyVehicleHealth*>(handle)) {
      vehicle->ApplyDamage(amount);
      struck = true;
    } else if (auto* soldier = dynamic_cast<CharacterDamage*>(handle)) {
      soldier->ApplyDamage(amount, v.toward, center, attacker, true, true, v.body, force);
      struck = true;
    } else if (auto* player = dynamic_cast<FPSPlayer*>(handle)) {
      // The player is hurt by the blast, but struck stays as it was, since the result reports
      // enemies only.
      player->ApplyDamage(amount, {}, false);
    }
  }
  for (auto& b : pushed)
    if (b) b->add_explosion_force(force, center, radius, 1.f, zx::ForceMode::Impulse);
  return struck;
}
