/*
 * Places and turns the main camera once per frame, either around the player or at his head.
 * update() first lets the camera button and the scope rule settle thirdPersonActive, then
 * smooth_position() works out camPos, and third_person() or first_person() builds the final pose
 * on it. tpState remembers which view was set up last, so that each view runs its entry steps only
 * on a change. The two views share the look component's angles: third person reads them, and first
 * person writes them back when it takes over. The landing dip is worked out last and goes out
 * through the sights.
 */
#include "player/CameraControl.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/animator.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "player/CamAndWeapAnims.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/GunSway.h"
#include "player/InputControl.h"
#include "player/Ironsights.h"
#include "player/PlayerCharacter.h"
#include "player/PlayerWeapons.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponBehavior.h"
#include "player/WorldRecenter.h"

namespace {

// A tap of the camera button is shorter than this many frames.
constexpr float kTapFrames = 30.f;
// Seconds the camera button must be down before the hold starts to swing the camera.
constexpr float kHoldToSwing = 0.2f;
// Seconds after movingTime during which the position is followed without smoothing and the landing
// dip is kept from the sights.
constexpr float kSnapAfterMoving = 0.75f;
constexpr float kFarSmoothTime = 0.01f;  // the rig out of its place: follow at once
constexpr float kPullInSmoothTime = 0.15f;
constexpr float kSwitchSmoothTime = 0.075f;
// Negative, so a positive wheel value brings the camera nearer: 0.1 on the axis takes 0.5 off
// zoomDistance.
constexpr float kScrollZoom = -5.f;

// Fills only an empty link, so a link set by the scene or by an earlier call stays, and
// find_links() can be run again at will.
template <class T>
void link(zx::Ref<T>& field, T* found) {
  if (!field && found) field = zx::ref_to(*found);
}

// Objects with these tags never pull the camera in, even when they are on a layer in clipMask.
bool ignored_by_camera(const zx::Object& o) {
  return o.tag() == "Usable" || o.tag() == "NoHitMark";
}

// Climbs the parents from the part itself, so an object counts as part of itself. The sight test
// uses it to skip the player's own colliders.
bool part_of(const zx::Object& part, const zx::Object& whole) {
  for (const zx::Transform* t = &part.transform(); t; t = t->parent())
    if (&t->object() == &whole) return true;
  return false;
}

}  // namespace

void CameraControl::describe(zx::Describe<CameraControl>& d) {
  d.field("playerObj", &CameraControl::playerObj)
      .field("allowThirdPerson", &CameraControl::allowThirdPerson)
      .field("allowFirstPerson", &CameraControl::allowFirstPerson)
      .field("constantLooking", &CameraControl::constantLooking)
      .field("camSmoothSpeed", &CameraControl::camSmoothSpeed)
      .field("offset", &CameraControl::offset)
      .field("minZoom", &CameraControl::minZoom)
      .field("maxZoom", &CameraControl::maxZoom)
      .field("verticalMin", &CameraControl::verticalMin)
      .field("verticalMax", &CameraControl::verticalMax)
      .field("horizontalRotateSpeed", &CameraControl::horizontalRotateSpeed)
      .field("verticalRotateSpeed", &CameraControl::verticalRotateSpeed)
      .field("sphereSizeTpCol", &CameraControl::sphereSizeTpCol)
      .field("rayTestPadding", &CameraControl::rayTestPadding)
      .field("fpZoomHeadHeight", &CameraControl::fpZoomHeadHeight)
      .field("tpModeSwitchZoomDist", &CameraControl::tpModeSwitchZoomDist)
      .field("landTime", &CameraControl::landTime)
      .field("landAmt", &CameraControl::landAmt)
      .field("returnSpeedAmt", &CameraControl::returnSpeedAmt)
      .field("clipMask", &CameraControl::clipMask)
      .field("firstPersonHiddenLayers", &CameraControl::firstPersonHiddenLayers)
      .field("tpWeaponPosition", &CameraControl::tpWeaponPosition)
      .field("thirdPersonActive", &CameraControl::thirdPersonActive)
      .field("tpState", &CameraControl::tpState)
      .field("tpSwitching", &CameraControl::tpSwitching)
      .field("tpScopeState", &CameraControl::tpScopeState)
      .field("tpPressTime", &CameraControl::tpPressTime)
      .field("tpPressState", &CameraControl::tpPressState)
      .field("rotating", &CameraControl::rotating)
      .field("idleRotating", &CameraControl::idleRotating)
      .field("rotated", &CameraControl::rotated)
      .field("angleState", &CameraControl::angleState)
      .field("zoomState", &CameraControl::zoomState)
      .field("previousZoomDist", &CameraControl::previousZoomDist)
      .field("zoomDistance", &CameraControl::zoomDistance)
      .field("smoothedDistance", &CameraControl::smoothedDistance)
      .field("targetDistance", &CameraControl::targetDistance)
      .field("currentDistance", &CameraControl::currentDistance)
      .field("offsetAmt", &CameraControl::offsetAmt)
      .field("camRotation", &CameraControl::camRotation)
      .field("horizontal", &CameraControl::horizontal)
      .field("vertical", &CameraControl::vertical)
      .field("camPos", &CameraControl::camPos)
      .field("lerpSpeedAmt", &CameraControl::lerpSpeedAmt)
      .field("CameraAnglesAnim", &CameraControl::CameraAnglesAnim)
      .field("landState", &CameraControl::landState)
      .field("landValue", &CameraControl::landValue)
      .field("gunDown", &CameraControl::gunDown)
      .field("movingTime", &CameraControl::movingTime)
      .field("viewUnderwater", &CameraControl::viewUnderwater)
      .field("weaponObj", &CameraControl::weaponObj);
}

