// The follow camera in the battle scene: third person from the start, the pull-in against
// scenery, pitch limits, the switches between the views, aiming, pausing and the death
// replay.

#include "platform/core/math.h"
#include "platform/input/input.h"
#include "third_person_fixture.h"

namespace third_person {
namespace {

using CameraTest = ThirdPerson;

TEST_F(CameraTest, TheBattleOpensInThirdPersonBehindAndAboveTheRobot) {
  open_range();
  EXPECT_TRUE(camera().thirdPersonActive);
  EXPECT_TRUE(camera().tpState);
  EXPECT_TRUE(look().thirdPerson);
  EXPECT_NEAR(camera().zoomDistance, 6.5f, 1e-4f);
  EXPECT_NEAR(camera().smoothedDistance, 6.5f, 0.01f);
  const glm::vec3 robot = player().transform().position();
  const glm::vec3 eye = main_camera().position();
  EXPECT_NEAR(robot.z - eye.z, 6.5f, 0.05f) << "behind";
  EXPECT_NEAR(eye.y - robot.y, 1.2f, 0.05f) << "above";
  EXPECT_NEAR(eye.x, robot.x, 1e-3f);
  // The robot's body is drawn, and the weapon object sits in its hands.
  EXPECT_EQ(main_camera().object().get_component<zx::Camera>()->culling_mask,
            zx::LayerMask::everything());
  EXPECT_LT(glm::length(player().weaponObj->transform().position() - robot), 1.f);
}

// The probe starts at the camera's target above the robot and looks back along the camera.
TEST_F(CameraTest, SceneryBehindPullsTheCameraInExceptUsableAndUnmarkedThings) {
  struct Case {
    const char* what;
    float face;  // distance of the face from the camera's target, behind it
    const char* tag;
    float expected;  // camera distance from the pivot once settled
  };
  const Case cases[] = {
      {"a wall 3 units out (the probe touches it at 3)", 3.3f, "Untagged", 2.5f},
      {"a usable crate", 3.3f, "Usable", 6.5f},
      {"a collider without hit marks", 3.3f, "NoHitMark", 6.5f},
      {"a wall right behind: the camera stops at the pivot, never past it", 0.5f, "Untagged", 0.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open_range();
    ASSERT_NEAR(camera_distance(), 6.5f, 0.02f);
    const glm::vec3 target = camera().targetPos2;
    zx::Object& wall =
        add_box("Wall", target - glm::vec3(0.f, 0.f, c.face + 0.5f), {6.f, 6.f, 1.f}, c.tag);
    step();
    if (c.expected == 2.5f) {
      // At once to half a unit beyond the pull-in, then eased the rest of the way.
      EXPECT_NEAR(camera().targetDistance, -4.f, 0.02f);
      EXPECT_NEAR(camera().currentDistance, -3.5f, 0.02f);
      EXPECT_NEAR(camera_distance(), 3.f, 0.03f);
      step_seconds(0.15f);
      EXPECT_LT(camera_distance(), 2.75f);
    }
    step_seconds(1.f);
    EXPECT_NEAR(camera_distance(), c.expected, 0.03f);
    EXPECT_LE(main_camera().position().z, pivot().z + 1e-3f) << "never in front of the pivot";
    world().destroy(wall);
  }
}

TEST_F(CameraTest, APivotInsideSceneryAndAUsableThingBeforeAWallAreSeenThrough) {
  open_range();
  const glm::vec3 target = camera().targetPos2;
  // The sweep starts inside this one: it does not pull the camera in.
  zx::Object& roof = add_box("Low Roof", target, {2.f, 1.f, 2.f});
  step_seconds(1.f);
  EXPECT_NEAR(camera_distance(), 6.5f, 0.03f);
  world().destroy(roof);
  // A usable crate in front of a wall: the wall still keeps the camera out of it.
  add_box("Crate", target - glm::vec3(0.f, 0.f, 1.8f), {1.f, 1.f, 1.f}, "Usable");
  add_box("Wall", target - glm::vec3(0.f, 0.f, 4.3f + 0.5f), {6.f, 6.f, 1.f});
  step_seconds(1.f);
  EXPECT_NEAR(camera_distance(), 4.f - 0.5f, 0.03f);
}

TEST_F(CameraTest, TheFollowLagsALittleAndASmoothingTimeOfNothingFollowsAtOnce) {
  open_range();
  EXPECT_NEAR(camera().lerpSpeedAmt, 0.075f, 1e-4f) << "the rig in its place: the scene's time";
  const glm::vec3 from = player().transform().position();
  place_player(from + glm::vec3(3.f, 0.f, 0.f));
  step();
  EXPECT_GT(glm::length(camera().camPos - player().transform().position()), 0.5f) << "lagging";
  for (const float smoothing : {0.f, -1.f}) {
    SCOPED_TRACE(smoothing);
    camera().camSmoothSpeed = smoothing;
    step_seconds(0.5f);
    place_player(player().transform().position() + glm::vec3(-3.f, 0.f, 0.f));
    step();
    const glm::vec3 at = player().transform().position();
    EXPECT_TRUE(near(camera().camPos, at, 1e-4f));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(main_camera().position()[i]));
    EXPECT_NEAR(camera_distance(), 6.5f, 0.02f);
  }
}

TEST_F(CameraTest, PitchStaysWithinItsLimitsWhateverTheLook) {
  open_range();
  // The look itself would go farther than the camera may.
  look().minimumY = -150.f;
  look().maximumY = 150.f;
  for (const float ask : {1000.f, -1000.f, 3.f}) {
    SCOPED_TRACE(ask);
    for (int i = 0; i < 90; ++i) {
      input().lookY = ask / 90.f;
      step();
      EXPECT_GE(camera().vertical, -25.f);
      EXPECT_LE(camera().vertical, 85.f);
    }
    step_seconds(1.f);
    const float expected = ask > 100.f ? 85.f : ask < -100.f ? -25.f : camera().vertical;
    EXPECT_NEAR(camera().vertical, expected, 1e-3f);
    EXPECT_NEAR(pitch_of(main_camera().forward()), expected, 0.5f);
  }
}

TEST_F(CameraTest, ATapSwitchesToFirstPersonAtTheHeadAndBackWithAnEase) {
  open_range();
  zx::Input& device = *world().service<zx::Input>();
  auto tap_camera_button = [&] {
    device.set_button("ToggleCamera", true);
    step();
    device.set_button("ToggleCamera", false);
    step();
  };
  tap_camera_button();
  EXPECT_TRUE(camera().tpSwitching);
  step_seconds(1.f);
  ASSERT_FALSE(camera().thirdPersonActive);
  EXPECT_FALSE(camera().tpState);
  EXPECT_FALSE(look().thirdPerson);
  const glm::vec3 head = player().transform().position() + glm::vec3(0.f, walker().midPos, 0.f);
  EXPECT_TRUE(near(main_camera().position(), head, 0.05f));
  EXPECT_TRUE(near(rig().position(), main_camera().position(), 1e-3f));
  // The robot's own body is left out from inside it; its weapon object is back at the view.
  EXPECT_FALSE(main_camera().object().get_component<zx::Camera>()->culling_mask.contains(9));
  EXPECT_LT(
      glm::length(player().weaponObj->transform().local_position() - glm::vec3(0.25f, -0.3f, 0.5f)),
      0.1f);

  // Back to third person: the distance starts short and eases out to 6.5.
  device.set_button("ToggleCamera", true);
  step();
  ASSERT_TRUE(camera().thirdPersonActive);
  const float k = world().time().smooth_delta_time() * 9.f;
  EXPECT_NEAR(camera().smoothedDistance, zx::lerp(0.45f, 6.5f, k), 1e-4f);
  device.set_button("ToggleCamera", false);
  float last = camera().smoothedDistance;
  for (int i = 0; i < 60; ++i) {
    step();
    EXPECT_GE(camera().smoothedDistance, last);
    last = camera().smoothedDistance;
  }
  EXPECT_NEAR(camera().smoothedDistance, 6.5f, 0.05f);
}

TEST_F(CameraTest, EnteringThirdPersonWhileSprintingStartsCloser) {
  open_range();
  camera().thirdPersonActive = false;
  step_seconds(0.5f);
  input().moveY = 1.f;
  input().sprintHold = true;
  step_seconds(0.3f);
  ASSERT_TRUE(walker().sprintActive);
  camera().thirdPersonActive = true;
  step();
  const float k = world().time().smooth_delta_time() * 9.f;
  EXPECT_NEAR(camera().smoothedDistance, zx::lerp(0.3f, 6.5f, k), 1e-4f);
}

TEST_F(CameraTest, HoldingTheButtonSwingsTheCameraRoundAndAnIdleRobotIsLeftAsItStands) {
  open_range();
  const float body_yaw = zx::to_euler(player().transform().rotation()).y;
  // Idle: the look swings the camera round the robot, which does not turn.
  for (int i = 0; i < 60; ++i) {
    input().lookX = 1.5f;
    step();
  }
  step_seconds(0.5f);
  EXPECT_TRUE(look().tpIdleCamRotate);
  EXPECT_NEAR(zx::delta_angle(zx::to_euler(player().transform().rotation()).y, body_yaw), 0.f,
              1e-3f);
  const float view_yaw = zx::to_euler(main_camera().rotation()).y;
  EXPECT_GT(std::abs(zx::delta_angle(body_yaw, view_yaw)), 30.f);
  EXPECT_NEAR(camera_distance(), 6.5f, 0.05f) << "round the robot";
  // Moving: the robot turns to where the camera looks, and the rig carries the camera again.
  input().moveY = 1.f;
  step_seconds(0.5f);
  EXPECT_FALSE(look().tpIdleCamRotate);
  EXPECT_NEAR(zx::delta_angle(zx::to_euler(player().transform().rotation()).y, view_yaw), 0.f, 1.f);
  EXPECT_TRUE(near(main_camera().local_position(), glm::vec3(0.f)));
  input().moveY = 0.f;

  // Held past a moment the button swings the camera even while moving.
  zx::Input& device = *world().service<zx::Input>();
  device.set_button("ToggleCamera", true);
  input().moveY = 1.f;
  step_seconds(0.3f);
  EXPECT_TRUE(camera().rotating);
  EXPECT_TRUE(look().tpIdleCamRotate);
  device.set_button("ToggleCamera", false);
  step();
  EXPECT_FALSE(camera().rotating);
  EXPECT_TRUE(camera().thirdPersonActive) << "a long press is no tap";
}

TEST_F(CameraTest, AimingMovesTheCameraInAndAScopeIsLookedThroughInFirstPerson) {
  open_range();
  input().zoomHold = true;
  step_seconds(1.f);
  EXPECT_NEAR(camera().zoomDistance, 1.45f, 1e-4f);
  EXPECT_NEAR(camera_distance(), 1.45f, 0.05f);
  input().zoomHold = false;
  step_seconds(1.f);
  EXPECT_NEAR(camera().zoomDistance, 6.5f, 1e-4f);
  EXPECT_NEAR(camera_distance(), 6.5f, 0.05f);

  // The sniper rifle's scope: first person once the rifle is ready, third again after.
  weapons().WeaponButtonPressed(2);
  step_seconds(1.5f);
  ASSERT_TRUE(in_hand().fpZoomForTp);
  input().zoomHold = true;
  step();
  EXPECT_TRUE(camera().thirdPersonActive) << "not before the rifle is ready";
  step_seconds(0.2f);
  EXPECT_FALSE(camera().thirdPersonActive);
  EXPECT_TRUE(camera().tpScopeState);
  input().zoomHold = false;
  step_seconds(0.2f);
  EXPECT_TRUE(camera().thirdPersonActive);
  EXPECT_FALSE(camera().tpScopeState);
}

TEST_F(CameraTest, PausedTheCameraStaysWhereItIs) {
  open_range();
  tap("HUD/InGame/GamePlay/PauseButton");
  ASSERT_EQ(world().time().time_scale(), 0.f);
  const glm::vec3 at = main_camera().position();
  const glm::quat turned = main_camera().rotation();
  for (int i = 0; i < 30; ++i) {
    input().lookX = 5.f;
    input().lookY = 2.f;
    input().moveY = 1.f;
    step();
  }
  EXPECT_TRUE(near(main_camera().position(), at, 1e-5f));
  EXPECT_NEAR(zx::angle_between(main_camera().rotation(), turned), 0.f, 1e-3f);
  tap("HUD/PausePanel/Resume");
  input().lookX = 5.f;
  step_seconds(0.2f);
  EXPECT_GT(zx::angle_between(main_camera().rotation(), turned), 1.f);
}

TEST_F(CameraTest, TheDeathReplayShowsThirdPersonAndGivesBackTheViewThePlayerHad) {
  open_range({.profile = [](zx::ProfileStore& p) { p.set_int("PlayerLives", 2); }});
  camera().thirdPersonActive = false;
  step_seconds(0.5f);
  std::vector<zx::Object*> enemies = living_enemies();
  ASSERT_FALSE(enemies.empty());
  enemies.front()->get_component<AI>()->AmAttacking = true;
  player().ApplyDamage(1e6f);
  ASSERT_TRUE(manager().AllowMoveDeathCam);
  EXPECT_TRUE(camera().thirdPersonActive);
  step(25);
  EXPECT_FALSE(manager().AllowMoveDeathCam);
  EXPECT_FALSE(camera().thirdPersonActive) << "the player had chosen first person";
}

}  // namespace
}  // namespace third_person
