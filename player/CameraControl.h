#pragma once

#include "platform/scene/describe.h"

// The follow camera on the main camera. Only the fields the player kit and the battle
// controller share live here so far.
class CameraControl : public zx::Component {
  ZX_COMPONENT(CameraControl)
 public:
  zx::Ref<zx::Object> playerObj;
  bool allowThirdPerson = true;
  bool allowFirstPerson = true;
  bool thirdPersonActive = false;
  float movingTime = 0.f;  // written by the mover when the player starts moving
};
