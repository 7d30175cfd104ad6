#pragma once

#include <vector>

#include "enemies/rustborn/GunBarrel.h"
#include "enemies/rustborn/WeaponAI.h"
#include "platform/core/math.h"

namespace Rustborn {

// A droid gun that fires a burst of ray shots, one barrel after the other. A shot that hits
// something with an IHealth takes damagePerShot; one that hits the player (or his lean
// collider) takes 1 to 4 and flashes his screen.
class GatlingWeapon : public WeaponAI {
  ZX_COMPONENT_NAMED(GatlingWeapon, "Rustborn.GatlingWeapon")
 public:
  std::vector<zx::Ref<GunBarrel>> barrels;  // the GunBarrels below this object when empty
  float offset = 0.05f;                     // spread: length of the random part of a shot's ray
  float damagePerShot = 5.f;
  int shotsPerFire = 6;
  float shotInterval = 0.08f;  // seconds between the shots of a burst
  zx::LayerMask hitLayers = zx::LayerMask::everything();

  static constexpr int kPlayerDamageMin = 1;
  static constexpr int kPlayerDamageMax = 4;

 protected:
  zx::Routine FireRoutine() override;

 private:
  GunBarrel* NextBarrel();
  size_t nextBarrel_ = 0;
};

}  // namespace Rustborn
