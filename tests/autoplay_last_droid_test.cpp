// The last enemy of a battle, a droid that has stopped shooting back, and the robot nearly
// destroyed with no medical kit left: hiding brings no health back, so the bot has to fight
// on for the battle to end.

#include "app/autoplay.h"
#include "enemies/DroidHealth.h"
#include "enemies/EnemyVehicleHealth.h"
#include "enemies/EnemyWaveSystem.h"
#include "enemies/rustborn/MovementMotor.h"
#include "enemies/rustborn/ProjectileWeapon.h"
#include "platform/scene/scene_manager.h"
#include "player/FPSPlayer.h"
#include "tests/battle_flow_fixture.h"
#include "tests/game_test_support.h"

namespace zx {
namespace {

class LastDroid : public battle_flow::BattleFlow {};

TEST_F(LastDroid, TheBotNearlyDestroyedWithoutAKitStillFightsTheLastDroid) {
  for (const glm::vec3 at : {glm::vec3(-38.5f, 0.8f, -38.5f), glm::vec3(0.f, 1.6f, 0.f)}) {
    SCOPED_TRACE(at.x);
    launch({.level = 12});
    AutoplaySettings s;
    s.skill = AutoplaySkill::perfect;
    Autoplay& bot = install_autoplay(world(), profile(), s);
    for (int f = 0; f < 600 && bot.stage() != Autoplay::Stage::Fight; ++f) step();
    ASSERT_EQ(bot.stage(), Autoplay::Stage::Fight);
    // Every soldier, droid and vehicle but `keep` destroyed.
    const auto clear_field = [&](const Object* keep) {
      for (Object* e : living_enemies())
        if (e != keep) kill(*e);
      for (Component* c : world().find_components(DroidHealth::static_type(), true))
        if (&c->object() != keep && !static_cast<DroidHealth*>(c)->dead)
          static_cast<DroidHealth*>(c)->OnDamage(DamageInfo(100000.f));
      for (Component* c : world().find_components(EnemyVehicleHealth::static_type()))
        static_cast<EnemyVehicleHealth*>(c)->ApplyDamage(100000.f);
    };
    for (int w = 0; w < 3 && waves().WaveSpawned < 3; ++w) {  // on to the last of 3 waves
      clear_field(nullptr);
      step(2);
    }
    ASSERT_EQ(waves().WaveSpawned, 3);
    ASSERT_FALSE(waves().MachineToSpawn.empty());
    Object* droid =
        world().scenes().instantiate(waves().MachineToSpawn.front(), at, {1.f, 0.f, 0.f, 0.f});
    ASSERT_NE(droid, nullptr);
    waves().EnemySpawned.push_back(droid->ref());
    for (DroidHealth* d : droid->get_components_in_children<DroidHealth>(true))
      if (d->_char) d->_char->WaveSystemScript = EnemyWaveSystem::instance;
    waves().TotalEnemiesSpawned += 1;
    clear_field(droid);
    step(2);
    ASSERT_FALSE(hud().is_game_ended);
    // Harmless and still: only the bot can end this battle.
    for (auto* w : droid->get_components_in_children<Rustborn::ProjectileWeapon>(true))
      w->set_enabled(false);
    for (auto* m : droid->get_components_in_children<Rustborn::MovementMotor>(true))
      m->set_enabled(false);
    player().hitPoints = 0.2f * player().maximumHitPoints;
    hud().total_medic_packs = 0;
    const Ref<Object> held = droid->ref();
    for (int f = 0; f < 60 * 90 && bot.stage() == Autoplay::Stage::Fight; ++f) step();
    EXPECT_TRUE(hud().is_game_ended);
    EXPECT_TRUE(hud().game_status);
    EXPECT_FALSE(held && !held->get_component<DroidHealth>()->dead);
  }
}

}  // namespace
}  // namespace zx
