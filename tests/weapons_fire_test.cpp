// Firing the real weapons: rate, clip and reload, what a hit does to each kind of target,
// melee, grenades and rockets.

#include <functional>

#include "enemies/AI.h"
#include "enemies/CharacterDamage.h"
#include "enemies/DroidHealth.h"
#include "enemies/EnemyVehicleHealth.h"
#include "enemies/LocationDamage.h"
#include "platform/render/mesh_renderer.h"
#include "player/GrenadeProjectile.h"
#include "player/RocketProjectile.h"
#include "tests/weapons_fixture.h"

namespace zx::weapons_test {
namespace {

using WeaponFire = WeaponsTest;

// Puts the health on the same object as the collider, where a shot lands, and starts it at its
// maximum. The box is one unit wide, so its near face is 0.5 before the given point. The world
// owns the droid.
DroidHealth& droid_at(WeaponsTest& t, const std::string& name, glm::vec3 at, float health) {
  DroidHealth* d = t.box(name, at).add_component<DroidHealth>();
  d->maxHealth = d->health = health;
  return *d;
}

TEST_F(WeaponFire, HoldingTheTriggerFiresAtTheRateUntilTheClipIsEmptyThenReloadsFromAmmo) {
  ready_player();
  WeaponBehavior& rifle = hold(kRifle);
  rifle.fireRate = 0.1f;
  rifle.bulletsPerClip = rifle.bulletsToReload = rifle.bulletsLeft = 14;
  rifle.ammo = 20;
  rifle.reloadTime = 1.f;

  input_->fireHold = true;
  // One second at 0.1 s per shot is about 10; the spare shot each way allows for fire times
  // falling on 1/60 s frames.
  step(1.f);
  EXPECT_GE(rifle.shotsFired, 9);
  EXPECT_LE(rifle.shotsFired, 11);
  EXPECT_NEAR(rifle.lastFireTime, world().time().time(), rifle.fireRate + 1e-3);

  // Time for about 20 shots in all, but the clip holds 14. The reload starts by itself, with the
  // trigger still held.
  step(1.f);
  EXPECT_EQ(rifle.shotsFired, 14);
  EXPECT_EQ(rifle.bulletsLeft, 0);
  EXPECT_TRUE(rifle.reloading);
  // Let go before the clip is full again, or new shots would spoil the counts. All 14 rounds are
  // paid from the ammo: 20 - 14 = 6.
  input_->fireHold = false;
  step(rifle.reloadTime);
  EXPECT_FALSE(rifle.reloading);
  EXPECT_EQ(rifle.bulletsLeft, 14);
  EXPECT_EQ(rifle.ammo, 6);
}

TEST_F(WeaponFire, FireIsOneTriggerPullThatKeepsTheRateAndWidensTheCrosshair) {
  Object& hud = world().create_object("Crosshair");
  CrossHairScale* cross = hud.add_component<CrossHairScale>();
  ready_player();
  WeaponBehavior& rifle = hold(kRifle);
  rifle.fireRate = 0.1f;
  rifle.bulletsPerClip = rifle.bulletsLeft = 100;

  rifle.Fire();
  EXPECT_EQ(rifle.shotsFired, 1);
  EXPECT_FLOAT_EQ(hud.transform().local_scale().x, cross->maxSizeDuringShooting);
  EXPECT_FLOAT_EQ(rifle.lastFireTime, static_cast<float>(world().time().time()));
  step(6.f / 60);
  EXPECT_NEAR(hud.transform().local_scale().x, 1.17f, 0.02f);

  // Sixty calls in one second give about 10 shots, plus the first: Fire() ignores a call that
  // comes before the interval is over. The clip of 100 keeps a reload out of it.
  for (int frame = 0; frame < 60; ++frame) {
    rifle.Fire();  // every frame, as automatic fire does
    step(1.f / 60);
  }
  EXPECT_GE(rifle.shotsFired, 10);
  EXPECT_LE(rifle.shotsFired, 12);
}

TEST_F(WeaponFire, ASemiAutomaticWeaponTakesOnePressPerShot) {
  ready_player();
  WeaponBehavior& sniper = hold(kSniper);
  input_->fireHold = true;
  // Long enough for about three shots from an automatic weapon. After the first, the trigger must
  // be seen up for a frame before a new press counts.
  step(3 * sniper.fireRate);
  EXPECT_EQ(sniper.shotsFired, 1);
  input_->fireHold = false;
  step(1.f / 60);
  input_->fireHold = true;
  step(1.f / 60);
  EXPECT_EQ(sniper.shotsFired, 2);

  // Pulls after a pause keep a full fire interval between them, however they fall.
  input_->fireHold = false;
  step(1.5f * sniper.fireRate);
  sniper.Fire();
  EXPECT_EQ(sniper.shotsFired, 3);
  // 0.6 of an interval is too soon. The next pull comes at 0.6 + 0.5 = 1.1 after the last shot and
  // fires, so a refused pull must not restart the wait.
  step(0.6f * sniper.fireRate);
  sniper.Fire();
  EXPECT_EQ(sniper.shotsFired, 3);
  step(0.5f * sniper.fireRate);
  sniper.Fire();
  EXPECT_EQ(sniper.shotsFired, 4);
}

TEST_F(WeaponFire, ReloadLoadsWhatTheClipLacksAsFarAsTheAmmoGoes) {
  struct Case {
    int clip, left, ammo, per_reload;
    int left_after, ammo_after;
    bool reloads;
  };
  // A reload takes the smaller of what the clip lacks and the ammo: 10 - 3 = 7 leaves 43 of 50,
  // while an ammo of 4 brings the clip to 7. The last row loads four single rounds, from 2 to 6.
  const Case cases[] = {
      {10, 3, 50, 10, 10, 43, true},    // a full clip's worth
      {10, 3, 4, 10, 7, 0, true},       // the last of the ammo
      {10, 10, 50, 10, 10, 50, false},  // full already
      {10, 0, 0, 10, 0, 0, false},      // nothing to load
      {6, 2, 50, 1, 6, 46, true},       // a round at a time, to the top
  };
  ready_player();
  WeaponBehavior& rifle = hold(kRifle);
  rifle.reloadTime = 0.25f;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.clip << "/" << c.left << "/" << c.ammo);
    rifle.bulletsPerClip = c.clip;
    rifle.bulletsLeft = c.left;
    rifle.ammo = c.ammo;
    rifle.bulletsToReload = c.per_reload;
    input_->reloadPress = true;
    step(1.f / 60);
    EXPECT_EQ(rifle.reloading, c.reloads);
    step(3.f);
    EXPECT_FALSE(rifle.reloading);
    EXPECT_EQ(rifle.bulletsLeft, c.left_after);
    EXPECT_EQ(rifle.ammo, c.ammo_after);
  }
}