// fmod only drops whole turns and does not fold into -180 to 180: with limits -25 and 85, 370
// gives 10, while 350 stays 350 and is clamped to 85.
float CameraControl::ClampAngle(float angle, float min, float max) {
  return std::clamp(std::fmod(angle, 360.f), min, max);
}

// Null when the camera has no parent. linked_ requires a rig, so the code that update() runs after
// that test uses it unchecked.
zx::Transform* CameraControl::rig() const {
  return transform().parent();
}

void CameraControl::find_links() {
  // Without a player set in the scene, the top of the camera's own hierarchy is taken for the
  // player.
  if (!playerObj) playerObj = transform().root()->object().ref();
  if (zx::Object* p = playerObj.get()) {
    link(FPSPlayerComponent, p->get_component<FPSPlayer>());
    link(FPSWalkerComponent, p->get_component<FPSRigidBodyWalker>());
    link(InputComponent, p->get_component<InputControl>());
    link(PlayerWeaponsComponent, p->get_component_in_children<PlayerWeapons>(true));
    link(WorldRecenterComponent, p->get_component<WorldRecenter>());
    link(bodyAnimComponent, p->get_component<PlayerCharacter>());
  }
  link(IronsightsComponent, object().get_component<Ironsights>());
  link(GunSwayComponent, object().get_component<GunSway>());
  link(animComponent, object().get_component<zx::Animator>());
  if (zx::Transform* parent = rig()) {
    link(MouseLookComponent, parent->object().get_component<SmoothMouseLook>());
    link(CamAndWeapAnimsComponent, parent->object().get_component<CamAndWeapAnims>());
  }
  if (!weaponObj && FPSPlayerComponent) weaponObj = FPSPlayerComponent->weaponObj;
  // Only these four are needed to run. Every other link may stay empty and is tested where it is
  // used.
  linked_ = FPSPlayerComponent && FPSWalkerComponent && InputComponent && rig();
}

// Records the culling mask and the weapon's rest pose before any view has changed them;
// show_view() and first_person() put them back from here.
void CameraControl::start() {
  find_links();
  offsetAmt = offset;
  currentDistance = zoomDistance = 0.f;
  if (auto* cam = object().get_component<zx::Camera>()) culling_ = cam->culling_mask;
  if (weaponObj) {
    weapon_rest_ = weaponObj->transform().local_position();
    weapon_rest_rotation_ = weaponObj->transform().local_rotation();
  }
}

