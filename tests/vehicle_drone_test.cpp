// Vehicles, drone and robot-gun bullets, the area explosion and the floating scores.

#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "battle/GameManager.h"
#include "enemies/AI.h"
#include "enemies/AzuObjectPool.h"
#include "enemies/CharacterDamage.h"
#include "enemies/DamageInfo.h"
#include "enemies/DieEnemyOutOfEnv.h"
#include "enemies/DroneBullet.h"
#include "enemies/EnemyTopScores.h"
#include "enemies/EnemyVehicleHealth.h"
#include "enemies/EnemyWaveSystem.h"
#include "enemies/Explosion.h"
#include "enemies/NPCRegistry.h"
#include "enemies/ShootingPoint.h"
#include "enemies/robotShoot.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_events.h"
#include "state/battle_session.h"
#include "tests/droid_fixture.h"

namespace zx::test {
namespace {

// Stands in for the battle's controller and counts victories instead of running them, so a test
// can tell one call from two.
class RecordingController : public GameManager {
  ZX_COMPONENT(RecordingController)
 public:
  int won = 0;
  void CallGameWon() override { ++won; }
};
// The ZX_COMPONENT macro declares describe, so a definition is needed even though the counter is
// not a described field.
void RecordingController::describe(Describe<RecordingController>&) {}

// A target that never dies and always reports 100 health, so no hit is held back because of an
// earlier one. It keeps the full DamageInfo of each hit, which lets a test check the amount, type
// and direction as well as the number of hits.
class RecordingHealth : public Component, public IHealth {
  ZX_COMPONENT(RecordingHealth)
 public:
  std::vector<DamageInfo> hits;
  bool Dead() const override { return false; }
  void SetDead(bool) override {}
  void OnDamage(const DamageInfo& info) override { hits.push_back(info); }
  float CurrentHealth() const override { return 100.f; }
};
void RecordingHealth::describe(Describe<RecordingHealth>&) {}

// Adds the three objects a dying vehicle's outcome is checked against: the wave system with its
// count of soldiers, the controller that receives the victory, and the registry of NPCs. The base
// SetUp has to run first, since object() builds in the world it prepares.
class Vehicles : public DroidWorld {
 protected:
  void SetUp() override {
    DroidWorld::SetUp();
    Object& w = object("Waves", {0, 0, 0});
    w.set_tag("wavesystem");
    waves = w.add_component<EnemyWaveSystem>();
    controller = object("Battle", {0, 0, 0}).add_component<RecordingController>();
    registry = object("NPC Manager", {0, 0, 0}).add_component<NPCRegistry>();
  }
  // The smoke child starts inactive, so finding it active later means the vehicle lit it. The
  // caller needs a step() before doing damage, so that the new components have started.
  EnemyVehicleHealth& vehicle(glm::vec3 at, float hitPoints = 100.f) {
    Object& v = object("Truck", at);
    v.set_tag("vehicle");
    Object& smoke = object("Smoke", at, &v);
    smoke.set_active(false);
    auto* health = v.add_component<EnemyVehicleHealth>();
    health->hitPoints = hitPoints;
    health->smoke_part = smoke.ref();
    health->destroyedObj = TemplateRef{"vehicle_wreck"};
    return *health;
  }
  // Counts by name among root objects, so it relies on the wreck template's object being called
  // "Truck Wreck" and on the wreck not being parented to anything.
  int wrecks() {
    int n = 0;
    for (Object* o : world.roots()) n += o->name() == "Truck Wreck";
    return n;
  }
  EnemyWaveSystem* waves = nullptr;
  RecordingController* controller = nullptr;
  NPCRegistry* registry = nullptr;
};

// What counts is the health left after the hit, strictly below 200: 250 - 60 = 190 smokes, 250 -
// 40 = 210 does not, and 200 - 0 stays exactly on the limit without smoke. A vehicle that starts
// at 150 smokes at its first hit.
TEST_F(Vehicles, AVehicleSmokesOnceBelowTwoHundred) {
  const struct {
    float hitPoints, hit;
    bool smokes;
  } cases[] = {{250, 60, true}, {250, 40, false}, {150, 1, true}, {200, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.hitPoints) + " hit for " + std::to_string(c.hit));
    EnemyVehicleHealth& v = vehicle({0, 0, 0}, c.hitPoints);
    step();
    v.ApplyDamage(c.hit);
    EXPECT_EQ(v.smoke_part->active_self(), c.smokes);
    world.destroy(v.object());
    // Lets the destruction take effect before the next row puts its truck in the same place.
    step();
  }
}

// With 100 hit points the second hit of 60 is the fatal one, and the third lands on a vehicle that
// is already dead but still there. It must not leave a second wreck. The riders vanish with the
// truck, so their registry entries have to go too, while the walker's entry stays.
TEST_F(Vehicles, ABlastLeavesOneWreckAndTakesTheRidersOutOfTheRegistryUncounted) {
  EnemyVehicleHealth& v = vehicle({4, 0, 6});
  v.EnemyPlayer_NotTurret = true;
  std::vector<Ref<Object>> riders;
  for (const char* name : {"Driver", "Gunner"}) {
    Object& s = object(name, {4, 1, 6}, &v.object());
    AI* ai = s.add_component<AI>();
    // The AI is needed only as a registry entry and a link from the rider's damage component;
    // disabled, it does not act during the steps.
    ai->set_enabled(false);
    s.add_component<CharacterDamage>()->AIComponent = ref_to(*ai);
    registry->Npcs.push_back(ref_to(*ai));
    riders.push_back(s.ref());
  }
  Object& walker = object("Walker", {0, 0, 0});
  AI* other = walker.add_component<AI>();
  other->set_enabled(false);
  registry->Npcs.push_back(ref_to(*other));
  waves->TotalEnemiesSpawned = 1;  // the walker still fights: no victory
  step();
  // The vehicle has gathered its riders by itself during the step; without this check the registry
  // result below could not be tied to them.
  ASSERT_EQ(v.ChildAI.size(), 2u);
  // The Ref is taken while the truck exists, because it turns false once the object is destroyed,
  // whereas the reference v may not be used after that.
  const Ref<Object> truck = v.object().ref();

  // The session is shared beyond this test, so the count is compared with its value here and not
  // with zero.
  const int killed = battle_session().soldier_killed;
  v.ApplyDamage(60.f);
  v.ApplyDamage(60.f);
  v.ApplyDamage(60.f);  // a hit in the same frame, before it is gone
  step();
  EXPECT_FALSE(truck);
  EXPECT_EQ(wrecks(), 1);
  ASSERT_EQ(registry->Npcs.size(), 1u);
  EXPECT_EQ(registry->Npcs[0].get(), other);
  EXPECT_EQ(battle_session().soldier_killed, killed);
  EXPECT_EQ(controller->won, 0);
}

// Victory needs three things at once: campaign mode, no soldiers left in the wave count, and no
// other vehicle standing. Each row after the first breaks exactly one of them.
TEST_F(Vehicles, TheLastVehicleWinsACampaignOnlyOnceItsSoldiersAreDead) {
  const struct {
    const char* what;
    int soldiersLeft;
    bool otherVehicle;
    int mode;
    int won;
  } cases[] = {
      {"last enemy in a campaign", 0, false, 0, 1},
      {"soldiers of the wave still live", 2, false, 0, 0},
      {"another vehicle stands", 0, true, 0, 0},
      {"team battle", 0, false, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    battle_session().ModeNum = c.mode;
    // Setting ModeNum is not enough on its own; decide_mode applies it to this world and
    // controller, so it runs again for each row.
    battle_session().decide_mode(world, *controller);
    controller->won = 0;
    EnemyVehicleHealth& v = vehicle({0, 0, 0});
    if (c.otherVehicle) vehicle({10, 0, 0});
    waves->TotalEnemiesSpawned = c.soldiersLeft;
    step();
    v.ApplyDamage(10000.f);
    // A second fatal hit in the same frame: the first row still expects one victory, not two.
    v.ApplyDamage(10000.f);
    step();
    EXPECT_EQ(controller->won, c.won);
    // A truck left over from the third row would hold back the victory in the fourth and hide
    // whether the mode did so.
    for (Object* o : world.find_all_with_tag("vehicle")) world.destroy(*o);
    step();
  }
  // Puts the shared session back to campaign mode, so that later tests do not inherit a team
  // battle.
  battle_session().ModeNum = 0;
  battle_session().decide_mode(world, *controller);
}

class DroneBullets : public DroidWorld {
 protected:
  // The quaternion is written with w first, so this is the identity rotation and the bullet flies
  // along +z. The tests put their obstacles on that line, at z = 3.
  DroneBullet& bullet(glm::vec3 at = {0, 1, 0}) {
    Object* b = world.scenes().instantiate(TemplateRef{"drone_bullet"}, at, glm::quat(1, 0, 0, 0));
    EXPECT_NE(b, nullptr);
    return *b->get_component<DroneBullet>();
  }
};

// At speed 10 for 0.6 seconds a free bullet covers about 6 units, well past the obstacle at z = 3.
// One that is stopped switches its object off rather than destroying it, which is why b can still
// be read afterwards.
TEST_F(DroneBullets, ABulletHurtsThePlayerAndStopsButFliesThroughVehiclesAndBullets) {
  enum Thing { kPlayer, kVehicle, kOtherBullet, kTrigger, kWall };
  const struct {
    const char* what;
    Thing thing;
    bool stops;
  } cases[] = {
      {"the player", kPlayer, true},
      {"a vehicle", kVehicle, false},
      {"another drone bullet", kOtherBullet, false},
      {"a pick-up's trigger", kTrigger, false},
      {"a wall", kWall, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FPSPlayer* me = nullptr;
    switch (c.thing) {
      case kPlayer:
        me = &player({0, 0, 3});
        break;
      case kVehicle:
        box(object("Truck", {0, 1, 3}), {3, 3, 1}).object().set_tag("vehicle");
        break;
      // The braces give the reference its own scope; without them the later case labels would jump
      // past its initialisation, which C++ does not allow.
      case kOtherBullet: {
        DroneBullet& parked = bullet({0, 1, 3});
        // Standing still, the parked bullet remains in the other one's path for the whole run.
        parked.speed = 0.f;
        break;
      }
      case kTrigger:
        box(object("Pickup", {0, 1, 3}), {3, 3, 1}).set_trigger(true);
        break;
      case kWall:
        box(object("Wall", {0, 1, 3}), {3, 3, 0.2f});
        break;
    }
    // Starts the obstacle and brings its collider into the physics world before the bullet sets
    // off.
    step();
    const float before = me ? me->hitPoints : 0.f;
    DroneBullet& b = bullet();
    b.damage = 6.f;
    b.speed = 10.f;
    run(0.6f);
    EXPECT_EQ(b.object().active_self(), !c.stops);
    if (me) {
      // The player takes the bullet's damage times kPlayerDamageScale, so the raw 6 would be the
      // wrong number to expect.
      EXPECT_FLOAT_EQ(before - me->hitPoints, 6.f * kPlayerDamageScale);
    }
    if (!c.stops) {
      // Being active is not proof of passing through, as the bullet could be stuck against the
      // obstacle. Beyond z = 4 it has left even the deepest box, which ends at 3.5.
      EXPECT_GT(b.transform().position().z, 4.f);
    }
    world.destroy_scene_objects();
    // The player instance is static and outlives the scene objects, so it is cleared by hand
    // before the next row.
    FPSPlayer::instance.reset();
    step();
  }
}

// The hole is parented to what was hit so that it moves with a door, which also means it is
// destroyed with the door. The pool then holds a dead entry and has to replace it rather than hand
// it out.
TEST_F(DroneBullets, AWallGetsAPooledHoleThatSticksToIt) {
  Object& poolObject = object("Pools", {0, 0, 0});
  auto* pool = poolObject.add_component<AzuObjectPool>();
  ObjRegistry holes;
  holes.prefab = TemplateRef{"bullet_hole"};
  holes.count = 2;
  pool->objRegistry.push_back(holes);
  Object& door = object("Door", {0, 1, 3});
  // Kinematic, so the door has a body but neither gravity nor the hit moves it, and the hole's
  // expected position stays exact.
  door.add_component<Rigidbody>()->set_kinematic(true);
  box(door, {3, 3, 0.2f});
  step();
  DroneBullet& b = bullet();
  b.speed = 10.f;
  run(0.5f);
  EXPECT_FALSE(b.object().active_self());
  ASSERT_EQ(pool->objRegistry[0].objects.size(), 2u);
  Object* hole = pool->objRegistry[0].objects[0].get();
  ASSERT_NE(hole, nullptr);
  EXPECT_TRUE(hole->active_self());
  EXPECT_EQ(hole->transform().parent(), &door.transform());
  // The door is centred on z = 3 and 0.2 thick, so its near face is at 2.9. The hole sits
  // kDecalLift in front of that, off the surface itself.
  EXPECT_NEAR(hole->transform().position().z, 3.f - 0.1f - DroneBullet::kDecalLift, 1e-3f);
  // The decal's up axis follows the surface normal, which on the near face points back at the
  // shooter along -z.
  EXPECT_NEAR(glm::dot(hole->transform().up(), glm::vec3(0, 0, -1)), 1.f, 1e-3f);

  // The door goes, and its hole with it: the pool makes a new one in its place.
  world.destroy(door);
  step();
  DroneBullet& again = bullet({3, 1, 0});
  box(object("Wall", {3, 1, 3}), {3, 3, 0.2f});
  step();
  // The step above has already moved this bullet, so it is put back at its start and relaunched by
  // switching it off and on, the way a pooled bullet is reused.
  again.object().set_active(false);
  again.transform().set_position({3, 1, 0});
  again.object().set_active(true);
  run(0.5f);
  pool->SpawnPooledObj(0, {0, 0, 0}, glm::quat(1, 0, 0, 0));
  // Entry 0 was the hole that went with the door; after further spawns it must refer to a live
  // object again.
  EXPECT_TRUE(pool->objRegistry[0].objects[0]);
}

// Launching means switching the object on, and that is what starts the five seconds. Speed 0 keeps
// the bullet from hitting anything, so only the timer can switch it off.
TEST_F(DroneBullets, ABulletSwitchesOffFiveSecondsAfterEachLaunch) {
  DroneBullet& b = bullet();
  b.speed = 0.f;
  run(4.9f);
  EXPECT_TRUE(b.object().active_self());
  run(0.2f);
  EXPECT_FALSE(b.object().active_self());

  // Switched off early and launched again: the earlier timer is gone with it.
  b.object().set_active(true);
  run(3.f);
  b.object().set_active(false);
  b.object().set_active(true);
  // This makes six seconds since the first relaunch but three since the second. A timer surviving
  // from the first would have fired at five and switched the bullet off.
  run(3.f);
  EXPECT_TRUE(b.object().active_self());
  run(2.1f);
  EXPECT_FALSE(b.object().active_self());
}

// The gun fires each time it is switched on after its first waking. It looks for a bullet that is
// switched off and makes a new one only when there is none, so the list grows to the number in
// flight at once and no further.
TEST_F(DroneBullets, ARobotGunReusesABulletThatIsBackAndAddsOneWhenAllFly) {
  Object& target = object("Player", {0, 1, 20});
  target.set_tag("Player");
  Object& gunObject = object("Gun", {0, 1, 0});
  // Kept inactive while it is put together, so that its prefab is set before the gun wakes.
  gunObject.set_active(false);
  auto* gun = gunObject.add_component<robotShoot>();
  gun->BulletPrefab = TemplateRef{"drone_bullet"};
  gunObject.set_active(true);  // woken: finds its target; fires nothing yet
  step();
  EXPECT_EQ(gun->Target, target.ref());
  ASSERT_EQ(gun->Bullets.size(), 1u);  // made at start, switched off
  Object* first = gun->Bullets[0].get();
  EXPECT_FALSE(first->active_self());

  const auto pull = [&] {
    // Off and on again is one shot. No step runs between shots, so bullets stay active and in
    // place until the test changes them.
    gunObject.set_active(false);
    gunObject.set_active(true);
  };
  pull();
  EXPECT_TRUE(first->active_self());
  EXPECT_GT(first->transform().forward().z, 0.99f);  // at the target
  pull();
  ASSERT_EQ(gun->Bullets.size(), 2u);  // all in flight: one more
  EXPECT_TRUE(gun->Bullets[1]->active_self());
  // Switching a bullet off is how it comes back to the gun; the next shot must take this one and
  // leave the list at two.
  first->set_active(false);
  pull();
  EXPECT_EQ(gun->Bullets.size(), 2u);
  EXPECT_TRUE(first->active_self());
  // A reused bullet has to start from the gun again, not from where it was last.
  EXPECT_NEAR(glm::distance(first->transform().position(), glm::vec3(0, 1, 0)), 0.f, 1e-4f);
}

// Damage is 5 * (1 - (d / 5)^2): at 2.5 that is 5 * 0.75 = 3.75, and at 4 it is 5 * 0.36 = 1.8. It
// reaches zero at the radius of 5, so the target at 6 gets no hit at all, not a hit of zero.
TEST_F(DroidWorld, AnExplosionFallsOffWithTheSquareOfTheDistance) {
  const struct {
    float distance;
    float damage;
  } cases[] = {{0.f, 5.f}, {2.5f, 3.75f}, {4.f, 1.8f}};
  Object& blast = object("Blast", {0, 0, 0});
  // The blast goes off when its object is switched on, so it stays off until the targets are
  // placed and one step has brought their colliders in.
  blast.set_active(false);
  auto* e = blast.add_component<Explosion>();
  std::vector<RecordingHealth*> targets;
  for (const auto& c : cases) {
    Object& t = object("Target", {c.distance, 0, 0});
    box(t, {0.2f, 0.2f, 0.2f});
    targets.push_back(t.add_component<RecordingHealth>());
  }
  Object& far = object("Far", {6, 0, 0});
  box(far, {0.2f, 0.2f, 0.2f});
  auto* farHealth = far.add_component<RecordingHealth>();
  Object& crate = object("Crate", {0, 0, 3});
  box(crate, {0.2f, 0.2f, 0.2f});
  auto* body = crate.add_component<Rigidbody>();
  // Without gravity, the crate's vertical speed can come only from the blast, so the check for
  // zero below means the push is level.
  body->set_use_gravity(false);
  step();
  blast.set_active(true);
  for (size_t i = 0; i < targets.size(); ++i) {
    SCOPED_TRACE(cases[i].distance);
    // The damage is dealt inside set_active, before any further step; the push on the crate shows
    // only after the next one.
    ASSERT_EQ(targets[i]->hits.size(), 1u);
    EXPECT_NEAR(targets[i]->hits[0].amount, cases[i].damage, 1e-3f);
    EXPECT_EQ(targets[i]->hits[0].type, DamageType::Explosion);
    // The direction is not the line from the blast to the target: the targets lie along x, yet
    // each is told -z.
    EXPECT_NEAR(targets[i]->hits[0].direction.z, -1.f, 1e-4f);
  }
  EXPECT_TRUE(farHealth->hits.empty());
  EXPECT_FLOAT_EQ(e->Falloff({5, 0, 0}), 0.f);
  step();
  EXPECT_GT(body->velocity().z, 0.f);  // pushed away, along the ground
  EXPECT_NEAR(body->velocity().y, 0.f, 1e-4f);

  // A blast of no size does nothing.
  blast.set_active(false);
  e->effectRadius = 0.f;
  blast.set_active(true);
  // The first target sits at the very centre, the one place a radius of zero could still reach, so
  // its count staying at one shows that the blast was skipped.
  EXPECT_EQ(targets[0]->hits.size(), 1u);
}

// Switching the muzzle on shows an effect at its position and enables the gun's animator;
// switching it off disables the animator but leaves the effect showing. An effect is free only
// once its own object is inactive, so a quick second shot needs another one.
TEST_F(DroidWorld, AMuzzleReusesAFreeEffectAndRunsTheGunsAnimatorWhileOn) {
  Object& gun = object("Gun", {0, 1, 0});
  auto* animator = gun.add_component<Animator>();
  animator->controller.name = "droid";
  Object& muzzle = object("Muzzle", {0, 1, 0.5f}, &gun);
  muzzle.set_active(false);
  auto* point = muzzle.add_component<ShootingPoint>();
  point->WeaponAnimator = ref_to(*animator);
  point->ParticleToSpawnPrefab = TemplateRef{"muzzle_flash"};
  // Disabled first, so that finding it enabled afterwards is the muzzle's doing.
  animator->set_enabled(false);
  muzzle.set_active(true);
  EXPECT_TRUE(animator->enabled());
  ASSERT_EQ(point->ObjToSpawn.size(), 1u);
  Object* flash = point->ObjToSpawn[0].get();
  EXPECT_NEAR(glm::distance(flash->transform().position(), glm::vec3(0, 1, 0.5f)), 0.f, 1e-4f);
  muzzle.set_active(false);
  EXPECT_FALSE(animator->enabled());
  muzzle.set_active(true);
  EXPECT_EQ(point->ObjToSpawn.size(), 2u);  // the first still shows
  flash->set_active(false);
  muzzle.set_active(false);
  muzzle.set_active(true);
  // The freed flash is taken again, so three shots end with two effects in the list.
  EXPECT_EQ(point->ObjToSpawn.size(), 2u);
  EXPECT_TRUE(flash->active_self());
}

TEST_F(DroidWorld, FloatingScoresShowTenToTwentyNineAndAreReusedOnceGone) {
  Object& canvas = object("Score", {0, 2, 0});
  auto* scores = canvas.add_component<EnemyTopScores>();
  scores->EnemyTopScoresTextGO = TemplateRef{"score_text"};
  step();
  // A copy of the generator's state, taken before any score is shown. If showing scores drew from
  // the world's own generator, the two would give different numbers when compared below.
  Random battle = world.random();
  scores->pool();
  scores->pool();
  ASSERT_EQ(scores->EnemyTopScoresTextGOList.size(), 2u);
  for (auto& t : scores->EnemyTopScoresTextGOList) {
    EXPECT_TRUE(t->active_self());
    const int shown = std::stoi(t->get_component<Text>()->text);
    EXPECT_GE(shown, 10);
    EXPECT_LE(shown, 29);
  }
  // Only a look: the generator that steers a seeded battle is left alone.
  EXPECT_EQ(battle.range(0, 1 << 30), world.random().range(0, 1 << 30));
  run(EnemyTopScores::kShowTime + 0.1f);
  for (auto& t : scores->EnemyTopScoresTextGOList) EXPECT_FALSE(t->active_self());
  scores->pool();
  EXPECT_EQ(scores->EnemyTopScoresTextGOList.size(), 2u);
  // The text had moved during its first showing, so a reused one must be put back at the canvas
  // object's position.
  EXPECT_NEAR(glm::distance(scores->EnemyTopScoresTextGOList[0]->transform().position(),
                            glm::vec3(0, 2, 0)),
              0.f, 1e-4f);
}

// A score is drawn on a screen-space canvas where its world point shows: it follows the point
// as it rises and as the camera moves, fades over its second, and hides behind the camera. The
// screen is larger than the canvas' reference, so canvas units and pixels differ.
TEST_F(DroidWorld, AFloatingScoreShowsWhereItsPointProjectsAsItRisesAndFades) {
  // Against the 1280x720 reference this gives a canvas scale of 1.5, so mixing up units and pixels
  // would miss the point by far more than the half pixel allowed.
  world.add_service<UiEvents>(world).set_screen_size({1920.f, 1080.f});
  Object& eye = object("Main Camera", {0, 2, -10});
  eye.set_tag("MainCamera");
  auto* cam = eye.add_component<Camera>();
  Object& droid = object("Droid", {2, 0, 0});
  Object& canvas = object("Score", {2, 2.5f, 0}, &droid);
  canvas.add_component<Canvas>();
  auto* scores = canvas.add_component<EnemyTopScores>();
  scores->EnemyTopScoresTextGO = TemplateRef{"score_text"};
  step();
  scores->pool();
  ASSERT_EQ(scores->EnemyTopScoresTextGOList.size(), 1u);
  Object& text = *scores->EnemyTopScoresTextGOList[0];
  auto* label = text.get_component<Text>();
  // Measured on the laid-out rectangle in pixels, which is where the text is really drawn, not on
  // the transform's world position.
  const auto centre = [&] {
    const Rect r = text.get_component<RectTransform>()->screen_rect();
    return (r.min + r.max) * 0.5f;
  };
  // The expected place is worked out separately: the camera gives the point as fractions of the
  // viewport, and multiplying by the screen size turns them into pixels comparable with centre().
  const auto projected = [&] {
    return glm::vec2(cam->world_to_viewport_point(text.transform().position())) *
           glm::vec2(1920.f, 1080.f);
  };
  const auto expect_on_its_point = [&](const char* when) {
    EXPECT_NEAR(glm::distance(centre(), projected()), 0.f, 0.5f) << when;
  };
  expect_on_its_point("when shown");
  const glm::vec2 first = centre();
  EXPECT_GT(first.x, 960.f) << "the droid stands right of the camera";
  EXPECT_FLOAT_EQ(label->color.a, 1.f);

  run(0.5f);
  expect_on_its_point("half way");
  EXPECT_GT(centre().y, first.y + 20.f) << "it rises";
  EXPECT_NEAR(label->color.a, 0.5f, 0.05f) << "and fades";

  const glm::vec2 before_move = centre();
  // The camera goes three units left, so the point shifts right on the screen. The step is needed
  // for the label to be placed again.
  eye.transform().set_position({-3, 2, -10});
  step();
  expect_on_its_point("after the camera moved left");
  EXPECT_GT(centre().x, before_move.x + 50.f);

  // Only the label is disabled while the point is out of view. The object stays active and its
  // time runs on, so the score can reappear part-way through its fade.
  eye.transform().set_position({0, 2, 10});  // the point is now behind the camera
  step();
  EXPECT_FALSE(label->enabled());
  eye.transform().set_position({0, 2, -10});
  step();
  EXPECT_TRUE(label->enabled());
  expect_on_its_point("in front again");

  // With the first half second and the three single steps since, this takes the score past its
  // full second.
  run(0.5f);
  EXPECT_FALSE(text.active_self()) << "gone after a second";
}

// The drone's body turns toward the player a tenth of the remaining way each frame, in yaw
// and in pitch, and keeps after him as he moves.
TEST_F(DroidWorld, ADroneTurnsATenthOfTheWayToThePlayerEachFrame) {
  const struct {
    const char* what;
    glm::vec3 offset;  // of the player from the drone's body
  } cases[] = {
      {"to its right", {10, 0, 0}},
      {"ahead on its left", {-4, 0, 4}},
      {"below ahead", {0, -5, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Object* drone =
        world.scenes().instantiate(TemplateRef{"drone"}, {0, 0, 0}, glm::quat(1.f, 0.f, 0.f, 0.f));
    ASSERT_NE(drone, nullptr);
    Transform& body = drone->find_child("Body")->transform();
    FPSPlayer& me = player(body.position() + c.offset);
    // The angle between where the body faces and where the player is, measured afresh at each
    // call, so it serves after either of them moves.
    const auto gap = [&] {
      return angle_between(body.forward(), me.transform().position() - body.position());
    };
    const float before = gap();
    step();
    // What remains is multiplied by 0.9 each frame, so a gap of 90 becomes 81 and then 72.9. The
    // turn slows as it closes and only approaches the target, hence a small tolerance after a
    // second instead of zero.
    EXPECT_NEAR(gap(), before * 0.9f, 0.5f);
    step();
    EXPECT_NEAR(gap(), before * 0.81f, 0.5f);
    run(1.f);
    EXPECT_LT(gap(), 0.5f);
    // Turns the offset a quarter circle about the vertical axis, keeping height and distance: (10,
    // 0, 0) becomes (0, 0, -10), from the drone's right to behind it.
    me.transform().set_position(body.position() + glm::vec3(c.offset.z, c.offset.y, -c.offset.x));
    run(1.f);
    EXPECT_LT(gap(), 0.5f) << "it follows him";
    world.destroy_scene_objects();
    FPSPlayer::instance.reset();
    step();
  }
}

// The marker of an enemy placed outside the playing field is a name on it and no more: no
// fields to set, nothing it does to the enemy it marks.
TEST_F(DroidWorld, AnEnemyMarkedOutOfTheFieldIsOnlyMarked) {
  // Looked up by name because content refers to the marker that way: the type has to stay
  // registered even though it describes no fields or operations.
  const ComponentType* marker = registry().find("DieEnemyOutOfEnv");
  ASSERT_NE(marker, nullptr);
  EXPECT_TRUE(marker->fields.empty());
  EXPECT_TRUE(marker->operations.empty());
  Object* drone =
      world.scenes().instantiate(TemplateRef{"drone"}, {0, 0, 0}, glm::quat(1.f, 0.f, 0.f, 0.f));
  ASSERT_NE(drone, nullptr);
  drone->add_component<DieEnemyOutOfEnv>();
  FPSPlayer& me = player({8, 3.2f, 0});
  // Turns false if the marked drone is destroyed during the run, which the raw pointer could not
  // tell.
  const Ref<Object> kept = drone->ref();
  run(1.f);
  ASSERT_TRUE(kept);
  EXPECT_TRUE(drone->active_in_scene());
  Transform& body = drone->find_child("Body")->transform();
  // The drone still turns to the player, so the marker has not switched off its behaviour either.
  EXPECT_LT(angle_between(body.forward(), me.transform().position() - body.position()), 0.5f);
}

}  // namespace
}  // namespace zx::test
