#pragma once

#include <array>

#include "platform/scene/describe.h"

// The player's input for this frame: what the on-screen controls, the keyboard or a bot
// asked for. "Press" fields are true for the one frame the control went down; "Hold" fields
// while it stays down. Movement is a pair of -1..1 axes; look is degrees for this frame.
//
// Device names, read from the Input service (the on-screen sticks and buttons and the desktop
// keyboard feed these):
//   axes     "Horizontal", "Vertical" (moveX, moveY), "Mouse X", "Mouse Y" (lookX, lookY)
//   buttons  "Fire1" fire, "Fire2" zoom, "Reload", "Jump", "Crouch", "Prone", "Sprint",
//            "Melee", "Grenade", "Use", "NextWeapon", "PrevWeapon", "ToggleCamera",
//            "LeanLeft", "LeanRight"
//
// Order within a frame, which the script driver and the autoplay bot rely on:
//   1. Between frames a bot writes the fields directly. Holds and moveX/moveY stay as written
//      until it writes them again; presses and lookX/lookY count for the next frame only.
//   2. This component's update merges the device on top (axes add up and are clamped, flags
//      are or-ed). It sits first on the player object, so it runs before the other player
//      components' update.
//   3. Everyone reads the fields in update or late_update. Presses stay up for that whole
//      frame and are dropped by the next frame's merge. (Physics steps come before update in
//      a frame: a mover latches presses in update and acts on them in its fixed steps.)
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

  // Degrees of look per unit of the "Mouse X"/"Mouse Y" axes.
  float deviceLookScale = 1.f;
  // Off: the device is ignored and only what a bot writes counts.
  bool readDevice = true;

  void update() override;

 private:
  struct Sample;
  Sample read_device();

  // What the fields showed after the last merge, and what the bot had asked for then: a field
  // still showing the merged value was not written since.
  static constexpr size_t kAxes = 4, kFlags = 19;
  std::array<float, kAxes> shown_axes_{}, bot_axes_{};
  std::array<bool, kFlags> shown_flags_{}, bot_flags_{};
};
