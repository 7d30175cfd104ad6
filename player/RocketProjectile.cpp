/*
 * Flies a rocket at constant speed and ends it in a single blast. Launch sets the shooter, the
 * start of the flown line and the velocity; after that a raycast over each physics step, a
 * collision or the lifeTime timer leads to ExplodeAt, whichever comes first. The exploded flag is
 * shared by all three paths.
 */
#include "player/RocketProjectile.h"

#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "player/WeaponBehavior.h"
#include "player/WeaponEffects.h"
#include "player/WeaponHits.h"

void RocketProjectile::describe(zx::Describe<RocketProjectile>& d) {
  d.field("speed", &RocketProjectile::speed)
      .field("lifeTime", &RocketProjectile::lifeTime)
      .field("explosionRadius", &RocketProjectile::explosionRadius)
      .field("explosionDamage", &RocketProjectile::explosionDamage)
      .field("explosionForce", &RocketProjectile::explosionForce)
      .field("hitLayers", &RocketProjectile::hitLayers)
      .field("attacker", &RocketProjectile::attacker)
      .op("Explode", &RocketProjectile::Explode);
}

void RocketProjectile::Launch(zx::Ref<zx::Object> shooter) {
  attacker = shooter;
  auto* physics = world().service<zx::Physics>();
  if (physics && attacker) {
    for (zx::Collider* mine : object().get_components_in_children<zx::Collider>())
      for (zx::Collider* theirs : attacker->get_components_in_children<zx::Collider>())
        physics->ignore_collision(*mine, *theirs);
  }
  lastPos_ = transform().position();
  flying_ = true;
  if (auto* body = object().get_component<zx::Rigidbody>())
    body->set_velocity(transform().forward() * speed);
}

void RocketProjectile::start() {
  // A rocket already sent off by its launcher keeps that flight; one that was merely placed in the
  // scene starts here with the attacker it has.
  if (!flying_) Launch(attacker);
  invoke("Explode", lifeTime);
}

bool RocketProjectile::IsShooters(const zx::Object& o) const {
  zx::Object* shooter = attacker.get();
  return shooter && (&o == shooter || o.transform().is_child_of(shooter->transform()));
}

void RocketProjectile::fixed_update() {
  if (exploded) return;
  if (auto* body = object().get_component<zx::Rigidbody>())
    body->set_velocity(transform().forward() * speed);
  // A fast rocket can pass a thin wall between two steps; the line it flew catches that.
  const glm::vec3 now = transform().position();
  // At speed 40 a step of 0.02 s covers 0.8 units, so a wall 0.2 thick could lie wholly between
  // two positions.
  const glm::vec3 flown = now - lastPos_;
  const float length = glm::length(flown);
  auto* physics = world().service<zx::Physics>();
  // A rocket that has hardly moved has no direction to cast along, and dividing by its length
  // would spoil the ray.
  if (physics && length > 1e-5f) {
    for (const zx::RaycastHit& hit : physics->raycast_all(lastPos_, flown / length, length,
                                                          hitLayers, zx::QueryTriggers::Ignore)) {
      const zx::Object& o = hit.collider->object();
      if (IsShooters(o) || o.transform().is_child_of(transform())) continue;
      ExplodeAt(hit.point);
      return;
    }
  }
  lastPos_ = now;
}

void RocketProjectile::on_collision_enter(const zx::Collision& c) {
  if (exploded || !c.other || IsShooters(c.other->object())) return;
  ExplodeAt(c.point);
}

void RocketProjectile::Explode() {
  ExplodeAt(transform().position());
}

void RocketProjectile::ExplodeAt(glm::vec3 point) {
  if (exploded) return;
  // Set before the damage goes out, so a further contact or the pending timer finds the rocket
  // spent and cannot blast twice.
  exploded = true;
  if (apply_player_explosion(world(), point, explosionRadius, explosionDamage, explosionForce,
                             attacker) &&
      launcher)
    ++launcher->hits;
  if (WeaponEffects::instance) WeaponEffects::instance->ExplosionEffect(point);
  world().destroy(object());
}
