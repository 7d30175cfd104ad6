#pragma once

#include "platform/scene/describe.h"

// Hides its own object `disable_after` seconds of game time after each enable.
class diable_after : public zx::Component {
  ZX_COMPONENT(diable_after)
 public:
  float disable_after = 1.5f;

  void on_enable() override;
  void disable() { object().set_active(false); }
};
