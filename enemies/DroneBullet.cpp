#include "enemies/DroneBullet.h"

#include <glm/geometric.hpp>

#include "enemies/AzuObjectPool.h"
#include "enemies/FadeOutDecals.h"
#include "enemies/PlayerDamage.h"
#include "platform/core/math.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "player/WeaponEffects.h"

void DroneBullet::describe(zx::Describe<DroneBullet>& d) {
  d.field("speed", &DroneBullet::speed)
      .field("damage", &DroneBullet::damage)
      .field("objectPoolIndex", &DroneBullet::objectPoolIndex)
      .op("deactive", &DroneBullet::deactive);
}

void DroneBullet::on_enable() {
  invoke("deactive", kLifetime);
}

// A bullet switched off early (it hit something) and fired again must get its full 5 s, not
// what was left of the earlier flight's timer.
void DroneBullet::on_disable() {
  cancel_invoke("deactive");
}

void DroneBullet::deactive() {
  object().set_active(false);
}

void DroneBullet::update() {
  zx::Transform& t = transform();
  t.set_position(t.position() + t.forward() * speed * world().time().delta_time());
}

void DroneBullet::on_trigger_enter(zx::Collider& other) {
  if (!object().active_in_scene()) return;
  zx::Object& o = other.object();
  const bool bullet = o.get_component_in_parent<DroneBullet>(true) != nullptr;
  const bool vehicle = o.compare_tag("vehicle");
  if (o.layer() == kPlayerLayer || o.layer() == kLeanLayer) {
    hurt_player_at(o, damage);
  } else if (other.is_trigger()) {
    // Pick-ups, activation spheres and the like are not in the way.
    return;
  } else if (!vehicle && !o.compare_tag("NoHitMark") && !o.compare_tag("Player") && !bullet) {
    BulletHole();
    ImpactEffects();
  }
  if (!vehicle && !bullet) object().set_active(false);
}

std::optional<zx::RaycastHit> DroneBullet::CastAhead() const {
  auto* physics = world().service<zx::Physics>();
  if (!physics) return std::nullopt;
  // The contact comes once the bullet is already in the surface; the ray starts a frame's
  // flight back, so that it meets the surface from outside.
  const zx::Transform& t = transform();
  const float back = speed * world().time().delta_time() + kRayBack;
  return physics->raycast(t.position() - t.forward() * back, t.forward(), zx::Physics::kNoLimit,
                          zx::LayerMask::everything(), zx::QueryTriggers::Ignore);
}

void DroneBullet::BulletHole() {
  if (!AzuObjectPool::instance) return;
  const std::optional<zx::RaycastHit> hit = CastAhead();
  if (!hit || !hit->collider) return;
  zx::Ref<zx::Object> decal = AzuObjectPool::instance->SpawnPooledObj(
      objectPoolIndex, hit->point + hit->normal * kDecalLift, glm::quat(1, 0, 0, 0));
  if (!decal) return;
  FadeOutDecals* fader = nullptr;
  if (zx::Transform* child = decal->transform().child(0))
    fader = child->object().get_component<FadeOutDecals>();
  if (!fader) fader = decal->get_component<FadeOutDecals>();
  if (fader) fader->InitializeDecal();
  // Flat on the surface, turned by a random angle so that holes do not all look alike.
  const glm::vec3 along = std::abs(hit->normal.y) < 0.99f ? zx::kUp : zx::kForward;
  const glm::vec3 tangent = glm::cross(glm::cross(hit->normal, along), hit->normal);
  decal->transform().set_rotation(zx::look_rotation(tangent, hit->normal));
  decal->transform().set_parent(&hit->collider->transform(), true);
  const auto angle = static_cast<float>(world().random().range(-70, 70));
  decal->transform().rotate_around(hit->point, hit->normal, angle);
}

void DroneBullet::ImpactEffects() {
  if (!WeaponEffects::instance) return;
  const std::optional<zx::RaycastHit> hit = CastAhead();
  if (!hit || !hit->collider) return;
  // The player's effects leave their bullet marks along with the impact.
  WeaponEffects::instance->ImpactEffects(hit->collider->object(), hit->point, hit->normal);
}
