#pragma once

#include "platform/scene/describe.h"

// A homing missile of the air strike: flies to its target and destroys it on arrival.
class MissileMovement : public zx::Component {
  ZX_COMPONENT(MissileMovement)
 public:
  static constexpr float kSpeed = 60.f;
  static constexpr float kStrikeDamage = 10000.f;

  zx::Ref<zx::Object> MyDestObj;
  // A missile whose target is gone lingers this long, then is removed.
  float LostTargetLifetime = 3.f;

  void update() override;

  // What a missile does to whatever it reaches.
  static void strike(zx::Object& target);

 private:
  void remove();
  float lost_for_ = 0.f;
  bool removed_ = false;
};