void CameraControl::update() {
  // Until the needed links are all there the search is repeated every frame and the camera is left
  // alone.
  if (!linked_) find_links();
  if (!linked_) return;
  const zx::Time& time = world().time();
  const float now = static_cast<float>(time.time());
  const float dt = time.delta_time();
  const bool zoomed = FPSPlayerComponent->zoomed;
  // Paused (or not yet running) the view stays where it is.
  if (time.time_scale() > 0.f && dt > 0.f && time.smooth_delta_time() > 0.f && now > 0.f) {
    const float smooth_dt = time.smooth_delta_time();
    // Read again on every running frame, because the player can change weapons at any time.
    CurrentWeaponBehaviorComponent = PlayerWeaponsComponent
                                         ? PlayerWeaponsComponent->CurrentWeaponBehaviorComponent
                                         : zx::Ref<WeaponBehavior>();
    if (allowThirdPerson) camera_button(now, dt, zoomed);
    scope_rule(now, zoomed);
    // Once the clip on layer 0 is practically over, its angles are cleared so that
    // first_person_angles() stops adding them.
    if (animComponent && animComponent->normalized_time(0) > 0.99f)
      CameraAnglesAnim = glm::vec3(0.f);
    // Must come before either view, since both build their pose on the camPos it leaves.
    smooth_position(now, dt, smooth_dt);
    if (thirdPersonActive)
      third_person(now, smooth_dt, zoomed);
    else
      first_person(now);
    // Tested again rather than put in the branch above: switch_back() may have cleared the flag
    // inside third_person(), and that same frame then already gets first-person angles.
    if (!thirdPersonActive) first_person_angles(dt);
  }
  // Runs while paused too. With dt at 0 its step is 0, so the dip holds still.
  landing_dip(now, dt, zoomed);
}

// tpPressState is true once a press has been used up. Going to third person happens as the button
// goes down and uses the press up, so its release does not switch straight back. Going to first
// person waits for the release, because until then the press may turn out to be a hold.
void CameraControl::camera_button(float now, float dt, bool zoomed) {
  const InputControl& in = *InputComponent;
  if (in.toggleCameraDown) {
    tpPressTime = now;
    tpPressState = false;
    if (!thirdPersonActive) {
      thirdPersonActive = true;
      tpPressState = true;
    }
  }
  if (!in.toggleCameraHold) {
    // The limit is counted in frames of the current length: at 60 frames per second it is 0.5 s. A
    // press of 0.3 s therefore swings the camera for a moment and still switches on release.
    if (now < tpPressTime + dt * kTapFrames && !tpPressState) {
      if (!thirdPersonActive)
        thirdPersonActive = true;
      else if (allowFirstPerson && !tpSwitching)
        tpSwitching = true;
    }
    rotating = false;
    // With rotated cleared, the rig will turn to where the camera looks; left set, the look goes
    // back to the rig's heading. third_person() makes that choice when the swing ends.
    if (idleRotating) rotated = false;
    tpPressState = true;
  } else if (now > tpPressTime + kHoldToSwing && !zoomed) {
    rotating = true;
  }
}

// A scope is looked through in first person: third person waits until the sights come down.
void CameraControl::scope_rule(float now, bool zoomed) {
  const WeaponBehavior* weapon = CurrentWeaponBehaviorComponent.get();
  if (!weapon || !weapon->fpZoomForTp) {
    tpScopeState = false;
    return;
  }
  const float switched = PlayerWeaponsComponent ? PlayerWeaponsComponent->switchTime : 0.f;
  // Waits until the weapon just switched to is ready, so the view does not jump while it is still
  // being drawn.
  if (zoomed && thirdPersonActive && now > switched + weapon->readyTimeAmt) {
    tpScopeState = true;
    thirdPersonActive = false;
  }
  // Third person comes back only if this rule took it away; a player who was in first person
  // before aiming stays there.
  if (tpScopeState && !zoomed) {
    tpScopeState = false;
    thirdPersonActive = true;
  }
}

