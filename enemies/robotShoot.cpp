/*
 * Fires bullets from a small pool that grows on demand. Enabling the gun calls Fire(), which
 * relaunches an idle bullet or has MakeBullet() add one. start() puts the first, idle bullet into
 * the pool.
 */
#include "enemies/robotShoot.h"

#include "platform/core/math.h"
#include "platform/core/world.h"
#include "platform/scene/scene_manager.h"

void robotShoot::describe(zx::Describe<robotShoot>& d) {
  d.field("IsPlayer", &robotShoot::IsPlayer)
      .field("BulletPrefab", &robotShoot::BulletPrefab)
      .field("Target", &robotShoot::Target)
      .field("count", &robotShoot::count)
      .op("Fire", &robotShoot::Fire);
}

void robotShoot::FindTarget() {
  // A target set beforehand is kept, and a gun marked IsPlayer does not look for one.
  if (IsPlayer || Target) return;
  if (zx::Object* player = world().find_with_tag("Player")) Target = player->ref();
}

void robotShoot::awake() {
  FindTarget();
}

void robotShoot::start() {
  FindTarget();
  if (Bullets.empty())
    if (zx::Object* b = MakeBullet(false)) Bullets.push_back(b->ref());
}

void robotShoot::on_enable() {
  Fire();
}

zx::Object* robotShoot::MakeBullet(bool active) {
  if (!BulletPrefab || !world().has_scenes()) return nullptr;
  // Not under the gun: a bullet flies on when the gun is switched off again.
  zx::Object* b =
      world().scenes().instantiate(BulletPrefab, transform().position(), transform().rotation());
  if (b) {
    // Aim before switching on, so the bullet wakes already facing its target.
    Aim(*b);
    b->set_active(active);
  }
  return b;
}

void robotShoot::Aim(zx::Object& bullet) const {
  bullet.transform().set_position(transform().position());
  if (Target) {
    const glm::vec3 to = Target->transform().position() - transform().position();
    bullet.transform().set_rotation(zx::look_rotation(to, zx::kUp, transform().rotation()));
  }
}

void robotShoot::Fire() {
  // The count stays above 0 only if bullets are flying and none is idle. With three flying it ends
  // at 3 and a fourth is made; an idle one resets it to 0.
  count = 0;
  for (zx::Ref<zx::Object>& b : Bullets) {
    if (!b) continue;
    if (b->active_self()) {
      ++count;
      continue;
    }
    Aim(*b);
    b->set_active(true);
    count = 0;
    break;
  }
  if (count > 0)
    if (zx::Object* b = MakeBullet(true)) Bullets.push_back(b->ref());
}
