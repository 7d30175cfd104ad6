#pragma once

#include "platform/core/routine.h"
#include "platform/scene/describe.h"

// Hides its own object `WaitTime` seconds of real time after each enable.
class MakeDisableAfterSomeTime : public zx::Component {
  ZX_COMPONENT(MakeDisableAfterSomeTime)
 public:
  float WaitTime = 1.f;

  void on_enable() override { start_routine(hide_later()); }

 private:
  zx::Routine hide_later();
};
