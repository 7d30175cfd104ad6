// One frame of the level-1 battle against the library work it calls. The frame is played
// once through the game, with the physics service recording its steps and queries; then the
// same battle is played again to the same frame (a seeded run replays exactly) and that
// frame's steps, queries and crowd update are made straight on Bullet and Detour, with
// Bullet's own callbacks. The ratio of the two is what the game's own code costs on top.

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <linux/perf_event.h>
#include <recastnavigation/DetourCrowd.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/engine.h"
#include "app/registration.h"
#include "platform/core/world.h"
#include "platform/nav/nav_service.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/ui_events.h"
#include "player/FPSPlayer.h"
#include "state/battle_session.h"
#include "state/game_data.h"

namespace {

using Clock = std::chrono::steady_clock;

// Instructions this thread retires in user space: on a loaded machine they compare the two
// sides where wall time cannot. Reads 0 where the kernel refuses the counter.
class Instructions {
 public:
  Instructions() {
    perf_event_attr a{};
    a.type = PERF_TYPE_HARDWARE;
    a.size = sizeof a;
    a.config = PERF_COUNT_HW_INSTRUCTIONS;
    a.exclude_kernel = 1;
    a.exclude_hv = 1;
    fd_ = static_cast<int>(syscall(SYS_perf_event_open, &a, 0, -1, -1, 0));
  }
  ~Instructions() {
    if (fd_ >= 0) close(fd_);
  }
  Instructions(const Instructions&) = delete;
  Instructions& operator=(const Instructions&) = delete;
  bool works() const { return fd_ >= 0; }
  long long now() const {
    long long v = 0;
    if (fd_ < 0 || read(fd_, &v, sizeof v) != static_cast<ssize_t>(sizeof v)) return 0;
    return v;
  }

 private:
  int fd_ = -1;
};

btVector3 bt(const glm::vec3& v) {
  return {v.x, v.y, v.z};
}

// A Bullet callback that keeps to a layer mask through the objects' filter groups and, when
// asked, passes over objects without contact response (triggers).
template <class Base>
struct Plain : Base {
  template <class... A>
  Plain(const zx::PhysicsCall& c, A&&... args) : Base(std::forward<A>(args)...) {
    this->m_collisionFilterMask = static_cast<int>(c.layers.bits);
    ignore_triggers = c.triggers == zx::QueryTriggers::Ignore;
  }
  bool needsCollision(btBroadphaseProxy* p) const override {
    if (!Base::needsCollision(p)) return false;
    return !ignore_triggers ||
           static_cast<const btCollisionObject*>(p->m_clientObject)->hasContactResponse();
  }
  bool ignore_triggers = false;
};

struct AllSweepHits : btCollisionWorld::ConvexResultCallback {
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
    hits.push_back(r.m_hitFraction);
    return m_closestHitFraction;
  }
  std::vector<btScalar> hits;
};

struct Touches : btCollisionWorld::ContactResultCallback {
  btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    ++count;
    return 0;
  }
  int count = 0;
};

// Makes one recorded call on Bullet; returns something of the answer so none is skipped.
int replay(btDiscreteDynamicsWorld& world, const zx::PhysicsCall& c) {
  using K = zx::PhysicsCall::Kind;
  const btVector3 from = bt(c.origin), to = bt(c.origin + c.direction * c.distance);
  switch (c.kind) {
    case K::Step:
      world.stepSimulation(c.distance, 0, c.distance);
      return 1;
    case K::Ray: {
      Plain<btCollisionWorld::ClosestRayResultCallback> cb(c, from, to);
      world.rayTest(from, to, cb);
      return cb.hasHit();
    }
    case K::RayAll: {
      Plain<btCollisionWorld::AllHitsRayResultCallback> cb(c, from, to);
      world.rayTest(from, to, cb);
      return cb.m_collisionObjects.size();
    }
    case K::SphereCast: {
      btSphereShape sphere(c.radius);
      Plain<btCollisionWorld::ClosestConvexResultCallback> cb(c, from, to);
      world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                            btTransform(btQuaternion::getIdentity(), to), cb);
      return cb.hasHit();
    }
    case K::SphereCastAll: {
      btSphereShape sphere(c.radius);
      Plain<AllSweepHits> cb(c);
      world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                            btTransform(btQuaternion::getIdentity(), to), cb);
      return static_cast<int>(cb.hits.size());
    }
    case K::Overlap: {
      btSphereShape sphere(std::max(c.radius, 1e-4f));
      btCollisionObject probe;
      probe.setCollisionShape(&sphere);
      probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), from));
      Plain<Touches> cb(c);
      world.contactTest(&probe, cb);
      return cb.count;
    }
  }
  return 0;
}

// What the two plays must agree on before the measured frame.
double fingerprint(btDiscreteDynamicsWorld& world) {
  double sum = world.getNumCollisionObjects();
  for (int i = 0; i < world.getNumCollisionObjects(); ++i) {
    const btVector3& p = world.getCollisionObjectArray()[i]->getWorldTransform().getOrigin();
    sum += p.x() * 1.1 + p.y() * 1.3 + p.z() * 1.7;
  }
  return sum;
}

