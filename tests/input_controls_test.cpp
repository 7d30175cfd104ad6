/*
 * Drives an on-screen stick, look pad and fire button with injected touches, and checks the axes
 * and buttons that game code would read. The scene is written to a temporary folder as JSON and
 * loaded through a SceneManager, so the controls are built from data rather than by hand. Each
 * test injects touches into Input, steps the World so that the controls can turn them into axis
 * and button values, then reads those back from the same Input. Touches and their effects are
 * frames apart, so the number of steps between injecting and checking matters.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/input/input_registration.h"
#include "platform/input/joystick.h"
#include "platform/input/touch_button.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/ui_events.h"
#include "platform/ui/ui_registration.h"

namespace zx {
namespace {

namespace fs = std::filesystem;

// Stick: 200x200 around (200, 200) with a knob. Look: the right half. Fire: 100x100 in the
// bottom-right corner, over the look area.
constexpr const char* kScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Stick", "components": [
      {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [0, 0],
       "anchored_position": [200, 200], "size_delta": [200, 200]},
      {"type": "Image", "color": [1, 1, 1, 0]},
      {"type": "Joystick", "radius": 100, "dead_zone": 0.2, "handle": "Canvas/Stick/Knob"}],
     "children": [{"name": "Knob", "components": [
       {"type": "RectTransform", "size_delta": [60, 60]}, {"type": "Image"}]}]},
    {"name": "Look", "components": [
      {"type": "RectTransform", "anchor_min": [0.5, 0], "anchor_max": [1, 1], "size_delta": [0, 0]},
      {"type": "Image", "color": [1, 1, 1, 0]},
      {"type": "TouchPad", "sensitivity": 0.5}]},
    {"name": "Fire", "components": [
      {"type": "RectTransform", "anchor_min": [1, 0], "anchor_max": [1, 0], "pivot": [1, 0],
       "anchored_position": [-20, 20], "size_delta": [100, 100]},
      {"type": "Image"},
      {"type": "TouchButton", "button": "Fire1"}]}]}
]})";

// Holds one World with its Input and UiEvents services and the loaded scene. The tests change this
// state as they go, so later checks in a test depend on which fingers are still down.
class InputControlsTest : public ::testing::Test {
 public:
  void SetUp() override {
    register_ui_components(registry());
    register_input_components(registry());
    std::string pattern = (fs::path(::testing::TempDir()) / "input_controls_XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so the folder's real name can only be copied to dir_
    // afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::create_directories(dir_ / "scenes");
    // The temporary stream closes at the end of this statement, so the whole scene is on disk
    // before load_now reads it.
    std::ofstream(dir_ / "scenes" / "pad.json") << kScene;
    w.set_scenes(std::make_unique<SceneManager>(w, dir_));
    ASSERT_TRUE(w.scenes().load_now("pad"));
    ASSERT_TRUE(w.log().lines().empty()) << w.log().lines()[0].text;
    stick = w.find("Canvas/Stick")->get_component<Joystick>();
    knob = w.find("Canvas/Stick/Knob")->get_component<RectTransform>();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Frame n handles the touches, frame n + 1 reads what the controls fed.
  void settle() {
    w.step(1.f / 60);
    w.step(1.f / 60);
  }
  glm::vec2 axes(const char* x, const char* y) { return {input.get_axis(x), input.get_axis(y)}; }
  glm::vec2 move() { return axes("Horizontal", "Vertical"); }
  glm::vec2 look() { return axes("Mouse X", "Mouse Y"); }

  fs::path dir_;
  // Must stay declared before input and ui: members are initialized in declaration order, and both
  // initializers call into w.
  World w;
  Input& input = w.add_service<Input>(w);
  UiEvents& ui = w.add_service<UiEvents>(w);
  Joystick* stick = nullptr;
  RectTransform* knob = nullptr;
};

// Compares each component within 1e-4, as dead-zone and scale arithmetic rarely lands on exact
// floats.
void expect_near(glm::vec2 got, glm::vec2 want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
}

TEST_F(InputControlsTest, JoystickFeedsAxesFromTheDragAndCentresOnRelease) {
  // One drag from down to to: value is the expected axis pair, knob the handle's offset from
  // centre in canvas units. The two differ by the dead zone: at (10, 10) the length is about 14 of
  // 100, so the axes read 0 while the knob still moves.
  struct Case {
    const char* name;
    Joystick::Mode mode;
    glm::vec2 screen;
    glm::vec2 down, to;
    glm::vec2 value, knob;
  };
  const Joystick::Mode fixed = Joystick::Mode::Fixed;
  // At this size one pixel is one canvas unit. At 2560x1440 a 100 pixel drag is 50 units, hence
  // the same 0.375.
  const glm::vec2 hd{1280, 720};
  // Dead zone 0.2: half way out reads (0.5 - 0.2) / 0.8 = 0.375.
  const Case cases[] = {
      {"half way right", fixed, hd, {200, 200}, {250, 200}, {0.375f, 0}, {50, 0}},
      {"inside the dead zone", fixed, hd, {200, 200}, {210, 210}, {0, 0}, {10, 10}},
      {"beyond the rim, off the stick", fixed, hd, {200, 200}, {200, -100}, {0, -1}, {0, -100}},
      {"diagonal at the rim", fixed, hd, {200, 200}, {260, 280}, {0.6f, 0.8f}, {60, 80}},
      {"pressed off centre", fixed, hd, {280, 200}, {280, 200}, {0.75f, 0}, {80, 0}},
      {"dynamic: centred where the finger went down",
       Joystick::Mode::Dynamic,
       hd,
       {150, 150},
       {200, 150},
       {0.375f, 0},
       {50, 0}},
      {"a doubled screen doubles the radius",
       fixed,
       {2560, 1440},
       {400, 400},
       {500, 400},
       {0.375f, 0},
       {50, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stick->mode = c.mode;
    ui.set_screen_size(c.screen);
    input.touch_begin(1, c.down.x, c.down.y);
    // The press gets a frame of its own, so the move that follows is handled with the stick
    // already held.
    w.step(1.f / 60);
    input.touch_move(1, c.to.x, c.to.y);
    settle();
    EXPECT_TRUE(stick->held());
    expect_near(move(), c.value);
    expect_near(stick->value(), c.value);
    expect_near(knob->anchored_position, c.knob);
    // Releasing also resets the stick for the next case, which reuses the same finger and
    // component.
    input.touch_end(1, c.to.x, c.to.y);
    settle();
    EXPECT_FALSE(stick->held());
    expect_near(move(), {0, 0});
    expect_near(knob->anchored_position, {0, 0});
  }
}

TEST_F(InputControlsTest, OneThumbSteersWhileTheOtherLooks) {
  input.touch_begin(1, 200, 200);  // stick
  input.touch_begin(2, 900, 400);  // look pad
  w.step(1.f / 60);
  input.touch_move(1, 250, 200);
  input.touch_move(2, 950, 380);  // the move that begins the drag counts from the press
  settle();
  // The look pad moved by (50, -20), which at 0.5 gives (25, -10).
  expect_near(move(), {0.375f, 0});
  expect_near(look(), {25, -10});  // sensitivity 0.5 per canvas unit

  // A third finger landing on the held stick does not take it over.
  input.touch_begin(3, 200, 280);
  settle();
  input.touch_end(3, 200, 280);
  settle();
  // Had finger 3 taken over, 80 units above the centre would read (0, 0.75).
  expect_near(move(), {0.375f, 0});
  EXPECT_TRUE(stick->held());

  input.touch_move(2, 960, 380);
  settle();
  // Only the 10 units since the last move count, giving 5, not the whole drag from the press.
  expect_near(look(), {5, 0});
  expect_near(move(), {0.375f, 0});

  // The stick's thumb wandering over the look pad still steers and never looks.
  input.touch_move(1, 900, 200);
  settle();
  // The thumb is 700 units from the centre, so the value is clamped to the rim.
  expect_near(move(), {1, 0});
  expect_near(look(), {0, 0});

  input.touch_end(2, 960, 380);
  settle();
  EXPECT_TRUE(stick->held());
  expect_near(move(), {1, 0});
  input.touch_end(1, 900, 200);
  settle();
  expect_near(move(), {0, 0});
}

TEST_F(InputControlsTest, TouchButtonHoldsItsButtonWhileAFingerStaysDown) {
  auto* fire = w.find("Canvas/Fire")->get_component<TouchButton>();
  input.touch_begin(3, 1210, 70);
  settle();
  EXPECT_TRUE(input.get_button("Fire1"));
  EXPECT_TRUE(input.get_button_down("Fire1"));
  // The button stays held, but the down edge lasts a single frame.
  w.step(1.f / 60);
  EXPECT_TRUE(input.get_button("Fire1"));
  EXPECT_FALSE(input.get_button_down("Fire1"));

  // Sliding off onto the look pad keeps firing and does not look.
  input.touch_move(3, 700, 400);
  settle();
  EXPECT_TRUE(input.get_button("Fire1"));
  // (700, 400) lies inside the look pad, yet the finger still belongs to the button it pressed.
  expect_near(look(), {0, 0});

  // A second finger on the button: it is let go with the last of them.
  input.touch_begin(4, 1200, 60);
  w.step(1.f / 60);
  input.touch_end(3, 700, 400);
  settle();
  EXPECT_TRUE(fire->held());
  EXPECT_TRUE(input.get_button("Fire1"));
  input.touch_end(4, 1200, 60);
  settle();
  EXPECT_FALSE(input.get_button("Fire1"));
  EXPECT_TRUE(input.get_button_up("Fire1"));

  // Disabling it while held lets go at once.
  input.touch_begin(5, 1210, 70);
  settle();
  // Finger 5 is still down here, so the release has to come from the disabling and not from a
  // lifted touch.
  fire->set_enabled(false);
  settle();
  EXPECT_FALSE(input.get_button("Fire1"));
  input.touch_end(5, 1210, 70);
  settle();
}

}  // namespace
}  // namespace zx
