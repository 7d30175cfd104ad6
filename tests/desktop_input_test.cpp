/*
 * Checks that SDL events become the touches, axes, buttons and mouse position the game reads.
 * Small builders make events by hand, `SdlInput::handle` takes them with the drawable size, and
 * the results are read from the `Input` service of the same world. The order matters: a frame's
 * events come first, then `begin_frame`, then the world's step, and only then are values read.
 * State carries over from frame to frame, so later checks in a test depend on what earlier ones
 * left held. One test swaps the game's key map for broken ones and expects a logged error and
 * working default controls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/engine.h"
#include "platform/core/world.h"
#include "platform/input/desktop/sdl_input.h"
#include "platform/input/input.h"
#include "tests/test_components.h"

namespace zx::test {
namespace {

constexpr float kDt = 1.f / 60;
// The size passed with each event. Input positions count from the bottom, so an expected y is 720
// minus the distance from the top.
const glm::ivec2 kPixels{1280, 720};

// Fills in the key code but no scancode, which stays 0. `repeat` marks the extra key-down events a
// held key produces.
SDL_Event key(SDL_Keycode k, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat;
  e.key.keysym.sym = k;
  return e;
}

// Position is in window units, not pixels. `which` is 0 for a plain mouse; `SDL_TOUCH_MOUSEID`
// marks clicks SDL makes up from a touch screen.
SDL_Event mouse_button(int button, bool down, int x, int y, uint32_t which = 0) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = static_cast<uint8_t>(button);
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  e.button.which = which;
  return e;
}

// Position and travel are set separately and need not agree: mouse look is tested by travel alone,
// with the position left at 0, 0.
SDL_Event motion(int x, int y, int xrel, int yrel) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.xrel = xrel;
  e.motion.yrel = yrel;
  return e;
}

SDL_Event wheel(int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = y;
  return e;
}

// `x` and `y` are fractions of the window from its top-left corner, 0 to 1, so the window's size
// in mouse units plays no part.
SDL_Event finger(uint32_t type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// `w` and `h` matter for size events; a focus event leaves them 0.
SDL_Event window(uint8_t event, int w = 0, int h = 0) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  e.window.data1 = w;
  e.window.data2 = h;
  return e;
}

// Sticks run from -32768 to 32767, triggers from 0 to 32767. `pad` is the id that later ties a
// removal event to what this controller held.
SDL_Event pad_axis(SDL_JoystickID pad, SDL_GameControllerAxis axis, int16_t value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = pad;
  e.caxis.axis = static_cast<uint8_t>(axis);
  e.caxis.value = value;
  return e;
}

// Leaves `cbutton.state` at 0 for presses too, so the event type alone tells a press from a
// release.
SDL_Event pad_button(SDL_JoystickID pad, SDL_GameControllerButton button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.which = pad;
  e.cbutton.button = static_cast<uint8_t>(button);
  return e;
}

// Gives each test a fresh world with its own `Input`. Tests build their `SdlInput` as a local, so
// it is destroyed before the world it refers to.
class DesktopInput : public ::testing::Test {
 protected:
  // The game's own key map.
  std::filesystem::path game_keys() const { return default_content_dir() / "input/desktop.json"; }

  // Events take effect as they are handled, so something like `mouse_look()` can be checked before
  // the next frame.
  void feed(SdlInput& in, std::initializer_list<SDL_Event> events) {
    for (const SDL_Event& e : events) in.handle(e, kPixels);
  }
  // A desktop frame: events already handled, then begin_frame and the world's step.
  void frame(SdlInput& in) {
    in.begin_frame();
    world.step(kDt);
  }
  // Returns a copy of the current list; call it again after each frame.
  std::vector<Touch> touches() { return input.touches(); }

  // Must be declared before `input`, whose initialiser uses it: members are built in the order
  // they are declared.
  World world;
  Input& input = world.add_service<Input>(world);
  TempContent content;
};

TEST_F(DesktopInput, MouseAndFingersBecomeTouchesInDrawablePixelsFromTheBottom) {
  SdlInput in(world, game_keys());
  // A high-density screen: the window is 640x360 in mouse units, 1280x720 pixels.
  feed(in, {window(SDL_WINDOWEVENT_SIZE_CHANGED, 640, 360),
            mouse_button(SDL_BUTTON_LEFT, true, 100, 50)});
  frame(in);
  ASSERT_EQ(touches().size(), 1u);
  EXPECT_EQ(touches()[0].finger_id, Input::kMouseFinger);
  EXPECT_EQ(touches()[0].phase, TouchPhase::Began);
  // The scale is 1280 / 640 = 2: x is 100 * 2 = 200, and 50 * 2 = 100 from the top is 720 - 100 =
  // 620 from the bottom.
  EXPECT_EQ(touches()[0].position, glm::vec2(200, 620));
  EXPECT_EQ(input.mouse_position(), glm::vec2(200, 620));

  feed(in, {motion(110, 60, 10, 10), finger(SDL_FINGERDOWN, 77, 0.25f, 0.25f),
            finger(SDL_FINGERDOWN, 78, 1.f, 1.f)});
  frame(in);
  ASSERT_EQ(touches().size(), 3u);
  EXPECT_EQ(touches()[0].phase, TouchPhase::Moved);
  EXPECT_EQ(touches()[0].position, glm::vec2(220, 600));
  // SDL's own ids, 77 and 78, are replaced by small numbers counted from 1.
  EXPECT_EQ(touches()[1].finger_id, 1);
  // 0.25 * 1280 = 320, and 720 - 0.25 * 720 = 540.
  EXPECT_EQ(touches()[1].position, glm::vec2(320, 540));
  EXPECT_EQ(touches()[2].finger_id, 2);
  EXPECT_EQ(touches()[2].position, glm::vec2(1280, 0));

  // The touch screen's copies of its fingers as mouse clicks are not pressed twice.
  feed(in, {mouse_button(SDL_BUTTON_LEFT, false, 110, 60), finger(SDL_FINGERUP, 77, 0.5f, 0.5f),
            mouse_button(SDL_BUTTON_LEFT, true, 5, 5, SDL_TOUCH_MOUSEID)});
  frame(in);
  // Lifted touches stay in the list for the frame that reports their end, and the made-up click
  // adds no fourth.
  ASSERT_EQ(touches().size(), 3u);
  EXPECT_EQ(touches()[0].phase, TouchPhase::Ended);
  EXPECT_EQ(touches()[1].phase, TouchPhase::Ended);
  EXPECT_EQ(touches()[1].position, glm::vec2(640, 360));
  // Finger 78 sent nothing this frame, yet it is still down and so still listed.
  EXPECT_EQ(touches()[2].phase, TouchPhase::Stationary);

  // A lifted finger's number is free again.
  feed(in, {finger(SDL_FINGERDOWN, 90, 0.f, 0.f)});
  frame(in);
  // Only finger 78 is left from before, as number 2, and the new finger comes after it with number
  // 1: the list is not sorted by number.
  ASSERT_EQ(touches().size(), 2u);
  EXPECT_EQ(touches()[1].finger_id, 1);
}

TEST_F(DesktopInput, KeysDriveTheKeyMapsAxesAndButtons) {
  SdlInput in(world, game_keys());
  struct Step {
    std::vector<SDL_Event> events;
    float horizontal, vertical;
    std::vector<const char*> held;     // buttons down this frame
    std::vector<const char*> pressed;  // buttons that went down this frame
  };
  // Each step builds on the keys still held from the steps before. In the fourth, A and W come up
  // while D is down since the third, so horizontal goes from 0 to 1, and Down turns vertical to
  // -1.
  const Step steps[] = {
      {{key(SDLK_w, true)}, 0.f, 1.f, {}, {}},
      {{key(SDLK_a, true), key(SDLK_w, true, true)}, -1.f, 1.f, {}, {}},
      {{key(SDLK_d, true)}, 0.f, 1.f, {}, {}},  // both ways cancel out
      {{key(SDLK_a, false), key(SDLK_w, false), key(SDLK_DOWN, true)}, 1.f, -1.f, {}, {}},
      {{key(SDLK_SPACE, true), key(SDLK_LSHIFT, true)},
       1.f,
       -1.f,
       {"Jump", "Sprint"},
       {"Jump", "Sprint"}},
      {{key(SDLK_SPACE, true, true)}, 1.f, -1.f, {"Jump", "Sprint"}, {}},  // repeats press nothing
      {{key(SDLK_SPACE, false), key(SDLK_ESCAPE, true), key(SDLK_r, true)},
       1.f,
       -1.f,
       {"Sprint", "Pause", "Reload"},
       {"Pause", "Reload"}},
      {{key(SDLK_d, false), key(SDLK_DOWN, false), key(SDLK_LSHIFT, false), key(SDLK_ESCAPE, false),
        key(SDLK_r, false)},
       0.f,
       0.f,
       {},
       {}},
  };
  // No step expects Fire1 or Crouch; they are here to catch buttons pressed by the wrong key.
  const char* buttons[] = {"Jump", "Sprint", "Pause", "Reload", "Fire1", "Crouch"};
  int n = 0;
  for (const Step& s : steps) {
    for (const SDL_Event& e : s.events) in.handle(e, kPixels);
    frame(in);
    ++n;
    // Compared exactly: a key moves its axis to the full value within the same frame, with no
    // easing.
    EXPECT_EQ(input.get_axis("Horizontal"), s.horizontal) << "step " << n;
    EXPECT_EQ(input.get_axis("Vertical"), s.vertical) << "step " << n;
    for (const char* b : buttons) {
      // The `std::string` makes this compare text; two `const char*` would compare addresses.
      const bool held = std::find(s.held.begin(), s.held.end(), std::string(b)) != s.held.end();
      const bool pressed =
          std::find(s.pressed.begin(), s.pressed.end(), std::string(b)) != s.pressed.end();
      EXPECT_EQ(input.get_button(b), held) << b << " step " << n;
      EXPECT_EQ(input.get_button_down(b), pressed) << b << " step " << n;
    }
  }

  // Keys let go of while the window had no focus come up at once.
  feed(in, {key(SDLK_w, true), key(SDLK_c, true)});
  frame(in);
  EXPECT_TRUE(input.get_button("Crouch"));
  // No key-up events are fed for W and C, so the loss of focus alone has to release them.
  feed(in, {window(SDL_WINDOWEVENT_FOCUS_LOST)});
  frame(in);
  EXPECT_FALSE(input.get_button("Crouch"));
  EXPECT_EQ(input.get_axis("Vertical"), 0.f);
}

TEST_F(DesktopInput, MouseLookCapturesTheMouseForTheLookAxesAndFire) {
  SdlInput in(world, game_keys());
  feed(in, {mouse_button(SDL_BUTTON_LEFT, true, 10, 10)});
  frame(in);
  ASSERT_EQ(touches().size(), 1u);

  // Holding the right button: the finger the left button was lifts, the mouse looks.
  feed(in,
       {mouse_button(SDL_BUTTON_RIGHT, true, 10, 10), motion(0, 0, 10, -4), motion(0, 0, 2, 0)});
  // The look starts while the event is handled, before any frame, so the motion events fed with it
  // already count as look travel.
  EXPECT_TRUE(in.mouse_look());
  frame(in);
  // Canceled rather than Ended, as the left button was never let go. The touch stays listed for
  // this one frame.
  EXPECT_EQ(touches()[0].phase, TouchPhase::Canceled);
  // The frame's travel adds up: (10 + 2) * 0.15 = 1.8.
  EXPECT_NEAR(input.get_axis_raw("Mouse X"), 12 * 0.15f, 1e-5f);
  EXPECT_NEAR(input.get_axis_raw("Mouse Y"), 4 * 0.15f, 1e-5f);  // up is positive
  EXPECT_FALSE(input.get_button("Fire1"));  // the left button was already down as a finger

  feed(in, {mouse_button(SDL_BUTTON_LEFT, false, 0, 0), mouse_button(SDL_BUTTON_LEFT, true, 0, 0)});
  frame(in);
  // A release and a press within one frame still count as a new press, and during the look it goes
  // to Fire1 instead of making a touch.
  EXPECT_TRUE(input.get_button_down("Fire1"));
  EXPECT_TRUE(touches().empty());
  EXPECT_EQ(input.get_axis_raw("Mouse X"), 0.f);  // travel counts for its frame only

  // Letting go of the right button ends the look and lets go of fire.
  feed(in, {mouse_button(SDL_BUTTON_RIGHT, false, 0, 0), motion(50, 50, 40, 0)});
  EXPECT_FALSE(in.mouse_look());
  frame(in);
  // The left button is still down here; the end of the look is what releases Fire1.
  EXPECT_FALSE(input.get_button("Fire1"));
  EXPECT_EQ(input.get_axis_raw("Mouse X"), 0.f);
  // The motion came after the look ended, so it moves the pointer and adds no look travel. No
  // window size was fed in this test, so mouse units equal pixels.
  EXPECT_EQ(input.mouse_position(), glm::vec2(50, 720 - 50));

  // The toggle key keeps it on without a held button.
  feed(in, {key(SDLK_TAB, true), key(SDLK_TAB, false), motion(0, 0, -20, 0)});
  frame(in);
  EXPECT_TRUE(in.mouse_look());
  // Pressing Tab switched the look on and letting it go changed nothing: -20 * 0.15 = -3.
  EXPECT_NEAR(input.get_axis_raw("Mouse X"), -3.f, 1e-5f);
  feed(in, {key(SDLK_TAB, true)});
  EXPECT_FALSE(in.mouse_look());
}

TEST_F(DesktopInput, WheelClicksPressForOneFrame) {
  SdlInput in(world, game_keys());
  feed(in, {wheel(1)});
  frame(in);
  EXPECT_TRUE(input.get_button_down("PrevWeapon"));
  EXPECT_FALSE(input.get_button("NextWeapon"));
  // A frame without wheel events. The wheel has no release event, so the press has to end by
  // itself.
  frame(in);
  EXPECT_FALSE(input.get_button("PrevWeapon"));
  feed(in, {wheel(-2)});
  frame(in);
  EXPECT_TRUE(input.get_button_down("NextWeapon"));
}

TEST_F(DesktopInput, GameControllersDriveSticksTriggersAndButtons) {
  SdlInput in(world, game_keys());
  frame(in);                                                 // a frame time for the look stick
  feed(in, {pad_axis(3, SDL_CONTROLLER_AXIS_LEFTX, 3000)});  // inside the dead zone
  frame(in);
  // 3000 / 32767 is about 0.09, below the dead zone of 0.2.
  EXPECT_EQ(input.get_axis("Horizontal"), 0.f);

  feed(in, {pad_axis(3, SDL_CONTROLLER_AXIS_LEFTX, 32767),
            pad_axis(3, SDL_CONTROLLER_AXIS_LEFTY, -32768),
            pad_axis(3, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000),
            pad_button(3, SDL_CONTROLLER_BUTTON_A, true),
            pad_axis(3, SDL_CONTROLLER_AXIS_RIGHTX, 32767)});
  frame(in);
  EXPECT_EQ(input.get_axis("Horizontal"), 1.f);
  EXPECT_EQ(input.get_axis("Vertical"), 1.f);  // stick pushed away from the player: forward
  // The trigger is an axis used as a button: 30000 of 32767, about 0.92, counts as pressed.
  EXPECT_TRUE(input.get_button_down("Fire1"));
  EXPECT_TRUE(input.get_button_down("Jump"));
  // The look stick turns at its speed whatever the frame rate: 120 a second here.
  EXPECT_NEAR(input.get_axis_raw("Mouse X"), 120.f * kDt, 1e-4f);
  // No new events: a stick held still keeps turning the view by 120 / 60 = 2 each frame, unlike
  // mouse travel, which is used up.
  frame(in);
  EXPECT_NEAR(input.get_axis_raw("Mouse X"), 120.f * kDt, 1e-4f);

  // A half-pressed stick reads past its dead zone, scaled to the rest of the travel.
  feed(in, {pad_axis(3, SDL_CONTROLLER_AXIS_LEFTX, -16384)});
  frame(in);
  // -16384 is about half the travel: (0.5 - 0.2) / 0.8 = 0.375, with the sign kept. Scaling this
  // way makes the value start from 0 at the dead zone's edge.
  EXPECT_NEAR(input.get_axis("Horizontal"), -(0.5f - 0.2f) / 0.8f, 1e-3f);

  // Unplugged: whatever it held comes up.
  SDL_Event removed{};
  removed.type = SDL_CONTROLLERDEVICEREMOVED;
  // Must match the id used in the events above. No axis or button releases are fed, so the removal
  // alone has to clear them.
  removed.cdevice.which = 3;
  feed(in, {removed});
  frame(in);
  EXPECT_EQ(input.get_axis("Horizontal"), 0.f);
  EXPECT_EQ(input.get_axis("Vertical"), 0.f);
  EXPECT_FALSE(input.get_button("Fire1"));
  EXPECT_FALSE(input.get_button("Jump"));
  EXPECT_EQ(input.get_axis_raw("Mouse X"), 0.f);
}

TEST_F(DesktopInput, ABadKeyMapIsRefusedAndTheDefaultsStillWork) {
  struct Case {
    const char* label;
    const char* text;  // nullptr: no file at all
    const char* said;  // in the log line
  };
  // Covers a file that cannot be read, broken JSON and well-formed JSON with bad content. For the
  // last kind the message also gives the path to the faulty entry, such as `buttons[0].keys[0]`.
  const Case cases[] = {
      {"missing", nullptr, "cannot be read"},
      {"syntax", R"({"axes": [)", "not valid JSON"},
      {"unknown key", R"({"buttons": [{"name": "Jump", "keys": ["Spaec"]}]})",
       "buttons[0].keys[0]: unknown key \"Spaec\""},
      {"unknown field", R"({"buttons": [{"name": "Jump", "key": ["Space"]}]})",
       "buttons[0]: unknown field \"key\""},
      {"twice", R"({"buttons": [{"name": "Jump"}, {"name": "Jump"}]})",
       "buttons[1].name: \"Jump\" is listed twice"},
      {"no name", R"({"axes": [{"description": "Move"}]})", "axes[0]: missing \"name\""},
      {"wrong type", R"({"axes": [{"name": "H", "dead_zone": "big"}]})",
       "axes[0].dead_zone: expected a number"},
      {"out of range", R"({"axes": [{"name": "H", "dead_zone": 2}]})",
       "axes[0].dead_zone: must be"},
      {"pad", R"({"buttons": [{"name": "Jump", "gamepad": ["z"]}]})",
       "unknown controller button \"z\""},
      {"mouse on a held axis", R"({"axes": [{"name": "H", "mouse": "x"}]})",
       "axes[0].mouse: mouse travel needs a per_frame axis"},
      {"not an object", "[]", "(file): expected an object"},
  };
  for (const Case& c : cases) {
    // A world of its own for each case, so that its log holds just this case's line.
    World w;
    Input& i = w.add_service<Input>(w);
    // `&c - cases` is the case's index, which gives each case its own file name.
    const auto file = content.dir() / (std::string("keys_") + std::to_string(&c - cases) + ".json");
    // With no text nothing is written, so the path names a file that does not exist.
    if (c.text) content.write(file.filename().string(), c.text);
    SdlInput in(w, file);
    // Stops the test here when the log is empty, since the next lines read its first entry.
    ASSERT_EQ(w.log().lines().size(), 1u) << c.label;
    const std::string& line = w.log().lines()[0].text;
    EXPECT_EQ(w.log().lines()[0].level, LogLevel::Error) << c.label;
    EXPECT_NE(line.find(file.string()), std::string::npos) << line;
    EXPECT_NE(line.find(c.said), std::string::npos) << line;
    EXPECT_NE(line.find("using the default controls"), std::string::npos) << line;

    // W and Space come from the default controls, as none of the broken maps is used even in part.
    in.handle(key(SDLK_w, true), kPixels);
    in.handle(key(SDLK_SPACE, true), kPixels);
    in.begin_frame();
    w.step(kDt);
    EXPECT_EQ(i.get_axis("Vertical"), 1.f) << c.label;
    EXPECT_TRUE(i.get_button_down("Jump")) << c.label;
  }
}

TEST_F(DesktopInput, HelpTextListsEveryControlWithWhatDrivesIt) {
  SdlInput in(world, game_keys());
  const std::string help = in.help_text();
  for (const char* line : {"Move: A / D, Left / Right, left stick, S / W, Down / Up\n",
                           "Jump: Space, controller a\n", "Pause: Escape, controller start\n",
                           "Fire: left mouse button (in mouse look), right trigger\n",
                           "Previous weapon: 1, wheel up, controller dpleft\n",
                           "Mouse look: hold the right mouse button, Tab turns it on and off\n"})
    EXPECT_NE(help.find(line), std::string::npos) << line << "\nin:\n" << help;
  // Goes through the loaded map itself, so a button added to the game's key map is checked without
  // a change here.
  for (const KeyMap::Button& b : in.key_map().buttons)
    EXPECT_NE(help.find(b.description + ":"), std::string::npos) << b.name;
  // An empty log shows the game's own map loaded without an error, so the help above does not
  // describe the fallback controls.
  EXPECT_TRUE(world.log().lines().empty());
}

}  // namespace
}  // namespace zx::test
