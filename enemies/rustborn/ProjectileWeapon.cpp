#include "enemies/rustborn/ProjectileWeapon.h"

#include "platform/core/world.h"
#include "platform/scene/scene_manager.h"

namespace Rustborn {

void ProjectileWeapon::describe(zx::Describe<ProjectileWeapon>& d) {
  describe_weapon(d);
  d.field("projectile", &ProjectileWeapon::projectile);
}

zx::Routine ProjectileWeapon::FireRoutine() {
  Launch();
  co_return;
}

zx::Object* ProjectileWeapon::Launch() {
  const zx::Transform& from = WeaponTransform();
  for (zx::Ref<zx::Object>& p : pool)
    if (p && !p->active_self()) {
      p->transform().set_position_and_rotation(from.position(), from.rotation());
      p->set_active(true);
      return p.get();
    }
  if (!projectile || !world().has_scenes()) return nullptr;
  // Made at the muzzle, outside the droid, so that it flies on when the droid is gone.
  zx::Object* made = world().scenes().instantiate(projectile, from.position(), from.rotation());
  if (made) pool.push_back(made->ref());
  return made;
}

}  // namespace Rustborn
