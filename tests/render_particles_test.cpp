/*
 * Checks the life of a particle system by stepping a world at a fixed 60 steps a second and
 * reading back particle counts, ages and positions. Each test writes a one-object scene with the
 * fields it needs, loads it, and runs the world for a stated time. The expected numbers follow
 * from emission rate, lifetime and elapsed world time, so nothing depends on how fast the test
 * itself runs.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/particle_system.h"
#include "platform/render/render_registration.h"
#include "tests/test_components.h"

namespace zx {
namespace {

constexpr float kDt = 1.f / 60.f;

class RenderParticles : public ::testing::Test {
 protected:
  void SetUp() override {
    register_render_components(registry());
    world.set_scenes(std::make_unique<SceneManager>(world, content.dir()));
  }

  // Loads one object "Fx" at (0, 1, 0) facing +x with a particle system of these fields.
  ParticleSystem& load(const std::string& fields) {
    content.write("scenes/fx.json", R"({"objects": [{"name": "Fx", "position": [0, 1, 0],
        "rotation": [0, 90, 0], "components": [{"type": "ParticleSystem", )" +
                                        fields + "}]}]}");
    EXPECT_TRUE(world.scenes().load_now("fx"));
    EXPECT_TRUE(world.log().lines().empty());
    fx = world.find("Fx")->ref();
    return *fx->get_component<ParticleSystem>();
  }
  void run(float seconds) {
    // Rounded, not truncated: a quotient that lands just under a whole number, such as 30 for 0.5
    // s, would lose a step.
    for (int i = 0, n = static_cast<int>(std::lround(seconds / kDt)); i < n; ++i) world.step(kDt);
  }

  test::TempContent content;
  // A fixed seed, which the replay test repeats in a second world to get the same particles.
  World world{3};
  // Goes empty when the object is destroyed, so a test can still ask about it after a stop action.
  Ref<Object> fx;
};

TEST_F(RenderParticles, OneShotPlaysOutThenDisablesItsObjectAndReplaysWhenBackOn) {
  ParticleSystem& ps = load(R"("loop": false, "duration": 1, "start_lifetime": 0.5,
      "emission_rate": 30, "burst": 5, "start_speed": 2, "stop_action": 1)");
  EXPECT_TRUE(ps.is_playing());
  EXPECT_EQ(ps.particle_count(), 5u) << "the burst comes out at once";

  run(0.5f);
  EXPECT_TRUE(ps.is_emitting());
  // Lifetime 0.5 s at 30 a second keeps about 15 alive, each on its way out from the origin.
  EXPECT_NEAR(static_cast<float>(ps.particle_count()), 15.f, 2.f);
  for (const auto& p : ps.particles()) {
    EXPECT_LT(p.age, 0.5f);
    EXPECT_NEAR(glm::length(p.position - glm::vec3(0, 1, 0)), p.age * 2.f, 1e-3f);
  }

  // At 1.25 s: emission stopped at 1 s, but a particle born just before then lives until about 1.5
  // s. The stop action waits for it, so the object is still active.
  run(0.75f);  // emission has ended; the last particles are still out
  EXPECT_FALSE(ps.is_emitting());
  EXPECT_TRUE(ps.is_playing());
  EXPECT_TRUE(fx->active_self());

  run(0.5f);
  EXPECT_FALSE(ps.is_playing());
  EXPECT_FALSE(ps.is_alive());
  ASSERT_TRUE(fx);
  EXPECT_FALSE(fx->active_self());

  fx->set_active(true);  // a pooled effect used again
  EXPECT_TRUE(ps.is_playing());
  EXPECT_EQ(ps.particle_count(), 5u);
}

TEST_F(RenderParticles, TimeScaleZeroFreezesParticlesInPlace) {
  ParticleSystem& ps = load(R"("emission_rate": 20, "start_lifetime": 2)");
  run(0.5f);
  // A copy, since the system's own particles may change during the run that follows.
  const auto before = ps.particles();
  ASSERT_FALSE(before.empty());
  world.time().set_time_scale(0.f);
  run(3.f);  // longer than a lifetime
  ASSERT_EQ(ps.particle_count(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(ps.particles()[i].position, before[i].position);
    EXPECT_EQ(ps.particles()[i].age, before[i].age);
  }
  EXPECT_TRUE(ps.is_playing());
  world.time().set_time_scale(1.f);
  world.step(kDt);
  EXPECT_NE(ps.particles().back().position, before.back().position);
}

struct StopCase {
  StopAction action;
  bool alive_after, active_after;
};

TEST_F(RenderParticles, StoppedSystemLetsParticlesDieThenRunsItsStopAction) {
  const StopCase cases[] = {{StopAction::None, true, true},
                            {StopAction::Disable, true, false},
                            {StopAction::Destroy, false, false}};
  for (const StopCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.action));
    ParticleSystem& ps = load(R"("emission_rate": 40, "start_lifetime": 1, "stop_action": )" +
                              std::to_string(static_cast<int>(c.action)));
    // Nothing is older than 0.5 s here. The oldest is about 0.75 s at the next check, still under
    // the lifetime of 1 s; at 1.55 s even the youngest is gone and the stop action has run.
    run(0.5f);
    ps.stop();
    const size_t out = ps.particle_count();
    EXPECT_GT(out, 0u);
    EXPECT_FALSE(ps.is_playing());
    EXPECT_TRUE(ps.is_alive());
    run(0.25f);
    EXPECT_EQ(ps.particle_count(), out) << "no new particles, none old enough to die";
    EXPECT_TRUE(fx->active_self());
    run(0.8f);
    EXPECT_EQ(static_cast<bool>(fx), c.alive_after);
    // After Destroy the component is gone with its object, so ps must not be touched.
    if (!fx) continue;
    EXPECT_FALSE(ps.is_alive());
    EXPECT_EQ(fx->active_self(), c.active_after);
  }
}

TEST_F(RenderParticles, ClearEndsAStoppedSystemAtOnce) {
  ParticleSystem& ps = load(R"("emission_rate": 40)");
  run(0.5f);
  ps.stop();
  // Without clear() the particles already out would keep the system alive after stop().
  ps.clear();
  EXPECT_FALSE(ps.is_alive());
  ps.play();
  EXPECT_TRUE(ps.is_alive());
}

TEST_F(RenderParticles, EmissionKeepsToConeAndCapAndReplaysFromTheSeed) {
  const std::string fields = R"("emission_rate": 200, "max_particles": 50, "cone_angle": 20)";
  ParticleSystem& ps = load(fields);
  run(1.f);
  // The cap decides here: at 200 a second, 50 particles are out after a quarter of a second.
  EXPECT_EQ(ps.particle_count(), 50u);
  const glm::vec3 forward(1, 0, 0);
  for (const auto& p : ps.particles())
    EXPECT_LE(glm::degrees(std::acos(glm::dot(glm::normalize(p.velocity), forward))), 20.01f);

  World again{3};
  test::TempContent other;
  other.write("scenes/fx.json", R"({"objects": [{"name": "Fx", "position": [0, 1, 0],
      "rotation": [0, 90, 0], "components": [{"type": "ParticleSystem", )" +
                                    fields + "}]}]}");
  again.set_scenes(std::make_unique<SceneManager>(again, other.dir()));
  ASSERT_TRUE(again.scenes().load_now("fx"));
  // 60 steps, the same number run(1.f) took; the same seed, fields and steps must give exactly
  // equal positions.
  for (int i = 0; i < 60; ++i) again.step(kDt);
  const auto& replay = again.find("Fx")->get_component<ParticleSystem>()->particles();
  ASSERT_EQ(replay.size(), ps.particle_count());
  for (size_t i = 0; i < replay.size(); ++i)
    EXPECT_EQ(replay[i].position, ps.particles()[i].position);
}

}  // namespace
}  // namespace zx
