// A droid's health: hits through the damage record, the flash, death counted once through the
// linked soldier health, and the wreck that takes its place.

#include <memory>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "enemies/CharacterDamage.h"
#include "enemies/DroidHealth.h"
#include "enemies/EnemyWaveSystem.h"
#include "enemies/rustborn/ComponentHealth.h"
#include "enemies/rustborn/DroidDestroyer.h"
#include "platform/render/mesh_renderer.h"
#include "tests/droid_fixture.h"

namespace zx::test {
namespace {

class CountingWaves : public EnemyWaveSystem {
  ZX_COMPONENT(CountingWaves)
 public:
  int deaths = 0;
  void EnemyDiedNew(bool) override { ++deaths; }
};
void CountingWaves::describe(Describe<CountingWaves>&) {}

class DroidHealthTest : public DroidWorld {
 protected:
  // A droid whose health finds its linked soldier health among its children when created.
  DroidHealth& droid_health(glm::vec3 at = {0, 0, 0}, bool linked = true) {
    Object& root = object("Droid", at);
    root.set_tag("Enemy");
    if (linked) {
      auto* link = object("Core", at, &root).add_component<CharacterDamage>();
      link->WaveSystemScript = ref_to(static_cast<EnemyWaveSystem&>(*waves));
    }
    return *root.add_component<DroidHealth>();
  }
  void SetUp() override {
    DroidWorld::SetUp();
    waves = object("Waves", {0, 0, 0}).add_component<CountingWaves>();
  }
  CountingWaves* waves = nullptr;
};

TEST_F(DroidHealthTest, TheLinkIsMadeWhenCreatedAndSurvivesTheDroid) {
  DroidHealth& d = droid_health();
  d.health = 80.f;
  ASSERT_TRUE(d._char);
  CharacterDamage& link = *d._char;
  const auto droid = zx::ref_to(d);               // reads empty once the droid is gone and freed
  EXPECT_EQ(link.transform().parent(), nullptr);  // out of the droid's hierarchy
  EXPECT_FALSE(d.enabled());                      // it needs no frames
  step();

  d.OnDamage(DamageInfo(100.f));
  EXPECT_TRUE(d.dead);
  EXPECT_EQ(waves->deaths, 1);
  run(5.1f);
  EXPECT_FALSE(droid);
  EXPECT_FALSE(link.destroyed());

  // Without a link the droid still dies, uncounted.
  DroidHealth& lone = droid_health({5, 0, 0}, false);
  EXPECT_FALSE(lone._char);
  lone.OnDamage(DamageInfo(200.f));
  EXPECT_TRUE(lone.dead);
  EXPECT_EQ(waves->deaths, 1);
}

TEST_F(DroidHealthTest, HitsThatCannotHurtChangeNothing) {
  const struct {
    const char* what;
    float amount;
    bool invincible, deadBefore, parts;
  } cases[] = {
      {"zero", 0.f, false, false, false},
      {"negative", -5.f, false, false, false},
      {"invincible", 30.f, true, false, false},
      {"already dead", 30.f, false, true, false},
      {"hurt through its parts only", 30.f, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Object& root = object("Droid", {0, 0, 0});
    if (c.parts) object("Arm", {0, 0, 0}, &root).add_component<Rustborn::ComponentHealth>();
    auto* animator = root.add_component<Animator>();
    animator->controller.name = "droid";
    auto* d = root.add_component<DroidHealth>();
    d->invincible = c.invincible;
    d->dead = c.deadBefore;
    step();
    d->OnDamage(DamageInfo(c.amount));
    EXPECT_FLOAT_EQ(d->health, 100.f);
    EXPECT_FALSE(animator->get_bool("damage"));
    EXPECT_EQ(d->dead, c.deadBefore);
    world.destroy(root);
    step();
  }
}

TEST_F(DroidHealthTest, AHitTellsTheAnimatorWhereItCameFromAndFlashesEveryPart) {
  Object& root = object("Droid", {0, 0, 0});
  root.transform().set_rotation(from_euler({0, 90, 0}));  // facing +x
  auto* animator = root.add_component<Animator>();
  animator->controller.name = "droid";
  MeshRenderer* parts[2];
  for (int i = 0; i < 2; ++i) {
    parts[i] = object(i ? "Head" : "Body", {0, 0, 0}, &root).add_component<MeshRenderer>();
    parts[i]->material().set_color("_DamageColor", {1, 0, 0, 0});
    parts[i]->material().set_color(i ? Color{0, 0, 1, 1} : Color{0, 1, 0, 1});
  }
  auto* d = root.add_component<DroidHealth>();
  d->useMaterial = true;
  // useMaterial is a template value, read when the droid is created; this one is set after.
  d->awake();
  ASSERT_TRUE(d->material);
  // Each part keeps its own look; the flash is laid over them.
  EXPECT_EQ(parts[0]->shared_material().color(), (Color{0, 1, 0, 1}));
  EXPECT_EQ(parts[1]->shared_material().color(), (Color{0, 0, 1, 1}));
  step();

  d->OnDamage(DamageInfo(DamageType::Bullet, 25.f, {1, 0, 0}));
  EXPECT_FLOAT_EQ(d->health, 75.f);
  EXPECT_FLOAT_EQ(d->lastDamageTime, static_cast<float>(world.time().time()));
  EXPECT_TRUE(animator->get_bool("damage"));
  EXPECT_NEAR(animator->get_float("damageDirX"), 0.f, 1e-4f);
  EXPECT_NEAR(animator->get_float("damageDirY"), 1.f, 1e-4f);  // along its own forward

  // Up in 0.1 s, down in 0.2 s more.
  auto alpha = [&] { return d->material->color("_DamageColor").a; };
  auto overlaid = [&] {
    for (MeshRenderer* part : parts)
      if (part->overlay() != d->material->color("_DamageColor")) return false;
    return true;
  };
  EXPECT_GT(alpha(), 0.f);
  EXPECT_TRUE(overlaid());
  run(0.1f);
  EXPECT_FLOAT_EQ(alpha(), 1.f);
  EXPECT_TRUE(overlaid());
  run(0.12f);
  EXPECT_GT(alpha(), 0.f);
  EXPECT_LT(alpha(), 1.f);
  EXPECT_TRUE(overlaid());
  run(0.12f);
  EXPECT_FLOAT_EQ(alpha(), 0.f);
  for (MeshRenderer* part : parts) EXPECT_FALSE(part->overlay());
  EXPECT_EQ(parts[0]->shared_material().color(), (Color{0, 1, 0, 1}));
  EXPECT_EQ(parts[1]->shared_material().color(), (Color{0, 0, 1, 1}));
}

TEST_F(DroidHealthTest, DeathIsCountedOnceWhoeverReportsItAndLaterHitsAreIgnored) {
  DroidHealth& d = droid_health();
  Object& root = d.object();
  step();
  d.OnDamage(DamageInfo(60.f));
  EXPECT_EQ(waves->deaths, 0);
  d.OnDamage(DamageInfo(60.f));
  EXPECT_TRUE(d.dead);
  EXPECT_FLOAT_EQ(d.health, 0.f);
  EXPECT_EQ(root.tag(), "Untagged");
  EXPECT_EQ(waves->deaths, 1);
  // The weapon's and the air strike's own reports, and hits on a dead droid's parts.
  d._char->CallDeath();
  d.OnDamage(DamageInfo(10.f));
  d.OnComponentDamage(DamageInfo(10.f));
  EXPECT_FLOAT_EQ(d.health, 0.f);
  EXPECT_EQ(waves->deaths, 1);
  EXPECT_FALSE(root.active_self());  // no wreck in its template: it is simply switched off
}

TEST_F(DroidHealthTest, TheWreckTakesTheDroidsPlaceAndPoseBurnsAndGoes) {
  DroidHealth& d = droid_health({3, 0, 4});
  Object& root = d.object();
  root.transform().set_rotation(from_euler({0, 30, 0}));
  Object& head = object("Head", {3, 1.5f, 4}, &root);
  head.transform().set_rotation(from_euler({0, 75, 0}));
  d.debris = TemplateRef{"droid_hover_wreck"};
  step();

  d.OnDamage(DamageInfo(500.f));
  EXPECT_FALSE(root.active_self());
  auto wrecks = world.find_objects_of_type<Rustborn::DroidDestroyer>();
  ASSERT_EQ(wrecks.size(), 1u);
  Rustborn::DroidDestroyer& wreck = *wrecks[0];
  EXPECT_TRUE(wreck.object().active_in_scene());
  Object* wreckHead = wreck.object().find_child("Head");
  ASSERT_NE(wreckHead, nullptr);
  EXPECT_NEAR(glm::distance(wreckHead->transform().position(), glm::vec3(3, 1.5f, 4)), 0.f, 1e-4f);
  EXPECT_NEAR(angle_between(wreckHead->transform().rotation(), head.transform().rotation()), 0.f,
              0.1f);

  const Ref<Object> gone = wreck.object().ref();
  run(1.2f);
  EXPECT_GT(wreck.burnLevel, 0.f);
  EXPECT_TRUE(wreck.material);
  run(20.f);
  EXPECT_FALSE(gone);
}

}  // namespace
}  // namespace zx::test