void CameraControl::smooth_position(float now, float dt, float smooth_dt) {
  const zx::Transform& player = playerObj->transform();
  const FPSRigidBodyWalker& walker = *FPSWalkerComponent;
  targetPos = player.position();
  if (!thirdPersonActive) targetPos += player.right() * walker.leanPos;

  // With no recentring component the time lies so far back that the test below can't pass.
  const float recentred =
      WorldRecenterComponent ? WorldRecenterComponent->worldRecenterTime : -1e9f;
  if (!placed_) {
    // The first frame starts where the robot is, not somewhere on the way to it.
    tempLerpPos = targetPos;
    dampOrg = walker.midPos;
    // For 0.1 s at normal speed after a recentring, smoothing starts from the player's own
    // position, so the jump in coordinates is not seen as a glide. Scaling by time_scale keeps the
    // window the same in real time, 0.05 s of game time at half speed.
    placed_ = true;
  } else if (now - recentred < world().time().time_scale() * 0.1f) {
    tempLerpPos = player.position();
  } else if (now < movingTime + kSnapAfterMoving) {
    lerpSpeedAmt = 0.f;
  } else {
    // In place means the player hangs under mainObj, or has no parent when the prefab root is
    // removed. Under any other parent the short smoothing time applies, so the camera does not
    // trail behind what carries him.
    const zx::Transform* parent = player.parent();
    const bool in_place = (walker.mainObj && parent == &walker.mainObj->transform()) ||
                          (FPSPlayerComponent->removePrefabRoot && !parent);
    // The smoothing time itself changes by at most 1 per second: from 0 it needs 0.075 s to reach
    // a camSmoothSpeed of 0.075, so smoothing comes in without a jerk.
    lerpSpeedAmt = zx::move_towards(lerpSpeedAmt, in_place ? camSmoothSpeed : kFarSmoothTime, dt);
  }
  tempLerpPos = zx::smooth_damp(tempLerpPos, targetPos, dampVel, lerpSpeedAmt, smooth_dt);
  // Eye height is damped apart from the position, with the walker's own damping time, and only
  // first person adds it below.
  dampOrg = zx::smooth_damp(dampOrg, walker.midPos, dampVelocity, walker.camDampSpeed, dt);

  const bool zoomed = FPSPlayerComponent->zoomed;
  // Stance shifts are shares of the current camera height. At 1.2 they are 0.6 for crouched
  // walking, -0.84 for prone and -0.36 for aiming while swimming. Crouching still gives none.
  if (walker.crouched && walker.moving)
    stancePos = offsetAmt.y * 0.5f;
  else if (walker.prone)
    stancePos = offsetAmt.y * -0.7f;
  else if (walker.swimming && zoomed)
    stancePos = offsetAmt.y * -0.3f;
  else
    stancePos = 0.f;
  // Eased in both views, although only third person uses it, so a change of view finds it up to
  // date.
  stancePosAmt = zx::lerp(stancePosAmt, stancePos, dt * 4.f);

  if (thirdPersonActive) {
    camPos = tempLerpPos + player.up() * stancePosAmt;
    return;
  }
  glm::vec3 bob(0.f);
  if (CamAndWeapAnimsComponent && IronsightsComponent) {
    bob.x = CamAndWeapAnimsComponent->camPosAnim.x * IronsightsComponent->camPositionBobAmt.x;
    bob.y = CamAndWeapAnimsComponent->camPosAnim.y * IronsightsComponent->camPositionBobAmt.y;
  }
  // Sideways bob follows the player's right, but eye height and vertical bob go along the world's
  // up axis.
  camPos = tempLerpPos + player.right() * bob.x + glm::vec3(0.f, dampOrg + bob.y, 0.f);
}

