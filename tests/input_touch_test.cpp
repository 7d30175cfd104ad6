#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/input/input.h"

namespace zx {
namespace {

using P = TouchPhase;

class InputTouchTest : public ::testing::Test {
 public:
  void step(float dt = 1.f / 60) { w.step(dt); }
  // Phase of the finger's touch as the last frame read it, or Canceled when it has none.
  std::vector<P> phases() {
    std::vector<P> out;
    for (const Touch& t : input.touches()) out.push_back(t.phase);
    return out;
  }

  World w;
  Input& input = w.add_service<Input>(w);
};

TEST_F(InputTouchTest, TouchPhasesAdvanceFrameByFrame) {
  struct Frame {
    std::function<void(Input&)> inject;  // between the previous step and this one
    std::vector<P> read;                 // during this step
    glm::vec2 delta;                     // of the first touch
  };
  auto nothing = [](Input&) {};
  const Frame frames[] = {
      {[](Input& i) { i.touch_begin(3, 100, 100); }, {P::Began}, {0, 0}},
      {nothing, {P::Stationary}, {0, 0}},
      {[](Input& i) {
         i.touch_move(3, 110, 100);
         i.touch_move(3, 115, 90);  // moves within one frame add up
       },
       {P::Moved},
       {15, -10}},
      {nothing, {P::Stationary}, {0, 0}},
      {[](Input& i) { i.touch_begin(4, 500, 500); }, {P::Stationary, P::Began}, {0, 0}},
      {[](Input& i) { i.touch_end(3, 115, 90); }, {P::Ended, P::Stationary}, {0, 0}},
      {nothing, {P::Stationary}, {0, 0}},
      {[](Input& i) { i.touch_cancel(4); }, {P::Canceled}, {0, 0}},
      {nothing, {}, {0, 0}},
      // Down and up between two frames: the press still reads Began once.
      {[](Input& i) {
         i.touch_begin(5, 10, 10);
         i.touch_end(5, 20, 10);
       },
       {P::Began},
       {0, 0}},
      {nothing, {P::Ended}, {10, 0}},
      {nothing, {}, {0, 0}},
      // Down again while down: the old touch is canceled before the new one begins.
      {[](Input& i) { i.touch_begin(6, 10, 10); }, {P::Began}, {0, 0}},
      {[](Input& i) { i.touch_begin(6, 300, 300); }, {P::Canceled}, {0, 0}},
      {nothing, {P::Began}, {0, 0}},
  };
  int n = 0;
  for (const Frame& f : frames) {
    SCOPED_TRACE("frame " + std::to_string(n++));
    const int before = input.touch_count();
    f.inject(input);
    EXPECT_EQ(input.touch_count(), before);  // nothing shows before the next frame
    step();
    EXPECT_EQ(phases(), f.read);
    if (!f.read.empty()) {
      EXPECT_EQ(input.get_touch(0).delta, f.delta);
    }
  }
  Touch t;
  ASSERT_TRUE(input.find_touch(6, t));
  EXPECT_EQ(t.position, glm::vec2(300, 300));
  EXPECT_EQ(input.get_touch(5).finger_id, -1);
  EXPECT_FALSE(input.touch_move(9, 1, 1));  // never went down
  EXPECT_FALSE(input.touch_end(9, 1, 1));
}

TEST_F(InputTouchTest, QuickTapsAtOnePlaceCountUp) {
  struct Tap {
    glm::vec2 at;
    float wait;  // seconds of frames before it
    int count;
  };
  const Tap taps[] = {{{100, 100}, 0.f, 1},
                      {{105, 100}, 0.1f, 2},
                      {{100, 95}, 0.1f, 3},
                      {{100, 100}, 0.5f, 1},
                      {{300, 100}, 0.1f, 1}};
  for (const Tap& tap : taps) {
    for (float waited = 0.f; waited < tap.wait; waited += 0.05f) step(0.05f);
    input.touch_begin(1, tap.at.x, tap.at.y);
    step();
    EXPECT_EQ(input.get_touch(0).tap_count, tap.count) << tap.at.x << " after " << tap.wait;
    input.touch_end(1, tap.at.x, tap.at.y);
    step();
  }
}

TEST_F(InputTouchTest, ButtonsReportTheFrameTheyWentDownAndUp) {
  struct Frame {
    std::vector<bool> inject;  // set_button calls before the frame
    bool held, down, up;
  };
  const Frame frames[] = {
      {{true}, true, true, false},
      {{}, true, false, false},
      {{true}, true, false, false},
      {{false}, false, false, true},
      {{}, false, false, false},
      {{true, false}, false, true, true},  // a press between two frames is still seen
  };
  for (const char* name : {"Fire1", "Reload"}) {  // predefined, and made on first set
    EXPECT_FALSE(input.get_button(name));
    int n = 0;
    for (const Frame& f : frames) {
      SCOPED_TRACE(std::string(name) + " frame " + std::to_string(n++));
      for (bool down : f.inject) input.set_button(name, down);
      step();
      EXPECT_EQ(input.get_button(name), f.held);
      EXPECT_EQ(input.get_button_down(name), f.down);
      EXPECT_EQ(input.get_button_up(name), f.up);
    }
  }
  EXPECT_FALSE(input.get_button_down("Jump"));
}

TEST_F(InputTouchTest, AxesHoldOrLastOneFrameAndCanBeSmoothed) {
  input.set_axis("Horizontal", 0.5f);
  input.add_axis("Mouse X", 2.f);
  input.add_axis("Mouse X", 3.f);
  EXPECT_EQ(input.get_axis("Horizontal"), 0.f);
  step();
  EXPECT_EQ(input.get_axis("Horizontal"), 0.5f);
  EXPECT_EQ(input.get_axis("Mouse X"), 5.f);
  step();
  EXPECT_EQ(input.get_axis("Horizontal"), 0.5f);  // held
  EXPECT_EQ(input.get_axis("Mouse X"), 0.f);      // motion lasts one frame
  EXPECT_EQ(input.get_axis("Never set"), 0.f);

  // Smoothed: rises at 2/s, falls at 4/s; the raw value jumps.
  input.configure_axis("Throttle", {2.f, 4.f, false});
  input.set_axis("Throttle", 1.f);
  const float rising[] = {0.2f, 0.4f, 0.6f};
  for (float expected : rising) {
    step(0.1f);
    EXPECT_NEAR(input.get_axis("Throttle"), expected, 1e-5f);
    EXPECT_EQ(input.get_axis_raw("Throttle"), 1.f);
  }
  input.set_axis("Throttle", 0.f);
  step(0.1f);
  EXPECT_NEAR(input.get_axis("Throttle"), 0.2f, 1e-5f);
  step(0.1f);
  EXPECT_EQ(input.get_axis("Throttle"), 0.f);
}

TEST_F(InputTouchTest, TheMouseCanStandInForTouchZero) {
  input.set_mouse_position(50, 60);
  input.set_mouse_button(0, true);
  step();
  EXPECT_EQ(input.touch_count(), 0);  // off unless asked
  EXPECT_TRUE(input.get_mouse_button_down(0));
  EXPECT_EQ(input.mouse_position(), glm::vec2(50, 60));
  input.set_mouse_button(0, false);
  step();
  EXPECT_TRUE(input.get_mouse_button_up(0));

  input.mouse_as_touch = true;
  input.set_mouse_button(0, true);
  step();
  ASSERT_EQ(input.touch_count(), 1);
  EXPECT_EQ(input.get_touch(0).finger_id, Input::kMouseFinger);
  EXPECT_EQ(input.get_touch(0).position, glm::vec2(50, 60));
  input.set_mouse_position(80, 60);
  step();
  EXPECT_EQ(input.get_touch(0).phase, P::Moved);
  EXPECT_EQ(input.get_touch(0).delta, glm::vec2(30, 0));
  input.set_mouse_button(1, true);  // only the left button touches
  input.set_mouse_button(0, false);
  step();
  EXPECT_EQ(phases(), std::vector<P>{P::Ended});
  EXPECT_TRUE(input.get_mouse_button(1));
}

}  // namespace
}  // namespace zx
