#pragma once

#include <vector>

#include "enemies/rustborn/WeaponAI.h"
#include "platform/core/assets.h"

namespace Rustborn {

// A droid gun that launches pooled projectiles from `weaponTransform`: each Fire() switches on
// the first projectile that is not flying, or makes a new one when all are.
class ProjectileWeapon : public WeaponAI {
  ZX_COMPONENT_NAMED(ProjectileWeapon, "Rustborn.ProjectileWeapon")
 public:
  zx::TemplateRef projectile;
  std::vector<zx::Ref<zx::Object>> pool;  // filled as needed; nothing is ever removed

  // The projectile launched, or null without a template.
  zx::Object* Launch();

 protected:
  zx::Routine FireRoutine() override;
};

}  // namespace Rustborn
