// The player rig moving in the test arena: input order, walking, jumping, falls, speed by
// weapon weight, look sensitivity, sights and the victory pose.

#include <cmath>

#include "platform/anim/animator.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "player/CameraControl.h"
#include "player/Ironsights.h"
#include "player/PlayerCharacter.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"
#include "player_test_scene.h"
#include "state/battle_session.h"

namespace zx::player_test {
namespace {

// arm() runs frames and looks objects up by their path in the rig, so the scene has to be open
// before it is called.
class PlayerMotion : public PlayerScene {
 protected:
  // A weapon manager holding one weapon, as the weapon kit leaves it after its start.
  WeaponBehavior& arm(float weight = 1.f) {
    Object& holder = *player_obj().find_child("CameraRig/Main Camera/Weapon Holder");
    Object& weapons = world().create_object("Weapons", &holder.transform());
    auto* manager = weapons.add_component<PlayerWeapons>();
    Object& gun = world().create_object("Gun", &weapons.transform());
    auto* weapon = gun.add_component<WeaponBehavior>();
    // The weight is set before the first step, so it is already in place when the weapon starts.
    weapon->MyWeight = weight;
    step();  // the weapon kit's own start runs first
    // What the weapon manager publishes when it selects a weapon.
    manager->CurrentWeaponBehaviorComponent = ref_to(*weapon);
    // The player and the manager each hold their own reference to the weapon, and both have to
    // name the same one.
    player().WeaponBehaviorComponent = ref_to(*weapon);
    player().PlayerWeaponsComponent = ref_to(*manager);
    step();
    return *weapon;
  }
  SmoothMouseLook& look() {
    return *player_obj().find_child("CameraRig")->get_component<SmoothMouseLook>();
  }
};

TEST_F(PlayerMotion, BotPressesLastOneFrameWhileHoldsAndDeviceInputMerge) {
  open();
  Input& device = *world().service<Input>();
  // A press set by code must be visible in the next frame and gone in the one after, while an axis
  // value stays until it is changed.
  input().jumpPress = true;
  input().moveY = 0.5f;
  step();
  EXPECT_TRUE(input().jumpPress);
  step();
  EXPECT_FALSE(input().jumpPress);
  EXPECT_FLOAT_EQ(input().moveY, 0.5f);

  device.set_axis("Vertical", 0.8f);
  device.set_button("Jump", true);
  step();
  // 0.5 from the bot and 0.8 from the device add up to 1.3, which is cut to 1.
  EXPECT_FLOAT_EQ(input().moveY, 1.f);  // clamped sum
  EXPECT_TRUE(input().jumpPress);
  EXPECT_TRUE(input().jumpHold);
  step();
  // The button is still down, so only the hold remains. A press marks the first frame of a hold.
  EXPECT_FALSE(input().jumpPress);
  EXPECT_TRUE(input().jumpHold);

  device.set_axis("Vertical", 0.f);
  device.set_button("Jump", false);
  step();
  EXPECT_FLOAT_EQ(input().moveY, 0.5f);  // the bot's value is still there
  EXPECT_FALSE(input().jumpHold);

  input().moveY = 0.f;
  input().lookX = 3.f;  // look counts for one frame
  step();
  EXPECT_FLOAT_EQ(input().lookX, 3.f);
  step();
  EXPECT_FLOAT_EQ(input().lookX, 0.f);
  EXPECT_FLOAT_EQ(input().moveY, 0.f);
}

TEST_F(PlayerMotion, WalkingForwardForASecondCoversAboutTheWalkSpeed) {
  open();
  ASSERT_TRUE(settle());
  seconds(0.3f);
  const glm::vec3 from = player_obj().transform().position();
  input().moveY = 1.f;
  seconds(1.f);
  const glm::vec3 to = player_obj().transform().position();
  const float walked = to.z - from.z;
  // The second begins at a standstill, so getting up to speed costs some distance. At a walk speed
  // of 10 the accepted range would be 8.5 to 10.5.
  EXPECT_GT(walked, walker().walkSpeed * 0.85f);
  EXPECT_LT(walked, walker().walkSpeed * 1.05f);
  EXPECT_LT(std::abs(to.x - from.x), 0.05f);
  EXPECT_TRUE(walker().moving);
  EXPECT_TRUE(walker().grounded);

  input().moveY = 0.f;
  seconds(0.5f);
  EXPECT_FALSE(walker().moving);
  EXPECT_LT(glm::length(body().velocity()), 0.1f);
}

TEST_F(PlayerMotion, AJumpLeavesTheGroundAndComesBack) {
  open();
  ASSERT_TRUE(settle());
  seconds(0.3f);
  const float ground_y = player_obj().transform().position().y;
  input().jumpPress = true;
  float peak = ground_y;
  bool left = false, back = false;
  // Landing counts only after the player has been seen off the ground. Otherwise the frames before
  // take-off would pass for a landing. The limit of 120 steps ends the test if that never happens.
  for (int i = 0; i < 120 && !back; ++i) {
    step();
    peak = std::max(peak, player_obj().transform().position().y);
    if (!walker().grounded) left = true;
    if (left && walker().grounded) back = true;
  }
  EXPECT_TRUE(left);
  EXPECT_TRUE(back);
  EXPECT_GT(peak - ground_y, walker().jumpHeight * 0.7f);
  EXPECT_NEAR(player_obj().transform().position().y, ground_y, 0.1f);
  EXPECT_FALSE(walker().jumping);
  // An ordinary jump must stay below the height at which a fall hurts.
  EXPECT_FLOAT_EQ(player().hitPoints, 100.f);
}

TEST_F(PlayerMotion, CrouchAndProneLowerTheCapsuleAndStandingUpRestoresIt) {
  open();
  ASSERT_TRUE(settle());
  // The position is the middle of the standing capsule, which is 2 high, so the feet are 1 below
  // it.
  const float feet = player_obj().transform().position().y - 1.f;
  struct Step {
    bool InputControl::*press;
    float height;
  };
  // The order matters, since each pose starts from the one before. The last entry shows that a
  // jump press while prone stands the player up instead of jumping.
  for (const Step& s :
       {Step{&InputControl::crouchPress, 1.4f}, Step{&InputControl::pronePress, 0.8f},
        Step{&InputControl::jumpPress, 2.f}}) {
    input().*s.press = true;
    seconds(0.5f);
    EXPECT_FLOAT_EQ(walker().capsule->height(), s.height);
    // The capsule has to shrink from the top. With the body in place, a height of 1.4 needs its
    // centre at -0.3, because -0.3 - 0.7 = -1 keeps the feet where they were.
    const float bottom = player_obj().transform().position().y + walker().capsule->center().y -
                         walker().capsule->height() * 0.5f;
    EXPECT_NEAR(bottom, feet, 0.05f);
    EXPECT_TRUE(walker().grounded);
  }
  EXPECT_FALSE(walker().crouched);
  EXPECT_FALSE(walker().prone);
}

TEST_F(PlayerMotion, OnlyLongFallsHurt) {
  struct Case {
    float drop;
    bool hurts;
  };
  // The harmless height is 9 - 4 = 5, so a drop of 3 does nothing. Each unit beyond it costs 5
  // after halving, which makes the tolerance of 2 worth 0.4 units of fall.
  for (const Case& c : {Case{3.f, false}, Case{9.f, true}}) {
    SCOPED_TRACE(c.drop);
    open({5, 1 + c.drop, -15});
    ASSERT_TRUE(settle());
    if (c.hurts) {
      // 4 units beyond the harmless height at 10 per unit, halved by the damage rule.
      EXPECT_NEAR(player().hitPoints, 100.f - 20.f, 2.f);
    } else {
      EXPECT_FLOAT_EQ(player().hitPoints, 100.f);
    }
    reset_statics();
  }
}

TEST_F(PlayerMotion, AdjustSetsTheWalkSpeedFromTheWeaponWeightHalfASecondLater) {
  struct Case {
    float sen;  // below 0: absent
    float weight;
    float expected;
  };
  // A missing PlayerSen must give the same speed as a stored 0.5: 7.6 at weight 20 in both cases.
  for (const Case& c : {Case{0.5f, 20, 7.6f}, Case{-1, 20, 7.6f}, Case{1.f, 0, 19.f}}) {
    SCOPED_TRACE(c.sen);
    open();
    if (c.sen >= 0.f) profile().set_float("PlayerSen", c.sen);
    arm(c.weight);
    const float before = walker().walkSpeed;
    walker().AdjustSpeed();
    // The checks at 0.4 and 0.6 seconds lie on either side of the delay, so a change that comes
    // too early fails as well as one that comes too late.
    seconds(0.4f);
    EXPECT_FLOAT_EQ(walker().walkSpeed, before);
    seconds(0.2f);
    EXPECT_NEAR(walker().walkSpeed, c.expected, 1e-4f);
    reset_statics();
  }
}

TEST_F(PlayerMotion, AdjustWithoutAWeaponKeepsTheSpeed) {
  open();
  // The manager may be absent, and if it is there its weapon is taken away. Adjust is then called
  // directly, without the delay.
  if (PlayerWeapons* weapons = player().PlayerWeaponsComponent.get())
    weapons->CurrentWeaponBehaviorComponent.reset();
  walker().walkSpeed = 5.f;
  walker().Adjust();
  EXPECT_FLOAT_EQ(walker().walkSpeed, 5.f);
}

TEST_F(PlayerMotion, LookSensitivityFollowsTheSessionAndFallsBackToTheProfile) {
  struct Case {
    float session;
    float stored;  // below 0: absent
    float expected_session;
  };
  // A session value above 0 wins. At 0 or below the stored one is used, and without that it is 1.
  // The outcome is also written back to the session.
  for (const Case& c :
       {Case{0, -1, 1}, Case{0, 0.4f, 0.4f}, Case{-1, 0.4f, 0.4f}, Case{0.7f, 0.4f, 0.7f}}) {
    SCOPED_TRACE(c.session);
    battle_session().SensitivityNew = c.session;
    open({5, 1, -15}, [&](ProfileStore& p) {
      if (c.stored >= 0.f) p.set_float("sen_value", c.stored);
    });
    EXPECT_FLOAT_EQ(battle_session().SensitivityNew, c.expected_session);
    EXPECT_FLOAT_EQ(SmoothMouseLook::sensitivityAmt, c.expected_session * 2.f);
    reset_statics();
  }
  open();
  // A change in the middle of a battle needs no new start: one step later the look uses 1.5 * 2 =
  // 3.
  battle_session().SensitivityNew = 1.5f;
  step();
  EXPECT_FLOAT_EQ(SmoothMouseLook::sensitivityAmt, 3.f);
}

TEST_F(PlayerMotion, LookTurnsTheBodyAndPitchesTheRigWithinItsLimits) {
  battle_session().SensitivityNew = 0.5f;  // one degree per unit
  open();
  // In first person the look turns the rig itself (third person: CameraTest).
  player().CameraControlComponent->thirdPersonActive = false;
  step();
  // Look input counts for one frame, so the turn stays at 30 degrees in total although a whole
  // second passes.
  input().lookX = 30.f;
  input().lookY = 500.f;
  seconds(1.f);
  EXPECT_NEAR(to_euler(player_obj().transform().rotation()).y, 30.f, 0.1f);
  // 500 units would be 500 degrees, so the pitch must stop at its limit. The turn goes to the
  // player object and the pitch to the camera rig.
  EXPECT_FLOAT_EQ(look().rotationY, look().maximumY);
  const glm::vec3 view = player_obj().find_child("CameraRig/Main Camera")->transform().forward();
  // The forward vector has length 1, so the arcsine of its y is the angle above the horizon.
  EXPECT_NEAR(glm::degrees(std::asin(view.y)), look().maximumY, 0.5f);
}

TEST_F(PlayerMotion, TheFirstZoomOfTheBattleIsReportedOnceAndNarrowsTheView) {
  open();
  Object& w = world().create_object("Waves");
  auto* waves = w.add_component<RecordingWaveSystem>();
  WeaponBehavior& weapon = arm();
  // The cast makes the reference one to the base type, which is what the weapon's field holds.
  weapon.WaveSystem = ref_to(static_cast<EnemyWaveSystem&>(*waves));
  Camera& cam = *player_obj().find_child("CameraRig/Main Camera")->get_component<Camera>();
  auto& sights = *cam.object().get_component<Ironsights>();

  input().zoomHold = true;
  seconds(1.f);
  EXPECT_TRUE(player().zoomed);
  EXPECT_NEAR(cam.field_of_view, sights.zoomFov, 0.5f);
  input().zoomHold = false;
  seconds(1.f);
  EXPECT_FALSE(player().zoomed);
  EXPECT_NEAR(cam.field_of_view, sights.defaultFov, 0.5f);
  input().zoomHold = true;
  seconds(0.2f);
  // By now the player has zoomed in twice, and the report must still have been made only once.
  EXPECT_EQ(waves->scopes, 1);
}

TEST_F(PlayerMotion, VictoryPoseWaitsForTheLandingAndEndsTheBattleOnce) {
  // The start is high above the ground and victory is set at once, so the flag has to wait through
  // the whole fall.
  open({5, 6, -15});
  battle_session().victory = true;
  for (int i = 0; i < 600 && !walker().grounded; ++i) {
    // No win may be reported while the player is in the air. The limit of 600 steps keeps a player
    // who never lands from hanging the test.
    EXPECT_TRUE(gm().won_after.empty());
    step();
  }
  ASSERT_TRUE(walker().grounded);
  seconds(0.5f);
  // Half a second of further frames with victory still set must not report the win again.
  ASSERT_EQ(gm().won_after.size(), 1u);
  EXPECT_FLOAT_EQ(gm().won_after[0], 0.7f);
  EXPECT_TRUE(gm().GameEndedStopShooting);
  EXPECT_TRUE(body().is_kinematic());
  EXPECT_EQ(walker().sprintSpeed, 0.f);
  EXPECT_FALSE(walker().canRun);
  Animator& anim = *player_obj().find_child("Body")->get_component<Animator>();
  EXPECT_EQ(anim.get_int("state"), PlayerCharacter::Victory);
  // Exactly one of the two flags may be set, and either will do.
  EXPECT_NE(anim.get_bool("victory"), anim.get_bool("victory1"));
  EXPECT_FALSE(player().CameraControlComponent->enabled());
  EXPECT_FALSE(player_obj().find_child("CameraRig/Main Camera/FP Body")->active_self());
}

// Death comes before the victory flag, and the player stands on the ground, so only being dead can
// hold the pose back.
TEST_F(PlayerMotion, NoVictoryPoseForADeadPlayer) {
  open();
  ASSERT_TRUE(settle());
  player().ApplyDamage(500);
  battle_session().victory = true;
  seconds(0.5f);
  EXPECT_TRUE(gm().won_after.empty());
}

}  // namespace
}  // namespace zx::player_test
