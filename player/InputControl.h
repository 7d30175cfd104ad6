#pragma once

#include "platform/scene/describe.h"

// The player's input for this frame: what the on-screen controls, the keyboard or a bot
// asked for. "Press" fields are true for the one frame the control went down; "Hold" fields
// while it stays down. Movement and look are -1..1 axes.
class InputControl : public zx::Component {
  ZX_COMPONENT(InputControl)
 public:
  float moveX = 0.f;
  float moveY = 0.f;
  float lookX = 0.f;  // degrees of yaw asked for this frame, before sensitivity
  float lookY = 0.f;  // degrees of pitch asked for this frame, before sensitivity

  bool firePress = false;
  bool fireHold = false;
  bool zoomPress = false;
  bool zoomHold = false;
  bool reloadPress = false;
  bool jumpPress = false;
  bool jumpHold = false;
  bool crouchPress = false;
  bool pronePress = false;
  bool sprintHold = false;
  bool meleePress = false;
  bool grenadeHold = false;
  bool usePress = false;
  bool selectNextPress = false;
  bool selectPrevPress = false;
  bool toggleCameraDown = false;
  bool toggleCameraHold = false;
  bool leanLeftHold = false;
  bool leanRightHold = false;
};