void CameraControl::third_person(float now, float smooth_dt, bool zoomed) {
  zx::Transform& parent = *rig();
  SmoothMouseLook* look = MouseLookComponent.get();
  const zx::Transform& player = playerObj->transform();
  const FPSRigidBodyWalker& walker = *FPSWalkerComponent;
  // Entry steps, run once per change to third person. The look takes over the rig's heading so the
  // view doesn't turn. The distance starts close to the head, at 0.45 or 0.3 when sprinting, and
  // eases out to 65% of maxZoom, which is 6.5 for 10.
  if (!tpState) {
    if (look) {
      look->playerMovedTime = now;
      look->rotationX = zx::to_euler(parent.rotation()).y;
    }
    camRotation = parent.rotation();
    currentDistance = 0.f;
    smoothedDistance = tpModeSwitchZoomDist - (walker.sprintActive ? 0.35f : 0.2f);
    zoomDistance = maxZoom * 0.65f;
    if (GunSwayComponent) GunSwayComponent->set_enabled(false);
    tpState = true;
  }
  show_view(true);
  if (look) {
    look->thirdPerson = true;
    // No dead band at the limits: the look turns no farther than the camera can.
    look->rotationY = std::clamp(look->rotationY, verticalMin, verticalMax);
  }

  horizontal = look ? look->rotationX : horizontal;
  // Recoil is added before the clamp, so a kick can't push the pitch past the limits.
  vertical = look ? look->rotationY + look->recoilY : vertical;
  vertical = ClampAngle(vertical, verticalMin, verticalMax);
  horizontal = ClampAngle(horizontal, -360.f, 360.f);

  // Closes 9 times the frame time of the gap, 15% per frame at 60 frames per second.
  smoothedDistance = zx::lerp(smoothedDistance, zoomDistance, smooth_dt * 9.f);
  // The sight test starts a quarter higher than the camera offset: 1.5 above camPos for an offset
  // of 1.2.
  targetPos2 = camPos + player.up() * offsetAmt.y * 1.25f;
  // Comes to 0.35 per frame at 60 frames per second. Dividing by time_scale cancels the shorter
  // frame time of slow motion, so the view turns as quickly as at normal speed.
  const float turn = smooth_dt * 0.35f * 60.f / world().time().time_scale();
  camRotation = zx::slerp(camRotation, zx::from_euler({-vertical, horizontal, 0.f}), turn);
  // The direction is multiplied by the distance later, so the side offset is divided by it here:
  // 0.5 at distance 5 gives 0.1, and 5 times that is 0.5 again. At distance 0 the last direction
  // is kept, which avoids dividing by zero.
  if (smoothedDistance != 0.f)
    direction = camRotation * (-zx::kForward - zx::kRight * (offsetAmt.x / smoothedDistance));

  if (tpSwitching)
    switch_back(now, smooth_dt);
  else
    follow_distance(now, smooth_dt, zoomed);

  // Normally the rig is turned and moved and carries the camera with it. In a free swing only the
  // camera moves and the rig keeps its heading.
  zx::Transform* moved = &parent;
  if (free_swing(now, zoomed)) {
    // First frame of a swing: the rig takes the camera's rotation and is then left alone until the
    // swing ends.
    if (angleState) {
      parent.set_rotation(transform().rotation());
      angleState = false;
    }
    // Notes how the swing is to end. A held swing while walking sets rotated, so the view returns
    // to the rig's heading; in the other case the new heading may be kept.
    if (rotating && walker.moving) {
      rotated = true;
      idleRotating = false;
    } else {
      idleRotating = true;
    }
    if (look) look->tpIdleCamRotate = true;
    transform().set_rotation(camRotation);
    moved = &transform();
  } else {
    if (!angleState) {
      // After a held swing while walking the look is reset to the rig's yaw, and camRotation then
      // eases back to it over the next frames.
      if (rotated) {
        if (look) look->rotationX = zx::to_euler(parent.rotation()).y;
        rotated = false;
      }
      // The camera goes back to the rig's origin, unturned. Without this the offset left by the
      // swing would be added to the rig's new pose.
      transform().set_local_position(glm::vec3(0.f));
      transform().set_local_rotation(glm::quat(1, 0, 0, 0));
      angleState = true;
    }
    idleRotating = false;
    if (look) look->tpIdleCamRotate = false;
    parent.set_rotation(camRotation);
  }
  // The camera never passes the pivot, whatever the pull-in.
  const float distance = std::max(0.f, currentDistance + smoothedDistance);
  // currentDistance is 0 or negative when scenery is in the way: 6.5 with a pull-in of -3 puts the
  // camera 3.5 behind the pivot.
  moved->set_position(camPos + direction * distance + player.up() * offsetAmt.y);

  if (weaponObj) {
    weaponObj->transform().set_position(player.transform_point(tpWeaponPosition));
    // The weapon object points where the camera looks, not where the body faces. first_person()
    // puts it back in its rest pose.
    weaponObj->transform().set_rotation(transform().rotation());
  }
  if (!walker.moving && IronsightsComponent)
    IronsightsComponent->side = IronsightsComponent->raise = 0.f;
}

