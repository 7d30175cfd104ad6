/*
 * Moves the player's capsule body in two beats. Each frame, update turns the input into a wished
 * direction, stance, sprint, lean and a jump request, and sets the eye height. Each physics step,
 * fixed_update probes the ground, settles any fall, then steers the rigid body's velocity towards
 * the wish and spends the jump request. The two share plain fields, so a frame works with the
 * grounded and moving values of the last physics step. Walking speed is worked out separately by
 * Adjust, from the weapon in hand and a profile setting.
 */
#include "player/FPSRigidBodyWalker.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/storage/profile_store.h"
#include "player/CameraControl.h"
#include "player/FPSPlayer.h"
#include "player/InputControl.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"
#include "state/battle_session.h"

namespace {

constexpr int kPlayerLayer = 11;
constexpr int kLeanLayer = 20;
constexpr float kMovingSpeed = 0.5f;       // horizontal speed that counts as moving
constexpr float kJumpGroundGrace = 0.15f;  // seconds after a jump the ground check waits

}  // namespace

void FPSRigidBodyWalker::describe(zx::Describe<FPSRigidBodyWalker>& d) {
  d.field("walkSpeed", &FPSRigidBodyWalker::walkSpeed)
      .field("sprintSpeed", &FPSRigidBodyWalker::sprintSpeed)
      .field("crouchSpeedFactor", &FPSRigidBodyWalker::crouchSpeedFactor)
      .field("proneSpeedFactor", &FPSRigidBodyWalker::proneSpeedFactor)
      .field("airControl", &FPSRigidBodyWalker::airControl)
      .field("acceleration", &FPSRigidBodyWalker::acceleration)
      .field("jumpHeight", &FPSRigidBodyWalker::jumpHeight)
      .field("standHeight", &FPSRigidBodyWalker::standHeight)
      .field("crouchHeight", &FPSRigidBodyWalker::crouchHeight)
      .field("proneHeight", &FPSRigidBodyWalker::proneHeight)
      .field("groundCheckDistance", &FPSRigidBodyWalker::groundCheckDistance)
      .field("fallDamageHeight", &FPSRigidBodyWalker::fallDamageHeight)
      .field("fallDamagePerUnit", &FPSRigidBodyWalker::fallDamagePerUnit)
      .field("leanDistance", &FPSRigidBodyWalker::leanDistance)
      .field("leanSpeed", &FPSRigidBodyWalker::leanSpeed)
      .field("stanceChangeTime", &FPSRigidBodyWalker::stanceChangeTime)
      .field("groundMask", &FPSRigidBodyWalker::groundMask)
      .field("grounded", &FPSRigidBodyWalker::grounded)
      .field("canRun", &FPSRigidBodyWalker::canRun)
      .field("crouched", &FPSRigidBodyWalker::crouched)
      .field("prone", &FPSRigidBodyWalker::prone)
      .field("swimming", &FPSRigidBodyWalker::swimming)
      .field("sprintActive", &FPSRigidBodyWalker::sprintActive)
      .field("jumping", &FPSRigidBodyWalker::jumping)
      .field("moving", &FPSRigidBodyWalker::moving)
      .field("leanAmt", &FPSRigidBodyWalker::leanAmt)
      .field("leanPos", &FPSRigidBodyWalker::leanPos)
      .field("midPos", &FPSRigidBodyWalker::midPos)
      .field("camDampSpeed", &FPSRigidBodyWalker::camDampSpeed)
      .field("inputX", &FPSRigidBodyWalker::inputX)
      .field("inputY", &FPSRigidBodyWalker::inputY)
      .field("fallingDistance", &FPSRigidBodyWalker::fallingDistance)
      .field("capsule", &FPSRigidBodyWalker::capsule)
      .field("leanObj", &FPSRigidBodyWalker::leanObj)
      .field("mainObj", &FPSRigidBodyWalker::mainObj)
      .field("inputControl", &FPSRigidBodyWalker::inputControl)
      .field("cameraControl", &FPSRigidBodyWalker::cameraControl)
      .op("AdjustSpeed", &FPSRigidBodyWalker::AdjustSpeed)
      .op("Adjust", &FPSRigidBodyWalker::Adjust);
}

