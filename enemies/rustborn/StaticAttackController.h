#pragma once

#include "enemies/rustborn/AIBehaviour.h"

namespace Rustborn {

// A turret's attack: turns its head toward the player, within half of rotationAngle either
// side of the turret's own facing, and fires when he is in the weapon's cone.
class StaticAttackController : public AIBehaviour {
  ZX_COMPONENT_NAMED(StaticAttackController, "Rustborn.StaticAttackController")
 public:
  bool lockVerticalRotation = true;
  float rotationSpeed = 1.f;
  float rotationAngle = 360.f;  // degrees, the whole arc
  zx::Ref<zx::Object> head;

  void on_enable() override;
  void update() override;
};

}  // namespace Rustborn
