#include <benchmark/benchmark.h>

#include <vector>

#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_registration.h"
#include "platform/render/render_registration.h"
#include "platform/scene/describe.h"
#include "platform/scene/scene_manager.h"

namespace {

constexpr int kCasts = 10000;

// The shipped arena, and sight lines of the kind soldiers look along: from eye height in the
// arena, mostly level, up to 40 m.
struct Arena {
  struct Ray {
    glm::vec3 origin, direction;
  };

  Arena() {
    zx::register_physics_components(zx::registry());
    zx::register_render_components(zx::registry());
    world.set_scenes(std::make_unique<zx::SceneManager>(world, ZORVEX_SOURCE_CONTENT));
    physics = &world.add_service<zx::Physics>(world, ZORVEX_SOURCE_CONTENT);
    world.scenes().load_now("arena");
    zx::Random& rnd = world.random();
    for (int i = 0; i < kCasts; ++i) {
      const glm::vec3 origin(rnd.range(-28.f, 28.f), rnd.range(0.5f, 2.f), rnd.range(-28.f, 28.f));
      const glm::vec3 dir(rnd.range(-1.f, 1.f), rnd.range(-0.2f, 0.1f), rnd.range(-1.f, 1.f));
      rays.push_back({origin, dir});
    }
  }

  zx::World world{3};
  zx::Physics* physics = nullptr;
  std::vector<Ray> rays;
};

void BM_ArenaRaycasts(benchmark::State& state) {
  Arena arena;
  for (auto _ : state) {
    int hits = 0;
    for (const Arena::Ray& r : arena.rays)
      hits += arena.physics->raycast(r.origin, r.direction, 40.f).has_value();
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * kCasts);
}
BENCHMARK(BM_ArenaRaycasts)->Unit(benchmark::kMillisecond);

void BM_ArenaSphereCasts(benchmark::State& state) {
  Arena arena;
  for (auto _ : state) {
    int hits = 0;
    for (const Arena::Ray& r : arena.rays)
      hits += arena.physics->sphere_cast(r.origin, 0.3f, r.direction, 40.f).has_value();
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * kCasts);
}
BENCHMARK(BM_ArenaSphereCasts)->Unit(benchmark::kMillisecond);

}  // namespace