void FPSRigidBodyWalker::awake() {
  if (!capsule)
    if (auto* c = object().get_component<zx::CapsuleCollider>()) capsule = zx::ref_to(*c);
  if (!inputControl)
    if (auto* i = object().get_component<InputControl>()) inputControl = zx::ref_to(*i);
  if (!mainObj) mainObj = object().ref();
  if (capsule) {
    // Half of the height change goes into the centre, so the capsule's bottom stays put. A capsule
    // 1.8 high centred at 0 becomes 2 high centred at 0.1, and its bottom remains at -0.9. Every
    // other stance is measured from this standing centre.
    stand_center_y_ = capsule->center().y + (standHeight - capsule->height()) * 0.5f;
    capsule->set_height(standHeight);
    capsule->set_center({capsule->center().x, stand_center_y_, capsule->center().z});
  }
  fall_peak_ = transform().position().y;
}

zx::Rigidbody* FPSRigidBodyWalker::body() const {
  return object().get_component<zx::Rigidbody>();
}
FPSPlayer* FPSRigidBodyWalker::player() const {
  return object().get_component<FPSPlayer>();
}

void FPSRigidBodyWalker::on_enable() {
  // The delay lets a weapon switch finish; while the object was off there was none to wait for.
  if (adjust_pending_ && !is_invoking("Adjust")) Adjust();
}

void FPSRigidBodyWalker::AdjustSpeed() {
  adjust_pending_ = true;
  invoke("Adjust", 0.5f);
}

void FPSRigidBodyWalker::Adjust() {
  adjust_pending_ = false;
  FPSPlayer* p = player();
  if (!p || !p->PlayerWeaponsComponent) return;
  WeaponBehavior* weapon = p->PlayerWeaponsComponent->CurrentWeaponBehaviorComponent.get();
  if (!weapon) return;
  float factor = 0.5f;
  if (const zx::ProfileStore* profile = world().profile())
    factor = profile->get_float("PlayerSen", 0.5f);
  // clamp lets a NaN through, so a non-finite setting has to be replaced first or it would reach
  // the walking speed.
  if (!std::isfinite(factor)) factor = 0.5f;
  factor = std::clamp(factor, 0.f, 1.f);
  // The weight acts as a percentage taken off: a PlayerSpeed of 8, a factor of 0.5 and a weight of
  // 20 give 8 * 0.5 * 0.8 = 3.2.
  walkSpeed = battle_session().PlayerSpeed * factor * (1.f - weapon->MyWeight / 100.f);
}

void FPSRigidBodyWalker::ZeroInput() {
  inputX = inputY = 0.f;
  jump_requested_ = false;
  sprintActive = false;
}

void FPSRigidBodyWalker::Teleported() {
  // Restarting the peak at the new height keeps a move to a lower place from being charged as fall
  // damage on the next landing.
  fall_peak_ = transform().position().y;
  fallingDistance = 0.f;
  jump_requested_ = false;
}

float FPSRigidBodyWalker::current_speed() const {
  if (prone) return walkSpeed * proneSpeedFactor;
  if (crouched) return walkSpeed * crouchSpeedFactor;
  // walkSpeed changes with the weapon and may exceed sprintSpeed; taking the larger keeps a sprint
  // from slowing the player down.
  if (sprintActive) return std::max(sprintSpeed, walkSpeed);
  return walkSpeed;
}

bool FPSRigidBodyWalker::changing_stance() const {
  return world().time().time() < lastDropTime + stanceChangeTime;
}

void FPSRigidBodyWalker::update() {
  read_input();
  update_lean(world().time().delta_time());
  // The eye sits just under the top of the capsule of the stance.
  const float h = prone ? proneHeight : crouched ? crouchHeight : standHeight;
  // With the default heights and a standing centre of 0, standing gives 0 + 1 - 0.1 = 0.9 and
  // crouching gives -0.3 + 0.7 - 0.1 = 0.3.
  midPos = stand_center_y_ - (standHeight - h) * 0.5f + h * 0.5f - 0.1f;
}

