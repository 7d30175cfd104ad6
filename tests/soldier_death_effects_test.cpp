// A soldier's death effects: a cry drawn from its clips, and blood under its spine once the
// body has fallen.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "enemies/EnemyDeathSystem.h"
#include "enemies/LocationDamage.h"
#include "platform/audio/audio_source.h"
#include "platform/core/random.h"
#include "soldier_test_scene.h"

namespace soldier_test {
namespace {

using DeathEffects = SoldierScene;

// The soldier template is expected to carry one of these names, and the hand-built soldiers
// further down are given the same list, so both kinds of soldier are checked against one set.
const std::vector<std::string> kCries = {"enemy_die_1", "enemy_die_2", "enemy_die_3"};

// Null means that no blood has been placed yet. Only this soldier's own child is looked up, so
// blood left by an earlier case cannot be mistaken for it.
zx::Object* blood_of(const zx::Object& soldier) {
  return soldier.find_child("Blood");
}

TEST_F(DeathEffects, ASoldierKilledCriesOutAndBleedsUnderItsSpineOnceFallen) {
  AI& ai = spawn("soldier", {2.f, 0.f, 3.f});
  step();
  auto* effects = ai.object().get_component<EnemyDeathSystem>();
  ASSERT_NE(effects, nullptr);
  ASSERT_TRUE(effects->AS);
  EXPECT_EQ(effects->AS.get(), ai.object().get_component<zx::AudioSource>());
  EXPECT_NE(std::find(kCries.begin(), kCries.end(), effects->AS->clip.name), kCries.end())
      << effects->AS->clip.name;
  ASSERT_TRUE(effects->spineBone);

  // The hit goes in at the torso's LocationDamage, not at the soldier's health, so the death
  // asserted next also shows that 60 points on a body part reach the health.
  ai.object().find_child("Torso")->get_component<LocationDamage>()->ApplyDamage(
      60.f, {0.f, 0.f, 1.f}, {}, {}, false, false);
  ASSERT_TRUE(health(ai).dead);
  EXPECT_TRUE(effects->AS->is_playing());
  step(80);  // 1.33 s: the body is still falling
  EXPECT_EQ(blood_of(ai.object()), nullptr);
  // 80 + 12 = 92 frames, or 1.53 s after the hit, so the blood has to appear between 1.33 s and
  // 1.53 s.
  step(12);
  zx::Object* blood = blood_of(ai.object());
  ASSERT_NE(blood, nullptr);
  const glm::vec3 at = blood->transform().position();
  const glm::vec3 spine = effects->spineBone->transform().position();
  EXPECT_NEAR(at.x, spine.x, 0.1f);
  EXPECT_NEAR(at.z, spine.z, 0.1f);
  // The blood takes x and z from the spine but its height from the soldier's root; at the spine's
  // own height it would float above the ground.
  EXPECT_FLOAT_EQ(at.y, ai.transform().position().y);
  EXPECT_GT(spine.y, at.y + 0.05f) << "the spine lies above the ground";
}

// The cry is only a sound: which one is drawn from the cosmetic generator, never from the one
// that steers a seeded battle.
TEST_F(DeathEffects, TheCryIsDrawnFromTheListWithoutTouchingTheBattlesGenerator) {
  // This is a copy, so it keeps the generator's state from before the soldiers are made while the
  // world's own goes on.
  zx::Random before = world().random();
  std::set<std::string> drawn;
  for (int i = 0; i < 16; ++i) {
    zx::Object& o = world().create_object("Soldier");
    o.add_component<zx::AudioSource>()->play_on_awake = false;
    auto* effects = o.add_component<EnemyDeathSystem>();
    // The clips have to be in the list before the step, because the clip is already read from the
    // audio source right after it.
    for (const std::string& c : kCries) effects->DieClips.push_back(zx::ClipRef{c});
    step();
    ASSERT_TRUE(effects->AS);
    drawn.insert(effects->AS->clip.name);
  }
  for (const std::string& c : drawn)
    EXPECT_NE(std::find(kCries.begin(), kCries.end(), c), kCries.end()) << c;
  // With an even draw, 16 picks from three clips all agree about once in 14 million runs, so a
  // failure here means the choice is stuck.
  EXPECT_GT(drawn.size(), 1u) << "always the same cry";
  // One draw from the copy and one from the world match if nothing advanced the world's generator
  // in between. The wide range makes a chance match very unlikely.
  EXPECT_EQ(before.range(0, 1 << 30), world().random().range(0, 1 << 30));
}

struct EffectsCase {
  const char* what;
  bool clips;
  bool blood;
};

TEST_F(DeathEffects, BloodGoesUnderTheSpineAtTheSoldiersHeightAndMissingPartsAreSkipped) {
  const EffectsCase cases[] = {
      {"cries and blood", true, true},
      {"no cries", false, true},
      {"no blood effect", true, false},
      {"neither", false, false},
  };
  for (const EffectsCase& c : cases) {
    SCOPED_TRACE(c.what);
    zx::Object& soldier = world().create_object("Soldier");
    soldier.transform().set_position({4.f, 0.5f, -2.f});
    // With play_on_awake left on, the source could be playing without PlaySound, and the cases
    // without clips could not tell the difference.
    soldier.add_component<zx::AudioSource>()->play_on_awake = false;
    zx::Object& spine = world().create_object("Spine", &soldier.transform());
    spine.transform().set_position({5.f, 0.9f, -1.f});  // as a fallen body leaves it
    auto* effects = soldier.add_component<EnemyDeathSystem>();
    effects->spineBone = spine.ref();
    if (c.clips) effects->DieClips = {zx::ClipRef{"enemy_die_2"}};
    if (c.blood) effects->ps = zx::TemplateRef{"blood_splat"};
    step();

    effects->PlaySound();
    EXPECT_EQ(effects->AS->is_playing(), c.clips);
    // 89 frames are 1.48 s and the two after them bring it to 1.52 s, which pins the delay from
    // PlaySound to the blood at about 1.5 s.
    step(89);
    EXPECT_EQ(blood_of(soldier), nullptr);
    step(2);
    zx::Object* blood = blood_of(soldier);
    ASSERT_EQ(blood != nullptr, c.blood);
    if (!blood) continue;
    EXPECT_EQ(blood->transform().parent(), &soldier.transform());
    // The expected point mixes both objects: x 5 and z -1 from the spine, y 0.5 from the soldier
    // instead of the spine's 0.9.
    const glm::vec3 at = blood->transform().position();
    EXPECT_NEAR(at.x, 5.f, 1e-4f);
    EXPECT_NEAR(at.y, 0.5f, 1e-4f);
    EXPECT_NEAR(at.z, -1.f, 1e-4f);
  }
}

}  // namespace
}  // namespace soldier_test
