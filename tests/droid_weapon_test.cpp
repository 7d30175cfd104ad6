// The droid weapons: cooldown, range cone and seeking of the base, and the gatling's ray shots.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

#include "battle/GameManager.h"
#include "enemies/DamageInfo.h"
#include "enemies/LeanColliderDamage.h"
#include "enemies/rustborn/GatlingWeapon.h"
#include "enemies/rustborn/GunBarrel.h"
#include "enemies/rustborn/WeaponAI.h"
#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/core/math.h"
#include "platform/core/world.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics.h"
#include "player/FPSPlayer.h"
#include "tests/test_components.h"

namespace {

// Steps droid weapons through time in fixed steps and checks how often they fire, what they count
// as in range, how they turn and where the gatling's rays land. Two small components do the
// observing: a weapon whose bursts are merely counted, and a health that stores the damage it is
// handed. Fire() begins a burst at once, but its later shots or waiting need world steps, so the
// tests alternate Fire() with run(). The fixture clears the static player instance before and
// after each test, since it would otherwise outlive the world it belongs to.
constexpr float kStep = 0.02f;

// A weapon kind whose burst only counts itself and lasts `burstLength` seconds.
class CountingWeapon : public Rustborn::WeaponAI {
  ZX_COMPONENT(CountingWeapon)
 public:
  int bursts = 0;
  float burstLength = 0.f;

 protected:
  zx::Routine FireRoutine() override {
    ++bursts;
    // With a burstLength of 0 the wait is skipped and the routine ends without suspending, so
    // isFiring is already false when Fire() returns.
    if (burstLength > 0.f) co_await zx::wait_seconds(burstLength);
  }
};
void CountingWeapon::describe(zx::Describe<CountingWeapon>& d) {
  describe_weapon(d);
}

// Keeps the hits it receives in order, so tests can check amount, point and direction of each one.
// It never marks itself dead, however much it takes, and so goes on recording.
class RecordingHealth : public zx::Component, public IHealth {
  ZX_COMPONENT(RecordingHealth)
 public:
  std::vector<DamageInfo> hits;
  bool dead = false;
  bool Dead() const override { return dead; }
  void SetDead(bool d) override { dead = d; }
  void OnDamage(const DamageInfo& info) override { hits.push_back(info); }
  float CurrentHealth() const override {
    // Worked out afresh from the recorded hits: three hits of 7 leave 79. Clearing hits restores
    // full health.
    float health = 100.f;
    for (const DamageInfo& h : hits) health -= h.amount;
    return health;
  }
};
void RecordingHealth::describe(zx::Describe<RecordingHealth>&) {}

class DroidWeapon : public ::testing::Test {
 protected:
  void SetUp() override {
    GameManager::reset_session();
    FPSPlayer::instance.reset();
    // The controller has no transition that would use up the trigger, so "fire" stays set until a
    // test resets it. The file is written before the animation service is given the folder.
    content.write("animators/droid_gun.json",
                  R"({"parameters": [{"name": "fire", "type": "trigger"}],
                      "layers": [{"name": "Base Layer", "default": "Idle",
                                  "states": [{"name": "Idle", "length": 1, "loop": true}]}]})");
    world.add_service<zx::Physics>(world);
    world.add_service<zx::Animation>(world, content.dir());
  }
  void TearDown() override { FPSPlayer::instance.reset(); }

  void run(float seconds) {
    // Rounded, not cut off: 0.1 / 0.02 may come out just under 5 in floating point, and a plain
    // cast would then lose a step.
    for (int i = 0; i < static_cast<int>(std::lround(seconds / kStep)); ++i) world.step(kStep);
  }
  zx::Object& object(const char* name, glm::vec3 position, zx::Object* parent = nullptr) {
    zx::Object& o = world.create_object(name, parent ? &parent->transform() : nullptr);
    // The position is in world space even for a child: a plate given the same coordinates as its
    // parent sits right on it.
    o.transform().set_position(position);
    return o;
  }
  zx::BoxCollider& box(zx::Object& o, glm::vec3 size) {
    auto* b = o.add_component<zx::BoxCollider>();
    b->set_size(size);
    return *b;
  }

  // Declared before the world, so the content folder is removed only after the services that use
  // it are gone.
  zx::test::TempContent content;
  zx::World world;
};

