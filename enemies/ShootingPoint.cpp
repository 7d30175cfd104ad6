/*
 * Enabling takes an effect from the ObjToSpawn pool, places it at the muzzle and turns it towards
 * the point under the screen's centre, while the animator is switched along with the component.
 */
#include "enemies/ShootingPoint.h"

#include "platform/core/math.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "platform/scene/scene_manager.h"

void ShootingPoint::describe(zx::Describe<ShootingPoint>& d) {
  d.field("WeaponAnimator", &ShootingPoint::WeaponAnimator)
      .field("ParticleToSpawnPrefab", &ShootingPoint::ParticleToSpawnPrefab)
      .field("ObjToSpawn", &ShootingPoint::ObjToSpawn);
}

zx::Object* ShootingPoint::TakeEffect() {
  for (zx::Ref<zx::Object>& o : ObjToSpawn)
    if (o && !o->active_self()) {
      o->set_active(true);
      return o.get();
    }
  // Reached when no pooled effect is free, as those left are gone or still showing; the new one
  // joins the pool and can be reused once it is switched off.
  if (!ParticleToSpawnPrefab || !world().has_scenes()) return nullptr;
  zx::Object* made = world().scenes().instantiate(ParticleToSpawnPrefab);
  if (made) ObjToSpawn.push_back(made->ref());
  return made;
}

void ShootingPoint::on_enable() {
  if (WeaponAnimator) WeaponAnimator->set_enabled(true);
  zx::Object* effect = TakeEffect();
  if (!effect) return;
  // Set first, because the muzzle's own direction is what remains when there is no camera, no
  // physics or no hit.
  effect->transform().set_position_and_rotation(transform().position(), transform().rotation());
  const zx::Camera* cam = zx::Camera::main(world());
  auto* physics = world().service<zx::Physics>();
  if (!cam || !physics) return;
  const zx::Camera::Ray ray = cam->viewport_point_to_ray({0.5f, 0.5f});
  if (auto hit = physics->raycast(ray.origin, ray.direction, kAimRayLength))
    effect->transform().look_at(hit->point);
}

void ShootingPoint::on_disable() {
  if (WeaponAnimator) WeaponAnimator->set_enabled(false);
}
