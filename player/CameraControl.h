#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/describe.h"

namespace zx {
class Animator;
class Camera;
}  // namespace zx
class FPSPlayer;
class FPSRigidBodyWalker;
class Ironsights;
class InputControl;
class PlayerWeapons;
class WeaponBehavior;
class GunSway;
class WorldRecenter;
class SmoothMouseLook;
class CamAndWeapAnims;
class PlayerCharacter;

// The follow camera, on the main camera. In third person it orbits the robot at a smoothed
// distance behind and above it, turned by the look component on the rig (the camera's
// parent), pulled in when scenery is in the way and moved in while aiming; it swings freely
// round an idle robot. In first person it sits at the robot's head with bob, lean and roll.
// A short tap of the camera button switches between the two views.
class CameraControl : public zx::Component {
  ZX_COMPONENT(CameraControl)
 public:
  zx::Ref<zx::Object> playerObj;
  bool allowThirdPerson = true;
  bool allowFirstPerson = true;
  bool constantLooking = false;  // never swing freely round an idle robot
  float camSmoothSpeed = 0.075f;
  glm::vec2 offset{0.f, 1.2f};  // side (x) and height (y) of the third-person camera
  float minZoom = 1.45f;
  float maxZoom = 10.f;
  float verticalMin = -25.f;  // third-person pitch limits, degrees
  float verticalMax = 85.f;
  float horizontalRotateSpeed = 5.f;  // kept for the scenes that set them; no effect
  float verticalRotateSpeed = 5.f;
  float sphereSizeTpCol = 0.3f;
  float rayTestPadding = -0.5f;
  float fpZoomHeadHeight = 1.27f;
  float tpModeSwitchZoomDist = 0.65f;
  float landTime = 0.35f;
  float landAmt = 1.f;
  float returnSpeedAmt = 4.f;
  zx::LayerMask clipMask = zx::LayerMask::of({0});
  // What the main camera leaves out in first person: the robot's own body.
  zx::LayerMask firstPersonHiddenLayers = zx::LayerMask::nothing();
  // Where the weapon object sits in third person, in the player's frame: the robot's hands,
  // so that rockets, grenades and flashes leave the robot rather than the camera.
  glm::vec3 tpWeaponPosition{0.f, 0.4f, 0.4f};

  bool thirdPersonActive = false;  // also written by the battle controller's death replay
  bool tpState = false;            // the third-person set-up has run
  bool tpSwitching = false;        // easing back to first person
  bool tpScopeState = false;       // third person suspended by a scope
  float tpPressTime = 0.f;
  bool tpPressState = true;
  bool rotating = false;
  bool idleRotating = false;
  bool rotated = false;
  bool angleState = false;  // set: the rig parent is turned, clear: the main camera
  bool zoomState = false;
  float previousZoomDist = 0.f;
  float zoomDistance = 0.f;
  float smoothedDistance = 0.f;
  float targetDistance = 0.f;
  float currentDistance = 0.f;
  float distanceVelocity = 0.f;
  glm::vec2 offsetAmt{0.f};
  glm::quat camRotation{1, 0, 0, 0};
  glm::vec3 direction{0.f, 0.f, -1.f};
  float horizontal = 0.f;
  float vertical = 0.f;
  glm::vec3 targetPos{1.f};
  glm::vec3 targetPos2{0.f};
  glm::vec3 camPos{0.f};
  glm::vec3 tempLerpPos{1.f};
  glm::vec3 dampVel{0.f};
  float lerpSpeedAmt = 0.f;
  float dampOrg = 0.f;
  float dampVelocity = 0.f;
  float stancePos = 0.f;
  float stancePosAmt = 0.f;
  glm::vec3 CameraAnglesAnim{0.f};
  float deltaAmt = 0.f;
  float rollAmt = 0.f;
  float lookRollAmt = 0.f;
  bool landState = false;
  float landStartTime = 0.f;
  float landValue = 0.f;
  float gunDown = 0.f;
  float movingTime = 0.f;  // written by the mover when the player starts moving
  bool viewUnderwater = false;

  // The player's components, found when started.
  zx::Ref<FPSPlayer> FPSPlayerComponent;
  zx::Ref<FPSRigidBodyWalker> FPSWalkerComponent;
  zx::Ref<Ironsights> IronsightsComponent;
  zx::Ref<InputControl> InputComponent;
  zx::Ref<PlayerWeapons> PlayerWeaponsComponent;
  zx::Ref<GunSway> GunSwayComponent;
  zx::Ref<WorldRecenter> WorldRecenterComponent;
  zx::Ref<SmoothMouseLook> MouseLookComponent;
  zx::Ref<CamAndWeapAnims> CamAndWeapAnimsComponent;
  zx::Ref<zx::Animator> animComponent;
  zx::Ref<PlayerCharacter> bodyAnimComponent;
  zx::Ref<WeaponBehavior> CurrentWeaponBehaviorComponent;
  zx::Ref<zx::Object> weaponObj;

  void start() override;
  void update() override;

  // The remainder of angle / 360 (sign kept), clamped to [min, max].
  static float ClampAngle(float angle, float min, float max);
  // How far scenery between `target` and the camera pulls the camera in (0 or less).
  float AdjustLineOfSight(const glm::vec3& target, const glm::vec3& dir) const;

 private:
  void find_links();
  void camera_button(float now, float dt, bool zoomed);
  void scope_rule(float now, bool zoomed);
  void smooth_position(float now, float dt, float smooth_dt);
  void third_person(float now, float smooth_dt, bool zoomed);
  void switch_back(float now, float smooth_dt);
  void follow_distance(float now, float smooth_dt, bool zoomed);
  bool free_swing(float now, bool zoomed) const;
  void first_person(float now);
  void first_person_angles(float dt);
  void landing_dip(float now, float dt, bool zoomed);
  void show_view(bool third);
  zx::Transform* rig() const;

  bool linked_ = false;
  bool placed_ = false;  // the smoothed positions start at the player
  bool view_shown_ = false;
  bool shown_third_ = false;
  zx::LayerMask culling_{zx::LayerMask::everything()};
  glm::vec3 weapon_rest_{0.f};
  glm::quat weapon_rest_rotation_{1, 0, 0, 0};
};
