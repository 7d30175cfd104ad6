/*
 * Drives Animator graphs, parsed from JSON that the tests write to a temporary folder, through a
 * real World stepped at a fixed 60 frames a second. Tests set parameters or triggers, step a
 * counted number of frames, then compare the current state, fade progress and normalized time with
 * values worked out from those counts. Messages sent by states are seen through the Quiet and
 * Recorder components on the same object. The later tests feed broken or missing graphs to the
 * parser and the content checks and compare the exact problem texts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/anim/anim_registration.h"
#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/scene/content_check.h"
#include "tests/test_components.h"

namespace zx::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// One frame. Frame counts turn into clip time by this step, so 30 frames are 0.5 s; changing it
// shifts the expected numbers throughout.
constexpr float kDt = 1.f / 60.f;

// Idle loops for 1 s; Walk loops for 0.5 s; Shoot plays 0.5 s once and returns by exit time;
// Reload is reached from Idle only half-way through one of its loops.
constexpr const char* kSoldier = R"({
  "parameters": [{"name": "Speed", "type": "float"}, {"name": "Armed", "type": "bool"},
                 {"name": "Fire", "type": "trigger"}, {"name": "Mode", "type": "int", "default": 1}],
  "clips": {"walk": {"length": 0.5, "loop": true}},
  "layers": [{"name": "Base Layer", "default": "Idle",
    "states": [{"name": "Idle", "length": 1, "loop": true},
               {"name": "Walk", "clip": "walk"},
               {"name": "Shoot", "length": 0.5, "events": [{"time": 0.5, "message": "hit"}]},
               {"name": "Reload", "length": 1}],
    "transitions": [
      {"from": "Idle", "to": "Walk", "duration": 0.2,
       "conditions": [{"parameter": "Speed", "mode": "greater", "threshold": 0.1}]},
      {"from": "Walk", "to": "Idle",
       "conditions": [{"parameter": "Speed", "mode": "less", "threshold": 0.1}]},
      {"from": "any state", "to": "Shoot", "conditions": [{"parameter": "Fire", "mode": "if"}]},
      {"from": "Shoot", "to": "Idle", "has_exit_time": true, "exit_time": 1, "duration": 0.25},
      {"from": "Idle", "to": "Reload", "has_exit_time": true, "exit_time": 0.5,
       "conditions": [{"parameter": "Mode", "mode": "equals", "threshold": 2}]}]}]})";

// Supplies a world whose Animation service reads from a temporary content folder already holding
// the soldier graph.
class AnimatorTest : public ::testing::Test {
 protected:
  // The service is added before soldier.json is written, and some tests write graphs later still.
  // This works because a graph is looked up when an animator needs it, so a file must exist before
  // the first call or step that uses its animator.
  void SetUp() override {
    register_test_components();
    register_anim_components(registry());
    world.add_service<Animation>(world, content.dir());
    content.write("animators/soldier.json", kSoldier);
  }
  // The controller is named after the component is added; the animator binds to it at its first
  // use, so no step is needed before asking for its state. Quiet is there to count the "hit"
  // message of Shoot. The world owns the object, so the reference lasts as long as that object
  // does.
  Animator& make(const std::string& name, const std::string& graph = "soldier") {
    Object& o = world.create_object(name);
    o.add_component<Quiet>();
    auto* a = o.add_component<Animator>();
    a->controller.name = graph;
    return *a;
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) world.step(kDt);
  }
  // Declared before the world so that it is destroyed after it: the service is given this folder's
  // path.
  TempContent content;
  World world;
};

TEST_F(AnimatorTest, ConditionsStartCrossFadesThatKeepTheSourceCurrentUntilTheyEnd) {
  Animator& a = make("Bot");
  EXPECT_TRUE(a.is_in_state("Base Layer.Idle"));
  steps(3);
  EXPECT_FALSE(a.in_transition());

  a.set_float("Speed", 1.f);
  // The frame that finds Speed above 0.1 starts the fade but does not advance it. Progress
  // therefore counts from the next frame: the 0.2 s fade takes 12 frames, and 6 of them give 0.5.
  steps(1);
  ASSERT_TRUE(a.in_transition());
  EXPECT_EQ(a.current_state_name(), "Base Layer.Idle");
  EXPECT_EQ(a.next_state_name(), "Base Layer.Walk");
  steps(6);  // half of the 0.2 s fade
  EXPECT_TRUE(a.in_transition());
  EXPECT_TRUE(a.is_in_state("Idle"));
  EXPECT_NEAR(a.transition_progress(), 0.5f, 1e-4f);
  steps(6);
  EXPECT_FALSE(a.in_transition());
  EXPECT_EQ(a.current_state_name(), "Base Layer.Walk");
  EXPECT_EQ(a.next_state_name(), "");
  // The destination played during the fade: 12 frames of a 0.5 s clip.
  EXPECT_NEAR(a.normalized_time(), 0.4f, 1e-4f);

  a.set_float("Speed", 0.f);  // no duration: switches within the frame
  steps(1);
  EXPECT_TRUE(a.is_in_state("Base Layer.Idle"));
  EXPECT_FALSE(a.in_transition());
  // The state entered by an instant switch also gets no time in that frame, so Idle stands at
  // exactly 0.
  EXPECT_FLOAT_EQ(a.normalized_time(), 0.f);
}

TEST_F(AnimatorTest, ExitTimeEndsAOneShotStateAndTheTriggerIsConsumedOnce) {
  Animator& a = make("Bot");
  a.set_trigger("Fire");
  EXPECT_TRUE(a.get_bool("Fire"));
  // The transition from any state has no duration, so one frame both enters Shoot and clears the
  // trigger.
  steps(1);
  EXPECT_TRUE(a.is_in_state("Shoot"));
  EXPECT_FALSE(a.get_bool("Fire"));

  steps(29);  // 0.5 s clip: its exit time comes on the 30th frame
  EXPECT_TRUE(a.is_in_state("Shoot"));
  EXPECT_FALSE(a.in_transition());
  steps(1);
  EXPECT_TRUE(a.in_transition());
  EXPECT_EQ(a.next_state_name(), "Base Layer.Idle");
  steps(6);
  // The source goes on playing while it fades out: 30 frames up to the exit plus 6 of the fade are
  // 36 / 60 = 0.6 s, or 1.2 lengths of the 0.5 s state.
  EXPECT_NEAR(a.normalized_time(), 1.2f, 1e-4f);  // a state that does not loop counts on past 1

  steps(120);
  EXPECT_TRUE(a.is_in_state("Idle"));
  // The 15-frame fade carries Shoot on to 45 / 30 = 1.5 lengths. Its event at 0.5 is still sent
  // just once, because the state does not loop.
  EXPECT_EQ(a.object().get_component<Quiet>()->hits, 1);  // Shoot played once

  // A trigger no transition can take stays set until one can.
  a.play("Shoot");
  a.set_trigger("Fire");
  steps(10);
  EXPECT_TRUE(a.get_bool("Fire"));  // any state -> Shoot does not restart Shoot
  // Without this the waiting trigger would be taken after Shoot is left, and the robot would shoot
  // again instead of resting in Idle.
  a.reset_trigger("Fire");
  steps(60);
  EXPECT_TRUE(a.is_in_state("Idle"));
}

// An exit time already passed in this loop does not count for a condition that comes true later;
// the transition waits for the same point of the next loop. Mode is 1 when frame 30 passes the
// first exit, so that one is not taken.
TEST_F(AnimatorTest, ALoopingStateOpensItsExitTimeOncePerLoop) {
  Animator& a = make("Bot");
  steps(36);  // 0.6 of the first loop: the 0.5 exit has just gone by
  a.set_int("Mode", 2);
  steps(53);
  EXPECT_TRUE(a.is_in_state("Idle"));
  EXPECT_NEAR(a.normalized_time(), 89.f / 60.f, 1e-4f);  // counts loops past 1
  // Frame 90 is 1.5 loops, the next time the 0.5 point is reached. With Mode now 2 and no duration
  // on the transition, Reload is entered in that frame.
  steps(1);
  EXPECT_TRUE(a.is_in_state("Reload"));
}

// Switching off the component keeps state, time and parameters, while deactivating the object puts
// them back to the graph's defaults.
TEST_F(AnimatorTest, DisablingFreezesAndSwitchingOffRestoresTheDefaults) {
  Animator& a = make("Bot");
  a.set_float("Speed", 1.f);
  a.set_bool("Armed", true);
  a.set_int("Mode", 3);
  // One frame starts the fade, 12 complete it, and 7 more play Walk alone, so t is 19 / 30 of its
  // length.
  steps(20);
  ASSERT_TRUE(a.is_in_state("Walk"));
  const float t = a.normalized_time();

  a.set_enabled(false);
  a.set_float("Speed", 0.f);  // would leave Walk at once if the animator ran
  steps(60);
  EXPECT_TRUE(a.is_in_state("Walk"));
  EXPECT_FLOAT_EQ(a.normalized_time(), t);
  // Speed has to be back above the threshold before the animator runs again, or the next frame
  // would switch to Idle and restart the time at 0.
  a.set_float("Speed", 1.f);
  a.set_enabled(true);
  steps(1);
  EXPECT_GT(a.normalized_time(), t);
  EXPECT_TRUE(a.get_bool("Armed"));

  // The reset happens within this call, without a step. Mode returns to 1, the default given in
  // the graph, and not to 0.
  a.object().set_active(false);
  EXPECT_FLOAT_EQ(a.get_float("Speed"), 0.f);
  EXPECT_FALSE(a.get_bool("Armed"));
  EXPECT_EQ(a.get_int("Mode"), 1);
  EXPECT_TRUE(a.is_in_state("Idle"));
  EXPECT_FLOAT_EQ(a.normalized_time(), 0.f);
  a.object().set_active(true);
  steps(6);
  EXPECT_TRUE(a.is_in_state("Idle"));
  EXPECT_NEAR(a.normalized_time(), 0.1f, 1e-4f);
}

// Scaled time at 0 also holds back transitions: the condition on Speed is met, yet no fade starts.
TEST_F(AnimatorTest, TimeScaleZeroFreezesAnimatorsUnlessUnscaled) {
  Animator& scaled = make("Scaled");
  Animator& free = make("Free");
  free.unscaled = true;
  Animator& fast = make("Fast");
  fast.speed = 2.f;
  world.time().set_time_scale(0.f);
  scaled.set_float("Speed", 1.f);
  steps(30);
  EXPECT_FLOAT_EQ(scaled.normalized_time(), 0.f);
  EXPECT_FALSE(scaled.in_transition());
  EXPECT_FLOAT_EQ(fast.normalized_time(), 0.f);
  EXPECT_NEAR(free.normalized_time(), 0.5f, 1e-4f);

  world.time().set_time_scale(0.5f);
  // In these 0.5 s of real time, fast gains 0.5 * 0.5 * 2 = 0.5 s, its own speed multiplying the
  // time scale. The unscaled one gains the full 0.5 s on top of its earlier 0.5.
  steps(30);
  EXPECT_NEAR(fast.normalized_time(), 0.5f, 1e-4f);
  EXPECT_NEAR(free.normalized_time(), 1.f, 1e-4f);
}

// Event times are fractions of the state's length, so 0.5 in the 0.5 s loop falls at 0.25 s. The
// argument may be a number or a string.
TEST_F(AnimatorTest, StateEventsFireOncePerPassWithTheirArgument) {
  content.write("animators/events.json", R"({"layers": [{"name": "Base Layer",
    "states": [{"name": "Loop", "length": 0.5, "loop": true,
                "events": [{"time": 0, "message": "set_value", "arg": 3},
                           {"time": 0.5, "message": "hit"}]},
               {"name": "Once", "length": 0.25,
                "events": [{"time": 1, "message": "say", "arg": "done"}]}]}]})");
  Object& o = world.create_object("Bot");
  auto* quiet = o.add_component<Quiet>();
  o.add_component<Recorder>();
  auto* a = o.add_component<Animator>();
  a->controller.name = "events";
  journal().clear();
  // One frame short of 1 s, as the 60th would begin a third pass and send set_value again.
  steps(59);  // passes start at 0 and 0.5 s, their middles at 0.25 and 0.75 s
  EXPECT_THAT(journal_with("value"), ElementsAre("Bot.r:value 3", "Bot.r:value 3"));
  EXPECT_EQ(quiet->hits, 2);

  a->play("Base Layer.Once");
  // Plays four times the 0.25 s length, showing that an event placed at the very end is reached
  // and is not repeated while the state counts on.
  steps(60);
  EXPECT_THAT(journal_with("say"), ElementsAre("Bot.r:say done"));
}

TEST_F(AnimatorTest, BadGraphsAreRefusedWithFileAndPath) {
  // Left open inside the transitions array. A case puts "{" or its parameters in front, adds its
  // transitions, and closes array, layer, layers and root with "]}]}".
  const std::string layer = R"("layers": [{"name": "L", "states": [{"name": "A"}, {"name": "B"}],
                                            "transitions": [)";
  struct Case {
    std::string graph;
    std::string problem;
  };
  // A case holds a single fault, and the parser must report that one alone. States A and B have
  // neither clip nor length, which is accepted; naming an undefined clip without a length is not.
  const Case cases[] = {
      {R"({"layers": []})", "animators/bad.json: layers: a graph needs at least one layer"},
      {R"({"layers": [{"name": "L", "states": [{"name": "A", "colour": 1}]}]})",
       "animators/bad.json: layers[0]/states[0]/colour: unknown key"},
      {R"({"layers": [{"name": "L", "states": [{"name": "A", "clip": "x"}]}]})",
       "animators/bad.json: layers[0]/states[0]/clip: clip 'x' is not in \"clips\" and the state "
       "has no length"},
      {R"({"layers": [{"name": "L", "states": [{"name": "A", "length": 0}]}]})",
       "animators/bad.json: layers[0]/states[0]/length: expected a number in 0.001..3600, found 0"},
      {R"({"parameters": [{"name": "P", "type": "bool"}, {"name": "P", "type": "int"}],)" + layer +
           "]}]}",
       "animators/bad.json: parameters[1]/name: a second parameter 'P'"},
      {R"({"parameters": [{"name": "P", "type": "vector"}],)" + layer + "]}]}",
       "animators/bad.json: parameters[0]/type: unknown type 'vector' (int, float, bool or "
       "trigger)"},
      {"{" + layer + R"({"from": "A", "to": "C", "has_exit_time": true}]}]})",
       "animators/bad.json: layers[0]/transitions[0]/to: no state 'C'"},
      {"{" + layer + R"({"from": "A", "to": "B"}]}]})",
       "animators/bad.json: layers[0]/transitions[0]: a transition needs conditions or an exit "
       "time"},
      {"{" + layer +
           R"({"from": "A", "to": "B", "conditions": [{"parameter": "Q", "mode": "if"}]}]}]})",
       "animators/bad.json: layers[0]/transitions[0]/conditions[0]/parameter: no parameter 'Q'"},
      {R"({"parameters": [{"name": "P", "type": "bool"}],)" + layer +
           R"({"from": "A", "to": "B", "conditions": [{"parameter": "P", "mode": "greater",
               "threshold": 1}]}]}]})",
       "animators/bad.json: layers[0]/transitions[0]/conditions[0]/mode: mode 'greater' does not "
       "apply to parameter 'P'"},
      {R"({"parameters": [{"name": "P", "type": "int"}],)" + layer +
           R"({"from": "A", "to": "B", "conditions": [{"parameter": "P", "mode": "equals"}]}]}]})",
       "animators/bad.json: layers[0]/transitions[0]/conditions[0]/threshold: missing"},
  };
  for (const Case& c : cases) {
    std::vector<ContentProblem> problems;
    EXPECT_FALSE(AnimatorGraph::parse(Json::parse(c.graph), "animators/bad.json", problems));
    std::vector<std::string> texts;
    for (auto& p : problems) texts.push_back(p.text());
    // ElementsAre also fails on extra entries, so one fault must not bring follow-on problems with
    // it.
    EXPECT_THAT(texts, ElementsAre(c.problem)) << c.graph;
  }
}

TEST_F(AnimatorTest, AMissingGraphIsLoggedOnceAndTheAnimatorStandsStill) {
  Animator& a = make("Bot", "nope");
  a.set_float("Speed", 1.f);
  a.set_float("Speed", 2.f);
  steps(5);
  EXPECT_EQ(a.current_state_name(), "");
  EXPECT_FALSE(a.is_in_state("Base Layer.Idle"));
  // Several calls and five frames pass with the graph missing, and two calls set Speed, but each
  // message is logged a single time.
  EXPECT_EQ(world.log().count("animators/nope.json: cannot be read"), 1u);
  EXPECT_EQ(world.log().count("Animator on 'Bot': no graph, so no parameter 'Speed'"), 1u);

  // A controller set later binds at the next call, with fresh defaults.
  a.controller.name = "soldier";
  EXPECT_TRUE(a.is_in_state("Base Layer.Idle"));
  EXPECT_EQ(a.get_int("Mode"), 1);
}

// The two checks divide the work: check_content reports the scene that names a missing controller,
// and check_animators reports faults inside graph files. Neither list contains the other's
// finding.
TEST_F(AnimatorTest, ContentCheckFindsMissingControllersAndBadGraphs) {
  content.write("animators/broken.json", R"({"layers": [{"name": "L", "states": []}]})");
  content.write("scenes/s.json", R"({"objects": [
    {"name": "A", "components": [{"type": "Animator", "controller": "soldier"}]},
    {"name": "B", "components": [{"type": "Animator", "controller": "ghost"}]}]})");
  std::vector<std::string> problems;
  for (auto& p : check_content(content.dir())) problems.push_back(p.text());
  EXPECT_THAT(problems, ElementsAre(HasSubstr("missing animator 'ghost'")));
  std::vector<std::string> graphs;
  for (auto& p : check_animators(content.dir())) graphs.push_back(p.text());
  EXPECT_THAT(graphs,
              ElementsAre("animators/broken.json: layers[0]/states: a layer needs at least one "
                          "state"));
}

TEST_F(AnimatorTest, SceneAnimatorsRunTheShippedFixtureGraph) {
  std::vector<ContentProblem> problems;
  auto graph = AnimatorGraph::load(ZORVEX_SOURCE_CONTENT, "test_switch", problems);
  ASSERT_TRUE(graph);
  EXPECT_THAT(problems, IsEmpty());

  // A world of its own, because the fixture's service reads the temporary folder, where this graph
  // does not exist.
  World w;
  w.add_service<Animation>(w, ZORVEX_SOURCE_CONTENT);
  Object& o = w.create_object("Switch");
  auto* a = o.add_component<Animator>();
  a->controller.name = "test_switch";
  EXPECT_TRUE(a->is_in_state("Base Layer.Off"));
  a->set_bool("On", true);
  for (int i = 0; i < 30; ++i) w.step(kDt);
  EXPECT_TRUE(a->is_in_state("Base Layer.On"));
  // The second argument picks the layer by index, here the second of the two.
  EXPECT_TRUE(a->is_in_state("Lamp.Glow", 1));
  EXPECT_EQ(a->layer_count(), 2);
}

}  // namespace
}  // namespace zx::test
