/*
 * Runs coroutines on a component of a small world and checks the exact frame in which each step
 * resumes. Runner's routines write entries such as "begin@1" to its log, the number being the
 * frame count, and the tests step the world and compare that log. A routine runs up to its first
 * wait inside start_routine; after that the world's scheduler resumes it during later steps. The
 * tests also pin down how routines end: by finishing, by being stopped, or when their object is
 * deactivated or destroyed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/test_components.h"

namespace zx::test {
namespace {

using ::testing::ElementsAre;

constexpr float kDt = 1.f / 60.f;

// Routines under test; each step notes the frame it ran in.
class Runner : public Component {
  ZX_COMPONENT(Runner)
 public:
  std::vector<std::string> log;
  bool flag = false;

  void mark(const std::string& what) {
    log.push_back(what + "@" + std::to_string(world().time().frame_count()));
  }

  // Goes through each kind of wait in turn, with a mark after each, so the log shows which one
  // resumed too early or too late.
  Routine waits() {
    mark("begin");
    co_await next_frame();
    mark("frame");
    co_await wait_seconds(0.5f);
    mark("scaled");
    co_await wait_real_seconds(0.25f);
    mark("real");
    co_await wait_until([this] { return flag; });
    mark("flag");
  }
  // The name is taken by value because a coroutine copies its parameters into its own frame. A
  // reference to the temporary string made from "x" would dangle once start_routine's statement
  // had ended.
  Routine child(std::string name, float seconds) {
    mark(name + " in");
    co_await wait_seconds(seconds);
    mark(name + " out");
  }
  Routine parent() {
    mark("parent in");
    co_await child("a", 0.1f);
    co_await child("b", 0.f);
    mark("parent out");
  }
  // Ends without a single wait; the co_return is what makes it a coroutine.
  Routine immediate_child() { co_return; }
  Routine parent_of_immediate() {
    co_await immediate_child();
    mark("went on");
  }
  // Has no end of its own, so it is up to the tests to stop it.
  Routine ticker() {
    for (;;) {
      mark("tick");
      co_await next_frame();
    }
  }
  Routine self_stopper() {
    mark("before");
    // Ends the object's routines while this one is still executing, so its frame has to stay valid
    // until the next co_await.
    object().set_active(false);
    mark("after");  // runs on to the next wait, then ends
    co_await next_frame();
    mark("never");
  }
  // Notes where its frame lives, through the address of one of its locals.
  Routine placed(std::vector<const void*>& at) {
    const int here = 0;
    at.push_back(&here);
    co_await next_frame();
  }
  Routine start_by_op() {
    mark("op");
    co_return;
  }
};

// Gives the routine a name that send_message can look up.
void Runner::describe(Describe<Runner>& d) { d.op("start_by_op", &Runner::start_by_op); }

class Routines : public ::testing::Test {
 protected:
  void SetUp() override {
    registry().add<Runner>();
    runner = world.create_object("R").add_component<Runner>();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.step(kDt);
  }
  World world;
  Runner* runner = nullptr;
};

TEST_F(Routines, EachWaitResumesOnTheRightFrame) {
  world.step(kDt);  // frame 1
  runner->start_routine(runner->waits());
  EXPECT_THAT(runner->log, ElementsAre("begin@1"));
  frames(1);
  EXPECT_THAT(runner->log, ElementsAre("begin@1", "frame@2"));
  // Frame 31 is one short of the 30 frames that 0.5 s takes, so nothing new may be logged yet.
  frames(29);  // 0.5 s after frame 2 is frame 32
  EXPECT_EQ(runner->log.size(), 2u);
  frames(1);
  EXPECT_EQ(runner->log.back(), "scaled@32");
  // Real-time waits go on at time scale 0, condition waits check once a frame.
  world.time().set_time_scale(0.f);
  // 0.25 s of real time is 15 frames, from 32 to 47, even though scaled time stands still.
  frames(15);
  EXPECT_EQ(runner->log.back(), "real@47");
  frames(3);
  // Set after frame 50, so the condition is first seen to be true in frame 51.
  runner->flag = true;
  frames(1);
  EXPECT_EQ(runner->log.back(), "flag@51");
  EXPECT_EQ(world.scheduler().size(), 0u);
}

TEST_F(Routines, ScaledWaitsFreezeAtTimeScaleZero) {
  runner->start_routine(runner->child("x", 0.1f));
  world.time().set_time_scale(0.f);
  frames(100);
  EXPECT_THAT(runner->log, ElementsAre("x in@0"));
  world.time().set_time_scale(1.f);
  // The 100 frozen frames count towards the frame number but not the wait: 0.1 s takes 6 more
  // frames, which gives 106.
  frames(6);
  EXPECT_THAT(runner->log, ElementsAre("x in@0", "x out@106"));
}

TEST_F(Routines, ParentWaitsForEachChildInTurn) {
  world.step(kDt);
  runner->start_routine(runner->parent());
  frames(10);
  EXPECT_THAT(runner->log,
              ElementsAre("parent in@1", "a in@1", "a out@7", "b in@7", "b out@8", "parent out@8"));
  runner->log.clear();
  runner->start_routine(runner->parent_of_immediate());
  EXPECT_THAT(runner->log, ElementsAre("went on@11"));  // a child that ends at once does not wait
}

TEST_F(Routines, StoppingOneOrAll) {
  RoutineId a = runner->start_routine(runner->ticker());
  runner->start_routine(runner->ticker());
  frames(2);
  // Two tickers, each with one tick at the start and one per frame: 2 x 3 = 6. With one stopped,
  // two more frames add 2.
  EXPECT_EQ(runner->log.size(), 6u);
  runner->stop_routine(a);
  EXPECT_FALSE(world.scheduler().is_running(a));
  frames(2);
  EXPECT_EQ(runner->log.size(), 8u);
  runner->stop_all_routines();
  frames(2);
  EXPECT_EQ(runner->log.size(), 8u);
  EXPECT_EQ(world.scheduler().size(), 0u);
}

// Routines come from a pool: once the first ones have ended, later ones reuse their frames,
// and the ids of ended and stopped routines never find a routine again.
TEST_F(Routines, EndedRoutinesFramesAreReused) {
  std::vector<const void*> first, later;
  std::vector<RoutineId> ids;
  for (int i = 0; i < 4; ++i) ids.push_back(runner->start_routine(runner->placed(first)));
  // Stopped while it waits, so the frame of a stopped routine must return to the pool as well as
  // those that finish.
  runner->stop_routine(ids[1]);
  frames(2);
  EXPECT_EQ(world.scheduler().size(), 0u);
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 4; ++i) ids.push_back(runner->start_routine(runner->placed(later)));
    EXPECT_EQ(world.scheduler().size(), 4u);
    frames(2);
  }
  // Each round has four routines alive at once and so needs all four original frames back; a
  // single one not returned would bring in a new address.
  for (const void* at : later) EXPECT_NE(std::find(first.begin(), first.end(), at), first.end());
  for (RoutineId id : ids) EXPECT_FALSE(world.scheduler().is_running(id));
  const RoutineId ticking = runner->start_routine(runner->ticker());
  EXPECT_TRUE(world.scheduler().is_running(ticking));
  EXPECT_EQ(world.scheduler().count_for(*runner), 1u);
}

TEST_F(Routines, RoutinesEndWhenTheirObjectIsDeactivatedOrDestroyed) {
  runner->start_routine(runner->ticker());
  runner->start_routine(runner->parent());
  // After this frame the parent is still waiting inside its child a, so the deactivation below has
  // to end a nested routine too.
  frames(1);
  runner->object().set_active(false);
  EXPECT_EQ(world.scheduler().count_for(*runner), 0u);
  const size_t seen = runner->log.size();
  runner->object().set_active(true);
  frames(20);
  EXPECT_EQ(runner->log.size(), seen);  // nothing resumes after reactivation

  // Not startable on an inactive object.
  runner->object().set_active(false);
  // The refused start returns an id that tests false.
  EXPECT_FALSE(runner->start_routine(runner->ticker()));
  EXPECT_TRUE(world.log().contains("Routine of Runner on 'R' not started: the object is inactive"));

  runner->object().set_active(true);
  runner->start_routine(runner->ticker());
  Runner* other = world.create_object("O").add_component<Runner>();
  other->start_routine(other->ticker());
  world.destroy(runner->object());
  frames(3);
  EXPECT_EQ(world.scheduler().size(), 1u);
  // One tick at the start and three frames: destroying R's object leaves the routine on O
  // untouched.
  EXPECT_EQ(other->log.size(), 4u);
}

TEST_F(Routines, RoutineThatDeactivatesItsOwnObjectEndsSafely) {
  runner->start_routine(runner->self_stopper());
  frames(3);
  EXPECT_THAT(runner->log, ElementsAre("before@0", "after@0"));
  EXPECT_EQ(world.scheduler().size(), 0u);
}

TEST_F(Routines, OperationReturningARoutineStartsIt) {
  // No frame is stepped: the message itself starts the returned routine, which runs to its end
  // within the call.
  runner->object().send_message("start_by_op");
  EXPECT_THAT(runner->log, ElementsAre("op@0"));
}

}  // namespace
}  // namespace zx::test
