#pragma once

#include <vector>

#include "platform/anim/animator.h"
#include "platform/core/assets.h"
#include "platform/scene/describe.h"

// A gun's muzzle: each time it is switched on it shows a muzzle effect (reused when one is
// free) aimed at what the screen's centre looks at, and runs the gun's animator while on.
class ShootingPoint : public zx::Component {
  ZX_COMPONENT(ShootingPoint)
 public:
  static constexpr float kAimRayLength = 1500.f;

  zx::Ref<zx::Animator> WeaponAnimator;
  zx::TemplateRef ParticleToSpawnPrefab;
  std::vector<zx::Ref<zx::Object>> ObjToSpawn;

  void on_enable() override;
  void on_disable() override;

 private:
  zx::Object* TakeEffect();
};
