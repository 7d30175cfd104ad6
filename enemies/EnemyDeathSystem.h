#pragma once

#include "platform/core/assets.h"
#include "platform/scene/describe.h"

// A soldier's death effects: the death sound and a blood effect where it fell.
class EnemyDeathSystem : public zx::Component {
  ZX_COMPONENT(EnemyDeathSystem)
 public:
  zx::ClipRef deathSound;
  float deathVolume = 1.f;
  zx::TemplateRef bloodEffect;

  void PlaySound();
};
