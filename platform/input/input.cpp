/*
 * Turns injected touches, axis values, button presses and mouse changes into state that reads the
 * same throughout a frame. The injecting calls append to queue_, and sample() applies that queue
 * in order, once per frame number, whichever read, injection or update() comes first. A sample
 * ages the previous state, applies the events, then smooths the axes. Touch events that cannot
 * show yet go back into the queue for the next sample. fingers_down_, next_mouse_position_ and
 * next_mouse_left_ run ahead of the sample, so that an injecting call can be judged against what
 * was injected before it.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <cmath>

#include "platform/core/math.h"

namespace zx {

namespace {

// Keeps NaN and infinity out of positions; one NaN would also spoil the deltas and tap distances
// computed from them.
bool finite(float x, float y) {
  return std::isfinite(x) && std::isfinite(y);
}

// A touch in either phase is in its last sample: live_touch skips it and the next age() removes
// it.
bool ending(TouchPhase p) {
  return p == TouchPhase::Ended || p == TouchPhase::Canceled;
}

}  // namespace

Input::Input(World& world) : world_(world) {
  for (const char* name : {"Horizontal", "Vertical"}) axis(name);
  // Without per_frame, add_axis would pile these up from frame to frame instead of starting at 0
  // in each sample.
  for (const char* name : {"Mouse X", "Mouse Y", "Mouse Scroll Wheel"})
    axis(name).settings.per_frame = true;
  for (const char* name : {"Fire1", "Jump"}) buttons_.emplace(name, ButtonState{});
}

// ---- Sampling ------------------------------------------------------------------------------

void Input::sample() {
  const long long frame = world_.time().frame_count();
  if (frame == sampled_frame_) return;
  sampled_frame_ = frame;
  age();
  // Events that cannot show in this frame (the end of a touch that only now begins) wait,
  // together with every later event of their finger, so that each finger's order holds.
  std::vector<Event> pending = std::move(queue_);
  // A moved-from vector has no guaranteed contents, and waiting events are pushed back into it
  // below.
  queue_.clear();
  std::set<int> changed, deferred;
  for (Event& e : pending) {
    // Relies on the touch kinds coming first in the enum. Axis and named button events carry id 0,
    // so without this test a waiting finger 0 would hold them up too.
    const bool touch = e.kind <= Event::Kind::Cancel;
    if (touch && deferred.count(e.id)) {
      queue_.push_back(std::move(e));
    } else if (!apply(e, changed)) {
      deferred.insert(e.id);
      queue_.push_back(std::move(e));
    }
  }
  // Runs after all events, so an axis that snaps shows this sample's final raw value.
  smooth(world_.time().unscaled_delta_time());
}

void Input::age() {
  std::erase_if(touches_, [](const Touch& t) { return ending(t.phase); });
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.delta = glm::vec2(0.f);
  }
  for (auto& [name, a] : axes_)
    if (a.settings.per_frame) a.raw = 0.f;
  for (auto& [name, b] : buttons_) b.went_down = b.went_up = false;
  for (ButtonState& b : mouse_buttons_) b.went_down = b.went_up = false;
}

bool Input::apply(const Event& e, std::set<int>& changed) {
  switch (e.kind) {
    case Event::Kind::SetAxis:
      axis(e.name).raw = e.value;
      return true;
    case Event::Kind::AddAxis:
      // On an axis that is not per-frame this adds to the held value, which persists across
      // samples.
      axis(e.name).raw += e.value;
      return true;
    case Event::Kind::Button:
      press(buttons_[e.name], e.down);
      return true;
    case Event::Kind::Mouse:
      press(mouse_buttons_[e.id], e.down);
      return true;
    case Event::Kind::MouseMove:
      mouse_position_ = e.position;
      return true;
    default:
      return apply_touch(e, changed);
  }
}

// `changed` holds the fingers that began, ended or were canceled in this sample. A finger gets one
// such change per sample, so readers see each of them; a second one returns false and waits.
bool Input::apply_touch(const Event& e, std::set<int>& changed) {
  Touch* t = live_touch(e.id);
  const bool began_now = t && t->phase == TouchPhase::Began && changed.count(e.id);
  switch (e.kind) {
    case Event::Kind::Begin: {
      if (changed.count(e.id)) return false;
      if (t) {  // still down from before: cancel it here, begin anew next frame
        t->phase = TouchPhase::Canceled;
        changed.insert(e.id);
        return false;
      }
      const double now = world_.time().unscaled_time();
      // The time is that of the sample which applied the last End. A touch beginning 0.2 s later
      // and 10 pixels away gets the last count plus one, so 2 after a single tap.
      const bool repeat = now - last_tap_time_ <= kMultiTapSeconds &&
                          glm::distance(e.position, last_tap_position_) <= kMultiTapPixels;
      touches_.push_back(
          {e.id, TouchPhase::Began, e.position, glm::vec2(0.f), repeat ? last_tap_count_ + 1 : 1});
      changed.insert(e.id);
      return true;
    }
    case Event::Kind::Move:
      if (!t) return true;
      // Several moves in one sample add up: from x 10 to 13 and then 18 gives a delta of 8.
      t->delta += e.position - t->position;
      t->position = e.position;
      // A touch that begins and moves in one sample keeps Began, though its position is already
      // the newer one.
      if (!began_now) t->phase = TouchPhase::Moved;
      return true;
    case Event::Kind::End:
    case Event::Kind::Cancel:
      // Reporting the event as applied drops it; false would make it wait and hold up the finger's
      // later events.
      if (!t) return true;
      // With Begin and End both queued before frame 5, frame 5 shows Began, frame 6 Ended, and
      // frame 7 no longer has the touch.
      if (began_now) return false;
      if (e.kind == Event::Kind::End) {
        t->delta += e.position - t->position;
        t->position = e.position;
        t->phase = TouchPhase::Ended;
        last_tap_position_ = t->position;
        last_tap_time_ = world_.time().unscaled_time();
        last_tap_count_ = t->tap_count;
      } else {
        // The last_tap_ fields stay untouched, so a canceled touch doesn't count as a tap.
        t->phase = TouchPhase::Canceled;
      }
      changed.insert(e.id);
      return true;
    default:
      return true;
  }
}

void Input::smooth(float dt) {
  for (auto& [name, a] : axes_) {
    // Gravity applies only when raw is exactly 0; going from 1 to -1 uses sensitivity all the way.
    const float rate = a.raw != 0.f ? a.settings.sensitivity : a.settings.gravity;
    a.smoothed = rate > 0.f ? move_towards(a.smoothed, a.raw, rate * dt) : a.raw;
  }
}

void Input::update(float) {
  sample();
}

void Input::queue(Event e) {
  sample();  // whatever this frame has read stays as it was
  queue_.push_back(std::move(e));
}

// The pointer goes into touches_, so it is good only until that vector grows or is erased from.
Touch* Input::live_touch(int finger_id) {
  for (Touch& t : touches_)
    if (t.finger_id == finger_id && !ending(t.phase)) return &t;
  return nullptr;
}

// ---- Touches -------------------------------------------------------------------------------

int Input::touch_count() {
  sample();
  return static_cast<int>(touches_.size());
}

Touch Input::get_touch(int index) {
  sample();
  if (index < 0 || index >= static_cast<int>(touches_.size())) return {};
  return touches_[index];
}

std::vector<Touch> Input::touches() {
  sample();
  return touches_;
}

// At most one touch per finger id exists in a sample, so the first match is the only one. `out` is
// left alone when there is none.
bool Input::find_touch(int finger_id, Touch& out) {
  sample();
  for (const Touch& t : touches_)
    if (t.finger_id == finger_id) return out = t, true;
  return false;
}

bool Input::touch_begin(int finger_id, float x, float y) {
  if (!finite(x, y)) return false;
  queue({Event::Kind::Begin, finger_id, {x, y}});
  fingers_down_.insert(finger_id);
  return true;
}

bool Input::touch_move(int finger_id, float x, float y) {
  if (!finite(x, y) || !fingers_down_.count(finger_id)) return false;
  queue({Event::Kind::Move, finger_id, {x, y}});
  return true;
}

bool Input::touch_end(int finger_id, float x, float y) {
  // The order of the tests matters: a non-finite position is refused before the erase, so the
  // finger stays down and can still be ended or canceled.
  if (!finite(x, y) || !fingers_down_.erase(finger_id)) return false;
  queue({Event::Kind::End, finger_id, {x, y}});
  return true;
}

bool Input::touch_cancel(int finger_id) {
  if (!fingers_down_.erase(finger_id)) return false;
  queue({Event::Kind::Cancel, finger_id});
  return true;
}

// ---- Axes and buttons ----------------------------------------------------------------------

Input::AxisState& Input::axis(std::string_view name) {
  auto it = axes_.find(name);
  if (it == axes_.end()) it = axes_.emplace(std::string(name), AxisState{}).first;
  return it->second;
}

// Looks up without inserting, so reading an unknown name doesn't create an axis.
const Input::AxisState* Input::find_axis(std::string_view name) {
  sample();
  auto it = axes_.find(name);
  return it == axes_.end() ? nullptr : &it->second;
}

const Input::ButtonState* Input::find_button(std::string_view name) {
  sample();
  auto it = buttons_.find(name);
  return it == buttons_.end() ? nullptr : &it->second;
}

float Input::get_axis(std::string_view name) {
  const AxisState* a = find_axis(name);
  return a ? a->smoothed : 0.f;
}

float Input::get_axis_raw(std::string_view name) {
  const AxisState* a = find_axis(name);
  return a ? a->raw : 0.f;
}

void Input::set_axis(std::string_view name, float value) {
  if (!std::isfinite(value)) return;
  queue({Event::Kind::SetAxis, 0, glm::vec2(0.f), std::string(name), value});
}

void Input::add_axis(std::string_view name, float delta) {
  if (!std::isfinite(delta)) return;
  queue({Event::Kind::AddAxis, 0, glm::vec2(0.f), std::string(name), delta});
}

// Takes effect at once rather than through the queue. Negative rates become 0, which snaps.
void Input::configure_axis(std::string_view name, const AxisSettings& settings) {
  AxisState& a = axis(name);
  a.settings = settings;
  a.settings.sensitivity = std::max(0.f, settings.sensitivity);
  a.settings.gravity = std::max(0.f, settings.gravity);
}

bool Input::get_button(std::string_view name) {
  const ButtonState* b = find_button(name);
  return b && b->held;
}

bool Input::get_button_down(std::string_view name) {
  const ButtonState* b = find_button(name);
  return b && b->went_down;
}

bool Input::get_button_up(std::string_view name) {
  const ButtonState* b = find_button(name);
  return b && b->went_up;
}

void Input::set_button(std::string_view name, bool down) {
  queue({Event::Kind::Button, 0, glm::vec2(0.f), std::string(name), 0.f, down});
}

// Repeating the current state sets no edge. A press and release in one sample both apply, leaving
// went_down and went_up true and held false; unlike touches, buttons never wait.
void Input::press(ButtonState& b, bool down) {
  if (down == b.held) return;
  b.held = down;
  (down ? b.went_down : b.went_up) = true;
}

// ---- Mouse ---------------------------------------------------------------------------------

glm::vec2 Input::mouse_position() {
  sample();
  return mouse_position_;
}

const Input::ButtonState* Input::mouse_button(int button) {
  sample();
  return button >= 0 && button < 3 ? &mouse_buttons_[button] : nullptr;
}

bool Input::get_mouse_button(int button) {
  const ButtonState* b = mouse_button(button);
  return b && b->held;
}

bool Input::get_mouse_button_down(int button) {
  const ButtonState* b = mouse_button(button);
  return b && b->went_down;
}

bool Input::get_mouse_button_up(int button) {
  const ButtonState* b = mouse_button(button);
  return b && b->went_up;
}

void Input::set_mouse_position(float x, float y) {
  if (!finite(x, y)) return;
  next_mouse_position_ = {x, y};
  queue({Event::Kind::MouseMove, 0, {x, y}});
  if (mouse_as_touch && next_mouse_left_) touch_move(kMouseFinger, x, y);
}

void Input::set_mouse_button(int button, bool down) {
  if (button < 0 || button >= 3) return;
  queue({Event::Kind::Mouse, button, glm::vec2(0.f), {}, 0.f, down});
  // A repeated press must stop here, since a second touch_begin would cancel the touch already
  // down.
  if (button != 0 || down == next_mouse_left_) return;
  next_mouse_left_ = down;
  if (!mouse_as_touch) return;
  const glm::vec2 p = next_mouse_position_;
  if (down)
    touch_begin(kMouseFinger, p.x, p.y);
  else
    touch_end(kMouseFinger, p.x, p.y);
}

}  // namespace zx
