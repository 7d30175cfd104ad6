#pragma once

#include <vector>

#include "platform/core/assets.h"
#include "platform/scene/describe.h"

// A robot or drone gun: each time it is switched on it fires one bullet at its target,
// reusing a bullet that is not in flight, or adding one when all are.
class robotShoot : public zx::Component {
  ZX_COMPONENT(robotShoot)
 public:
  bool IsPlayer = false;
  zx::TemplateRef BulletPrefab;
  zx::Ref<zx::Object> Target;
  std::vector<zx::Ref<zx::Object>> Bullets;
  int count = 0;

  void awake() override;
  void on_enable() override;
  void start() override;

  void Fire();

 private:
  void FindTarget();
  zx::Object* MakeBullet(bool active);
  void Aim(zx::Object& bullet) const;
};
