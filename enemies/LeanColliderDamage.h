#pragma once

#include "platform/scene/describe.h"

class FPSPlayer;

// On the player's lean collider: hits on it hurt the player.
class LeanColliderDamage : public zx::Component {
  ZX_COMPONENT(LeanColliderDamage)
 public:
  zx::Ref<FPSPlayer> FPSPlayerComponent;

  void ApplyDamage(float damage);
};
