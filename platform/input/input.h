#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/world.h"

namespace zx {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger on the screen. Positions count pixels from the bottom-left corner.
struct Touch {
  int finger_id = -1;
  TouchPhase phase = TouchPhase::Canceled;
  glm::vec2 position{0.f};
  glm::vec2 delta{0.f};  // movement since the previous frame
  int tap_count = 0;     // 2 for the second of two quick taps at one place
};

// How a named axis reads. Per-frame axes (mouse motion, wheel) read 0 in a frame that got no
// new value; the others hold their value until set again.
struct AxisSettings {
  float sensitivity = 0.f;  // units/s get_axis moves toward a non-zero value; 0 snaps
  float gravity = 0.f;      // units/s get_axis falls back toward 0; 0 snaps
  bool per_frame = false;
};

// Touches, named axes and buttons, mouse. Every component of a frame reads the same sample:
// it is taken when the frame first asks (at the latest in this service's update), and
// whatever is injected during or after a frame shows from the next frame on. A touch_begin
// between two steps reads Began during the next step and Stationary during the one after;
// a touch that begins and ends within one frame still reads Began once, then Ended.
class Input : public Service {
 public:
  static constexpr int kMouseFinger = 0;
  static constexpr float kMultiTapSeconds = 0.3f;
  static constexpr float kMultiTapPixels = 40.f;

  explicit Input(World& world);

  // Touches, in the order their fingers went down.
  int touch_count();
  // Out of range: a touch with finger_id -1.
  Touch get_touch(int index);
  std::vector<Touch> touches();
  bool find_touch(int finger_id, Touch& out);

  // Injection (driver, tests, the desktop client). Move and end answer false for a finger
  // that is not down; a finger that begins again while down is canceled, then begins anew
  // in the following frame.
  bool touch_begin(int finger_id, float x, float y);
  bool touch_move(int finger_id, float x, float y);
  bool touch_end(int finger_id, float x, float y);
  bool touch_cancel(int finger_id);

  // Axes and buttons by name. A name nobody has set reads 0 / not pressed.
  float get_axis(std::string_view name);
  float get_axis_raw(std::string_view name);
  void set_axis(std::string_view name, float value);
  // Adds to the axis; on a per-frame axis the additions of one frame sum up.
  void add_axis(std::string_view name, float delta);
  void configure_axis(std::string_view name, const AxisSettings& settings);

  bool get_button(std::string_view name);
  bool get_button_down(std::string_view name);
  bool get_button_up(std::string_view name);
  void set_button(std::string_view name, bool down);

  // Mouse buttons 0 (left), 1 (right), 2 (middle). With mouse_as_touch the left button and
  // the pointer drive touch kMouseFinger.
  glm::vec2 mouse_position();
  void set_mouse_position(float x, float y);
  bool get_mouse_button(int button);
  bool get_mouse_button_down(int button);
  bool get_mouse_button_up(int button);
  void set_mouse_button(int button, bool down);
  bool mouse_as_touch = false;

  void update(float dt) override;

 private:
  struct Event {
    enum class Kind { Begin, Move, End, Cancel, SetAxis, AddAxis, Button, Mouse, MouseMove };
    Event(Kind k, int i, glm::vec2 p = glm::vec2(0.f), std::string n = {}, float v = 0.f,
          bool d = false)
        : kind(k), id(i), position(p), name(std::move(n)), value(v), down(d) {}
    Kind kind;
    int id;
    glm::vec2 position;
    std::string name;
    float value;
    bool down;
  };
  struct AxisState {
    AxisSettings settings;
    float raw = 0.f;
    float smoothed = 0.f;
  };
  struct ButtonState {
    bool held = false, went_down = false, went_up = false;
  };

  void sample();
  void age();
  // False when the event has to wait for the next sample.
  bool apply(const Event& e, std::set<int>& changed);
  bool apply_touch(const Event& e, std::set<int>& changed);
  void smooth(float dt);
  Touch* live_touch(int finger_id);
  AxisState& axis(std::string_view name);
  const AxisState* find_axis(std::string_view name);
  const ButtonState* find_button(std::string_view name);
  const ButtonState* mouse_button(int button);
  void queue(Event e);
  static void press(ButtonState& b, bool down);

  World& world_;
  long long sampled_frame_ = -1;
  std::vector<Event> queue_;
  std::set<int> fingers_down_;  // as injected, ahead of the sample
  glm::vec2 next_mouse_position_{0.f};
  bool next_mouse_left_ = false;

  std::vector<Touch> touches_;
  std::map<std::string, AxisState, std::less<>> axes_;
  std::map<std::string, ButtonState, std::less<>> buttons_;
  ButtonState mouse_buttons_[3];
  glm::vec2 mouse_position_{0.f};
  // The last finger lifted, for counting taps.
  glm::vec2 last_tap_position_{0.f};
  double last_tap_time_ = -1e9;
  int last_tap_count_ = 0;
};

}  // namespace zx
