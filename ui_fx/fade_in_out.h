#pragma once

#include "platform/core/math.h"
#include "platform/scene/describe.h"

// Fades a glow (its renderer's "_TintColor") up from nothing to half strength.
class fade_in_out : public zx::Component {
  ZX_COMPONENT(fade_in_out)
 public:
  void fade_out();
  // Kept for the scene bindings; the glow has no fade-in.
  void fade_in() {}

  void update() override;

 private:
  zx::Color original_ = zx::Color::white();
  zx::Color working_ = zx::Color::white();
  bool started_ = false;
};
