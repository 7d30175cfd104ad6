// Soldiers' health and deaths, on soldiers made from the real templates in the arena.

#include <gtest/gtest.h>

#include "enemies/LocationDamage.h"
#include "enemies/NPCAttack.h"
#include "enemies/RemoveBody.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/render/mesh_renderer.h"
#include "soldier_test_scene.h"
#include "state/battle_session.h"

namespace soldier_test {
namespace {

using Damage = SoldierScene;

// Direction given to the hits, a unit vector along +z.
constexpr glm::vec3 kDir{0.f, 0.f, 1.f};

// Neither the child nor its component is checked, so the name must be a body part of the template.
// A hit through a part goes by way of LocationDamage, while health(ai) takes it directly.
LocationDamage& part(AI& ai, const char* name) {
  return *ai.object().find_child(name)->get_component<LocationDamage>();
}

// One row per rule, all with a hit of 10. A plain hit takes 20, so 1000 becomes 980; a backstab
// takes 640, so 1000 becomes 360.
TEST_F(Damage, HitsFollowTheModeTheAttackerAndTheWeapon) {
  struct Case {
    const char* name;
    int mode;
    bool canGetDamage;
    bool companion;
    bool byPlayer;
    bool behind;
    bool melee;
    bool explosion;
    float startHp;
    float expectHp;
  };
  const Case cases[] = {
      {"a hit counts double", 0, true, false, true, false, false, false, 1000, 980},
      {"a melee hit from behind is a backstab", 0, true, false, true, true, true, false, 1000, 360},
      {"from behind with a gun is a plain hit", 0, true, false, true, true, false, false, 1000,
       980},
      {"an explosive melee hit is no backstab", 0, true, false, true, true, true, true, 1000, 980},
      {"a soldier's hit from behind is no backstab", 0, true, false, false, true, true, false, 1000,
       980},
      {"spawn protection in team deathmatch", 1, false, false, true, false, false, false, 1000,
       1000},
      {"protection means nothing in a campaign", 0, false, false, true, false, false, false, 1000,
       980},
      {"the player cannot hurt a companion", 0, true, true, true, false, false, false, 1000, 1000},
      {"an enemy soldier hurts a companion", 0, true, true, false, false, false, false, 1000, 980},
      {"a hit that would leave nothing kills", 0, true, false, true, false, false, false, 15, 0},
      {"a dead soldier takes no more", 0, true, false, true, false, false, false, 0, 0},
  };
  FPSPlayer& player = make_player({0.f, 0.f, -10.f});
  AI& shooter = spawn("soldier", {8.f, 0.f, 0.f});
  // Shared by all the cases, so its death count keeps growing and is compared as a difference.
  RecordingWaveSystem& waves = make_wave_system();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    battle_session().ModeNum = c.mode;
    AI& ai = spawn("soldier", {0.f, 0.f, 0.f});
    CharacterDamage& h = health(ai);
    h.WaveSystemScript = zx::ref_to(waves);
    h.initialHitPoints = 1000.f;
    // Set apart from the initial points, so that the lethal case can start with 15 left: a hit
    // worth 20 then stops at 0, not at -5.
    h.hitPoints = c.startHp;
    h.CanGetDamage = c.canGetDamage;
    h.IsCompanion = c.companion;
    // Set by hand, and no step runs before the hit, so the flag holds wherever the player really
    // stands.
    ai.playerIsBehind = c.behind;
    // A swing delay above zero is what marks the player's weapon as melee.
    weapon_->meleeSwingDelay = c.melee ? 0.4f : 0.f;
    zx::Ref<zx::Object> attacker = c.byPlayer ? player.object().ref() : shooter.object().ref();
    const int deathsBefore = waves.deaths;
    h.ApplyDamage(10.f, kDir, {}, attacker, c.byPlayer, c.explosion);
    EXPECT_FLOAT_EQ(h.hitPoints, c.expectHp);
    // Only a soldier that was alive before the hit dies of it.
    EXPECT_EQ(waves.deaths - deathsBefore, c.startHp > 0 && c.expectHp <= 0 ? 1 : 0);
    world().destroy(ai.object());
    step();
  }
}

TEST_F(Damage, ACompanionIgnoresAnotherCompanionsHit) {
  AI& a = spawn("companion", {0.f, 0.f, 0.f});
  AI& b = spawn("companion", {3.f, 0.f, 0.f});
  health(a).ApplyDamage(10.f, kDir, {}, b.object().ref(), false, false);
  EXPECT_FLOAT_EQ(health(a).hitPoints, 100.f);
}

// The soldier's points before the hit decide whether it turns on the attacker. Two thirds of 100
// is about 66.7, so the hit that takes it from 70 to 60 does not count yet, and a later one does.
TEST_F(Damage, TurnsOnItsAttackerOnlyOnTheHitAfterFallingBelowTwoThirds) {
  FPSPlayer& player = make_player({0.f, 0.f, -10.f});
  AI& ai = spawn("soldier", {0.f, 0.f, 0.f});
  CharacterDamage& h = health(ai);
  h.hitPoints = 70.f;
  h.ApplyDamage(5.f, kDir, {}, player.object().ref(), true, false);
  EXPECT_FLOAT_EQ(h.hitPoints, 60.f);
  EXPECT_FALSE(ai.damaged);
  EXPECT_FALSE(ai.target);

  // Now at 60, the soldier is below the limit, so the explosion flag alone keeps it from reacting.
  h.ApplyDamage(5.f, kDir, {}, player.object().ref(), true, true);
  EXPECT_FALSE(ai.damaged) << "an explosion is no attacker to turn on";

  h.ApplyDamage(5.f, kDir, {}, player.object().ref(), true, false);
  EXPECT_TRUE(ai.damaged);
  EXPECT_TRUE(ai.playerAttacked);
  EXPECT_EQ(ai.target.get(), &player.object());
  EXPECT_FLOAT_EQ(ai.targetEyeHeight, 0.5f);  // a quarter of the capsule
  // The player has no AI, so this stays empty; it is filled when the attacker is another soldier.
  EXPECT_FALSE(ai.TargetAIComponent);
  EXPECT_GT(ai.attackedTime, -16.f);
}

TEST_F(Damage, TurnsOnASoldierOfAnotherFactionButNotOnItsOwnSide) {
  AI& ai = spawn("soldier", {0.f, 0.f, 0.f});
  AI& friendOf = spawn("soldier", {5.f, 0.f, 0.f});
  AI& enemy = spawn("companion", {-5.f, 0.f, 0.f});
  // An eye height chosen for the test, so the value copied to targetEyeHeight can be recognised as
  // this attacker's.
  enemy.eyeHeight = 1.3f;
  CharacterDamage& h = health(ai);
  // Already below two thirds, so the very first hit could make it turn, and the faction is what
  // decides.
  h.hitPoints = 60.f;
  h.ApplyDamage(1.f, kDir, {}, friendOf.object().ref(), false, false);
  EXPECT_FALSE(ai.damaged);
  h.ApplyDamage(1.f, kDir, {}, enemy.object().ref(), false, false);
  EXPECT_TRUE(ai.damaged);
  EXPECT_EQ(ai.target.get(), &enemy.object());
  EXPECT_EQ(ai.TargetAIComponent.get(), &enemy);
  EXPECT_FLOAT_EQ(ai.targetEyeHeight, 1.3f);
  EXPECT_FALSE(ai.playerAttacked);
}

TEST_F(Damage, AHeadShotIsCountedOnceAndOnlyForTheHitThatKills) {
  make_player({0.f, 0.f, -10.f});
  zx::Object& hudObj = world().create_object("HUD");
  RecordingHud& hud = *hudObj.add_component<RecordingHud>();
  auto& audio = *world().service<zx::Audio>();
  struct Case {
    const char* name;
    bool explosion;
    // The torso hit of 100 counts double and kills at once, so both head hits land on a corpse.
    bool killedBefore;  // by a body shot, before the head is hit
    int expectCount;
  };
  const Case cases[] = {
      {"a killing head shot", false, false, 1},
      {"an explosion through the head", true, false, 0},
      {"a head hit on a corpse", false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    battle_session().head_shot_count = 0;
    hud.headShots = 0;
    audio.clear_plays();
    AI& ai = spawn("soldier", {0.f, 0.f, 0.f});
    zx::Ref<zx::Object> player = FPSPlayer::instance->object().ref();
    if (c.killedBefore) part(ai, "Torso").ApplyDamage(100.f, kDir, {}, player, true, false);
    LocationDamage& head = part(ai, "Head");
    head.ApplyDamage(40.f, kDir, {}, player, true, c.explosion);
    // Two hits of 40 at double count are worth 160 even without the head's own factor, more than
    // the soldier's 100. The second call also shows that a head shot is not counted twice.
    head.ApplyDamage(40.f, kDir, {}, player, true, c.explosion);
    EXPECT_LE(health(ai).hitPoints, 0.f);
    EXPECT_EQ(battle_session().head_shot_count, c.expectCount);
    EXPECT_EQ(hud.headShots, c.expectCount);
    int clips = 0;
    for (const zx::PlayRecord& r : audio.plays())
      if (r.clip == head.headShot.name) {
        // The sound has to match the counter: one clip for a counted head shot and none otherwise.
        ++clips;
        EXPECT_FLOAT_EQ(r.volume, 0.6f);
      }
    EXPECT_EQ(clips, c.expectCount);
    world().destroy(ai.object());
    step();
  }
}

TEST_F(Damage, ARagdollDeathIsReportedOnceAndLeavesABodyThatGoesAway) {
  RecordingWaveSystem& waves = make_wave_system();
  // A sniper is used because its death is reported to the wave system in a second counter as well.
  AI& ai = spawn("soldier_sniper", {0.f, 0.f, 0.f});
  CharacterDamage& h = health(ai);
  h.WaveSystemScript = zx::ref_to(waves);
  h.bodyStayTime = 0.5f;
  zx::Ref<zx::Object> body = ai.object().ref();
  step();

  LocationDamage& torso = part(ai, "Torso");
  // 60 counts double, and 120 is more than the soldier's 100 points.
  torso.ApplyDamage(60.f, kDir, {}, {}, false, false);
  EXPECT_EQ(waves.deaths, 1);
  EXPECT_EQ(waves.sniperDeaths, 1);
  EXPECT_TRUE(h.ragdollActive);
  EXPECT_TRUE(registry_->Npcs.empty());
  // The soldier's AI, its agent, animator and gun must all be off, or they would go on driving a
  // body that now belongs to the physics.
  EXPECT_FALSE(ai.enabled());
  EXPECT_FALSE(ai.object().get_component<zx::NavMeshAgent>()->enabled());
  EXPECT_FALSE(ai.object().get_component<zx::Animator>()->enabled());
  EXPECT_FALSE(ai.object().get_component<NPCAttack>()->enabled());
  ASSERT_GT(h.bodies.size(), 1u);
  // A kinematic body ignores gravity and forces, so the limbs have to be released before they can
  // fall.
  for (auto& b : h.bodies) EXPECT_FALSE(b->is_kinematic());
  auto* remover = ai.object().get_component<RemoveBody>();
  EXPECT_TRUE(remover->enabled());
  EXPECT_FLOAT_EQ(remover->bodyStayTime, 0.5f);

  // Four more ways to die are tried on the corpse: a hit, a direct call, a ragdoll death and an
  // air strike. The death count must stay at 1 through all of them.
  torso.ApplyDamage(60.f, kDir, {}, {}, false, false);
  h.CallDeath();
  h.RagDollDie(h.MyHead, 5.f);
  h.DieWithAirStrike();
  EXPECT_EQ(waves.deaths, 1);
  EXPECT_EQ(waves.explosions, 1) << "the air strike still explodes on a corpse";

  const float headY = h.MyHead->transform().position().y;
  step(20);
  EXPECT_LT(h.MyHead->transform().position().y, headY) << "the ragdoll falls";
  // Three seconds cover the half-second stay and the sinking after it.
  step(60 * 3);
  EXPECT_FALSE(body) << "the body is taken away after its stay and sinking";
}

// A dead soldier's limbs come to rest and sleep, so a field of bodies costs the physics step
// nothing; a hit wakes the body it strikes, and it settles and sleeps again.
TEST_F(Damage, ARagdollSettlesSleepsAndWakesWhenHit) {
  RecordingWaveSystem& waves = make_wave_system();
  AI& ai = spawn("soldier", {0.f, 0.f, 0.f});
  CharacterDamage& h = health(ai);
  h.WaveSystemScript = zx::ref_to(waves);
  h.removeBody = false;  // the body stays
  step();
  part(ai, "Torso").ApplyDamage(1000.f, kDir, {}, {}, false, false);
  ASSERT_TRUE(h.ragdollActive);
  ASSERT_GT(h.bodies.size(), 1u);
  // Counts the limbs asleep at the time of the call; the body is at rest when the count equals the
  // number of bodies.
  auto sleeping = [&] {
    int n = 0;
    for (auto& b : h.bodies) n += b->is_sleeping() ? 1 : 0;
    return n;
  };
  const float headY = h.MyHead->transform().position().y;
  step(20);
  EXPECT_LT(h.MyHead->transform().position().y, headY) << "the ragdoll falls";
  EXPECT_EQ(sleeping(), 0) << "nothing sleeps while it falls";
  int frames = 0;
  // The loop may run for ten seconds while the test allows five, so a slow settling is reported
  // with its real frame count.
  while (sleeping() < static_cast<int>(h.bodies.size()) && frames < 60 * 10) {
    step();
    ++frames;
  }
  EXPECT_EQ(sleeping(), static_cast<int>(h.bodies.size()))
      << "asleep after " << frames << " frames";
  EXPECT_LT(frames, 60 * 5);
  const glm::vec3 rest = h.MyHead->transform().position();
  step(60);
  // Compared exactly, since a sleeping body is not moved at all, not even by a tiny drift.
  EXPECT_EQ(h.MyHead->transform().position(), rest) << "a sleeping body stays put";

  // A shot's push on the torso, as a weapon's hit gives it, wakes the body.
  zx::Rigidbody* torso = part(ai, "Torso").object().get_component<zx::Rigidbody>();
  // Applied at the torso's own position as an impulse, which changes the velocity at once,
  // whatever the length of the step.
  torso->add_force_at_position(kDir * 20.f, torso->transform().position(), zx::ForceMode::Impulse);
  step();
  EXPECT_NE(h.MyHead->transform().position(), rest) << "and moves it";
  // It is enough that some limbs are awake, but the torso that was struck must be among them.
  EXPECT_LT(sleeping(), static_cast<int>(h.bodies.size())) << "the hit wakes the body";
  EXPECT_FALSE(torso->is_sleeping());
  frames = 0;
  while (sleeping() < static_cast<int>(h.bodies.size()) && frames < 60 * 10) {
    step();
    ++frames;
  }
  EXPECT_EQ(sleeping(), static_cast<int>(h.bodies.size())) << "asleep again after " << frames;
}

TEST_F(Damage, ASingleBodyAirStrikeDeathSwapsInTheDeadBodyUncounted) {
  RecordingWaveSystem& waves = make_wave_system();
  AI& ai = spawn("soldier", {4.f, 0.f, 2.f});
  CharacterDamage& h = health(ai);
  h.WaveSystemScript = zx::ref_to(waves);
  // With a single body there is no ragdoll to switch on, so the death takes the path that swaps in
  // deadReplacement.
  h.bodies.resize(1);
  h.deadReplacement = zx::TemplateRef{"arena_block"};
  zx::Object& bell = world().create_object("Bell");
  auto* bellSound = bell.add_component<zx::AudioSource>();
  bellSound->clip = zx::ClipRef{"body_fall"};
  // Otherwise the sound could start by itself, and is_playing would not prove that onDie ran.
  bellSound->play_on_awake = false;
  h.onDie.push_back(zx::Binding{bell.ref(), "play", {}, {}});
  zx::Ref<zx::Object> soldier = ai.object().ref();
  step();
  // Kept now because the soldier is gone after the strike, while the explosion and the dead body
  // must both be at this place.
  const glm::vec3 at = ai.transform().position();

  h.DieWithAirStrike();
  EXPECT_FLOAT_EQ(h.hitPoints, 0.f);
  // On this path the wave system hears of the explosion but not of a death.
  EXPECT_EQ(waves.deaths, 0);
  EXPECT_EQ(waves.explosions, 1);
  EXPECT_EQ(waves.lastExplosion, at);
  EXPECT_TRUE(bellSound->is_playing()) << "onDie runs";
  EXPECT_TRUE(registry_->Npcs.empty());
  EXPECT_FALSE(soldier);
  // The replacement is looked up by the name its object carries, which differs from the name of
  // its template.
  zx::Object* dead = world().find("Block");
  ASSERT_NE(dead, nullptr);
  EXPECT_EQ(dead->transform().position(), at);
}

// Death and explosion are separate here: the second strike adds an explosion but no death.
TEST_F(Damage, ASecondAirStrikeStartsNoSecondDeath) {
  RecordingWaveSystem& waves = make_wave_system();
  AI& ai = spawn("soldier", {0.f, 0.f, 0.f});
  CharacterDamage& h = health(ai);
  h.WaveSystemScript = zx::ref_to(waves);
  step();
  h.DieWithAirStrike();
  EXPECT_TRUE(h.ragdollActive);
  EXPECT_FLOAT_EQ(h.hitPoints, 0.f);
  h.DieWithAirStrike();
  EXPECT_EQ(waves.deaths, 1);
  EXPECT_EQ(waves.explosions, 2);
  // The throw shows in the head's velocity once the physics has stepped.
  step(2);
  EXPECT_GT(glm::length(h.MyHead->velocity()), 0.f) << "the head is thrown";
}

TEST_F(Damage, ACompanionsDeathIsReportedToTheLevelStarter) {
  RecordingWaveSystem& waves = make_wave_system();
  AI& enemy = spawn("soldier", {5.f, 0.f, 0.f});
  AI& ai = spawn("companion", {0.f, 0.f, 0.f});
  health(ai).WaveSystemScript = zx::ref_to(waves);
  // 60 counts double and kills the companion, which has 100 points. Its death goes to the level
  // starter, and the wave system's count stays at 0.
  health(ai).ApplyDamage(60.f, kDir, {}, enemy.object().ref(), false, false);
  EXPECT_EQ(starter_->companionDeaths, 1);
  EXPECT_EQ(waves.deaths, 0);
}

TEST_F(Damage, CallDeathShowsTheKillBannerAndCountsOnce) {
  RecordingWaveSystem& waves = make_wave_system();
  zx::Object& hudObj = world().create_object("HUD");
  RecordingHud& hud = *hudObj.add_component<RecordingHud>();
  zx::Object& banner = world().create_object("Kill", &hudObj.transform());
  // Starts hidden, so that finding it active proves the call switched it on.
  banner.set_active(false);
  hud.EnemyKill = banner.ref();
  zx::Object& droid = world().create_object("Droid");
  // This object has no AI, animator or ragdoll: CallDeath has to work with the damage component
  // alone.
  auto* h = droid.add_component<CharacterDamage>();
  h->WaveSystemScript = zx::ref_to(waves);
  h->CallDeath();
  h->CallDeath();
  EXPECT_TRUE(banner.active_self());
  EXPECT_EQ(waves.deaths, 1);
}

// Each frame raises a counter and the protection ends after the 301st. The run without materials
// shows that the countdown does not depend on the blinking.
TEST_F(Damage, SpawnProtectionLasts301FramesWithOrWithoutBlinkMaterials) {
  for (bool withMaterials : {true, false}) {
    SCOPED_TRACE(withMaterials ? "with materials" : "without materials");
    // Protection from CanGetDamage holds in mode 1; in mode 0 the same flag is ignored.
    battle_session().ModeNum = 1;
    AI& ai = spawn("soldier", {0.f, 0.f, 0.f});
    CharacterDamage& h = health(ai);
    if (!withMaterials) h.MyBlinkingMat.reset();
    auto* mesh = h.MyMesh.get();
    ASSERT_NE(mesh, nullptr);
    // Taken before the first step, because the blinking replaces the material on the mesh.
    const auto original = h.MyOriginalMat;
    h.CanGetDamage = false;
    h.CanBlink = true;
    step();
    if (withMaterials) {
      EXPECT_EQ(mesh->shared_material_ptr(), h.MyBlinkingMat);
    }
    // The material alternates: the first step shows the blinking one and the second brings the
    // original back.
    step();
    if (withMaterials) {
      EXPECT_EQ(mesh->shared_material_ptr(), original);
    }
    // 1 + 1 + 299 makes 301 steps, after which the soldier is still protected; the hit below must
    // take nothing.
    step(299);
    EXPECT_FALSE(h.CanGetDamage);
    EXPECT_TRUE(h.CanBlink);
    h.ApplyDamage(10.f, kDir, {}, {}, false, false);
    EXPECT_FLOAT_EQ(h.hitPoints, 100.f);
    // The step after the 301st lifts the protection, stops the blinking and sets the counter back
    // to 0.
    step();
    EXPECT_TRUE(h.CanGetDamage);
    EXPECT_FALSE(h.CanBlink);
    EXPECT_EQ(h.Counter, 0);
    if (withMaterials) {
      // The mesh must end with its own material, whichever of the two it wore when the blinking
      // stopped.
      EXPECT_EQ(mesh->shared_material_ptr(), original);
    }
    // The same hit as before now counts double and takes the soldier from 100 to 80.
    h.ApplyDamage(10.f, kDir, {}, {}, false, false);
    EXPECT_FLOAT_EQ(h.hitPoints, 80.f);
    world().destroy(ai.object());
    step();
  }
}

}  // namespace
}  // namespace soldier_test
