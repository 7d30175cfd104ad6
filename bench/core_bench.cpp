#include <benchmark/benchmark.h>

#include <utility>

#include "platform/core/world.h"
#include "platform/scene/describe.h"

namespace {

class Spinner : public zx::Component {
  ZX_COMPONENT(Spinner)
 public:
  float speed = 90.f;
  int pings = 0;
  void update() override { transform().rotate({0.f, speed * world().time().delta_time(), 0.f}); }
  void ping(int n) { pings += n; }
};

void Spinner::describe(zx::Describe<Spinner>& d) {
  d.field("speed", &Spinner::speed).op("ping", &Spinner::ping);
}

// One frame of a scene with 1,000 objects, each with a per-frame component.
void BM_FrameWith1000Objects(benchmark::State& state) {
  zx::World world;
  for (int i = 0; i < 1000; ++i) world.create_object("o" + std::to_string(i)).add_component<Spinner>();
  world.step(1.f / 60);
  for (auto _ : state) world.step(1.f / 60);
}
BENCHMARK(BM_FrameWith1000Objects);

// 10,000 messages by name to an object with two receivers and one other component.
void BM_TenThousandMessages(benchmark::State& state) {
  zx::World world;
  zx::Object& o = world.create_object("target");
  o.add_component<Spinner>();
  o.add_component<Spinner>();
  for (auto _ : state)
    for (int i = 0; i < 10000; ++i) o.send_message("ping", 1);
  benchmark::DoNotOptimize(o.get_component<Spinner>()->pings);
}
BENCHMARK(BM_TenThousandMessages)->Unit(benchmark::kMicrosecond);

// 10,000 look-ups of the last of twelve services, as components make every frame.
template <int N>
class NumberedService : public zx::Service {};
void BM_TenThousandServiceLookups(benchmark::State& state) {
  zx::World world;
  [&]<int... I>(std::integer_sequence<int, I...>) {
    (world.add_service<NumberedService<I>>(), ...);
  }
  (std::make_integer_sequence<int, 12>());
  for (auto _ : state)
    for (int i = 0; i < 10000; ++i) benchmark::DoNotOptimize(world.service<NumberedService<11>>());
}
BENCHMARK(BM_TenThousandServiceLookups)->Unit(benchmark::kMicrosecond);

}  // namespace
