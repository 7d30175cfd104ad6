#pragma once

#include "platform/scene/describe.h"

// The HUD crosshair: opens up at every shot and eases back to its resting size.
class CrossHairScale : public zx::Component {
  ZX_COMPONENT(CrossHairScale)
 public:
  static zx::Ref<CrossHairScale> instance;

  float maxSizeDuringShooting = 1.5f;
  float Defaultsize = 1.f;
  float delayToDefaulSize = 10.f;  // fraction of the way back per second

  void awake() override { instance = zx::ref_to(*this); }
  void update() override;

  void SetCrossHairDuringShooting();
};