void FPSRigidBodyWalker::read_input() {
  InputControl* in = inputControl.get();
  FPSPlayer* p = player();
  if (!in || (p && (p->dead() || p->hitPoints <= 0.f))) {
    ZeroInput();
    return;
  }
  glm::vec2 move(in->moveX, in->moveY);
  // Only inputs longer than 1 are shortened: a full diagonal (1, 1) becomes about (0.71, 0.71), so
  // it is no faster than straight ahead, while a half-pushed stick keeps its half speed.
  if (glm::length(move) > 1.f) move = glm::normalize(move);
  inputX = move.x;
  inputY = move.y;
  // From a crouch or prone the jump press only asks to stand up; it takes another press to leave
  // the ground.
  if (in->jumpPress) {
    if (crouched || prone)
      change_stance(false, false);
    else
      jump_requested_ = true;
  }
  if (in->crouchPress) change_stance(!crouched, false);
  if (in->pronePress) change_stance(false, !prone);
  sprintActive = in->sprintHold && canRun && inputY > 0.f && !crouched && !prone && grounded;
  // moving is refreshed by the physics step, so this stamps the time at which the player sets off
  // and stops once the body is under way.
  if (cameraControl && !moving && glm::length(move) > 0.f)
    cameraControl->movingTime = static_cast<float>(world().time().time());
}

// Standing up needs head room; going down always works.
bool FPSRigidBodyWalker::room_for(float height) const {
  if (!capsule) return true;
  const float current = capsule->height();
  if (height <= current) return true;
  auto* physics = world().service<zx::Physics>();
  if (!physics) return true;
  // The sweep starts at the centre of the capsule's upper cap and climbs by the missing height,
  // for example 0.6 from crouch to stand. The sphere is a tenth thinner than the capsule so that a
  // wall touching its side does not count as a ceiling.
  const glm::vec3 top = transform().transform_point(capsule->center()) +
                        glm::vec3(0, current * 0.5f - capsule->radius(), 0);
  return !physics->sphere_cast(top, capsule->radius() * 0.9f, zx::kUp, height - current,
                               world_mask(), zx::QueryTriggers::Ignore);
}

void FPSRigidBodyWalker::change_stance(bool want_crouch, bool want_prone) {
  const float height = want_prone ? proneHeight : want_crouch ? crouchHeight : standHeight;
  // A refused change leaves the flags and the capsule untouched, so the player simply stays down.
  // The flags are set together below, which keeps crouched and prone from both being true.
  if (!room_for(height)) return;
  // Rising from prone to a crouch also stamps the time, since crouched was false until then.
  if ((want_crouch && !crouched) || (want_prone && !prone))
    lastDropTime = static_cast<float>(world().time().time());
  crouched = want_crouch;
  prone = want_prone;
  apply_stance();
}

void FPSRigidBodyWalker::apply_stance() {
  if (!capsule) return;
  const float height = prone ? proneHeight : crouched ? crouchHeight : standHeight;
  // The feet stay where they are.
  capsule->set_height(height);
  const glm::vec3 c = capsule->center();
  // Lowering the centre by half the lost height offsets the shorter capsule: at a crouch the
  // centre drops 0.3 and the half height goes from 1 to 0.7, so the bottom is still 1 below the
  // standing centre.
  capsule->set_center({c.x, stand_center_y_ - (standHeight - height) * 0.5f, c.z});
}

void FPSRigidBodyWalker::update_lean(float dt) {
  const InputControl* in = inputControl.get();
  float target = 0.f;
  if (in && grounded && !prone && !sprintActive)
    target = (in->leanRightHold ? 1.f : 0.f) - (in->leanLeftHold ? 1.f : 0.f);
  // Holding both lean keys cancels out to 0. At a leanSpeed of 4 a full lean takes a quarter of a
  // second, and losing the ground or starting a sprint eases it back the same way.
  leanAmt = zx::move_towards(leanAmt, target, leanSpeed * dt);
  leanPos = leanAmt * leanDistance;
  if (leanObj) {
    glm::vec3 p = leanObj->transform().local_position();
    p.x = leanPos;
    leanObj->transform().set_local_position(p);
  }
}

