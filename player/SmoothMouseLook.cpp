/*
 * Turns look input into the yaw of the player's body and the pitch of the camera rig. Each update
 * adds input to the asked angles, moves the smoothed angles towards them, wears the recoil down
 * and lets apply write the rotations. Recoil is kept apart from the asked angles, so the aim
 * returns to where the player left it once a kick has worn off.
 */
#include "player/SmoothMouseLook.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/storage/profile_store.h"
#include "player/InputControl.h"
#include "state/battle_session.h"

float SmoothMouseLook::sensitivityAmt = 2.f;

namespace {
constexpr float kMinSensitivity = 0.1f;
constexpr float kMaxSensitivity = 2.f;
}  // namespace

void SmoothMouseLook::describe(zx::Describe<SmoothMouseLook>& d) {
  d.static_field("sensitivityAmt", &sensitivityAmt)
      .field("minimumY", &SmoothMouseLook::minimumY)
      .field("maximumY", &SmoothMouseLook::maximumY)
      .field("smoothSpeed", &SmoothMouseLook::smoothSpeed)
      .field("recoilRecoverySpeed", &SmoothMouseLook::recoilRecoverySpeed)
      .field("playerObj", &SmoothMouseLook::playerObj)
      .field("inputControl", &SmoothMouseLook::inputControl)
      .field("rotationX", &SmoothMouseLook::rotationX)
      .field("rotationY", &SmoothMouseLook::rotationY)
      .field("recoilX", &SmoothMouseLook::recoilX)
      .field("recoilY", &SmoothMouseLook::recoilY)
      .field("horizontalDelta", &SmoothMouseLook::horizontalDelta)
      .field("playerMovedTime", &SmoothMouseLook::playerMovedTime)
      .field("thirdPerson", &SmoothMouseLook::thirdPerson)
      .field("tpIdleCamRotate", &SmoothMouseLook::tpIdleCamRotate)
      .field("xQuaternion", &SmoothMouseLook::xQuaternion)
      .field("yQuaternion", &SmoothMouseLook::yQuaternion)
      .field("originalRotation", &SmoothMouseLook::originalRotation);
}

void SmoothMouseLook::refresh_sensitivity(const zx::World& world) {
  if (battle_session().SensitivityNew <= 0.f) {
    float stored = 1.f;
    if (const zx::ProfileStore* profile = world.profile())
      stored = profile->get_float("sen_value", 1.f);
    // This check comes before the clamp because clamping a NaN would leave it a NaN.
    if (!std::isfinite(stored)) stored = 1.f;
    // Storing the result in the session makes it positive, so later frames skip the Profile.
    battle_session().SensitivityNew = std::clamp(stored, kMinSensitivity, kMaxSensitivity);
  }
  // The setting runs from 0.1 to 2 and is doubled for use: a stored 1 turns the view 2 degrees per
  // unit of input.
  sensitivityAmt = battle_session().SensitivityNew * 2.f;
}

void SmoothMouseLook::awake() {
  if (!playerObj)
    if (zx::Transform* parent = transform().parent()) playerObj = parent->root()->object().ref();
  if (!inputControl && playerObj)
    if (auto* in = playerObj->get_component<InputControl>()) inputControl = zx::ref_to(*in);
}

void SmoothMouseLook::start() {
  refresh_sensitivity(world());
  originalRotation = transform().local_rotation();
  // Taking over the body's present yaw keeps the first update from swinging it round to 0.
  if (playerObj) rotationX = smoothX_ = zx::to_euler(playerObj->transform().rotation()).y;
}

void SmoothMouseLook::update() {
  refresh_sensitivity(world());
  const float dt = world().time().delta_time();
  if (const InputControl* in = inputControl.get()) {
    rotationX += in->lookX * sensitivityAmt;
    rotationY += in->lookY * sensitivityAmt;
  }
  // Wrapping is harmless to the smoothing because delta_angle takes the short way: from 359 to a
  // wrapped 1 is a turn of 2 degrees, not -358.
  rotationX = std::fmod(rotationX, 360.f);
  rotationY = std::clamp(rotationY, minimumY, maximumY);
  // The share of the gap closed this frame: 25 at 0.02 s gives 0.5. The cap at 1 stops a long
  // frame from overshooting.
  const float k = smoothSpeed > 0.f ? zx::clamp01(smoothSpeed * dt) : 1.f;
  const float previous = smoothX_;
  smoothX_ += zx::delta_angle(smoothX_, rotationX) * k;
  smoothY_ += (rotationY - smoothY_) * k;
  horizontalDelta = zx::delta_angle(previous, smoothX_);
  // Kicks above 1 degree recover faster in proportion: at a speed of 8 a kick of 3 wears off at 24
  // degrees per second, one below 1 at 8.
  recoilX =
      zx::move_towards(recoilX, 0.f, recoilRecoverySpeed * dt * std::max(1.f, std::abs(recoilX)));
  recoilY =
      zx::move_towards(recoilY, 0.f, recoilRecoverySpeed * dt * std::max(1.f, std::abs(recoilY)));
  apply();
}

void SmoothMouseLook::apply() {
  // Limited again with the recoil included, so a kick near the top cannot push the view past
  // maximumY.
  const float pitch = std::clamp(smoothY_ + recoilY, minimumY, maximumY);
  xQuaternion = glm::angleAxis(glm::radians(smoothX_ + recoilX), zx::kUp);
  // Looking up is a negative turn about the right axis.
  yQuaternion = glm::angleAxis(glm::radians(-pitch), zx::kRight);
  // A camera swinging round an idle robot in third person leaves the robot as it stands.
  if (playerObj && !(thirdPerson && tpIdleCamRotate))
    playerObj->transform().set_rotation(xQuaternion);
  // In third person the follow camera turns the rig itself.
  if (!thirdPerson) transform().set_local_rotation(originalRotation * yQuaternion);
}

void SmoothMouseLook::AddRecoil(float x, float y) {
  recoilX += x;
  recoilY += y;
}

void SmoothMouseLook::ResetYaw(float yaw) {
  // Asked and smoothed yaw are set together; otherwise the next updates would sweep the body back
  // towards the old angle.
  rotationX = smoothX_ = yaw;
  recoilX = 0.f;
  apply();
}
