#pragma once

#include "platform/physics/capsule_collider.h"
#include "platform/scene/describe.h"

namespace zx {
class Rigidbody;
}
class FPSPlayer;
class InputControl;
class CameraControl;

// The player's rigid-body mover: a capsule body that walks, sprints, jumps, crouches, goes
// prone and leans. Input is read in update and applied in the physics steps.
class FPSRigidBodyWalker : public zx::Component {
  ZX_COMPONENT(FPSRigidBodyWalker)
 public:
  float walkSpeed = 4.f;
  float sprintSpeed = 9.f;
  float crouchSpeedFactor = 0.55f;
  float proneSpeedFactor = 0.3f;
  float airControl = 0.3f;    // share of ground acceleration while airborne
  float acceleration = 60.f;  // units/s² towards the asked velocity on the ground
  float jumpHeight = 1.2f;
  float standHeight = 2.f;  // capsule heights, end to end
  float crouchHeight = 1.4f;
  float proneHeight = 0.8f;
  float groundCheckDistance = 0.15f;
  float fallDamageHeight = 5.f;    // drops shorter than this do not hurt
  float fallDamagePerUnit = 10.f;  // damage per unit of drop beyond it
  float leanDistance = 0.5f;
  float leanSpeed = 4.f;
  float stanceChangeTime = 0.35f;  // seconds a crouch or prone counts as a posture change
  zx::LayerMask groundMask = zx::LayerMask::everything();

  bool grounded = false;
  bool canRun = true;
  bool crouched = false;
  bool prone = false;
  bool swimming = false;
  bool sprintActive = false;
  bool jumping = false;
  bool moving = false;
  float leanAmt = 0.f;  // -1 (left) .. 1 (right)
  float leanPos = 0.f;  // sideways offset of the lean object
  float midPos = 0.9f;  // eye height above the object's origin for the stance
  float camDampSpeed = 0.1f;
  float inputX = 0.f;
  float inputY = 0.f;
  float fallingDistance = 0.f;  // drop since the highest point of the current fall
  float lastDropTime = -10.f;   // time the player last dropped to crouch or prone
  zx::Ref<zx::CapsuleCollider> capsule;
  zx::Ref<zx::Object> leanObj;  // the lean collider's object (layer 20)
  zx::Ref<zx::Object> mainObj;
  zx::Ref<InputControl> inputControl;
  zx::Ref<CameraControl> cameraControl;

  void awake() override;
  void on_enable() override;
  void update() override;
  void fixed_update() override;

  void AdjustSpeed();
  void Adjust();

  // Drops what the input asked for and ignores it while the player is dead.
  void ZeroInput();
  // The body was placed somewhere else: the fall in progress does not count.
  void Teleported();
  // The speed asked for by the stance and sprint state.
  float current_speed() const;
  bool changing_stance() const;

  // The sphere the ground check sweeps down from the feet, and the layers it may hit: never
  // the player's own (the body's and the lean collider's).
  struct GroundProbe {
    glm::vec3 origin{0.f};
    float radius = 0.f;
    float distance = 0.f;
    zx::LayerMask mask;
  };
  GroundProbe ground_probe() const;

 private:
  void read_input();
  void change_stance(bool want_crouch, bool want_prone);
  bool room_for(float height) const;
  zx::LayerMask world_mask() const;
  void apply_stance();
  void check_ground();
  void track_fall();
  void update_lean(float dt);
  zx::Rigidbody* body() const;
  FPSPlayer* player() const;

  // An adjustment was asked for and has not run: switching the object off drops its delayed
  // call, so it runs when the walker is back.
  bool adjust_pending_ = false;
  bool jump_requested_ = false;
  bool was_grounded_ = true;
  float fall_peak_ = 0.f;
  float stand_center_y_ = 0.f;
  float last_jump_time_ = -10.f;
};
