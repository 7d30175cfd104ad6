/*
 * Decides each frame whether the player is aiming, then eases the camera's field of view and the
 * weapon's side and raise offsets toward targets that depend on the answer. Aiming needs a living,
 * armed player who is not sprinting, plus a held or toggled zoom input. The components it reads
 * are looked up through playerObj on each update, and the result is copied to the player's zoomed
 * flag for others to read.
 */
#include "player/Ironsights.h"

#include "enemies/EnemyWaveSystem.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControl.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"

void Ironsights::describe(zx::Describe<Ironsights>& d) {
  d.field("playerObj", &Ironsights::playerObj)
      .field("mainCamera", &Ironsights::mainCamera)
      .field("defaultFov", &Ironsights::defaultFov)
      .field("zoomFov", &Ironsights::zoomFov)
      .field("zoomSpeed", &Ironsights::zoomSpeed)
      .field("camPositionBobAmt", &Ironsights::camPositionBobAmt)
      .field("camAngleBobAmt", &Ironsights::camAngleBobAmt)
      .field("side", &Ironsights::side)
      .field("raise", &Ironsights::raise)
      .field("jumpAmt", &Ironsights::jumpAmt)
      .field("rollReturnSpeed", &Ironsights::rollReturnSpeed)
      .field("rollReturnSpeedSwim", &Ironsights::rollReturnSpeedSwim)
      .field("sprintStrafeRoll", &Ironsights::sprintStrafeRoll)
      .field("walkStrafeRoll", &Ironsights::walkStrafeRoll)
      .field("swimLookRoll", &Ironsights::swimLookRoll)
      .field("lookRoll", &Ironsights::lookRoll)
      .field("btLookRoll", &Ironsights::btLookRoll);
}

void Ironsights::awake() {
  // An unset playerObj becomes the root of this object's hierarchy, so the player components are
  // expected on that root.
  if (!playerObj) playerObj = transform().root()->object().ref();
  if (!mainCamera)
    if (auto* cam = object().get_component<zx::Camera>()) mainCamera = zx::ref_to(*cam);
}

// The weapon's own zoom when its description has one, read by name so any weapon may carry it.
float Ironsights::target_fov() const {
  if (!zooming_) return defaultFov;
  FPSPlayer* player = playerObj ? playerObj->get_component<FPSPlayer>() : nullptr;
  WeaponBehavior* weapon = player ? player->WeaponBehaviorComponent.get() : nullptr;
  if (weapon)
    if (const zx::FieldDesc* f = weapon->type().find_field("zoomFOV")) {
      // The field arrives as JSON, so its type is checked before use. A value outside the open
      // range 1 to 179 is ignored: a zoomFOV of 0 gives zoomFov instead.
      const zx::Json v = weapon->type().write_field(*weapon, *f);
      if (v.is_number() && v.get<float>() > 1.f && v.get<float>() < 179.f) return v.get<float>();
    }
  return zoomFov;
}

void Ironsights::report_first_zoom() {
  if (scope_reported_) return;
  FPSPlayer* player = playerObj ? playerObj->get_component<FPSPlayer>() : nullptr;
  WeaponBehavior* weapon = player ? player->WeaponBehaviorComponent.get() : nullptr;
  EnemyWaveSystem* waves =
      weapon && weapon->WaveSystem ? weapon->WaveSystem.get() : EnemyWaveSystem::instance.get();
  // The flag is set only once a wave system is found, so an aim made without one leaves the report
  // for the next time the sights go up.
  if (!waves) return;
  scope_reported_ = true;
  waves->ScopePressed();
}

void Ironsights::update() {
  const float dt = world().time().delta_time();
  FPSPlayer* player = playerObj ? playerObj->get_component<FPSPlayer>() : nullptr;
  const InputControl* in = playerObj ? playerObj->get_component<InputControl>() : nullptr;
  const FPSRigidBodyWalker* walker =
      playerObj ? playerObj->get_component<FPSRigidBodyWalker>() : nullptr;

  // A tap leaves the sights up after release. The next press clears toggled_, but zoomHold keeps
  // them up until that press is let go.
  if (in && in->zoomPress) toggled_ = !toggled_;
  const bool armed = player && player->WeaponBehaviorComponent && player->hitPoints > 0.f;
  const bool sprinting = walker && walker->sprintActive;
  const bool want = armed && !sprinting && in && (in->zoomHold || toggled_);
  // Dropping the toggle here keeps the sights from returning by themselves after a sprint; a
  // button still held does bring them back.
  if (!armed || sprinting) toggled_ = false;
  // Compared before zooming_ is overwritten, so this fires only on the frame the sights start to
  // go up.
  if (want && !zooming_) report_first_zoom();
  zooming_ = want;
  if (player) player->zoomed = zooming_;

  zx::Camera* cam = mainCamera ? mainCamera.get() : zx::Camera::main(world());
  // Needs the new zooming_, which target_fov reads. With zoomSpeed 10 and a 0.02 second frame the
  // step is a fifth of the gap: 60 toward 40 gives 56, then 52.8.
  if (cam) cam->field_of_view = zx::lerp(cam->field_of_view, target_fov(), zoomSpeed * dt);

  // The weapon leans against the strafe and dips while moving; aiming steadies it.
  const float steady = zooming_ ? 0.2f : 1.f;
  const float move_x = walker ? walker->inputX : 0.f;
  const float moving = walker && walker->moving ? 1.f : 0.f;
  // With inputX at 1 the target is -0.02, or -0.004 while aiming.
  side = zx::lerp(side, -move_x * 0.02f * steady, 8.f * dt);
  raise = zx::lerp(raise, -moving * 0.01f * steady, 8.f * dt);
}
