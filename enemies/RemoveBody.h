#pragma once

#include "platform/scene/describe.h"

// Takes a dead soldier's body away: after `bodyStayTime` it sinks into the ground and goes.
// Disabled until the death enables it.
class RemoveBody : public zx::Component {
  ZX_COMPONENT(RemoveBody)
 public:
  float bodyStayTime = 15.f;
  float sinkTime = 2.f;    // seconds of sinking before the body is destroyed
  float sinkSpeed = 0.5f;  // metres per second

  void on_enable() override;
  void update() override;

 private:
  void freeze_limbs();
  float enabledAt_ = 0.f;
  bool sinking_ = false;
};
