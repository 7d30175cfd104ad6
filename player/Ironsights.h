#pragma once

#include <glm/vec3.hpp>

#include "platform/scene/describe.h"

namespace zx {
class Camera;
}
class FPSPlayer;
class InputControl;
class FPSRigidBodyWalker;

// Aiming through the sights: the camera's field of view eases to the weapon's zoom and back,
// and the weapon's side and raise offsets follow movement. The first zoom of a battle is
// reported to the enemy spawner.
class Ironsights : public zx::Component {
  ZX_COMPONENT(Ironsights)
 public:
  zx::Ref<zx::Object> playerObj;
  zx::Ref<zx::Camera> mainCamera;  // empty: the camera on this object, else the main one
  float defaultFov = 60.f;
  float zoomFov = 40.f;  // used when the weapon names no zoom of its own ("zoomFOV")
  float zoomSpeed = 10.f;

  glm::vec3 camPositionBobAmt{0.05f, 0.08f, 0.f};
  glm::vec3 camAngleBobAmt{0.5f, 0.5f, 0.5f};
  float side = 0.f;
  float raise = 0.f;
  float jumpAmt = 0.f;
  float rollReturnSpeed = 4.f;
  float rollReturnSpeedSwim = 2.f;
  float sprintStrafeRoll = 2.f;
  float walkStrafeRoll = 1.f;
  float swimLookRoll = 1.f;
  float lookRoll = 1.f;
  float btLookRoll = 1.f;

  void awake() override;
  void update() override;

  // The sights are up, or going up.
  bool zooming() const { return zooming_; }

 private:
  float target_fov() const;
  void report_first_zoom();

  bool zooming_ = false;
  bool toggled_ = false;
  bool scope_reported_ = false;
};
