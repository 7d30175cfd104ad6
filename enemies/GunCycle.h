#pragma once

#include "platform/scene/describe.h"

// Pulls a robot or drone gun's trigger: while the player is within `range` it switches the
// gun object off and on again every `interval` seconds, and the gun fires each time it comes on.
class GunCycle : public zx::Component {
  ZX_COMPONENT(GunCycle)
 public:
  zx::Ref<zx::Object> gun;
  float interval = 1.f;
  float range = 20.f;

  void update() override;

 private:
  float since_ = 0.f;
};