TEST_F(DroidWeapon, FiresOncePerCooldownAndPullsTheFireTrigger) {
  zx::Object& droid = object("Droid", {0, 0, 0});
  auto* animator = droid.add_component<zx::Animator>();
  animator->controller.name = "droid_gun";
  auto* gun = droid.add_component<CountingWeapon>();
  gun->cooldown = 1.f;
  run(0.1f);

  // Only 0.1 s has passed with a cooldown of 1 s, so a weapon that has not fired yet does not have
  // to wait.
  ASSERT_TRUE(gun->CanFire());
  gun->Fire();
  EXPECT_EQ(gun->bursts, 1);
  EXPECT_FLOAT_EQ(gun->lastFireTime, static_cast<float>(world.time().time()));
  EXPECT_TRUE(animator->get_bool("fire"));
  EXPECT_FALSE(gun->isFiring);  // its burst is over at once

  // Cleared by hand, so that the check after the refused Fire() shows whether that call set it
  // again.
  animator->reset_trigger("fire");
  run(0.5f);
  EXPECT_FALSE(gun->CanFire());
  gun->Fire();
  EXPECT_EQ(gun->bursts, 1);
  EXPECT_FALSE(animator->get_bool("fire"));

  // Brings the time since the first burst to 1.02 s, one step past the cooldown, so rounding in
  // the clock cannot decide the result.
  run(0.52f);
  EXPECT_TRUE(gun->CanFire());
  gun->Fire();
  EXPECT_EQ(gun->bursts, 2);
  EXPECT_TRUE(animator->get_bool("fire"));
}

TEST_F(DroidWeapon, ABurstBlocksTheNextUntilItEndsOrTheDroidIsSwitchedOff) {
  zx::Object& droid = object("Droid", {0, 0, 0});
  auto* gun = droid.add_component<CountingWeapon>();
  gun->cooldown = 0.1f;
  gun->burstLength = 1.f;
  run(0.1f);
  gun->Fire();
  EXPECT_TRUE(gun->isFiring);
  // Five times the cooldown, so only the burst still running can hold back the next one.
  run(0.5f);
  gun->Fire();
  EXPECT_EQ(gun->bursts, 1);
  run(0.6f);
  EXPECT_FALSE(gun->isFiring);
  gun->Fire();
  EXPECT_EQ(gun->bursts, 2);

  // Switched off mid-burst, the droid comes back able to fire.
  droid.set_active(false);
  // The burst begun just above had a full second to go. Switching off must end it and clear
  // isFiring, or the weapon would still be blocked after the 0.2 s below.
  droid.set_active(true);
  run(0.2f);
  gun->Fire();
  EXPECT_EQ(gun->bursts, 3);
}