// Brings the camera to head height and in towards tpModeSwitchZoomDist while third_person() goes
// on easing smoothedDistance. From 6.5 this takes about 0.35 s at 60 frames per second.
void CameraControl::switch_back(float now, float smooth_dt) {
  offsetAmt.x = zx::lerp(offsetAmt.x, 0.f, smooth_dt * 6.f);
  offsetAmt.y = zx::lerp(offsetAmt.y, fpZoomHeadHeight, smooth_dt * 6.f);
  zoomDistance = tpModeSwitchZoomDist;
  currentDistance =
      zx::smooth_damp(currentDistance, 0.f, distanceVelocity, kSwitchSmoothTime, smooth_dt);
  // Easing only creeps up on its target, so the switch is done once within 0.2 of it, below 0.85
  // for a target of 0.65.
  if (smoothedDistance >= tpModeSwitchZoomDist + 0.2f) return;
  smoothedDistance = zoomDistance = targetDistance = currentDistance = 0.f;
  if (bodyAnimComponent) bodyAnimComponent->tpswitchTime = now;
  // tpState stays true on purpose: first_person() sees it on the next frame and runs its entry
  // steps.
  thirdPersonActive = false;
  const float half_height =
      FPSWalkerComponent->capsule ? FPSWalkerComponent->capsule->height() * 0.5f : 1.f;
  targetPos2 = camPos + playerObj->transform().up() * offsetAmt.y * half_height;
  tpSwitching = false;
}

void CameraControl::follow_distance(float now, float smooth_dt, bool zoomed) {
  targetDistance = AdjustLineOfSight(targetPos2, direction);
  // The smoothed value may lag at most 0.5 behind the target, so a wall pulls the camera in nearly
  // at once. With a target of -3 it is -2.5 or lower in the same frame and eases the rest. On the
  // way out the smoothing alone sets the pace.
  currentDistance = std::min(targetDistance + 0.5f,
                             zx::smooth_damp(currentDistance, targetDistance, distanceVelocity,
                                             kPullInSmoothTime, smooth_dt));
  offsetAmt.x = zx::lerp(offsetAmt.x, offset.x, smooth_dt * 6.f);
  offsetAmt.y = zx::lerp(offsetAmt.y, offset.y, smooth_dt * 6.f);

  const WeaponBehavior* weapon = CurrentWeaponBehaviorComponent.get();
  if (zoomed) {
    // The distance is stored only on the first frame of aiming; storing it later would save
    // minZoom and lose the player's own setting.
    if (!zoomState) {
      previousZoomDist = zoomDistance;
      zoomState = true;
    }
    const float switched = PlayerWeaponsComponent ? PlayerWeaponsComponent->switchTime : 0.f;
    if (weapon && now > switched + weapon->readyTimeAmt && weapon->meleeSwingDelay == 0.f)
      zoomDistance = minZoom;
  } else if (zoomState) {
    zoomDistance = previousZoomDist;
    zoomState = false;
  }
  // The wheel sets the distance only while the button is held, and not while aiming, where minZoom
  // rules.
  if (rotating && !zoomed)
    if (auto* input = world().service<zx::Input>())
      zoomDistance = std::clamp(zoomDistance + input->get_axis("Mouse Scroll Wheel") * kScrollZoom,
                                minZoom, maxZoom);
}

