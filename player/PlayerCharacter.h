#pragma once

#include "platform/scene/describe.h"

namespace zx {
class Animator;
}
class FPSRigidBodyWalker;
class FPSPlayer;
class CameraControl;

// The third-person body: feeds the animator from the mover and plays the victory pose once
// the battle is won and the robot stands on the ground.
class PlayerCharacter : public zx::Component {
  ZX_COMPONENT(PlayerCharacter)
 public:
  zx::Ref<zx::Animator> animator;
  zx::Ref<zx::Object> fpBodyObj;
  zx::Ref<CameraControl> cameraControl;
  float tpswitchTime = 0.f;

  void awake() override;
  void update() override;

  // Animation states of the body graph's "state" parameter.
  enum State {
    Idle = 0,
    Walk = 1,
    Run = 2,
    Crouch = 3,
    Prone = 4,
    Jump = 5,
    Dead = 6,
    Victory = 8
  };

  bool posing() const { return posed_; }

 private:
  void feed_animator(const FPSRigidBodyWalker& walker, const FPSPlayer& player);
  void victory_pose(FPSRigidBodyWalker& walker);
  bool posed_ = false;
};
