/*
 * Runs a pooled projectile from its enabling to its switching off. Enabling resets the flight
 * state; update then moves it, tests for a collision and checks its time and distance, and
 * whichever ends the flight starts Explode. From there `collided` holds update still while the
 * routine waits for the particles, and the object is deactivated last, ready for its next
 * enabling.
 */
#include "enemies/rustborn/Projectile.h"

#include "enemies/PlayerDamage.h"
#include "platform/core/world.h"
#include "platform/scene/scene_manager.h"

namespace Rustborn {

void Projectile::describe(zx::Describe<Projectile>& d) {
  describe_projectile(d);
}

std::vector<zx::ParticleSystem*> Projectile::Particles() const {
  if (!particleEffect) return {};
  return particleEffect->get_components_in_children<zx::ParticleSystem>(true);
}

void Projectile::on_enable() {
  OnEnableProjectile();
}

void Projectile::OnEnableProjectile() {
  if (auto* a = object().get_component<zx::AudioSource>()) PlayFireImpact = zx::ref_to(*a);
  if (auto* r = object().get_component<zx::MeshRenderer>()) rn = zx::ref_to(*r);
  spawnTime = static_cast<float>(world().time().time());
  lifeDistance = 0.f;
  // Left true from the last flight, this would stop update before it moved anything.
  collided = false;
  hit = {};
  if (rn) rn->set_enabled(true);
  if (particleEffect) {
    particleEffect->set_active(true);
    for (zx::ParticleSystem* p : Particles()) {
      p->loop = true;
      p->play();
    }
  }
}

void Projectile::update() {
  if (collided) return;
  Move();
  CollisionTest();
  if (collided) return;
  const float now = static_cast<float>(world().time().time());
  // With the default speed of 10 and lifeTime of 0.5, time runs out after about 5 units, long
  // before `dist` matters.
  if (now - spawnTime >= lifeTime || lifeDistance > dist) start_routine(Explode());
}

void Projectile::Move() {
  MoveStraight();
}

void Projectile::MoveStraight() {
  const float step = speed * world().time().delta_time();
  transform().set_position(transform().position() + transform().forward() * step);
  lifeDistance += step;
}

void Projectile::CollisionTest() {
  if (lifeDistance < kFreeFlight) return;
  auto* physics = world().service<zx::Physics>();
  if (!physics) return;
  collided = false;
  for (zx::Collider* c : physics->overlap_sphere(transform().position(), radius, HitLayers())) {
    // The loop doesn't stop at a match, so with several solid colliders in reach the last one
    // listed becomes `hit`.
    if (c->is_trigger()) continue;
    hit = zx::ref_to(*c);
    collided = true;
  }
  if (collided) start_routine(Explode());
}

zx::Routine Projectile::Explode() {
  // Needed when time or distance ran out: update would otherwise start another Explode in each
  // frame of the wait below.
  collided = true;
  if (rn) rn->set_enabled(false);
  // A particle system that kept looping would hold the wait below until kMaxExplosionTime.
  for (zx::ParticleSystem* p : Particles()) p->loop = false;

  zx::Object* explosion = nullptr;
  if (explosionPrefab && world().has_scenes()) {
    zx::Transform& t = transform();
    // The overlap test gives a collider but no contact point, so a short ray ahead looks for the
    // surface and its normal. When it finds none, the explosion takes the projectile's own place
    // and rotation.
    std::optional<zx::RaycastHit> ray;
    if (auto* physics = world().service<zx::Physics>())
      ray = physics->raycast(t.position(), t.forward(), radius, HitLayers());
    if (ray)
      explosion = world().scenes().instantiate(explosionPrefab, ray->point,
                                               zx::look_rotation(ray->normal, zx::kUp));
    else
      explosion = world().scenes().instantiate(explosionPrefab, t.position(), t.rotation());
  }
  // `hit` is empty when the flight just ran out, so then there is no impact sound and no damage.
  if (zx::Collider* touched = hit.get()) {
    if (PlayFireImpact) PlayFireImpact->play();
    if (explosion) explosion->transform().set_parent(&touched->transform());
    const auto damage =
        static_cast<float>(world().random().range(kPlayerDamageMin, kPlayerDamageMax + 1));
    hurt_player_at(touched->object(), damage);
  }
  const float started = static_cast<float>(world().time().time());
  while (true) {
    const bool effectDone = !particleEffect || !particleEffect->active_in_scene() || [&] {
      for (zx::ParticleSystem* p : Particles())
        if (p->is_alive()) return false;
      return true;
    }();
    if (effectDone || world().time().time() - started >= kMaxExplosionTime) break;
    co_await zx::next_frame();
  }
  object().set_active(false);
}

}  // namespace Rustborn