TEST_F(DroidWeapon, InRangeMeansInsideTheWeaponsConeAndRanges) {
  zx::Object& droid = object("Droid", {0, 0, 0});
  zx::Object& muzzle = object("Muzzle", {0, 1, 0}, &droid);
  muzzle.transform().set_rotation(zx::from_euler({0, 90, 0}));  // looks along +x
  auto* gun = droid.add_component<CountingWeapon>();
  gun->weaponTransform = muzzle.ref();
  gun->fov = 60.f;
  gun->rangeMin = 2.f;
  gun->rangeMax = 10.f;
  // Distances and angles are taken from the muzzle at {0, 1, 0}, not from the droid. The low
  // target spans y from -7 to 1: its centre is about 34 degrees down, outside the half angle of
  // 30, but its top is level with the muzzle. A target without a collider is judged by its
  // position.
  const struct {
    const char* what;
    glm::vec3 at;
    bool collider;
    bool inRange;
  } cases[] = {
      {"ahead of the muzzle", {6, 1.5f, 1}, true, true},
      {"ahead of the muzzle, no collider", {6, 1, 0}, false, true},
      {"ahead of the droid, beside the muzzle", {0, 1, 6}, true, false},
      {"too near", {1.5f, 1, 0}, true, false},
      {"too far", {12, 1, 0}, true, false},
      {"low, but its top in the cone", {6, -3, 0}, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    zx::Object& target = object("Target", c.at);
    if (c.collider) box(target, {1, 8, 1});
    EXPECT_EQ(gun->IsInRange(target.ref()), c.inRange);
    world.destroy(target);
    world.step(kStep);
  }
  // An empty reference is simply out of range.
  EXPECT_FALSE(gun->IsInRange({}));
}

TEST_F(DroidWeapon, SeekTurnsTheWeaponAtSeekSpeedAndNoFurtherThanSeekMaxAngle) {
  const struct {
    const char* what;
    float bodyYaw;
    glm::vec3 target;
    float seconds;
    bool seek;
    // Aiming at {2, 1, 10} takes atan(2 / 10), or 11.31 degrees. One step at 90 degrees a second
    // gives 1.8. Targets further round than 30 degrees leave the weapon held at that limit.
    float turned;    // degrees away from the rest pose
    // For the body turned to +x the target lies along +z. Held 30 degrees from rest, the barrel
    // still points mostly along +x, so the sign is positive there too.
    float sideSign;  // which way: +1 toward world +x, -1 toward -x
  } cases[] = {
      {"within reach: aims at it", 0, {2, 1, 10}, 2, true, 11.31f, 1},
      {"out of reach to the right", 0, {10, 1, 10}, 2, true, 30, 1},
      {"behind and to the left", 0, {-10, 1, -10}, 2, true, 30, -1},
      {"one frame's worth", 0, {10, 1, 0}, kStep, true, 90 * kStep, 1},
      {"not seeking", 0, {10, 1, 10}, 2, false, 0, 0},
      {"the reach follows the body", 90, {0, 1, 10}, 2, true, 30, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    zx::Object& droid = object("Droid", {0, 0, 0});
    droid.transform().set_rotation(zx::from_euler({0, c.bodyYaw, 0}));
    zx::Object& barrel = object("Gun", {0, 1, 0}, &droid);
    zx::Object& target = object("Target", c.target);
    auto* gun = droid.add_component<CountingWeapon>();
    gun->weaponTransform = barrel.ref();
    gun->seek = c.seek;
    gun->seekSpeed = 90.f;
    gun->seekMaxAngle = c.turned > 30.f ? 180.f : 30.f;
    for (int i = 0; i < static_cast<int>(std::lround(c.seconds / kStep)); ++i) {
      world.step(kStep);
      // Each call turns the weapon by no more than one frame's share of seekSpeed, so it has to
      // follow every step. Two seconds at 90 degrees a second are ample to reach the limit of 30.
      gun->Seek(target.ref());
    }
    const glm::vec3 rest = droid.transform().forward();
    const glm::vec3 f = barrel.transform().forward();
    EXPECT_NEAR(zx::angle_between(rest, f), c.turned, 0.1f);
    if (c.sideSign != 0.f) {
      EXPECT_GT(f.x * c.sideSign, 0.f);
    }
    EXPECT_EQ(droid.transform().forward(), rest);  // the body itself never turns
    world.destroy(droid);
    world.destroy(target);
    world.step(kStep);
  }
}

class Gatling : public DroidWeapon {
 protected:
  // A droid at the origin whose barrels sit at x = each of `barrelX`, 1 up, just before its
  // shell, and fire along +z through the shell's front part.
  Rustborn::GatlingWeapon& gatling(std::vector<float> barrelX = {0.f}) {
    zx::Object& droid = object("Droid", {0, 0, 0});
    box(object("Shell", {0, 1, 0}, &droid), {1, 1, 1});
    // Stands at z from 1.1 to 1.3, in front of the barrels at 0.6, so the shots start between the
    // droid's own two colliders and must pass through this one to hit anything.
    box(object("Visor", {0, 1, 1.2f}, &droid), {1, 1, 0.2f});
    for (float x : barrelX)
      object("Barrel", {x, 1, 0.6f}, &droid).add_component<Rustborn::GunBarrel>();
    auto* gun = droid.add_component<Rustborn::GatlingWeapon>();
    gun->offset = 0.f;
    // With 0.1 s between them the three shots fall at 0, 0.1 and 0.2 s, which a run of 0.3 s
    // covers.
    gun->shotsPerFire = 3;
    gun->shotInterval = 0.1f;
    gun->damagePerShot = 7.f;
    gun->rangeMax = 15.f;
    return *gun;
  }
};

TEST_F(Gatling, EachShotOfABurstHurtsTheFirstThingItHits) {
  enum Between { kNothing, kWall, kTrigger };
  const struct {
    const char* what;
    float targetZ;
    // The collider then sits on a child while the health is on its parent, so the shot has to look
    // up the hierarchy from what it hit.
    bool healthOnParent;
    Between between;
    size_t hits;
  } cases[] = {
      {"in the open", 8, false, kNothing, 3},
      {"a collider of something hurtable", 8, true, kNothing, 3},
      {"out of range", 17, false, kNothing, 0},
      {"behind a wall", 8, false, kWall, 0},
      {"behind a trigger volume", 8, false, kTrigger, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto& gun = gatling();
    ASSERT_EQ(gun.object().get_component<Rustborn::IWeapon>(), &gun);  // as the AI finds it
    zx::Object& target = object("Target", {0, 1, c.targetZ});
    RecordingHealth* health = target.add_component<RecordingHealth>();
    box(c.healthOnParent ? object("Plate", {0, 1, c.targetZ}, &target) : target, {2, 2, 1});
    zx::Object& wall = object("Wall", {0, 1, 4});
    if (c.between != kNothing) box(wall, {3, 3, 0.2f}).set_trigger(c.between == kTrigger);
    world.step(kStep);

    gun.Fire();
    EXPECT_EQ(health->hits.size(), std::min<size_t>(c.hits, 1));  // the first shot at once
    run(0.3f);
    ASSERT_EQ(health->hits.size(), c.hits);
    for (const DamageInfo& h : health->hits) {
      EXPECT_EQ(h.amount, 7.f);
      EXPECT_EQ(h.type, DamageType::Bullet);
      // The target is 1 deep, so the ray meets its near face half a unit before its centre: 7.5
      // for a target at 8.
      EXPECT_NEAR(h.point.z, c.targetZ - 0.5f, 1e-3f);
      EXPECT_NEAR(h.direction.z, 1.f, 1e-4f);
    }
    world.destroy(gun.object());
    world.destroy(target);
    world.destroy(wall);
    world.step(kStep);
  }
}

TEST_F(Gatling, ShotsTakeTheBarrelsInTurnAndSpreadByTheOffset) {
  auto& gun = gatling({-0.3f, 0.3f});
  zx::Object& target = object("Target", {0, 1, 8.6f});
  box(target, {30, 30, 1});
  RecordingHealth* health = target.add_component<RecordingHealth>();
  gun.shotsPerFire = 4;
  world.step(kStep);
  gun.Fire();
  run(0.4f);
  ASSERT_EQ(health->hits.size(), 4u);
  // Even shots leave the left barrel and odd ones the right; without spread they land at the
  // barrel's own x.
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(health->hits[i].point.x, i % 2 ? 0.3f : -0.3f, 1e-3f);

  // With an offset of 0.3 a shot leaves the barrel's axis by up to asin(0.3), 2.5 units at 8.
  health->hits.clear();
  gun.offset = 0.3f;
  gun.shotsPerFire = 40;
  gun.shotInterval = 0.02f;
  // Lets the cooldown of the first burst pass before the weapon is asked to fire again.
  run(1.f);
  gun.Fire();
  // The last of the 40 shots comes 39 * 0.02 = 0.78 s after the first, so one second holds the
  // whole burst.
  run(1.f);
  ASSERT_EQ(health->hits.size(), 40u);
  float widest = 0.f;
  for (size_t i = 0; i < health->hits.size(); ++i) {
    const glm::vec3 p = health->hits[i].point;
    // Measures from the axis of the barrel that fired. The four earlier shots were two full
    // rounds, so shot 0 of this burst belongs to the left barrel whether or not the turn carries
    // over.
    const float off = glm::length(glm::vec2(p.x - (i % 2 ? 0.3f : -0.3f), p.y - 1.f));
    // The target's face is at 8.1, only 7.5 from the barrels, where the spread reaches about 2.36;
    // the bound taken at 8 is about 2.52 and leaves some room.
    EXPECT_LE(off, 8.f * std::tan(std::asin(0.3f)) + 1e-3f);
    widest = std::max(widest, off);
  }
  // The upper bound alone would also hold with no spread at all, so at least one shot has to land
  // well off the axis.
  EXPECT_GT(widest, 1.f);
}

TEST_F(Gatling, ThePlayerAndHisLeanColliderTakeOneToFourNotTheWeaponsDamage) {
  for (bool lean : {false, true}) {
    SCOPED_TRACE(lean ? "lean collider" : "player");
    auto& gun = gatling();
    // More than ten times the most a shot may take from the player, so the limit of 4 below shows
    // that this value is not used.
    gun.damagePerShot = 50.f;
    gun.shotsPerFire = 1;
    gun.cooldown = 0.1f;
    // The relay stands apart from the player, so only the relay can pass the hit on.
    zx::Object& player = object("Player", {0, 1, lean ? -8.f : 8.f});
    box(player, {1, 2, 1});
    auto* core = player.add_component<FPSPlayer>();
    zx::Object& relay = object("Lean", {0, 1, 8});
    if (lean) {
      box(relay, {1, 1, 0.2f});
      relay.add_component<LeanColliderDamage>()->FPSPlayerComponent = zx::ref_to(*core);
    }
    world.step(kStep);
    ASSERT_EQ(core->hitPoints, 100.f);
    for (int shot = 0; shot < 6; ++shot) {
      const float before = core->hitPoints;
      gun.Fire();
      // A burst of one shot lands within Fire(), so the loss can be read without a step.
      const float taken = before - core->hitPoints;
      EXPECT_GT(taken, 0.f) << shot;
      EXPECT_LE(taken, 4.f) << shot;
      // Longer than the 0.1 s cooldown; otherwise the next Fire() would be refused and the loss
      // would be 0.
      run(0.2f);
    }
    world.destroy(gun.object());
    world.destroy(player);
    world.destroy(relay);
    world.step(kStep);
  }
}

}  // namespace