// The camera swings on its own round a robot that is left alone, or while the button is held.
bool CameraControl::free_swing(float now, bool zoomed) const {
  // A held button wins over everything below, even constantLooking and a walking robot.
  if (rotating) return true;
  if (constantLooking || zoomed) return false;
  const InputControl& in = *InputComponent;
  if (in.moveX != 0.f || in.moveY != 0.f) return false;
  if (in.fireHold || in.firePress || in.grenadeHold || in.meleePress) return false;
  // A weapon that has just gone off (automatic fire needs no button) turns the robot to it.
  if (const WeaponBehavior* w = CurrentWeaponBehaviorComponent.get();
      w && (now - w->releaseTimer <= 0.1f || now - w->lastFireTime <= 0.1f))
    return false;
  return !(PlayerWeaponsComponent && PlayerWeaponsComponent->offhandThrowActive);
}

void CameraControl::first_person(float now) {
  zx::Transform& parent = *rig();
  SmoothMouseLook* look = MouseLookComponent.get();
  // Entry steps after third person: the last yaw and pitch are handed over, so the view keeps its
  // direction.
  if (tpState) {
    const glm::quat view = zx::from_euler({-vertical, horizontal, 0.f});
    if (look) {
      look->playerMovedTime = now;
      look->set_enabled(false);
    }
    parent.set_rotation(view);
    transform().set_rotation(view);
    if (look) {
      look->set_enabled(true);
      look->rotationX = horizontal;
      look->rotationY = vertical;
      // vertical already contains the recoil, so it is cleared here; otherwise it would be added a
      // second time.
      look->horizontalDelta = look->recoilX = look->recoilY = 0.f;
      look->xQuaternion = look->yQuaternion = look->originalRotation = glm::quat(1, 0, 0, 0);
      look->tpIdleCamRotate = false;
    }
    if (weaponObj) {
      weaponObj->transform().set_local_position(weapon_rest_);
      weaponObj->transform().set_local_rotation(weapon_rest_rotation_);
    }
    if (GunSwayComponent) {
      GunSwayComponent->set_enabled(true);
      GunSwayComponent->localRaise = GunSwayComponent->localSide = 0.f;
    }
    tpState = false;
    tpSwitching = false;
    // Makes the next third-person frame that is not a free swing put the camera back at the rig's
    // origin.
    angleState = false;
  }
  show_view(false);
  parent.set_position(camPos);
  // Set after the rig, because moving the parent carries the camera along.
  transform().set_position(camPos);
  if (look) look->thirdPerson = false;
}

void CameraControl::first_person_angles(float dt) {
  const Ironsights* sights = IronsightsComponent.get();
  const FPSRigidBodyWalker& walker = *FPSWalkerComponent;
  if (!sights) return;
  const float scale = world().time().time_scale();
  // For the first second after loading, the camera returns to level quickly, whatever the sights
  // ask for.
  if (world().time().time_since_scene_load() < 1.0)
    returnSpeedAmt = 32.f;
  else
    returnSpeedAmt = viewUnderwater ? sights->rollReturnSpeedSwim : sights->rollReturnSpeed;
  if (walker.sprintActive) {
    rollAmt = sights->sprintStrafeRoll;
    // Zero at normal speed, so sprinting rolls with the look only in slow motion: at half speed
    // the factor is -500.
    lookRollAmt = (1.f - scale) * -1000.f * sights->btLookRoll;
  } else {
    rollAmt = sights->walkStrafeRoll;
    if (viewUnderwater)
      lookRollAmt = sights->swimLookRoll * -100.f;
    else if (scale < 1.f)
      lookRollAmt = (1.f - scale) * -500.f * sights->btLookRoll;
    else
      lookRollAmt = sights->lookRoll * -100.f;
  }

  // Each frame takes a share k of the tilt away and the lines below add lean and roll multiplied
  // by the same k. The two balance at a fixed angle instead of piling up: a leanAmt of 1 settles
  // near 3 degrees at any frame rate.
  transform().set_local_rotation(
      zx::slerp(transform().local_rotation(), glm::quat(1, 0, 0, 0), dt * returnSpeedAmt));
  deltaAmt = std::clamp(dt, 0.f, 1.f) * 75.f;
  const glm::vec3 e = zx::to_euler(transform().local_rotation());
  const glm::vec3 a =
      CamAndWeapAnimsComponent ? CamAndWeapAnimsComponent->camAngleAnim : glm::vec3(0.f);
  const glm::vec3 b = sights->camAngleBobAmt;
  const float k = dt * returnSpeedAmt;
  // The bob axes cross over: pitch takes camAngleAnim.y and yaw takes camAngleAnim.x.
  const glm::vec3 angles{e.x - a.y * b.y * deltaAmt + deltaAmt * CameraAnglesAnim.x,
                         e.y - a.x * b.x * deltaAmt + deltaAmt * CameraAnglesAnim.y,
                         e.z - a.z * b.z * deltaAmt + deltaAmt * CameraAnglesAnim.z -
                             3.f * walker.leanAmt * k - walker.inputX * rollAmt * k -
                             sights->side * lookRollAmt * k};
  transform().set_local_rotation(zx::from_euler(angles));
}

