// One frame of the arena with soldiers of both sides fighting: sight rays, hearing, the
// closest-target search, the routines and the navigation crowd that carries them.

#include <stdlib.h>

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "app/engine.h"
#include "app/registration.h"
#include "battle/GameManager.h"
#include "enemies/AI.h"
#include "enemies/CharacterDamage.h"
#include "enemies/NPCRegistry.h"
#include "platform/core/world.h"
#include "platform/physics/capsule_collider.h"
#include "platform/scene/scene_manager.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"

namespace {

constexpr float kDt = 1.f / 60.f;

// The least of a player the soldiers look for: core, walker with capsule, weapon in hand.
void make_player(zx::World& world) {
  zx::Object& p = world.create_object("Player");
  p.set_tag("Player");
  p.set_layer(11);
  auto* capsule = p.add_component<zx::CapsuleCollider>();
  capsule->height = 2.f;
  capsule->center = {0.f, 1.f, 0.f};
  auto* walker = p.add_component<FPSRigidBodyWalker>();
  walker->capsule = zx::ref_to(*capsule);
  zx::Object& w = world.create_object("Weapons", &p.transform());
  auto* weapons = w.add_component<PlayerWeapons>();
  auto* weapon = w.add_component<WeaponBehavior>();
  weapons->CurrentWeaponBehaviorComponent = zx::ref_to(*weapon);
  auto* player = p.add_component<FPSPlayer>();
  player->FPSWalkerComponent = zx::ref_to(*walker);
  player->PlayerWeaponsComponent = zx::ref_to(*weapons);
  player->WeaponBehaviorComponent = zx::ref_to(*weapon);
  player->hitPoints = player->maximumHitPoints = 1e9f;
  FPSPlayer::instance = zx::ref_to(*player);
}

void BM_SoldiersFighting(benchmark::State& state) {
  zx::register_all_components();
  GameManager::reset_session();
  std::string pattern =
      (std::filesystem::temp_directory_path() / "zorvex_ai_bench_XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::filesystem::path dir = pattern;
  {
    zx::EngineOptions o;
    o.profile_path = dir / "profile.db";
    zx::Engine engine(o);
    zx::World& world = engine.world();
    if (!engine.scenes().load_now("arena")) {
      state.SkipWithError("no arena");
      return;
    }
    world.create_object("NPC Manager").add_component<NPCRegistry>();
    make_player(world);
    // Both sides on a grid over the open south half, enemies and companions in turn, so
    // every soldier has someone of the other side within sight.
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
      const float x = -27.f + static_cast<float>(i % 20) * 2.8f;
      const float z = -27.f + static_cast<float>(i / 20 % 11) * 2.8f;
      zx::Object* s = world.scenes().instantiate(zx::TemplateRef{i % 2 ? "companion" : "soldier"},
                                                 {x, 0.f, z}, zx::from_euler({0.f, 90.f * i, 0.f}));
      if (!s) {
        state.SkipWithError("no soldier template");
        return;
      }
      AI* ai = s->get_component<AI>();
      ai->IsAllowToAttack = true;
      ai->followPlayer = false;
      // Nobody dies, so the fight lasts as long as the measurement.
      if (auto* health = s->get_component<CharacterDamage>())
        health->hitPoints = health->initialHitPoints = 1e9f;
    }
    for (int f = 0; f < 180; ++f) world.step(kDt);
    for (auto _ : state) world.step(kDt);
    int shooting = 0;
    for (AI* ai : world.find_objects_of_type<AI>()) shooting += ai->AmAttacking ? 1 : 0;
    state.counters["attacking"] = shooting;
  }
  FPSPlayer::instance.reset();
  GameManager::reset_session();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_SoldiersFighting)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
