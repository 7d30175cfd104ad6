/*
 * Drives a world through scene loads, run-time creation, destruction and stepped frames, and
 * compares the hooks its components record with the exact order expected. Recorder components
 * append strings such as "A.1:awake" (object, label, hook) to a journal that lives outside the
 * fixture, so it is cleared before each test. events() drains that journal and hides per-frame
 * hooks, while journal_with() leaves it in place, so counts taken through it add up over a test.
 * Loading a scene runs awake and enable at once; start waits for the next step. Further tests
 * cover messages, delayed calls, look-ups, services and handles.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/test_components.h"

namespace zx::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Sixty steps make one second. A single step is shorter than the 0.02 s fixed step, so the first
// frame of a fresh world runs no fixed hook and a test can list that frame's journal exactly.
constexpr float kDt = 1.f / 60.f;

// Services of a small family, to be found by their own type and by a base.
class Speaker : public Service {
 public:
  // Lets a test tell which instance answered a look-up.
  int id = 0;
};
class LoudSpeaker : public Speaker {};
class Lamp : public Service {};

class Lifecycle : public ::testing::Test {
 protected:
  // The component types are registered before any scene is loaded, because scene files name them
  // as text. The scene manager gets the directory that load() writes into.
  void SetUp() override {
    register_test_components();
    journal().clear();
    world.set_scenes(std::make_unique<SceneManager>(world, content.dir()));
  }
  // Goes through load_now, which makes the scene current inside the call, so a test can check the
  // load's hooks without stepping a frame.
  void load(const std::string& scene_json) {
    content.write("scenes/s.json", scene_json);
    ASSERT_TRUE(world.scenes().load_now("s"));
  }
  // Hook calls other than the per-frame ones.
  std::vector<std::string> events() {
    std::vector<std::string> out;
    for (auto& j : journal())
      if (j.find(":update") == std::string::npos && j.find(":late") == std::string::npos &&
          j.find(":fixed") == std::string::npos)
        out.push_back(j);
    // Clears the skipped per-frame entries too, so the next call reports just what happened since
    // this one. Some tests call events() and ignore the result to drop the hooks of their setup.
    journal().clear();
    return out;
  }

  // Declared before the world so that it is destroyed after it: the world's scene manager was
  // given this directory.
  TempContent content;
  World world;
};

TEST_F(Lifecycle, SceneLoadRunsCreatedAndEnabledInFileOrderBeforeAnyStarted) {
  load(R"({"objects": [
    {"name": "A", "components": [{"type": "Recorder", "label": "1"}, {"type": "Recorder", "label": "2"}],
     "children": [{"name": "C", "components": [{"type": "Recorder", "label": "3"}]}]},
    {"name": "B", "components": [{"type": "Recorder", "label": "4"}]}]})");
  // Each component gets its enable right after its own awake, not in a second pass. Objects go
  // depth first: C, a child of A, comes before B, the next root.
  EXPECT_THAT(events(), ElementsAre("A.1:awake", "A.1:enable", "A.2:awake", "A.2:enable",
                                    "C.3:awake", "C.3:enable", "B.4:awake", "B.4:enable"));
  world.step(kDt);
  EXPECT_THAT(journal_with(":start"), ElementsAre("A.1:start", "A.2:start", "C.3:start", "B.4:start"));
  // Started comes before the first update of the same frame.
  EXPECT_EQ(journal()[4], "A.1:update");
}

TEST_F(Lifecycle, InactiveObjectsAndDisabledComponentsWaitForActivation) {
  load(R"({"objects": [
    {"name": "Off", "active": false, "components": [{"type": "Recorder"}],
     "children": [{"name": "Kid", "components": [{"type": "Recorder"}]}]},
    {"name": "On", "components": [{"type": "Recorder", "enabled": false}]}]})");
  // A disabled component is still created; nothing under an inactive object is.
  EXPECT_THAT(events(), ElementsAre("On.r:awake"));
  // On.r has been created but is disabled, so a frame passes without its start.
  world.step(kDt);
  EXPECT_THAT(events(), IsEmpty());

  // The second argument makes the look-up include inactive objects; without it, Off would not be
  // found and the call would go through a null pointer.
  world.find("Off", true)->set_active(true);
  EXPECT_THAT(events(), ElementsAre("Off.r:awake", "Off.r:enable", "Kid.r:awake", "Kid.r:enable"));
  world.find("On")->get_component<Recorder>()->set_enabled(true);
  EXPECT_THAT(events(), ElementsAre("On.r:enable"));
  world.step(kDt);
  // The starts run as Off, Kid, On, although On was created before the other two.
  EXPECT_THAT(events(), ElementsAre("Off.r:start", "Kid.r:start", "On.r:start"));

  // Switching off and on again: disabled/enabled each time, created and started only once.
  world.find("Off")->set_active(false);
  EXPECT_THAT(events(), ElementsAre("Off.r:disable", "Kid.r:disable"));
  world.find("Off", true)->set_active(true);
  // The frame after the second activation gives the components a chance to start again; the list
  // below shows that they don't.
  world.step(kDt);
  EXPECT_THAT(events(), ElementsAre("Off.r:enable", "Kid.r:enable"));
}

TEST_F(Lifecycle, RunTimeCreationRunsCreatedInsideTheCallAndStartedNextFrame) {
  load(R"({"objects": []})");
  // Unlike in a scene file, the object exists before its component does, so both hooks run inside
  // add_component.
  Object& o = world.create_object("New");
  auto* r = o.add_component<Recorder>();
  EXPECT_THAT(events(), ElementsAre("New.r:awake", "New.r:enable"));
  r->value = 7;  // the creator sets fields before started runs
  EXPECT_FALSE(r->started());
  world.step(kDt);
  // Reads the journal directly, because events() would hide the update and late entries that are
  // checked here.
  EXPECT_THAT(journal(), ElementsAre("New.r:start", "New.r:update", "New.r:late"));
}

TEST_F(Lifecycle, ComponentDisabledBeforeItsFirstFrameStartsOnlyOnceReEnabled) {
  load(R"({"objects": [{"name": "A", "components": [{"type": "Recorder"}]}]})");
  auto* r = world.find("A")->get_component<Recorder>();
  // The load has already enabled the component, but its start is still pending. Disabling it now
  // must hold that start back instead of letting the next frame run it.
  r->set_enabled(false);
  world.step(kDt);
  EXPECT_THAT(events(), ElementsAre("A.r:awake", "A.r:enable", "A.r:disable"));
  r->set_enabled(true);
  world.step(kDt);
  EXPECT_THAT(events(), ElementsAre("A.r:enable", "A.r:start"));
}

TEST_F(Lifecycle, DestroyDisablesAndEmptiesHandlesAtOnceAndFreesAtFrameEnd) {
  load(R"({"objects": [{"name": "A", "components": [{"type": "Recorder"}],
                        "children": [{"name": "B", "components": [{"type": "Recorder"}]}]}]})");
  world.step(kDt);
  // Drops the awake, enable and start entries, so the later check sees the destruction alone.
  events();
  Object* a = world.find("A");
  Ref<Object> ra = a->ref();
  // A handle to a component of the child shows that destroying the parent empties handles
  // throughout the subtree, not just those to the object passed in.
  Ref<Recorder> rb = ref_to(*world.find("A/B")->get_component<Recorder>());
  world.destroy(*a);
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rb);
  EXPECT_EQ(rb.get(), nullptr);
  // The whole subtree is disabled before anything in it gets its destroy hook, so no destroy hook
  // runs while a sibling or child component is still enabled.
  EXPECT_THAT(events(), ElementsAre("A.r:disable", "B.r:disable", "A.r:destroy", "B.r:destroy"));
  EXPECT_EQ(world.find("A"), nullptr);
  // Taken after destroy(), yet still counting A and B: they can no longer be found, but their
  // memory is kept until the frame ends. The step then lowers the count by two.
  const size_t before = world.object_count();
  world.step(kDt);
  EXPECT_EQ(world.object_count(), before - 2);
  EXPECT_THAT(journal(), IsEmpty());  // no hook of a destroyed component runs again
}

TEST_F(Lifecycle, DelayedDestroyCountsScaledTime) {
  load(R"({"objects": [{"name": "A", "components": [{"type": "Quiet"}]}]})");
  Ref<Object> a = world.find("A")->ref();
  world.destroy(*a, 0.5f);
  // The delay of 0.5 s is 30 frames of 1/60 s: after 29 frames (about 0.483 s) the object still
  // lives, and the 30th removes it.
  for (int i = 0; i < 29; ++i) world.step(kDt);
  EXPECT_TRUE(a);
  world.step(kDt);
  EXPECT_FALSE(a);
}

TEST_F(Lifecycle, SceneChangeTearsDownSceneObjectsAndKeepsPersistentOnes) {
  content.write("scenes/next.json", R"({"objects": [{"name": "N", "components": [{"type": "Recorder"}]}]})");
  load(R"({"objects": [{"name": "Keep", "components": [{"type": "Recorder"}]},
                       {"name": "Drop", "components": [{"type": "Recorder"}]}]})");
  world.make_persistent(*world.find("Keep"));
  world.step(kDt);
  events();
  // load() only requests the change, unlike load_now in the fixture, so the old scene stays active
  // until the step below.
  ASSERT_TRUE(world.scenes().load("next"));
  EXPECT_EQ(world.scenes().active_scene(), "s");  // switches at the end of the frame
  world.step(kDt);
  EXPECT_EQ(world.scenes().active_scene(), "next");
  // The old scene is torn down before the new one is created. Keep leaves no entry, since a
  // persistent object is neither disabled nor created again. N has no start yet, as that waits for
  // its first full frame.
  EXPECT_THAT(events(), ElementsAre("Drop.r:disable", "Drop.r:destroy", "N.r:awake", "N.r:enable"));
  EXPECT_NE(world.find("Keep"), nullptr);
  EXPECT_EQ(world.find("Drop"), nullptr);
  // The switch comes at the end of the step, so no time has yet passed in the new scene.
  EXPECT_EQ(world.time().time_since_scene_load(), 0.0);
}

TEST_F(Lifecycle, UnknownSceneIsLoggedAndTheCurrentSceneStays) {
  load(R"({"objects": [{"name": "A"}]})");
  EXPECT_FALSE(world.scenes().load("nowhere"));
  // Each way of loading has its own sign of failure: false from load() and a null result from
  // load_async().
  EXPECT_EQ(world.scenes().load_async("nowhere"), nullptr);
  world.step(kDt);
  EXPECT_EQ(world.scenes().active_scene(), "s");
  EXPECT_NE(world.find("A"), nullptr);
  EXPECT_TRUE(world.log().contains("Scene 'nowhere' couldn't be loaded: no such scene"));
}

TEST_F(Lifecycle, PerFrameHooksRunAtTimeScaleZeroButFixedStepsDoNot) {
  load(R"({"objects": [{"name": "A", "components": [{"type": "Recorder"}]}]})");
  world.time().set_time_scale(0.f);
  for (int i = 0; i < 10; ++i) world.step(kDt);
  EXPECT_EQ(journal_with(":update").size(), 10u);
  EXPECT_EQ(journal_with(":late").size(), 10u);
  EXPECT_THAT(journal_with(":fixed"), IsEmpty());
  // Scaled time stands still during the ten frames, while unscaled time moves on by 10/60 s, about
  // 0.167 s.
  EXPECT_EQ(world.time().time(), 0.0);
  EXPECT_NEAR(world.time().unscaled_time(), 10 * kDt, 1e-6);
  world.time().set_time_scale(1.f);
  for (int i = 0; i < 60; ++i) world.step(kDt);
  // The journal was not cleared in between, so this count covers both phases; the frozen one adds
  // nothing to the 50.
  EXPECT_EQ(journal_with(":fixed").size(), 50u);  // 1 s of 0.02 s steps
}

TEST_F(Lifecycle, MessagesReachEveryReceiverAndNeedNone) {
  load(R"({"objects": [{"name": "A", "components": [
      {"type": "Recorder", "label": "1"}, {"type": "Quiet"}, {"type": "Recorder", "label": "2"}]}]})");
  events();
  Object* a = world.find("A");
  a->send_message("set_value", 5);
  a->send_message("say", std::string("hi"));
  a->send_message("no_such_operation", 1);
  // The text "12" becomes the int 12 and reaches both recorders. "12x" is refused as a whole
  // rather than read as 12, and each recorder logs its own refusal.
  a->send_message("set_value", std::string("12"));  // text converts strictly
  a->send_message("set_value", std::string("12x"));
  EXPECT_THAT(events(), ElementsAre("A.1:value 5", "A.2:value 5", "A.1:say hi", "A.2:say hi",
                                    "A.1:value 12", "A.2:value 12"));
  EXPECT_TRUE(world.log().contains(
      "Recorder.set_value: argument \"12x\" does not fit int"));
  EXPECT_EQ(world.log().lines().size(), 2u);  // one per receiver that refused; none for no receiver
}

TEST_F(Lifecycle, ComponentsKnownByTypeNameAloneAreFoundAndSentMessages) {
  load(R"({"objects": [
    {"name": "A", "components": [{"type": "Recorder", "label": "1"}, {"type": "Quiet"}]},
    {"name": "Off", "active": false, "components": [{"type": "Recorder", "label": "off"}]},
    {"name": "B", "components": [{"type": "Recorder", "label": "2", "enabled": false}]}]})");
  events();
  // Counts A.1 and B.2: a disabled component is included, one on an inactive object is not.
  // Passing true adds the one on Off.
  EXPECT_EQ(world.find_components("Recorder").size(), 2u);
  EXPECT_EQ(world.find_components("Recorder", true).size(), 3u);
  EXPECT_TRUE(world.find_components("Mystery").empty());
  EXPECT_EQ(world.find("A")->get_component("Quiet"), world.find("A")->get_component<Quiet>());
  EXPECT_EQ(world.find("A")->get_component("Mystery"), nullptr);

  // Only the named type hears it, even where another component has the operation.
  world.find("B")->add_component<Quiet>();
  // The result is the number of components reached, here the Quiet on A and the one just added to
  // B.
  EXPECT_EQ(world.send_message_to("Quiet", "hit"), 2);
  EXPECT_EQ(world.find("A")->get_component<Quiet>()->hits, 1);
  // B.2 hears the message although it is disabled; the recorder on the inactive Off does not.
  EXPECT_EQ(world.send_message_to("Recorder", "set_value", 3), 2);
  EXPECT_THAT(events(), ElementsAre("A.1:value 3", "B.2:value 3"));
  // The last argument limits how many receivers are reached, so the first one, A.1, hears it and
  // B.2 does not.
  EXPECT_EQ(world.send_message_to("Recorder", "set_value", 4, 1), 1);
  EXPECT_THAT(events(), ElementsAre("A.1:value 4"));
  // No receiver, no such operation: nothing happens.
  EXPECT_EQ(world.send_message_to("Mystery", "hit"), 0);
  EXPECT_EQ(world.send_message_to("Recorder", "hit"), 0);
  // No step follows: a destroyed component stops receiving messages at once, before it is freed.
  // The call to events() drops its disable and destroy entries.
  world.destroy(*world.find("A"));
  events();
  EXPECT_EQ(world.send_message_to("Recorder", "ping"), 1);
  EXPECT_THAT(events(), ElementsAre("B.2:ping")) << "a destroyed one hears nothing";
}

TEST_F(Lifecycle, DelayedCallsCountScaledTimeAndDieWithTheirObject) {
  load(R"({"objects": [{"name": "A", "components": [{"type": "Recorder"}]},
                       {"name": "B", "components": [{"type": "Recorder"}]}]})");
  events();
  auto* a = world.find("A")->get_component<Recorder>();
  auto* b = world.find("B")->get_component<Recorder>();
  a->invoke("ping", 0.5f);
  b->invoke("ping", 0.1f);
  b->invoke_repeating("ping", 1.f, 1.f);
  EXPECT_TRUE(a->is_invoking("ping"));
  // Cancels both the single and the repeating call of B. Otherwise B's pings would show up in the
  // frames below, the first after 0.1 s.
  world.destroy(b->object());
  world.time().set_time_scale(0.f);
  // A full second of unscaled time passes, twice A's delay, without the call running.
  for (int i = 0; i < 60; ++i) world.step(kDt);
  EXPECT_THAT(journal_with(":ping"), IsEmpty());
  world.time().set_time_scale(1.f);
  // Scaled time starts to count here: 29 frames make about 0.483 s, and the 30th reaches 0.5 s.
  for (int i = 0; i < 29; ++i) world.step(kDt);
  EXPECT_THAT(journal_with(":ping"), IsEmpty());
  world.step(kDt);
  EXPECT_THAT(journal_with(":ping"), ElementsAre("A.r:ping"));
  EXPECT_FALSE(a->is_invoking("ping"));

  a->invoke("ping", 0.2f);
  // Switching off and straight on again is enough to drop the pending call. The 30 frames after it
  // cover 0.5 s, well past the 0.2 s delay, and the count stays at the one earlier ping.
  a->object().set_active(false);
  a->object().set_active(true);
  for (int i = 0; i < 30; ++i) world.step(kDt);
  EXPECT_EQ(journal_with(":ping").size(), 1u);  // deactivation cancelled it

  // The unknown name is reported by invoke itself, so the log is checked without waiting out the
  // delay.
  a->invoke("missing", 0.1f);
  EXPECT_TRUE(world.log().contains("Recorder has no operation 'missing' to invoke"));
}

TEST_F(Lifecycle, LookUpsSeeActiveObjectsUnlessAskedForInactiveOnes) {
  load(R"({"objects": [
    {"name": "Root", "tag": "Player", "components": [{"type": "Quiet"}], "children": [
      {"name": "Hidden", "active": false, "tag": "Enemy", "components": [{"type": "Recorder"}]},
      {"name": "Shown", "tag": "Enemy", "components": [{"type": "Recorder", "enabled": false}]}]},
    {"name": "Other", "tag": "Enemy"}]})");
  Object* root = world.find("Root");
  EXPECT_EQ(world.find_with_tag("Player"), root);
  // Shown and Other count; Hidden has the same tag but is inactive.
  EXPECT_EQ(world.find_all_with_tag("Enemy").size(), 2u);
  EXPECT_EQ(world.find("Hidden"), nullptr);
  EXPECT_NE(world.find("Hidden", true), nullptr);
  EXPECT_EQ(world.find("Root/Shown")->name(), "Shown");
  EXPECT_EQ(world.find("Root/Nope"), nullptr);
  // Disabled components count; inactive objects only when asked.
  EXPECT_EQ(world.find_objects_of_type<Recorder>().size(), 1u);
  EXPECT_EQ(world.find_objects_of_type<Recorder>(true).size(), 2u);
  // Hidden comes first among the children but is skipped as inactive, so the disabled recorder on
  // Shown is returned.
  EXPECT_EQ(root->get_component_in_children<Recorder>()->object().name(), "Shown");
  EXPECT_EQ(root->get_components_in_children<Recorder>(true).size(), 2u);
  Object* shown = world.find("Root/Shown");
  // The search goes up from Shown to Root. It begins with the object itself, which is why the next
  // check gets Shown's own recorder.
  EXPECT_NE(shown->get_component_in_parent<Quiet>(), nullptr);
  EXPECT_EQ(shown->get_component_in_parent<Recorder>(), shown->get_component<Recorder>());
}

// The look-ups by tag follow tags changed at run time and keep creation order, whatever
// order the tags were given in.
TEST_F(Lifecycle, TagLookUpsFollowTagChangesInCreationOrder) {
  Object& a = world.create_object("A");
  Object& b = world.create_object("B");
  Object& c = world.create_object("C");
  // C is tagged before A on purpose: the result must still list A first.
  c.set_tag("Enemy");
  a.set_tag("Enemy");
  EXPECT_THAT(world.find_all_with_tag("Enemy"), ElementsAre(&a, &c));
  b.set_tag("Enemy");
  // A new tag must take the object out of the list of its old one.
  a.set_tag("Player");
  EXPECT_THAT(world.find_all_with_tag("Enemy"), ElementsAre(&b, &c));
  EXPECT_EQ(world.find_with_tag("Player"), &a);
  EXPECT_THAT(world.find_all_with_tag("Untagged"), IsEmpty());
  // With B inactive, the single look-up moves on to C, the next in creation order.
  b.set_active(false);
  EXPECT_EQ(world.find_with_tag("Enemy"), &c);
  b.set_active(true);
  // B leaves the results at once, before the step below frees it.
  world.destroy(b);
  EXPECT_THAT(world.find_all_with_tag("Enemy"), ElementsAre(&c));
  world.step(kDt);
  a.set_tag("Untagged");
  Object& d = world.create_object("D");
  d.set_tag("Enemy");
  EXPECT_THAT(world.find_all_with_tag("Enemy"), ElementsAre(&c, &d));
  EXPECT_THAT(world.find_all_with_tag("Untagged"), ElementsAre(&a));
  EXPECT_EQ(world.find_with_tag("Player"), nullptr);
}

TEST_F(Lifecycle, ServicesAreFoundByTheirTypeOrABaseFirstAddedFirstAndAfterLateAdditions) {
  // Asked before anything is added, so that a remembered "none" would show up as a failure after
  // the additions below.
  EXPECT_EQ(world.service<Speaker>(), nullptr);
  LoudSpeaker& loud = world.add_service<LoudSpeaker>();
  loud.id = 1;
  Speaker& plain = world.add_service<Speaker>();
  plain.id = 2;
  // The derived LoudSpeaker wins over the exact type Speaker because it was added first; an exact
  // match has no priority.
  EXPECT_EQ(world.service<Speaker>(), &loud) << "an absent answer is not kept past an addition";
  EXPECT_EQ(world.service<LoudSpeaker>(), &loud);
  EXPECT_EQ(world.service<Service>(), &loud);
  EXPECT_EQ(world.service<Lamp>(), nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(world.service<Speaker>()->id, 1) << "asked again";
  Lamp& lamp = world.add_service<Lamp>();
  EXPECT_EQ(world.service<Lamp>(), &lamp);
  EXPECT_EQ(world.service<Speaker>(), &loud);
  // Each world answers with its own services.
  World other;
  EXPECT_EQ(other.service<Speaker>(), nullptr);
  Speaker& theirs = other.add_service<Speaker>();
  EXPECT_EQ(other.service<Speaker>(), &theirs);
  EXPECT_EQ(world.service<Speaker>(), &loud);
}

TEST_F(Lifecycle, HandleOutlivesItsTargetAndComparesEmpty) {
  load(R"({"objects": [{"name": "A", "components": [{"type": "Quiet"}]}]})");
  Ref<Quiet> q = ref_to(*world.find("A")->get_component<Quiet>());
  // A handle to a derived type converts to one of its base and still compares equal. ref_cast goes
  // the other way and gives an empty handle when the target is of another type.
  Ref<Component> base = q;
  EXPECT_TRUE(base == q);
  EXPECT_TRUE(ref_cast<Quiet>(base));
  EXPECT_FALSE(ref_cast<Recorder>(base));
  // Destroys the component alone, not its object. After the step the memory is gone, yet the
  // handle can still be tested, and it equals one that never had a target.
  world.destroy(*world.find("A")->get_component<Quiet>());
  world.step(kDt);  // freed
  EXPECT_FALSE(q);
  EXPECT_TRUE(q == nullptr);
  EXPECT_TRUE(q == Ref<Quiet>());
}

}  // namespace
}  // namespace zx::test

namespace zx::test {
namespace {

// Overrides one per-frame hook only.
class LateOnly : public Component {
  ZX_COMPONENT(LateOnly)
 public:
  int lates = 0;
  void late_update() override { ++lates; }
};
void LateOnly::describe(Describe<LateOnly>&) {}

// Inherits every per-frame hook of the recorder.
class EchoRecorder : public Recorder {
  ZX_COMPONENT(EchoRecorder)
};
void EchoRecorder::describe(Describe<EchoRecorder>&) {}

// The world calls a per-frame hook only on components whose class overrides it, its own or
// inherited, and forgets them when they are destroyed.
TEST_F(Lifecycle, OnlyTheHooksAClassOverridesAreCalledEachFrame) {
  auto counts = [&] {
    return std::vector<size_t>{world.frame_hook_count(kHookUpdate),
                               world.frame_hook_count(kHookLateUpdate),
                               world.frame_hook_count(kHookFixedUpdate)};
  };
  // The counts are compared with this starting point rather than with zero, so the test doesn't
  // depend on what a new world already holds.
  const std::vector<size_t> none = counts();
  Object& o = world.create_object("O");
  o.add_component<Quiet>();
  EXPECT_EQ(counts(), none);
  auto* late = o.add_component<LateOnly>();
  EXPECT_EQ(counts(), (std::vector<size_t>{none[0], none[1] + 1, none[2]}));
  o.add_component<EchoRecorder>()->label = "echo";
  // EchoRecorder overrides nothing itself but inherits all three hooks, so each count rises by
  // one. The late count is two above the start because LateOnly is still there.
  EXPECT_EQ(counts(), (std::vector<size_t>{none[0] + 1, none[1] + 2, none[2] + 1}));
  journal().clear();
  world.step(kDt);
  EXPECT_EQ(late->lates, 1);
  EXPECT_THAT(journal_with(":update"), ElementsAre("O.echo:update"));
  EXPECT_THAT(journal_with(":late"), ElementsAre("O.echo:late"));
  world.destroy(o);
  // The counts are checked after a full step, when the destroyed components have been freed.
  world.step(kDt);
  EXPECT_EQ(counts(), none);
}

}  // namespace
}  // namespace zx::test
