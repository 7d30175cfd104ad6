#pragma once

#include <glm/vec3.hpp>

#include "platform/scene/describe.h"

// View bob while walking: position and angle offsets the follow camera scales by the sights'
// bob amounts. They ease back to rest when the robot stands still or leaves the ground.
class CamAndWeapAnims : public zx::Component {
  ZX_COMPONENT(CamAndWeapAnims)
 public:
  zx::Ref<zx::Object> playerObj;
  float bobCyclesPerUnit = 0.35f;  // bob cycles per unit walked
  float returnSpeed = 6.f;

  glm::vec3 camPosAnim{0.f};
  glm::vec3 camAngleAnim{0.f};

  void awake() override;
  void update() override;

 private:
  float phase_ = 0.f;
};