// The level-1 campaign battle, started and played for `frames` frames with a player who
// cannot die, so that the fight goes on.
std::unique_ptr<zx::Engine> battle_at(const std::filesystem::path& dir, int frames) {
  zx::reset_game_session();
  battle_session().ModeNum = 0;
  battle_session().level_no = 1;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  zx::EngineOptions o;
  o.profile_path = dir / "profile.db";
  auto engine = std::make_unique<zx::Engine>(o);
  if (!engine->scenes().load_now("1")) return nullptr;
  zx::World& world = engine->world();
  engine->step();
  zx::Object* start = world.find("HUD/StartPanel/Start");
  auto* events = world.service<zx::UiEvents>();
  if (!start || !events || !events->tap(*start).ok) return nullptr;
  for (int i = 0; i < frames; ++i) {
    if (FPSPlayer* p = FPSPlayer::instance.get()) p->hitPoints = p->maximumHitPoints = 1e9f;
    engine->step();
  }
  return engine;
}

void BM_BattleFrameVsLibraries(benchmark::State& state) {
  zx::register_all_components();
  std::string pattern = (std::filesystem::temp_directory_path() / "frame_bench_XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::filesystem::path dir = pattern;
  double ours_s = 0, raw_s = 0, step_s = 0, query_s = 0, crowd_s = 0;
  long long frames = 0, queries = 0, steps = 0;
  std::vector<double> ratios;  // per frame: a busy machine's hiccup lands on few of them
  const Instructions counter;
  long long ours_ins = 0, raw_ins = 0;
  std::vector<double> ins_ratios;
  int k = 0;
  for (auto _ : state) {
    // A different frame of the fight each time, from 10 s in.
    const int at = 600 + 37 * (k++ % 30);
    std::vector<zx::PhysicsCall> calls;
    double before = 0, frame_s = 0, raw_frame_s = 0;
    long long frame_ins = 0, raw_frame_ins = 0;
    float crowd_dt = 0.f;
    {
      auto engine = battle_at(dir / "ours", at);
      auto* physics = engine ? engine->world().service<zx::Physics>() : nullptr;
      if (!physics) {
        state.SkipWithError("the battle did not start");
        break;
      }
      before = fingerprint(physics->bullet_world());
      physics->record_calls(&calls);
      const long long i0 = counter.now();
      const auto t0 = Clock::now();
      engine->step();
      frame_s = std::chrono::duration<double>(Clock::now() - t0).count();
      frame_ins = counter.now() - i0;
      ours_ins += frame_ins;
      ours_s += frame_s;
      physics->record_calls(nullptr);
      crowd_dt = engine->world().time().delta_time();
    }
    {
      auto engine = battle_at(dir / "raw", at);
      auto* physics = engine ? engine->world().service<zx::Physics>() : nullptr;
      auto* nav = engine ? engine->world().service<zx::NavService>() : nullptr;
      if (!physics || !nav || !nav->crowd()) {
        state.SkipWithError("the battle did not start");
        break;
      }
      btDiscreteDynamicsWorld& world = physics->bullet_world();
      if (fingerprint(world) != before) {
        state.SkipWithError("the second play is not where the first one was");
        break;
      }
      int answers = 0;
      for (const zx::PhysicsCall& c : calls) {
        const long long i0 = counter.now();
        const auto t0 = Clock::now();
        answers += replay(world, c);
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        raw_frame_ins += counter.now() - i0;
        raw_frame_s += s;
        if (c.kind == zx::PhysicsCall::Kind::Step) {
          step_s += s;
          ++steps;
        } else {
          query_s += s;
          ++queries;
        }
      }
      const long long i0 = counter.now();
      const auto t0 = Clock::now();
      if (crowd_dt > 0.f) nav->crowd()->update(crowd_dt, nullptr);
      const double crowd = std::chrono::duration<double>(Clock::now() - t0).count();
      raw_frame_ins += counter.now() - i0;
      raw_ins += raw_frame_ins;
      if (raw_frame_ins > 0) ins_ratios.push_back(double(frame_ins) / double(raw_frame_ins));
      crowd_s += crowd;
      raw_frame_s += crowd;
      if (raw_frame_s > 0) ratios.push_back(frame_s / raw_frame_s);
      benchmark::DoNotOptimize(answers);
    }
    ++frames;
  }
  raw_s = step_s + query_s + crowd_s;
  const double n = static_cast<double>(std::max(frames, 1LL));
  state.counters["us_frame"] = ours_s / n * 1e6;
  state.counters["us_raw"] = raw_s / n * 1e6;
  state.counters["us_raw_step"] = step_s / n * 1e6;
  state.counters["us_raw_queries"] = query_s / n * 1e6;
  state.counters["us_raw_crowd"] = crowd_s / n * 1e6;
  state.counters["queries"] = static_cast<double>(queries) / n;
  state.counters["steps"] = static_cast<double>(steps) / n;
  state.counters["x_raw_of_sums"] = raw_s > 0 ? ours_s / raw_s : 0.;
  if (!ratios.empty()) {
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
    state.counters["x_raw"] = ratios[ratios.size() / 2];  // the median frame's
  }
  if (counter.works()) {
    state.counters["kins_frame"] = static_cast<double>(ours_ins) / n / 1e3;
    state.counters["kins_raw"] = static_cast<double>(raw_ins) / n / 1e3;
    state.counters["x_raw_ins_of_sums"] = raw_ins > 0 ? double(ours_ins) / double(raw_ins) : 0.;
  }
  if (!ins_ratios.empty()) {
    std::nth_element(ins_ratios.begin(), ins_ratios.begin() + ins_ratios.size() / 2,
                     ins_ratios.end());
    state.counters["x_raw_ins"] = ins_ratios[ins_ratios.size() / 2];
  }
  FPSPlayer::instance.reset();
  zx::reset_game_session();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BattleFrameVsLibraries)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
