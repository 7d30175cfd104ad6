// One frame of the battle scene with soldiers of both sides fighting: sight rays, hearing, the
// closest-target search, the routines and the navigation crowd that carries them.

#include <recastnavigation/DetourCrowd.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "app/engine.h"
#include "app/registration.h"
#include "battle/GameManager.h"
#include "battle/game_starter.h"
#include "enemies/AI.h"
#include "enemies/CharacterDamage.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_service.h"
#include "platform/nav/nav_types.h"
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

// Detour's crowd alone: a crowd made as the service makes its own, on the same mesh, with a
// copy of every agent (place, parameters, target), stepped with nothing else around it.
double raw_crowd_seconds(dtCrowd& ours, const zx::NavService& nav, int frames) {
  using Clock = std::chrono::steady_clock;
  dtCrowd* raw = dtAllocCrowd();
  if (!raw || !raw->init(ours.getAgentCount(), nav.settings().agent_radius * 2.f,
                          &nav.mesh()->detour())) {
    dtFreeCrowd(raw);
    return 0.;
  }
  for (int i = 0; i < DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS; ++i)
    raw->setObstacleAvoidanceParams(i, ours.getObstacleAvoidanceParams(i));
  for (int i = 0; i < ours.getAgentCount(); ++i) {
    const dtCrowdAgent* a = ours.getAgent(i);
    if (!a || !a->active) continue;
    const int j = raw->addAgent(a->npos, &a->params);
    if (j >= 0 && a->targetRef) raw->requestMoveTarget(j, a->targetRef, a->targetPos);
  }
  const auto start = Clock::now();
  for (int f = 0; f < frames; ++f) raw->update(kDt, nullptr);
  const double s = std::chrono::duration<double>(Clock::now() - start).count();
  dtFreeCrowd(raw);
  return s;
}

struct FightCost {
  double frame_ms = 0.;  // one whole frame of ours
  double crowd_ms = 0.;  // Detour's crowd update for the same agents
  int agents = 0;
};

// `count` soldiers fighting in the battle scene, as BM_SoldiersFighting sets them up.
FightCost fight_cost(int count, int frames) {
  using Clock = std::chrono::steady_clock;
  FightCost out;
  zx::register_all_components();
  GameManager::reset_session();
  std::string pattern =
      (std::filesystem::temp_directory_path() / "zorvex_ai_bench_XXXXXX").string();
  if (!mkdtemp(pattern.data())) return out;
  const std::filesystem::path dir = pattern;
  {
    zx::EngineOptions o;
    o.profile_path = dir / "profile.db";
    zx::Engine engine(o);
    zx::World& world = engine.world();
    if (engine.scenes().load_now("1")) {
      world.step(kDt);
      if (game_starter* starter = world.find_object_of_type<game_starter>())
        starter->start_the_game();
      if (FPSPlayer* player = FPSPlayer::instance.get())
        player->hitPoints = player->maximumHitPoints = 1e9f;
      for (int i = 0; i < count; ++i) {
        const float x = -30.f + static_cast<float>(i % 20) * 3.f;
        const float z = -30.f + static_cast<float>(i / 20 % 11) * 5.5f;
        zx::Object* s = world.scenes().instantiate(
            zx::TemplateRef{i % 2 ? "companion" : "soldier"}, {x, 0.f, z},
            zx::from_euler({0.f, 90.f * i, 0.f}));
        if (!s) break;
        AI* ai = s->get_component<AI>();
        ai->IsAllowToAttack = true;
        ai->followPlayer = false;
        if (auto* health = s->get_component<CharacterDamage>())
          health->hitPoints = health->initialHitPoints = 1e9f;
      }
      for (int f = 0; f < 180; ++f) world.step(kDt);
      const auto start = Clock::now();
      for (int f = 0; f < frames; ++f) world.step(kDt);
      out.frame_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() /
                     static_cast<double>(frames);
      auto* nav = world.service<zx::NavService>();
      if (nav && nav->crowd() && nav->mesh()) {
        for (int i = 0; i < nav->crowd()->getAgentCount(); ++i)
          out.agents += nav->crowd()->getAgent(i)->active ? 1 : 0;
        out.crowd_ms = raw_crowd_seconds(*nav->crowd(), *nav, frames) * 1e3 /
                       static_cast<double>(frames);
      }
    }
  }
  FPSPlayer::instance.reset();
  GameManager::reset_session();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return out;
}

// 50 and 200 soldiers in one run: our whole frame against Detour's own crowd update for the
// same agents, and how each grows from 50 to 200.
void BM_CrowdGrowth(benchmark::State& state) {
  constexpr int kFrames = 600;
  // The least of three plays of each, so that a busy machine weighs on neither side.
  FightCost small, large;
  auto least = [](FightCost& best, const FightCost& now) {
    if (best.frame_ms <= 0. || now.frame_ms < best.frame_ms) best.frame_ms = now.frame_ms;
    if (best.crowd_ms <= 0. || now.crowd_ms < best.crowd_ms) best.crowd_ms = now.crowd_ms;
    best.agents = now.agents;
  };
  for (auto _ : state)
    for (int i = 0; i < 3; ++i) {
      least(small, fight_cost(50, kFrames));
      least(large, fight_cost(200, kFrames));
    }
  if (small.frame_ms <= 0. || small.crowd_ms <= 0. || large.crowd_ms <= 0.) {
    state.SkipWithError("no fight to measure");
    return;
  }
  state.counters["ms_frame_50"] = small.frame_ms;
  state.counters["ms_frame_200"] = large.frame_ms;
  state.counters["ms_crowd_50"] = small.crowd_ms;
  state.counters["ms_crowd_200"] = large.crowd_ms;
  state.counters["x_growth_frame"] = large.frame_ms / small.frame_ms;
  state.counters["x_growth_crowd"] = large.crowd_ms / small.crowd_ms;
  state.counters["agents_200"] = large.agents;
}
BENCHMARK(BM_CrowdGrowth)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