TEST_F(WeaponFire, AHitHurtsTargetsByTheirKind) {
  // A row holds a builder, not a target, because the arena is made anew for each row. The function
  // it returns keeps a pointer into that arena and is of no use after the next TearDown().
  struct Case {
    const char* what;
    // Builds the target in the line of fire and returns how to read its health.
    std::function<std::function<float()>(WeaponsTest&)> build;
    float min_loss, max_loss;
  };
  const glm::vec3 ahead{0.f, 1.6f, 2.f};
  const Case cases[] = {
      {"droid",
       [&](WeaponsTest& t) {
         DroidHealth* d = &droid_at(t, "Droid", ahead, 100.f);
         return std::function<float()>([d] { return d->health; });
       },
       10.f, 14.f},
      {"vehicle part",
       [&](WeaponsTest& t) {
         // Health sits on the truck and the collider on its child, so the hit has to be passed up
         // to the parent.
         Object& truck = t.world().create_object("Truck");
         EnemyVehicleHealth* v = truck.add_component<EnemyVehicleHealth>();
         t.box("Door", ahead, glm::vec3(1.f), &truck.transform());
         return std::function<float()>([v] { return v->hitPoints; });
       },
       10.f, 14.f},
      {"soldier's head, damage x2",
       [&](WeaponsTest& t) {
         Object& soldier = t.world().create_object("Soldier");
         CharacterDamage* health = soldier.add_component<CharacterDamage>();
         AI* ai = soldier.add_component<AI>();
         // Switched off so that the soldier does not act; the AI is needed as the link from the
         // head's LocationDamage to the health.
         ai->set_enabled(false);
         ai->CharacterDamageComponent = ref_to(*health);
         LocationDamage* head = t.box("Head", ahead, glm::vec3(1.f), &soldier.transform())
                                    .add_component<LocationDamage>();
         head->AIComponent = ref_to(*ai);
         head->damageMultiplier = 2.f;
         return std::function<float()>([health] { return health->hitPoints; });
       },
       40.f, 40.f},  // 10 x 2 for the head, x 2 for the soldier
      {"soldier without hit boxes",
       [&](WeaponsTest& t) {
         Object& soldier = t.world().create_object("Soldier");
         CharacterDamage* health = soldier.add_component<CharacterDamage>();
         t.box("Body", ahead, glm::vec3(1.f), &soldier.transform());
         return std::function<float()>([health] { return health->hitPoints; });
       },
       20.f, 20.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // gtest calls these once around the whole test, so each row runs them itself. The old player,
    // input and weapon pointers are dead until ready_player() sets them again.
    TearDown();  // a fresh arena for each kind
    SetUp();
    ready_player();
    WeaponBehavior& rifle = hold(kRifle);
    rifle.damage = 10;
    // Built after the waits in hold(), and no frame is stepped from here on: Fire() itself must
    // deliver the damage.
    auto health = c.build(*this);
    const float before = health();
    rifle.Fire();
    EXPECT_EQ(rifle.shotsFired, 1);
    EXPECT_GE(before - health(), c.min_loss);
    EXPECT_LE(before - health(), c.max_loss);
  }
}

TEST_F(WeaponFire, ADroidKilledByShotsIsReportedOnce) {
  ready_player();
  WeaponBehavior& rifle = hold(kRifle);
  RecordingWaveSystem* waves = world().create_object("Waves").add_component<RecordingWaveSystem>();
  Object& pilot = world().create_object("Pilot");
  CharacterDamage* link = pilot.add_component<CharacterDamage>();
  // The droid reports its death through _char to the wave system linked there, so both links are
  // set by hand.
  link->WaveSystemScript = ref_to(*waves);
  DroidHealth& droid = droid_at(*this, "Droid", {0.f, 1.6f, 2.f}, 25.f);
  droid._char = ref_to(*link);

  // Goes on shooting past the death: all six shots have to be fired, yet the count must stay at
  // one. The 0.2 s steps leave room for the fire interval.
  for (int shot = 0; shot < 6; ++shot) {
    rifle.Fire();
    step(0.2f);
  }
  EXPECT_EQ(rifle.shotsFired, 6);
  EXPECT_LE(droid.health, 0.f);
  EXPECT_EQ(waves->deaths, 1);
}

// The machines are models drawn part by part in the model's own materials: a shot lays the
// flash over every part while it lasts, and takes it off again, their materials untouched.
TEST_F(WeaponFire, AShotDroidFlashesInEveryPartAndThenNotAtAll) {
  ready_player();
  WeaponBehavior& rifle = hold(kRifle);
  // Droids sleep, switched off, until the player comes near: a stand-in behind him wakes it.
  Object& stand_in = box("Stand-in", {0.f, 1.f, -4.f}, glm::vec3(0.5f));
  stand_in.set_tag("Player");
  stand_in.add_component<Rigidbody>()->set_kinematic(true);
  Object* droid = world().scenes().instantiate(TemplateRef{"droid_turret"}, {0.f, 0.5f, 3.f},
                                               glm::quat(1, 0, 0, 0));
  ASSERT_NE(droid, nullptr);
  DroidHealth* health = droid->get_component<DroidHealth>();
  ASSERT_NE(health, nullptr);
  const std::vector<MeshRenderer*> parts = droid->get_components_in_children<MeshRenderer>(true);
  ASSERT_GE(parts.size(), 2u);
  // Counts the parts whose overlay can be seen, and on the way checks that no part was given a
  // material of its own.
  auto flashing = [&] {
    size_t n = 0;
    for (MeshRenderer* part : parts) {
      EXPECT_EQ(part->material_count(), 0u) << part->object().name() << " keeps the model's";
      if (part->overlay() && part->overlay()->a > 0.f) ++n;
    }
    return n;
  };
  step(0.1f);
  ASSERT_TRUE(droid->active_in_scene());
  EXPECT_EQ(flashing(), 0u);

  input_->fireHold = true;
  step(1.f / 60);
  input_->fireHold = false;
  ASSERT_EQ(rifle.shotsFired, 1);
  EXPECT_LT(health->health, health->maxHealth);
  step(0.1f);
  ASSERT_EQ(flashing(), parts.size());
  const Color shown = *parts[0]->overlay();
  EXPECT_GT(shown.r, shown.g) << "a hot colour, not white";
  EXPECT_GT(shown.a, 0.8f);
  step(0.4f);
  EXPECT_EQ(flashing(), 0u);
  // flashing() does not count an overlay with alpha 0, so this asks in addition that the overlay
  // is gone.
  for (MeshRenderer* part : parts) EXPECT_FALSE(part->overlay());
}

TEST_F(WeaponFire, ShotsPassThePlayersOwnLayersAndPushRigidBodies) {
  ready_player();
  WeaponBehavior& rifle = hold(kRifle);
  // Both boxes lie between the weapon at z = -2 and the crate, so the shot can push the crate only
  // if it ignores layers 11 and 20.
  box("Own Shield", {0.f, 1.6f, -1.f}).set_layer(11);
  box("Lean", {0.f, 1.6f, -0.5f}).set_layer(20);
  Object& crate = box("Crate", {0.f, 1.6f, 2.f});
  Rigidbody* body = crate.add_component<Rigidbody>();
  // Without gravity the crate stays in the line of fire and its speed along z comes from the shot.
  body->set_use_gravity(false);

  rifle.Fire();
  step(3.f / 60);
  EXPECT_GT(body->velocity().z, 0.1f);
}

TEST_F(WeaponFire, ScenerysGetsAnImpactAndAPooledMarkUnlessTaggedNoHitMark) {
  Object& pools = world().create_object("Pools");
  AzuObjectPool* pool = pools.add_component<AzuObjectPool>();
  pool->objRegistry.resize(1);
  pool->objRegistry[0].prefab = TemplateRef{"bullet_hole"};
  pool->objRegistry[0].count = 4;
  ready_player();
  WeaponBehavior& rifle = hold(kRifle);
  auto marks_out = [&] {
    int n = 0;
    for (auto& m : pool->objRegistry[0].objects) n += m && m->active_self();
    return n;
  };
  ASSERT_EQ(marks_out(), 0);

  Object& wall = box("Wall", {0.f, 1.6f, 2.f});
  rifle.Fire();
  step(1.f / 60);
  EXPECT_EQ(count_named("Impact"), 1u);
  EXPECT_EQ(marks_out(), 1);
  for (auto& m : pool->objRegistry[0].objects) {
    if (!m || !m->active_self()) continue;
    EXPECT_NEAR(m->transform().position().z, 1.5f, 0.05f);  // on the wall's near face
    EXPECT_NEAR(m->transform().up().z, -1.f, 1e-3f);        // lying flat on it
  }

  wall.set_tag("NoHitMark");
  // Waits out the fire interval. The first impact is still there, hence 2, while the mark count
  // stays at 1 because the tagged wall gets none.
  step(rifle.fireRate);
  rifle.Fire();
  step(1.f / 60);
  EXPECT_EQ(count_named("Impact"), 2u);
  EXPECT_EQ(marks_out(), 1);
  step(2.f);
  EXPECT_EQ(count_named("Impact"), 0u) << "impacts go after their life";
}

TEST_F(WeaponFire, AKnifeSwingHitsWhatIsJustAheadAfterItsDelay) {
  ready_player();
  WeaponBehavior& knife = hold(kKnife);
  // This box reaches from z = -1.4 to -0.4, so its face is 0.6 before the weapon. The other droid
  // is 5 units on and 2 to the side, out of the swing.
  DroidHealth& near = droid_at(*this, "Droid", {0.f, 1.6f, -0.9f}, 100.f);
  DroidHealth& far = droid_at(*this, "Far Droid", {2.f, 1.6f, 3.f}, 100.f);
  knife.bulletsLeft = knife.ammo = 0;  // a knife has no clip to run dry

  input_->meleePress = true;
  step(1.f / 60);
  EXPECT_TRUE(knife.meleeActive);
  EXPECT_EQ(near.health, 100.f);
  // The press started the swing without harm; the hit comes when the delay is over, with two
  // frames to spare.
  step(knife.meleeSwingDelay + 2.f / 60);
  EXPECT_GE(100.f - near.health, 10.f);
  EXPECT_LE(100.f - near.health, 14.f);
  step(knife.fireRate);
  EXPECT_FALSE(knife.meleeActive);
  EXPECT_EQ(far.health, 100.f);
}

TEST_F(WeaponFire, AGrenadeExplodesAfterItsFuseAndHurtsOnlyWithinItsRadius) {
  ready_player();
  Object* g =
      world().scenes().instantiate(TemplateRef{"grenade"}, {0.f, 0.2f, 3.f}, glm::quat(1, 0, 0, 0));
  ASSERT_NE(g, nullptr);
  GrenadeProjectile* grenade = g->get_component<GrenadeProjectile>();
  const float fuse = grenade->fuseTime, radius = grenade->explosionRadius;
  const float blast = grenade->explosionDamage;
  // A Ref turns false when the object is destroyed; g itself must not be used after the blast.
  Ref<Object> handle = g->ref();
  DroidHealth& near = droid_at(*this, "Droid", {2.f, 0.5f, 3.f}, 500.f);
  // Its centre is 3 beyond the radius, and the near face of its box is still 2.5 beyond it.
  DroidHealth& far = droid_at(*this, "Far Droid", {0.f, 0.5f, 3.f + radius + 3.f}, 500.f);

  // Stops 0.1 s before the fuse ends, and the next step goes 0.1 s past it.
  step(fuse - 0.1f);
  EXPECT_TRUE(handle);
  EXPECT_EQ(near.health, 500.f);
  step(0.2f);
  EXPECT_FALSE(handle);
  EXPECT_LT(near.health, 500.f);
  EXPECT_GT(near.health, 500.f - blast) << "weaker away from the centre";
  EXPECT_EQ(far.health, 500.f);
  EXPECT_EQ(count_named("Explosion"), 1u);
}

TEST_F(WeaponFire, AThrownGrenadeLeavesForwardAndUpAndCarriesTheWeaponsDamage) {
  ready_player();
  WeaponBehavior& grenades = hold(kGrenade);
  grenades.damage = 77;
  grenades.Fire();
  auto thrown = world().find_objects_of_type<GrenadeProjectile>();
  ASSERT_EQ(thrown.size(), 1u);
  EXPECT_FLOAT_EQ(thrown[0]->explosionDamage, 77.f);
  EXPECT_EQ(thrown[0]->attacker.get(), player_);
  step(2.f / 60);
  const glm::vec3 v = thrown[0]->object().get_component<Rigidbody>()->velocity();
  EXPECT_GT(v.z, 5.f);
  EXPECT_GT(v.y, 0.f);
  // Its blast meets nobody: thrown, not a hit.
  step(thrown[0]->fuseTime);
  EXPECT_TRUE(world().find_objects_of_type<GrenadeProjectile>().empty());
  EXPECT_EQ(grenades.hits, 0);
}

TEST_F(WeaponFire, ARocketFliesPastItsShooterAndExplodesAtTheFirstWall) {
  ready_player();
  // A body round the shooter that the rocket starts inside of.
  player_->add_component<BoxCollider>()->set_size({1.f, 2.f, 2.5f});
  WeaponBehavior& launcher = hold(kRocket);
  box("Wall", {0.f, 1.6f, 10.f}, {6.f, 3.f, 1.f});
  // Its box begins at x = 1.5, beside the line of flight, and ends 0.5 in front of the wall's face
  // at 9.5, so the harm has to come from the blast.
  DroidHealth& droid = droid_at(*this, "Droid", {2.f, 1.6f, 8.5f}, 500.f);

  launcher.Fire();
  auto rockets = world().find_objects_of_type<RocketProjectile>();
  ASSERT_EQ(rockets.size(), 1u);
  Ref<Object> rocket = rockets[0]->object().ref();
  const float life = rockets[0]->lifeTime;
  step(0.5f);
  EXPECT_FALSE(rocket) << "exploded on contact, long before its " << life << " s";
  EXPECT_LT(droid.health, 500.f);
  EXPECT_EQ(launcher.hits, 1) << "a blast that hurts an enemy is the launcher's hit";
  ASSERT_EQ(count_named("Explosion"), 1u);
  for (Object* r : world().roots()) {
    if (r->name() != "Explosion") continue;
    EXPECT_NEAR(r->transform().position().z, 9.5f, 0.6f);
  }
}

}  // namespace
}  // namespace zx::weapons_test
