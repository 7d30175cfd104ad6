// A soldier's gun: timing, reloading, and where its shots land by layer.

#include <gtest/gtest.h>

#include "enemies/LeanColliderDamage.h"
#include "enemies/NPCAttack.h"
#include "platform/audio/audio.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "soldier_test_scene.h"

namespace soldier_test {
namespace {

using Attack = SoldierScene;

NPCAttack& gun(AI& ai) {
  return *ai.object().get_component<NPCAttack>();
}

// The soldier looks straight at `point`, without spread. Shots run down the lane x = 5,
// clear of the arena's boulder and pillar.
NPCAttack& aim(AI& ai, glm::vec3 point) {
  // The gun aims at the last place the soldier saw its target, so setting it directs the shot
  // without any search for an enemy.
  ai.lastVisibleTargetPosition = point;
  NPCAttack& g = gun(ai);
  g.inaccuracy = 0.f;
  return g;
}

TEST_F(Attack, FiresOncePerFireRateAndReloadsAfterAClip) {
  AI& ai = spawn("soldier", {0.f, 0.f, -20.f});
  NPCAttack& g = aim(ai, {0.f, 30.f, 0.f});  // into the sky
  g.fireRate = 0.2f;
  // A clip of two lets the second shot trigger the reload.
  g.bulletsPerClip = g.bulletsLeft = 2;
  g.reloadTime = 1.f;
  auto& audio = *world().service<zx::Audio>();
  step();

  g.Fire();
  EXPECT_EQ(g.shotsFired, 1);
  EXPECT_TRUE(g.shooting);
  EXPECT_FALSE(g.doneShooting);
  EXPECT_FLOAT_EQ(g.shootStartTime, static_cast<float>(world().time().time()));
  // The amount varies from shot to shot between one and two times damage, so the tests below
  // compute from damageAmt.
  EXPECT_GE(g.damageAmt, g.damage);
  EXPECT_LE(g.damageAmt, 2.f * g.damage);
  g.Fire();
  EXPECT_EQ(g.shotsFired, 1) << "no second shot within the fire rate";
  // 13 steps of 1/60 s make about 0.217 s.
  step(13);  // past 0.2 s
  g.Fire();
  EXPECT_EQ(g.shotsFired, 1) << "this call only ends the shot";
  EXPECT_FALSE(g.shooting);
  g.Fire();
  EXPECT_EQ(g.shotsFired, 2);
  EXPECT_TRUE(g.reloading);
  step(13);
  g.Fire();
  g.Fire();
  EXPECT_EQ(g.shotsFired, 2) << "no shot while reloading";
  // With the 13 steps before, 73 have passed since the last shot, about 1.22 s against a reload of
  // 1 s.
  step(60);
  EXPECT_FALSE(g.reloading);
  EXPECT_EQ(g.bulletsLeft, 2);
  // Two calls may bring just one shot: one call can be spent on ending the previous shot, and a
  // second shot would fall within the fire rate.
  g.Fire();
  g.Fire();
  EXPECT_EQ(g.shotsFired, 3);

  int sounds = 0;
  for (const zx::PlayRecord& r : audio.plays())
    if (r.clip == g.firesnd.name) {
      ++sounds;
      EXPECT_GE(r.pitch, g.fireFxRandPitch);
      EXPECT_LE(r.pitch, 1.f);
    }
  EXPECT_EQ(sounds, 3);
}

TEST_F(Attack, AShotOnThePlayerGoesThroughHisDamageRule) {
  FPSPlayer& player = make_player({5.f, 0.f, 0.f});
  AI& ai = spawn("soldier", {5.f, 0.f, -15.f});
  step();
  player.hitPoints = player.maximumHitPoints = 100.f;
  ai.target = player.object().ref();
  ai.targetEyeHeight = 0.5f;
  NPCAttack& g = aim(ai, player.transform().position() + glm::vec3(0.f, 1.f, 0.f));
  g.FireOneShot();
  // The player loses half the amount: a damageAmt of 20 takes him from 100 to 90.
  EXPECT_FLOAT_EQ(player.hitPoints, 100.f - 0.5f * g.damageAmt);
}

TEST_F(Attack, AShotOnTheLeanColliderHurtsThePlayer) {
  // He stands six units to the side, so a loss of health can reach him only through the lean
  // collider.
  FPSPlayer& player = make_player({11.f, 0.f, 0.f});  // off the line of fire
  zx::Object& lean = world().create_object("Lean");
  lean.set_layer(20);
  lean.transform().set_position({5.f, 1.5f, 0.f});
  lean.add_component<zx::BoxCollider>()->set_size({0.6f, 0.6f, 0.6f});
  lean.add_component<LeanColliderDamage>()->FPSPlayerComponent = zx::ref_to(player);
  AI& ai = spawn("soldier", {5.f, 0.f, -15.f});
  step();
  player.hitPoints = 100.f;
  NPCAttack& g = aim(ai, lean.transform().position());
  g.FireOneShot();
  EXPECT_FLOAT_EQ(player.hitPoints, 100.f - 0.5f * g.damageAmt);
}

TEST_F(Attack, AShotOnASoldierPassesItsOwnBodyAndHitsTheOthersPart) {
  AI& shooter = spawn("soldier", {5.f, 0.f, -15.f});
  AI& target = spawn("companion", {5.f, 0.f, -5.f});
  step();
  // Through the shooter's own arm on the way: its own hierarchy never stops a shot.
  NPCAttack& g = aim(shooter, target.object().find_child("Torso")->transform().position());
  g.FireOneShot();
  EXPECT_FLOAT_EQ(health(shooter).hitPoints, 100.f);
  // Soldiers take hits double: a damageAmt of 12 leaves 76 of 100.
  EXPECT_FLOAT_EQ(health(target).hitPoints, 100.f - 2.f * g.damageAmt);  // torso: ×1
  g.damage = 200.f;
  // With damage at 200 the shot takes at least 400, far more than the 60 left, so this one kills.
  health(target).hitPoints = 60.f;
  g.FireOneShot();
  EXPECT_TRUE(health(target).ragdollActive);
  EXPECT_EQ(target.target.get(), &shooter.object()) << "it turned on the shooter";
}

TEST_F(Attack, AShotPushesALooseBody) {
  zx::Object& crate = world().create_object("Loose crate");
  crate.transform().set_position({5.f, 1.6f, 0.f});
  crate.add_component<zx::BoxCollider>();
  auto* body = crate.add_component<zx::Rigidbody>();
  // Without gravity the crate hangs in the line of fire, and its motion comes from the shot.
  body->set_use_gravity(false);
  AI& ai = spawn("soldier", {5.f, 0.f, -15.f});
  step();
  NPCAttack& g = aim(ai, crate.transform().position());
  g.force = 5.f;
  g.FireOneShot();
  // The push shows in the velocity once the physics has stepped.
  step();
  // The soldier fires from z = -15 towards z = 0, so the push points along +z.
  EXPECT_GT(body->velocity().z, 0.f);
}

}  // namespace
}  // namespace soldier_test
