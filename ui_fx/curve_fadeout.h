#pragma once

#include "platform/core/math.h"
#include "ui_fx/curve_tween.h"

// Fades its raw image in: from half transparent the first time, from fully transparent
// every later time it is shown.
class curve_fadeout : public curve_tween {
  ZX_COMPONENT(curve_fadeout)
 public:
  zx::Color targetToReach = zx::Color::white();

 protected:
  Pause pause() const override { return {0.1f, 0.03f}; }
  void place_at_start(bool first) override;
  void blend(float factor) override;
};
