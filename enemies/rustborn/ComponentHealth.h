#pragma once

#include "enemies/DamageInfo.h"
#include "platform/scene/describe.h"

namespace Rustborn {

class Health;

// A separately damageable part of a droid: its hits go to the droid's health, scaled by
// `damageMultiplier`. A droid that has such parts takes no direct hits.
class ComponentHealth : public zx::Component, public IHealth {
  ZX_COMPONENT_NAMED(ComponentHealth, "Rustborn.ComponentHealth")
 public:
  float damageMultiplier = 1.f;

  bool Dead() const override;
  void SetDead(bool) override {}
  void OnDamage(const DamageInfo& damage) override;
  float CurrentHealth() const override;

 private:
  Health* Owner() const;
};

}  // namespace Rustborn
