#pragma once

#include "platform/physics/capsule_collider.h"
#include "platform/scene/describe.h"

// The player's rigid-body mover.
class FPSRigidBodyWalker : public zx::Component {
  ZX_COMPONENT(FPSRigidBodyWalker)
 public:
  float walkSpeed = 4.f;
  float sprintSpeed = 9.f;
  bool grounded = false;
  bool canRun = true;
  bool crouched = false;
  bool prone = false;
  bool sprintActive = false;
  bool jumping = false;
  bool moving = false;
  float leanAmt = 0.f;
  float inputX = 0.f;
  float inputY = 0.f;
  float lastDropTime = 0.f;  // time the player last dropped to crouch or prone
  zx::Ref<zx::CapsuleCollider> capsule;
  zx::Ref<zx::Object> leanObj;  // the lean collider's object (layer 20)

  void AdjustSpeed();
  void Adjust();
};
