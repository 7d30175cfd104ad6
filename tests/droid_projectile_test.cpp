// Droid projectiles: straight and homing flight, the free first unit, the explosion on the
// player and the return to the weapon's pool.

#include <string>

#include <glm/geometric.hpp>

#include "enemies/LeanColliderDamage.h"
#include "enemies/rustborn/ProjectileTargetable.h"
#include "enemies/rustborn/ProjectileWeapon.h"
#include "platform/render/particle_system.h"
#include "tests/droid_fixture.h"

namespace zx::test {
namespace {

// Launches projectiles by switching their objects on, steps the world until they collide, then
// checks where they stopped, what they hurt and when they switch off again. The fixture hands out
// a projectile that is still inactive, so a test can set its fields and place obstacles before the
// flight begins. Colliding and switching off are separate moments: the blast comes first, and the
// object stays active while its trail dies away. In the last test a weapon does the launching, and
// an inactive projectile in its pool counts as free.
class DroidProjectile : public DroidWorld {
 protected:
  // A straight projectile at `at` flying along +z, with a short trail.
  template <class P = Rustborn::Projectile>
  P& projectile(glm::vec3 at = {0, 1, 0}, float trailLife = 0.2f) {
    Object& o = object("Projectile", at);
    // Switched off before the projectile component goes on, so the launch waits for
    // set_active(true), after the test has set speed, lifetime or damage.
    o.set_active(false);
    Object& trail = object("Trail", at, &o);
    auto* ps = trail.add_component<ParticleSystem>();
    ps->start_lifetime = trailLife;
    ps->duration = 0.1f;  // a cycle ends soon once it stops looping
    ps->emission_rate = 30.f;
    auto* p = o.add_component<P>();
    p->particleEffect = trail.ref();
    p->explosionPrefab = TemplateRef{"droid_projectile_blast"};
    return *p;
  }
  int blasts() {
    int n = 0;
    for (Object* root : world.roots())
      root->visit_tree(true, [&](Object& o) {
        n += o.name() == "Droid Projectile Blast";
        return true;
      });
    return n;
  }
};

TEST_F(DroidProjectile, AStraightProjectileExplodesWhereItsTimeRunsOutOrAtTheFirstSolidThing) {
  enum Wall { kNone, kAhead, kAround, kTrigger };
  // The wall is 0.2 thick. Centred at z = 3 its near face is at 2.9, and a radius of 1 stops the
  // projectile at 1.9. Centred at the start its far face is at 0.1; once the free unit is used up
  // at z = 1 that face is 0.9 away, still within the radius, so the blast comes there.
  const struct {
    const char* what;
    Wall wall;
    float explodesAt;  // z where it stops
  } cases[] = {
      {"open air: 0.5 s at 10 a second", kNone, 5.f},
      {"a wall ahead, touched within the radius", kAhead, 3.f - 0.1f - 1.f},
      {"starts inside a wall: its first unit is free", kAround, 1.f},
      {"a trigger volume is no wall", kTrigger, 5.f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rustborn::Projectile& p = projectile();
    Object& wall = object("Wall", {0, 1, c.wall == kAround ? 0.f : 3.f});
    if (c.wall != kNone) box(wall, {4, 4, 0.2f}).set_trigger(c.wall == kTrigger);
    step();
    p.object().set_active(true);
    for (int i = 0; i < 60 && !p.collided; ++i) step();
    ASSERT_TRUE(p.collided);
    // The stop is only as fine as one step, so one step's travel at 10 units a second is allowed.
    EXPECT_NEAR(p.transform().position().z, c.explodesAt, 10.f * kStep + 1e-3f);
    EXPECT_EQ(blasts(), 1);
    EXPECT_TRUE(p.object().active_self());  // until its trail has died away
    // The trail needs about 0.3 s to end: a cycle of 0.1 s and then 0.2 s for its last particle.
    run(0.5f);
    EXPECT_FALSE(p.object().active_self());
    // Clears the blast as well as the wall; left in place, it would make blasts() return 2 in the
    // next case.
    world.destroy_scene_objects();
    step();
  }
}

TEST_F(DroidProjectile, AnEffectThatNeverEndsStillSendsTheProjectileBackAfterFiveSeconds) {
  Rustborn::Projectile& p = projectile({0, 1, 0}, 1000.f);
  p.object().set_active(true);
  run(0.6f);
  ASSERT_TRUE(p.collided);
  // The blast comes about 0.5 s after launch, so the five seconds end near 5.5 s. This run reaches
  // 5.4 s and the next one 5.7 s.
  run(4.8f);
  EXPECT_TRUE(p.object().active_self());
  run(0.3f);
  EXPECT_FALSE(p.object().active_self());
  // Launched again, it flies afresh.
  p.transform().set_position({0, 1, 0});
  p.object().set_active(true);
  EXPECT_FALSE(p.collided);
  EXPECT_FLOAT_EQ(p.lifeDistance, 0.f);
}

TEST_F(DroidProjectile, AHitOnThePlayerOrHisLeanColliderTakesTenToNineteenWhateverItsDamage) {
  for (bool lean : {false, true}) {
    SCOPED_TRACE(lean ? "lean collider" : "body");
    FPSPlayer& me = player({0, 0, 3});
    if (lean) {
      // Only the lean collider stands in the way; the body is out of reach.
      me.object().get_component<CapsuleCollider>()->set_center({0, 10, 0});
      Object& l = object("Lean", {0, 1, 3}, &me.object());
      l.set_layer(20);
      box(l, {0.6f, 0.6f, 0.6f});
      l.add_component<LeanColliderDamage>()->FPSPlayerComponent = ref_to(me);
    }
    step();
    const float before = me.hitPoints;
    Rustborn::Projectile& p = projectile();
    // Far above the 10 to 19 expected, so the result shows whether this value was used.
    p.damageAmount = 1000.f;
    p.object().set_active(true);
    run(0.5f);
    ASSERT_TRUE(p.collided);
    ASSERT_TRUE(p.hit);
    // Dividing by the scale gives back the amount dealt before the player's own scaling.
    const float lost = (before - me.hitPoints) / kPlayerDamageScale;
    EXPECT_GE(lost, 10.f);
    EXPECT_LE(lost, 19.f);
    world.destroy_scene_objects();
    // The instance is static and outlives the destroyed player, so it is cleared before the next
    // turn makes another.
    FPSPlayer::instance.reset();
    step();
  }
}

TEST_F(DroidProjectile, AHomingProjectileSpeedsUpAndBendsIntoThePlayer) {
  FPSPlayer& me = player({6, 0, 8});
  step();
  auto& p = projectile<Rustborn::ProjectileTargetable>();
  p.lifeTime = 5.f;
  p.speed = 8.f;
  p.acceleration = 2.f;
  const float before = me.hitPoints;
  p.object().set_active(true);
  EXPECT_EQ(p.targetObject, me.object().ref());  // the player, when none is set
  step(10);
  EXPECT_GT(p.currentSpeed, 0.f);
  EXPECT_LT(p.currentSpeed, 8.f);
  EXPECT_GT(p.dir.x, 0.f);  // turning toward him
  for (int i = 0; i < 300 && !p.collided; ++i) step();
  ASSERT_TRUE(p.collided);
  EXPECT_LT(me.hitPoints, before);
  EXPECT_LT(glm::distance(p.transform().position(), glm::vec3(6, 1, 8)), 2.f);
}

TEST_F(DroidProjectile, WithoutATargetAHomingProjectileFliesStraight) {
  auto& p = projectile<Rustborn::ProjectileTargetable>();
  p.object().set_active(true);
  ASSERT_FALSE(p.targetObject);
  run(0.3f);
  EXPECT_NEAR(p.transform().position().x, 0.f, 1e-4f);
  EXPECT_NEAR(p.transform().position().z, 3.f, 10.f * kStep + 1e-3f);
}

TEST_F(DroidProjectile, TheWeaponReusesAProjectileThatIsBackAndAddsOneWhenAllFly) {
  Object& droid = object("Droid", {0, 1, 0});
  auto* gun = droid.add_component<Rustborn::ProjectileWeapon>();
  gun->projectile = TemplateRef{"droid_projectile"};
  gun->cooldown = 0.2f;
  step();
  gun->Fire();
  ASSERT_EQ(gun->pool.size(), 1u);
  Object* first = gun->pool[0].get();
  EXPECT_TRUE(first->active_self());
  EXPECT_EQ(first->transform().parent(), nullptr);  // flies on without the droid
  // Longer than the 0.2 s cooldown but shorter than the flight, so the weapon may fire while its
  // first projectile is still out.
  run(0.3f);
  gun->Fire();
  ASSERT_EQ(gun->pool.size(), 2u);  // the first is still in flight
  first->set_active(false);
  run(0.3f);
  gun->Fire();
  EXPECT_EQ(gun->pool.size(), 2u);
  EXPECT_TRUE(first->active_self());
  // No step has run since Fire(), so a distance of 0 shows that the reused projectile was moved
  // back to the droid.
  EXPECT_NEAR(glm::distance(first->transform().position(), glm::vec3(0, 1, 0)), 0.f, 1e-4f);
}

}  // namespace
}  // namespace zx::test