void FPSRigidBodyWalker::check_ground() {
  auto* physics = world().service<zx::Physics>();
  if (!physics || !capsule) {
    grounded = false;
    return;
  }
  // Just after take-off the feet are still within the probe's reach; without this wait the jump
  // would be taken for a landing at once.
  if (world().time().time() < last_jump_time_ + kJumpGroundGrace) {
    grounded = false;
    return;
  }
  const GroundProbe g = ground_probe();
  grounded =
      physics
          ->sphere_cast(g.origin, g.radius, -zx::kUp, g.distance, g.mask, zx::QueryTriggers::Ignore)
          .has_value();
}

// The player's own layers are left out, so that its queries never test its own colliders.
zx::LayerMask FPSRigidBodyWalker::world_mask() const {
  zx::LayerMask mask = groundMask;
  mask.bits &= ~((1u << kPlayerLayer) | (1u << kLeanLayer));
  return mask;
}

FPSRigidBodyWalker::GroundProbe FPSRigidBodyWalker::ground_probe() const {
  GroundProbe g;
  g.mask = world_mask();
  if (!capsule) return g;
  const float r = capsule->radius();
  const glm::vec3 foot = transform().transform_point(capsule->center()) -
                         glm::vec3(0, capsule->height() * 0.5f - r, 0);
  const float lift = 0.05f;
  g.origin = foot + glm::vec3(0, lift, 0);
  g.radius = r * 0.9f;
  // The distance makes up for the lift and the thinner sphere, so the sweep ends exactly
  // groundCheckDistance below the feet. With a radius of 0.4 it is 0.05 + 0.04 + 0.15 = 0.24.
  g.distance = lift + r * 0.1f + groundCheckDistance;
  return g;
}

void FPSRigidBodyWalker::track_fall() {
  const float y = transform().position().y;
  if (!grounded) {
    fall_peak_ = std::max(fall_peak_, y);
    fallingDistance = fall_peak_ - y;
  } else {
    if (!was_grounded_) {
      const float drop = fall_peak_ - y;
      // Only the part beyond the free height hurts: with the defaults, a drop of 8 costs (8 - 5) *
      // 10 = 30. was_grounded_ limits this to the first grounded step after a fall.
      if (drop > fallDamageHeight)
        if (FPSPlayer* p = player()) p->ApplyDamage((drop - fallDamageHeight) * fallDamagePerUnit);
      jumping = false;
    }
    fall_peak_ = y;
    fallingDistance = 0.f;
  }
  was_grounded_ = grounded;
}

void FPSRigidBodyWalker::fixed_update() {
  zx::Rigidbody* rb = body();
  // track_fall needs this step's grounded value, so the check comes first. Both run even for a
  // kinematic body, which keeps the fall peak current while the walker does not drive it.
  check_ground();
  track_fall();
  if (!rb || rb->is_kinematic()) return;
  const float dt = world().time().fixed_delta_time();

  glm::vec3 forward = transform().forward();
  forward.y = 0.f;
  forward = glm::length(forward) > 1e-4f ? glm::normalize(forward) : zx::kForward;
  const glm::vec3 right = glm::cross(zx::kUp, forward);
  const glm::vec3 wish = (right * inputX + forward * inputY) * current_speed();

  glm::vec3 v = rb->velocity();
  glm::vec3 flat(v.x, 0.f, v.z);
  const float accel = acceleration * (grounded ? 1.f : airControl);
  // Only the horizontal part is steered; v.y keeps what gravity and jumps gave it. In the air the
  // default change is 60 * 0.3 = 18 units/s², so a jump largely keeps its direction.
  flat = zx::move_towards(flat, wish, accel * dt);
  v.x = flat.x;
  v.z = flat.z;

  if (jump_requested_ && grounded) {
    const float g = std::abs(world().service<zx::Physics>()->gravity().y);
    // This is the launch speed that gravity uses up at jumpHeight: with a gravity of 9.81 and a
    // height of 1.2 it is about 4.85.
    v.y = std::sqrt(2.f * g * jumpHeight);
    jumping = true;
    grounded = false;
    was_grounded_ = false;
    last_jump_time_ = static_cast<float>(world().time().time());
  }
  // A request made in the air is dropped here too, so it does not fire later on landing.
  jump_requested_ = false;
  rb->set_velocity(v);
  moving = grounded && glm::length(flat) > kMovingSpeed;
}
