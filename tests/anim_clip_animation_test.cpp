/*
 * Plays named clips on a ClipAnimation component in a world stepped at 60 frames a second, and
 * checks clip times, blend weights and end messages against counted frames. Clips come either from
 * code, through the fixture, or from a scene file that also names the clip to start with. End
 * messages are counted by the Quiet component on the same object.
 */
#include <gtest/gtest.h>

#include "platform/anim/anim_registration.h"
#include "platform/anim/animation.h"
#include "platform/anim/clip_animation.h"
#include "tests/test_components.h"

namespace zx::test {
namespace {

constexpr float kDt = 1.f / 60.f;

class ClipAnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    register_test_components();
    register_anim_components(registry());
    world.add_service<Animation>(world, content.dir());
  }
  // Clips must be in place before play is called, since it looks the name up among them. Each call
  // points quiet at the new object's counter, which starts from zero; the pointer is good only
  // until that object is destroyed.
  ClipAnimation& make(std::vector<AnimationClip> clips, std::string first = {}) {
    Object& o = world.create_object("Door");
    quiet = o.add_component<Quiet>();
    auto* c = o.add_component<ClipAnimation>();
    c->clips = std::move(clips);
    if (!first.empty()) c->play(first);
    return *c;
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) world.step(kDt);
  }
  TempContent content;
  World world;
  Quiet* quiet = nullptr;
};

TEST_F(ClipAnimationTest, CrossFadeBlendsWeightsThenStopsTheClipLeft) {
  ClipAnimation& c =
      make({{"walk", 1.f, WrapMode::Loop, ""}, {"run", 0.8f, WrapMode::Loop, ""}}, "walk");
  steps(30);
  EXPECT_TRUE(c.is_playing("walk"));
  EXPECT_FALSE(c.is_playing("run"));
  EXPECT_NEAR(c.time("walk"), 0.5f, 1e-4f);

  ASSERT_TRUE(c.cross_fade("run", 0.5f));
  // Half of the 30-frame fade, so both weights are 0.5. Walk has played 45 frames and run 15.
  steps(15);
  EXPECT_TRUE(c.is_playing("walk"));
  EXPECT_TRUE(c.is_playing("run"));
  EXPECT_NEAR(c.weight("walk"), 0.5f, 1e-4f);
  EXPECT_NEAR(c.weight("run"), 0.5f, 1e-4f);
  EXPECT_NEAR(c.time("walk"), 0.75f, 1e-4f);  // the clip left keeps playing while it fades
  EXPECT_NEAR(c.time("run"), 0.25f, 1e-4f);
  steps(15);
  EXPECT_FALSE(c.is_playing("walk"));
  EXPECT_FLOAT_EQ(c.weight("run"), 1.f);

  // Fading to the clip already playing keeps its place.
  c.cross_fade("run", 0.2f);
  // Run had played the 30 frames of the fade; a restart would give 1 / 60 here instead of 31 / 60.
  steps(1);
  EXPECT_NEAR(c.time("run"), 31.f / 60.f, 1e-4f);
  EXPECT_FLOAT_EQ(c.length("run"), 0.8f);
  EXPECT_FALSE(c.play("fly"));
  EXPECT_TRUE(world.log().contains("ClipAnimation on 'Door': no clip 'fly'"));
}

TEST_F(ClipAnimationTest, EndMessagesAndPlayingFollowTheWrapMode) {
  struct Case {
    WrapMode wrap;
    int ends_at_0_8s;
    bool playing;
    float time;
    int ends_at_1_2s;
  };
  // The clip lasts 0.5 s and is read after 48 frames, 0.8 s. Once has gone back to 0, Loop is 0.3
  // into its second pass, PingPong has come back from 0.5 to 0.2, and ClampForever stays at the
  // end. By 1.2 s, Loop and PingPong have passed a second end, at 1.0 s.
  const Case cases[] = {
      {WrapMode::Once, 1, false, 0.f, 1},
      {WrapMode::Loop, 1, true, 0.3f, 2},
      {WrapMode::PingPong, 1, true, 0.2f, 2},
      {WrapMode::ClampForever, 1, true, 0.5f, 1},
  };
  for (const Case& k : cases) {
    const auto mode = FieldCodec<WrapMode>::write(k.wrap).get<std::string>();
    ClipAnimation& c = make({{"open", 0.5f, k.wrap, "hit"}}, "open");
    steps(48);
    EXPECT_EQ(quiet->hits, k.ends_at_0_8s) << mode;
    EXPECT_EQ(c.is_playing("open"), k.playing) << mode;
    EXPECT_EQ(c.is_playing(), k.playing) << mode;
    EXPECT_NEAR(c.time("open"), k.time, 1e-4f) << mode;
    steps(24);
    EXPECT_EQ(quiet->hits, k.ends_at_1_2s) << mode;
    world.destroy(c.object());
  }
}

// The clip named in the scene starts during loading, before any step. Disabling the component
// keeps its place; deactivating the object stops it.
TEST_F(ClipAnimationTest, PlaysItsClipWhenEnabledAndStopsWhenSwitchedOff) {
  content.write("scenes/s.json", R"({"objects": [{"name": "Door", "components": [
      {"type": "ClipAnimation", "clip": "open",
       "clips": [{"name": "open", "length": 1, "wrap": "clamp_forever", "end_message": "hit"}]},
      {"type": "Quiet"}]}]})");
  world.set_scenes(std::make_unique<SceneManager>(world, content.dir()));
  ASSERT_TRUE(world.scenes().load_now("s"));
  auto* c = world.find("Door")->get_component<ClipAnimation>();
  EXPECT_TRUE(c->is_playing("open"));
  steps(30);

  c->set_enabled(false);  // frozen in place
  steps(30);
  EXPECT_NEAR(c->time("open"), 0.5f, 1e-4f);
  c->set_enabled(true);
  steps(30);
  EXPECT_NEAR(c->time("open"), 1.f, 1e-4f);
  // The clip reaches its end on the 60th running frame, the 30 disabled ones not counting, and
  // sends its message once.
  EXPECT_EQ(world.find("Door")->get_component<Quiet>()->hits, 1);

  c->object().set_active(false);
  EXPECT_FALSE(c->is_playing());
  c->object().set_active(true);  // enabled again with nothing playing: starts over
  EXPECT_TRUE(c->is_playing("open"));
  EXPECT_FLOAT_EQ(c->time("open"), 0.f);
}

}  // namespace
}  // namespace zx::test
