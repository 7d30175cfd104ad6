/*
 * Picks one animation state per frame from the walker and the player on the same object, and
 * replaces that feed with a victory pose once the battle is won. posed_ divides the two phases:
 * after it is set, update returns early, so nothing overwrites the Victory state. The pose also
 * stops the body and the camera control, then asks the battle controller to end the battle.
 */
#include "player/PlayerCharacter.h"

#include "platform/anim/animator.h"
#include "platform/core/world.h"
#include "platform/physics/rigidbody.h"
#include "player/CameraControl.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "state/battle_outcomes.h"
#include "state/battle_session.h"

namespace {
constexpr float kVictoryEndDelay = 0.7f;
}

void PlayerCharacter::describe(zx::Describe<PlayerCharacter>& d) {
  d.field("animator", &PlayerCharacter::animator)
      .field("fpBodyObj", &PlayerCharacter::fpBodyObj)
      .field("cameraControl", &PlayerCharacter::cameraControl)
      .field("tpswitchTime", &PlayerCharacter::tpswitchTime);
}

void PlayerCharacter::awake() {
  if (!animator)
    if (auto* a = object().get_component_in_children<zx::Animator>(true)) animator = zx::ref_to(*a);
}

void PlayerCharacter::update() {
  FPSRigidBodyWalker* walker = object().get_component<FPSRigidBodyWalker>();
  FPSPlayer* player = object().get_component<FPSPlayer>();
  if (!walker || !player) return;
  if (posed_) return;
  feed_animator(*walker, *player);
  // A win in mid-air or during a stance change waits, and is tested again each frame. The pose
  // makes the body kinematic, which would leave an airborne robot hanging.
  if (battle_session().victory && player->hitPoints > 0.f && walker->grounded &&
      !walker->changing_stance())
    victory_pose(*walker);
}

void PlayerCharacter::feed_animator(const FPSRigidBodyWalker& walker, const FPSPlayer& player) {
  if (!animator) return;
  // The order of the tests is the priority: death beats everything, and a crouched robot off the
  // ground shows Jump, not Crouch.
  State state = Idle;
  if (player.hitPoints <= 0.f)
    state = Dead;
  else if (!walker.grounded)
    state = Jump;
  else if (walker.prone)
    state = Prone;
  else if (walker.crouched)
    state = Crouch;
  else if (walker.moving)
    state = walker.sprintActive ? Run : Walk;
  animator->set_int("state", state);
  animator->set_bool("grounded", walker.grounded);
  animator->set_float("speed", walker.moving ? walker.current_speed() : 0.f);
}

// Once per battle: the end it asks for acts once anyway, and a second random draw would
// flip the pose.
void PlayerCharacter::victory_pose(FPSRigidBodyWalker& walker) {
  posed_ = true;
  if (fpBodyObj) fpBodyObj->set_active(false);
  // A kinematic body no longer answers to gravity or forces, so the robot holds its place.
  if (auto* body = object().get_component<zx::Rigidbody>()) body->set_kinematic(true);
  walker.sprintSpeed = 0.f;
  walker.canRun = false;
  CameraControl* cam = cameraControl ? cameraControl.get() : nullptr;
  // An unset cameraControl falls back to the one the player component holds.
  if (!cam)
    if (FPSPlayer* p = object().get_component<FPSPlayer>()) cam = p->CameraControlComponent.get();
  if (cam) cam->set_enabled(false);
  if (animator) {
    // Draws below 5 set "victory", the others "victory1".
    animator->set_bool(world().random().range(0, 10) < 5 ? "victory" : "victory1", true);
    animator->set_int("state", Victory);
  }
  if (zx::Ref<BattleOutcomes> controller = battle_controller())
    controller->battle_won_after(kVictoryEndDelay);
}