// landState is a latch: a dip sets it, and it opens again only off the ground after landTime has
// passed, so standing still does not start one dip after another.
void CameraControl::landing_dip(float now, float dt, bool zoomed) {
  const FPSRigidBodyWalker& walker = *FPSWalkerComponent;
  if (walker.fallingDistance < 1.25f && !walker.jumping && !landState) {
    landState = true;
    landStartTime = now;
  }
  if (!walker.grounded && landState && now > landStartTime + landTime) landState = false;
  if (now < landStartTime + landTime) {
    // Long frames count as 0.1 s at most, which limits how far one step can push the view.
    const float step = landAmt * std::min(0.1f, dt);
    // Down for the first half and up for the second: with landTime 0.35 and landAmt 1 the lowest
    // value is about -0.175, and gunDown is then about -0.05, or a third of that while aiming.
    landValue += now < landStartTime + landTime * 0.5f ? -step : step;
  } else {
    // Uneven frames leave a small remainder, which is dropped here so that it doesn't add up over
    // landings.
    landValue = 0.f;
  }
  gunDown = landValue * (zoomed ? 0.1f : 0.3f);
  if (IronsightsComponent)
    IronsightsComponent->jumpAmt = now - movingTime > kSnapAfterMoving ? gunDown : 0.f;
}

// The robot's own body shows only from outside it.
void CameraControl::show_view(bool third) {
  // The mask is written only when the view changes; view_shown_ lets the very first call through.
  if (view_shown_ && shown_third_ == third) return;
  view_shown_ = true;
  shown_third_ = third;
  auto* cam = object().get_component<zx::Camera>();
  if (!cam) return;
  // Starts from the mask recorded in start(), so going back to third person restores the hidden
  // layers.
  cam->culling_mask = culling_;
  if (!third) cam->culling_mask.bits &= ~firstPersonHiddenLayers.bits;
}

float CameraControl::AdjustLineOfSight(const glm::vec3& target, const glm::vec3& dir) const {
  auto* physics = world().service<zx::Physics>();
  if (!physics || zoomDistance <= 0.f) return 0.f;
  // The sweep passes through whatever it starts in, so a pivot inside scenery pulls nothing.
  for (const zx::RaycastHit& hit : physics->sphere_cast_all(
           target, sphereSizeTpCol, dir, zoomDistance, clipMask, zx::QueryTriggers::Ignore)) {
    const zx::Object& o = hit.collider->object();
    if (ignored_by_camera(o) || (playerObj && part_of(o, *playerObj))) continue;
    // A wall 4 away on a sweep of 6.5 gives 4 - 6.5 - 0.5 = -3, which leaves the camera at 3.5,
    // half a unit before the wall. The first hit that isn't skipped decides.
    return hit.distance - zoomDistance + rayTestPadding;
  }
  return 0.f;
}
