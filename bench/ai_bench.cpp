// One frame of the battle scene with soldiers of both sides fighting: sight rays, hearing, the
// closest-target search, the routines and the navigation crowd that carries them.

#include <stdlib.h>

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "app/engine.h"
#include "app/registration.h"
#include "battle/GameManager.h"
#include "battle/game_starter.h"
#include "enemies/AI.h"
#include "enemies/CharacterDamage.h"
#include "platform/core/world.h"
#include "platform/scene/scene_manager.h"
#include "player/FPSPlayer.h"

namespace {

constexpr float kDt = 1.f / 60.f;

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
    if (!engine.scenes().load_now("1")) {
      state.SkipWithError("no battle scene");
      return;
    }
    world.step(kDt);
    if (game_starter* starter = world.find_object_of_type<game_starter>())
      starter->start_the_game();
    if (FPSPlayer* player = FPSPlayer::instance.get())
      player->hitPoints = player->maximumHitPoints = 1e9f;
    // Both sides on a grid over the field, enemies and companions in turn, so every soldier
    // has someone of the other side within sight.
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
      const float x = -30.f + static_cast<float>(i % 20) * 3.f;
      const float z = -30.f + static_cast<float>(i / 20 % 11) * 5.5f;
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
