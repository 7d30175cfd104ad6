#pragma once

#include "platform/core/math.h"
#include "ui_fx/curve_tween.h"

// Fades its image from `initial_offset` to `final_offset` alpha, then shows its follow-up
// objects and, with `should_disable`, hides itself.
class curve_fadeout_image : public curve_tween {
  ZX_COMPONENT(curve_fadeout_image)
 public:
  zx::Color targetToReach = zx::Color::white();
  float initial_offset = 0.5f;
  float final_offset = 1.f;
  bool should_disable = false;

 protected:
  Pause pause() const override { return {0.9f, 0.03f}; }
  void place_at_start(bool first) override;
  void blend(float factor) override;
  void advanced(float before) override;
};
