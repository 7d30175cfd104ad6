#include "player/FPSRigidBodyWalker.h"

void FPSRigidBodyWalker::describe(zx::Describe<FPSRigidBodyWalker>& d) {
  d.field("walkSpeed", &FPSRigidBodyWalker::walkSpeed)
      .field("sprintSpeed", &FPSRigidBodyWalker::sprintSpeed)
      .field("grounded", &FPSRigidBodyWalker::grounded)
      .field("canRun", &FPSRigidBodyWalker::canRun)
      .field("crouched", &FPSRigidBodyWalker::crouched)
      .field("prone", &FPSRigidBodyWalker::prone)
      .field("sprintActive", &FPSRigidBodyWalker::sprintActive)
      .field("jumping", &FPSRigidBodyWalker::jumping)
      .field("moving", &FPSRigidBodyWalker::moving)
      .field("leanAmt", &FPSRigidBodyWalker::leanAmt)
      .field("capsule", &FPSRigidBodyWalker::capsule)
      .field("leanObj", &FPSRigidBodyWalker::leanObj)
      .op("AdjustSpeed", &FPSRigidBodyWalker::AdjustSpeed)
      .op("Adjust", &FPSRigidBodyWalker::Adjust);
}

void FPSRigidBodyWalker::AdjustSpeed() {}
void FPSRigidBodyWalker::Adjust() {}
