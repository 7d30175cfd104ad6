#pragma once

#include <glm/vec3.hpp>

#include "platform/scene/describe.h"

// The weapon lags behind the look a little and settles back.
class GunSway : public zx::Component {
  ZX_COMPONENT(GunSway)
 public:
  zx::Ref<zx::Object> playerObj;
  zx::Ref<zx::Object> weaponObj;  // empty: the player core's weapon object
  float swayAmount = 0.004f;      // units per degree of look
  float maxSway = 0.06f;
  float smoothSpeed = 6.f;

  float localRaise = 0.f;
  float localSide = 0.f;

  void awake() override;
  void update() override;
  void on_disable() override;

 private:
  zx::Object* weapon() const;
  glm::vec3 rest_{0.f};
  bool has_rest_ = false;
};
