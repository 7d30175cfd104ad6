#pragma once

#include "platform/scene/describe.h"

// A vehicle's health.
class EnemyVehicleHealth : public zx::Component {
  ZX_COMPONENT(EnemyVehicleHealth)
 public:
  float health = 100.f;

  void ApplyDamage(float amount);
};
