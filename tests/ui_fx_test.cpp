// Menu decorations: rotators, the release-date gate on buttons and the real-time countdown.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "ads/read_date.h"
#include "app/registration.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/core/world.h"
#include "platform/storage/profile_store.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "player/FPSPlayer.h"
#include "tests/game_test_support.h"
#include "ui_fx/MakeDisableAfterSomeTime.h"
#include "ui_fx/ObjectsEnablingOrDisabling.h"
#include "ui_fx/can_enable.h"
#include "ui_fx/diable_after.h"
#include "ui_fx/envDark.h"
#include "ui_fx/rotate.h"
#include "ui_fx/show_random_texts.h"
#include "ui_fx/sprite_switch.h"
#include "ui_fx/timer_counter.h"

namespace zx {
namespace {

// Each test builds its objects in a bare World with no scene, advances it with frames of a chosen
// length, and reads back what the components did to their objects, labels, log and sounds. Objects
// are mostly created inactive, given components and fields, and only then shown, because many of
// these effects begin when they are enabled. Pausing is done through the world's time scale, while
// the frame time passed to a step stands for real time. The date flag, the session and the player
// instance live outside the World and have to be put back by hand after use.
class UiFx : public ::testing::Test {
 protected:
  void SetUp() override { register_all_components(); }
  void TearDown() override {
    read_date::dev_release = false;
    test::reset_game_session();
  }
  void frames(int n, float dt) {
    for (int i = 0; i < n; ++i) w.step(dt);
  }
  // Compares whole lines, so a message that differs by one letter or names another object isn't
  // counted.
  int log_count(const std::string& line) {
    int n = 0;
    for (const auto& l : w.log().lines()) n += l.text == line;
    return n;
  }
  World w;
};

TEST_F(UiFx, RotatorsTurnPerFrameOrPerSecondAndReportAnUnknownAxis) {
  struct Case {
    const char* axis;
    float dt;
    glm::vec3 after_ten;  // degrees after ten frames at speed 10
  };
  // At speed 10 the y rows turn 10 degrees a frame, 100 after ten frames whatever dt is. The other
  // axes go by time: ten frames of 0.05 s are half a second, so 5 degrees, and ten of 0.1 s are a
  // full second, so 10.
  const Case cases[] = {
      {"y", 1.f / 60.f, {0, 100, 0}}, {"y", 1.f / 20.f, {0, 100, 0}},  // per frame at any rate
      {"x", 0.05f, {5, 0, 0}},        {"-x", 0.05f, {-5, 0, 0}},
      {"z", 0.1f, {0, 0, 10}},        {"-z", 0.1f, {0, 0, -10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.axis) + " " + std::to_string(c.dt));
    Object& o = w.create_object(std::string("Spinner ") + c.axis);
    o.add_component<rotate>()->rotate_along = c.axis;
    frames(10, c.dt);
    const glm::quat expected = glm::quat(glm::radians(c.after_ten));
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped before comparing.
    EXPECT_GT(std::abs(glm::dot(o.transform().local_rotation(), expected)), 0.9999f);
    o.set_active(false);
  }

  // The logged message ends with the object's name, which tells the two components apart: rotate
  // complains on each of the three frames, rotate1 stays silent about the same bad axis.
  const std::string line = "please! check your cordinate for rotating for Wheel";
  Object& wheel = w.create_object("Wheel");
  wheel.add_component<rotate>()->rotate_along = "w";
  Object& quiet = w.create_object("Quiet");
  quiet.add_component<rotate1>()->rotate_along = "w";
  frames(3, 1.f / 60.f);
  EXPECT_EQ(log_count(line), 3);
  EXPECT_EQ(log_count("please! check your cordinate for rotating for Quiet"), 0);

  Object& fast = w.create_object("Fast");
  fast.add_component<Rotate>();
  // A single frame keeps the angle at 90, well away from 180 degrees, where the sign of an Euler
  // angle becomes ambiguous.
  frames(1, 0.09f);  // 90 degrees about z
  EXPECT_NEAR(glm::degrees(glm::eulerAngles(fast.transform().local_rotation()).z), 90.f, 0.1f);
}

TEST_F(UiFx, ButtonsWaitForTheReleaseDateButTheLanguageButtonStays) {
  struct Case {
    bool released, without_date, language;
    bool shown;
  };
  // With no flag set the button is hidden; the other rows set one flag at a time, and each alone
  // is enough to keep it shown.
  const Case cases[] = {{false, false, false, false},
                        {false, true, false, true},
                        {false, false, true, true},
                        {true, false, false, true}};
  for (const Case& c : cases) {
    read_date::dev_release = c.released;
    Object& b = w.create_object("Button");
    // Kept inactive until both flags are set, so the gate can't decide on their default values.
    b.set_active(false);
    auto* gate = b.add_component<can_enable>();
    gate->can_show_without_date = c.without_date;
    gate->is_language_changer_button = c.language;
    b.set_active(true);
    frames(1, 1.f / 60.f);
    EXPECT_EQ(b.active_self(), c.shown);
    w.destroy(b);
  }
}

TEST_F(UiFx, CountdownRunsInRealTimeRoundedAndRestartsFromItsFullTime) {
  Object& bar = w.create_object("Countdown");
  bar.set_active(false);
  bar.add_component<Image>();
  Object& label = w.create_object("Label");
  // The label is an object of its own, so hiding the bar when time runs out doesn't hide the text.
  auto* text = label.add_component<Text>();
  auto* timer = bar.add_component<timer_counter>();
  timer->counter_text = ref_to(*text);
  w.time().set_time_scale(0.f);  // a paused game still counts down
  // The second round shows the same bar again without touching the timer, so it passes only if
  // running out leaves the full time ready for the next start.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    bar.set_active(true);
    // The test never adds a Button itself, so it has to come along with the other components.
    EXPECT_NE(bar.get_component<Button>(), nullptr);
    // The three readings pin down rounding to the nearest second: rounding down would show 4 at
    // 4.6, and rounding up would show 4 at 3.4.
    frames(1, 0.4f);  // 4.6 s left: shows 5
    EXPECT_EQ(text->text, "5");
    EXPECT_NEAR(bar.get_component<Image>()->fill_amount(), 4.6f / 5.f, 1e-3f);
    frames(1, 1.0f);  // 3.6 left: 4
    EXPECT_EQ(text->text, "4");
    frames(1, 0.2f);  // 3.4 left: 3
    EXPECT_EQ(text->text, "3");
    // 3.4 s less four seconds passes zero during the fourth frame; the two short frames after it
    // leave room for the bar to hide.
    frames(4, 1.0f);  // runs out
    frames(2, 0.1f);
    EXPECT_FALSE(bar.active_self());
    EXPECT_FLOAT_EQ(timer->total_time, 5.f);
  }
}

TEST_F(UiFx, TimedHidersCountRealOrGameTime) {
  Object& real = w.create_object("Real");
  real.set_active(false);
  real.add_component<MakeDisableAfterSomeTime>();
  Object& game = w.create_object("Game");
  game.set_active(false);
  game.add_component<diable_after>();
  w.time().set_time_scale(0.f);
  real.set_active(true);
  game.set_active(true);
  // 70 frames are about 1.17 s of real time, longer than the default delay of the real-time hider,
  // while no game time passes.
  frames(70, 1.f / 60.f);
  EXPECT_FALSE(real.active_self()) << "real time runs through a pause";
  EXPECT_TRUE(game.active_self()) << "game time stands still";
  w.time().set_time_scale(1.f);
  // The game-time hider starts from nothing here: 85 frames are 1.42 s, still too short, and ten
  // more make 1.58 s, so its default delay lies between the two.
  frames(85, 1.f / 60.f);
  EXPECT_TRUE(game.active_self());
  frames(10, 1.f / 60.f);
  EXPECT_FALSE(game.active_self());
}

TEST_F(UiFx, ShowingAPanelSwitchesItsObjectsAndHidingItReversesOnlyWhenAsked) {
  for (bool reverse : {false, true}) {
    SCOPED_TRACE(reverse);
    Object& on = w.create_object("On");
    on.set_active(false);
    Object& off = w.create_object("Off");
    Object& on2 = w.create_object("On2");
    on2.set_active(false);
    Object& off2 = w.create_object("Off2");
    Object& panel = w.create_object("Panel");
    panel.set_active(false);
    auto* c = panel.add_component<ObjectsEnablingOrDisabling>();
    c->EnableWithThis = on.ref();
    c->DisableWithThis = off.ref();
    // The second entry is an empty reference, which has to be skipped without disturbing the rest
    // of the list.
    c->EnableWithThisMultiple = {on2.ref(), {}};
    c->DisableWithThisMultiple = {off2.ref()};
    c->NeedOnDisable = reverse;
    panel.set_active(true);
    // No frame is stepped after showing or hiding the panel, so the switching has to happen within
    // set_active itself.
    EXPECT_TRUE(on.active_self());
    EXPECT_FALSE(off.active_self());
    EXPECT_TRUE(on2.active_self());
    EXPECT_FALSE(off2.active_self());
    panel.set_active(false);
    EXPECT_EQ(on.active_self(), !reverse);
    EXPECT_EQ(off.active_self(), reverse);
    EXPECT_EQ(on2.active_self(), !reverse);
    EXPECT_EQ(off2.active_self(), reverse);
    for (Object* o : {&on, &off, &on2, &off2, &panel}) w.destroy(*o);
    frames(1, 1.f / 60.f);
  }
}

TEST_F(UiFx, LowHealthLinesPlayOnceEachAndTheAlarmComesBelowFifteenPercent) {
  w.add_service<Audio>(w, std::filesystem::path(ZORVEX_SOURCE_CONTENT));
  Object& player = w.create_object("Player");
  auto* fps = player.add_component<FPSPlayer>();
  // The instance is static and would outlive this world, so the test sets it here and clears it at
  // the end.
  FPSPlayer::instance = ref_to(*fps);
  Object& bar = w.create_object("HealthBar");
  auto* fill = bar.add_component<Image>();
  Object& hud = w.create_object("LowHealth");
  auto* own = hud.add_component<Image>();
  // The image and the animator start switched off, so finding them on later proves that the alarm
  // did it.
  own->set_enabled(false);
  auto* source = hud.add_component<AudioSource>();
  source->play_on_awake = false;
  auto* anim = hud.add_component<Animator>();
  anim->set_enabled(false);
  auto* warn = hud.add_component<envDark>();
  warn->Percent_75 = ClipRef{"health_75"};
  warn->Percent_50 = ClipRef{"health_50"};
  warn->Percent_25 = ClipRef{"health_25"};
  warn->Percent_15 = ClipRef{"health_alarm"};
  warn->healthBar = ref_to(*fill);
  warn->_anim = ref_to(*anim);
  warn->_audio = ref_to(*source);
  auto heard = [&] {
    std::vector<std::string> out;
    for (const auto& p : w.service<Audio>()->plays()) out.push_back(p.clip);
    return out;
  };
  // Two frames at each level would expose a line that repeats while health stays put. The bar
  // passes 75, 50 and 25 % on the way down, and only the last value, 0.1, lies below 15 %.
  for (float h : {0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f}) {
    fill->set_fill_amount(h);
    frames(2, 1.f / 60.f);
  }
  // The alarm isn't among the recorded plays here; it shows up as the clip set on the source.
  EXPECT_EQ(heard(), (std::vector<std::string>{"health_75", "health_50", "health_25"}));
  EXPECT_TRUE(anim->enabled());
  EXPECT_TRUE(own->enabled());
  EXPECT_EQ(source->clip.name, "health_alarm");

  // Healing stops the alarm and lets the 50 % line be heard again.
  fill->set_fill_amount(0.6f);
  frames(1, 1.f / 60.f);
  EXPECT_FALSE(anim->enabled());
  EXPECT_FALSE(own->enabled());
  EXPECT_TRUE(source->clip.empty());
  // 0.6 was above the 50 % mark but still below 75 %, so only the 50 % line is heard again, making
  // four plays in all.
  fill->set_fill_amount(0.45f);
  frames(1, 1.f / 60.f);
  EXPECT_EQ(heard().back(), "health_50");
  EXPECT_EQ(heard().size(), 4u);
  FPSPlayer::instance.reset();
}

TEST_F(UiFx, ToggleButtonsShowTheirSettingAndRandomTextsPickAnEntry) {
  test::TempFolder dir("fx_");
  ProfileStore profile(dir / "p.db");
  w.set_profile(&profile);
  // A stored "yes" means switched off, hence the second sprite. The two settings differ so that
  // each message reveals which one it reads.
  profile.set_string("Sound", "yes");
  profile.set_string("Music", "no");
  Object& button = w.create_object("Sound");
  auto* image = button.add_component<Image>();
  auto* sw = button.add_component<sprite_switch>();
  sw->image_1 = SpriteRef{"on"};
  sw->image_2 = SpriteRef{"off"};
  frames(1, 1.f / 60.f);
  EXPECT_EQ(image->sprite.name, "off");
  button.send_message("sprite_swap");  // by the music setting
  EXPECT_EQ(image->sprite.name, "on");
  button.send_message("sprite_swap2");
  EXPECT_EQ(image->sprite.name, "off");

  std::set<std::string> seen;
  // If the entries are equally likely, 40 picks miss one of the three about three times in ten
  // million runs. An empty or unlisted text would also spoil the set.
  for (int i = 0; i < 40; ++i) {
    Object& tip = w.create_object("Tip");
    auto* text = tip.add_component<Text>();
    tip.add_component<show_random_texts>()->texts = {"a", "b", "c"};
    frames(1, 1.f / 60.f);
    seen.insert(text->text);
    w.destroy(tip);
  }
  EXPECT_EQ(seen, (std::set<std::string>{"a", "b", "c"}));
  // The profile is local to this test and is destroyed before the world, so the world has to let
  // go of it first.
  w.set_profile(nullptr);
}

}  // namespace
}  // namespace zx
