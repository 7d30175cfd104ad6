#pragma once

#include <glm/gtc/quaternion.hpp>

#include "platform/scene/describe.h"

class InputControl;

// Look on the camera rig: yaw turns the player's body, pitch tilts the rig. Angles follow
// the asked ones through a short smoothing; recoil kicks add on top and wear off.
class SmoothMouseLook : public zx::Component {
  ZX_COMPONENT(SmoothMouseLook)
 public:
  static float sensitivityAmt;

  float minimumY = -60.f;  // pitch limits, degrees
  float maximumY = 70.f;
  float smoothSpeed = 25.f;  // 1/s; 0 turns without smoothing
  float recoilRecoverySpeed = 8.f;
  zx::Ref<zx::Object> playerObj;  // the body that takes the yaw
  zx::Ref<InputControl> inputControl;

  float rotationX = 0.f;  // yaw asked for, degrees
  float rotationY = 0.f;  // pitch asked for, degrees
  float recoilX = 0.f;
  float recoilY = 0.f;
  float horizontalDelta = 0.f;  // yaw turned this frame
  float playerMovedTime = 0.f;
  bool thirdPerson = false;
  bool tpIdleCamRotate = false;
  glm::quat xQuaternion{1, 0, 0, 0};
  glm::quat yQuaternion{1, 0, 0, 0};
  glm::quat originalRotation{1, 0, 0, 0};

  void awake() override;
  void start() override;
  void update() override;

  // A weapon's kick: degrees of yaw and pitch added at once.
  void AddRecoil(float x, float y);
  // Faces the body along a yaw at once (respawns).
  void ResetYaw(float yaw);

  // The sensitivity setting of the session, read from the Profile when the session has none.
  static void refresh_sensitivity(const zx::World& world);

 private:
  void apply();
  float smoothX_ = 0.f;
  float smoothY_ = 0.f;
};
