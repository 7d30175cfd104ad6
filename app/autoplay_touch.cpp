#include "app/autoplay_touch.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "app/autoplay_lookups.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/input/joystick.h"
#include "platform/input/touch_button.h"
#include "platform/input/touch_pad.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_events.h"

namespace zx {

namespace {

// The buttons the bot taps, each with a finger of its own.
constexpr const char* kTapDevices[] = {"Reload", "Jump", "NextWeapon", "Crouch",
                                       "Melee",  "Use",  "Fire2",      "Grenade"};

// Grid of the search for a free spot on the look area, pixels.
constexpr float kHomeStep = 16.f;
// A finger dragging on the look area stays this far inside it, pixels.
constexpr float kLookMargin = 4.f;
// Frames a finger is given before a control should have taken it.
constexpr long long kTakeFrames = 3;

bool inside(const Rect& r, glm::vec2 p, float margin) {
  return p.x >= r.min.x + margin && p.x < r.max.x - margin && p.y >= r.min.y + margin &&
         p.y < r.max.y - margin;
}

bool part_of(const Object& hit, const Object& control) {
  return &hit == &control || hit.transform().is_child_of(control.transform());
}

static_assert(std::size(kTapDevices) == AutoplayTouches::kTapButtons);

int tap_index(std::string_view device) {
  for (size_t i = 0; i < std::size(kTapDevices); ++i)
    if (device == kTapDevices[i]) return static_cast<int>(i);
  return -1;
}

}  // namespace

long long AutoplayTouches::frame() const {
  return world_.time().frame_count();
}

// ---- Fingers ----------------------------------------------------------------------------------

void AutoplayTouches::down(Finger& f, int id, glm::vec2 at) {
  Input* input = world_.service<Input>();
  if (!input || !input->touch_begin(id, at.x, at.y)) return;
  f.down = true;
  f.at = at;
  f.since = frame();
}

void AutoplayTouches::move(Finger& f, int id, glm::vec2 to) {
  if (!f.down || to == f.at) return;
  if (Input* input = world_.service<Input>()) input->touch_move(id, to.x, to.y);
  f.at = to;
}

void AutoplayTouches::up(Finger& f, int id) {
  if (!f.down) return;
  if (Input* input = world_.service<Input>()) input->touch_end(id, f.at.x, f.at.y);
  f.down = false;
}

void AutoplayTouches::release() {
  up(stick_, kStickFinger);
  up(look_, kLookFinger);
  up(fire_, kFireFinger);
}

// ---- Where the controls are ---------------------------------------------------------------

std::optional<glm::vec2> AutoplayTouches::landing(const Object& control) const {
  const UiEvents* events = world_.service<UiEvents>();
  if (!events || !control.active_in_scene()) return std::nullopt;
  const glm::vec2 p = ui_space_of(control).screen_rect().center();
  if (!inside(Rect{glm::vec2(0.f), events->screen_size()}, p, 0.f)) return std::nullopt;
  const Object* hit = events->raycast(p);
  if (!hit || !part_of(*hit, control)) return std::nullopt;
  return p;
}

TouchButton* AutoplayTouches::button_for(std::string_view device) const {
  for (TouchButton* b : lookups_.touch_buttons())
    if (b->active_and_enabled() && b->button == device) return b;
  return nullptr;
}

bool AutoplayTouches::showing(std::string_view device) const {
  const TouchButton* b = button_for(device);
  return b && landing(b->object());
}

// The thumb rests where the look area is most open, so that it can travel far before it
// would slide off and come down again.
std::optional<glm::vec2> AutoplayTouches::look_home(const TouchPad& pad) {
  const UiEvents* events = world_.service<UiEvents>();
  if (!events) return std::nullopt;
  const bool moved_screen = events->screen_size() != home_screen_;
  if (home_ && !moved_screen) {
    const Object* hit = events->raycast(*home_);
    if (hit && part_of(*hit, pad.object())) return home_;
  }
  home_.reset();
  home_screen_ = events->screen_size();
  const Rect r = ui_space_of(pad.object()).screen_rect();
  const Rect screen{glm::vec2(0.f), events->screen_size()};
  std::vector<glm::vec2> open, covered;
  for (float y = r.min.y + kHomeStep * 0.5f; y < r.max.y; y += kHomeStep) {
    for (float x = r.min.x + kHomeStep * 0.5f; x < r.max.x; x += kHomeStep) {
      const glm::vec2 p{x, y};
      const Object* hit = inside(screen, p, 0.f) ? events->raycast(p) : nullptr;
      (hit && part_of(*hit, pad.object()) ? open : covered).push_back(p);
    }
  }
  float best = -1.f;
  for (const glm::vec2& p : open) {
    float clear = std::min({p.x - r.min.x, r.max.x - p.x, p.y - r.min.y, r.max.y - p.y});
    for (const glm::vec2& c : covered) clear = std::min(clear, glm::distance(p, c));
    if (clear > best) {
      best = clear;
      home_ = p;
    }
  }
  return home_;
}

// ---- Thumbs -------------------------------------------------------------------------------

void AutoplayTouches::apply(const AutoplayIntent& intent, float device_look_scale) {
  steer(intent);
  look(intent, device_look_scale);
  fire(intent);
  if (intent.reloadPress) tap("Reload");
  if (intent.jumpPress) tap("Jump");
  if (intent.selectNextPress) tap("NextWeapon");
}

// The stick's thumb goes down at its centre and stays, sliding to where the wanted movement
// reads: a value v lies (dead zone + v of the rest) of the radius out.
void AutoplayTouches::steer(const AutoplayIntent& intent) {
  Joystick* stick = lookups_.joystick();
  const std::optional<glm::vec2> centre =
      stick && stick->active_and_enabled() ? landing(stick->object()) : std::nullopt;
  if (!centre || (stick_.down && frame() - stick_.since > kTakeFrames && !stick->held())) {
    up(stick_, kStickFinger);
    return;
  }
  if (!stick_.down) {
    down(stick_, kStickFinger, *centre);
    return;
  }
  glm::vec2 want{intent.moveX, intent.moveY};
  const float v = std::min(glm::length(want), 1.f);
  glm::vec2 offset{0.f};
  if (v > 1e-3f) {
    const float dz = std::clamp(stick->dead_zone, 0.f, 0.99f);
    offset = glm::normalize(want) * (dz + v * (1.f - dz));
  }
  const float radius = stick->radius * std::abs(ui_space_of(stick->object()).scale.x);
  move(stick_, kStickFinger, *centre + offset * radius);
}

// Look travel: the pad feeds pixels / canvas scale x its sensitivity, and the player turns
// that many units x its look scale.
void AutoplayTouches::look(const AutoplayIntent& intent, float device_look_scale) {
  TouchPad* pad = lookups_.touch_pad();
  if (!pad || !pad->active_and_enabled() || pad->sensitivity == 0.f || device_look_scale == 0.f) {
    up(look_, kLookFinger);
    return;
  }
  if (look_.down && frame() - look_.since > kTakeFrames && !pad->held()) up(look_, kLookFinger);
  if (!look_.down) {
    if (const std::optional<glm::vec2> home = look_home(*pad)) down(look_, kLookFinger, *home);
    return;
  }
  const UiSpace space = ui_space_of(pad->object());
  const glm::vec2 travel = glm::vec2(intent.lookX, intent.lookY) / device_look_scale /
                           pad->sensitivity * glm::abs(space.scale);
  const glm::vec2 to = look_.at + travel;
  // Sliding off the area: lift the thumb; it comes down at its resting place next frame.
  if (!inside(space.screen_rect(), to, kLookMargin)) {
    up(look_, kLookFinger);
    return;
  }
  move(look_, kLookFinger, to);
}

// Fire is held on the fire button; a fresh pull lifts the finger for a frame.
void AutoplayTouches::fire(const AutoplayIntent& intent) {
  TouchButton* button = button_for("Fire1");
  const std::optional<glm::vec2> at = button ? landing(button->object()) : std::nullopt;
  const bool lost = at && fire_.down && frame() - fire_.since > kTakeFrames && !button->held();
  if (!intent.fireHold || !at || lost || (fire_.down && intent.firePress)) {
    up(fire_, kFireFinger);
    return;
  }
  if (!fire_.down) down(fire_, kFireFinger, *at);
}

bool AutoplayTouches::tap(std::string_view device) {
  const int i = tap_index(device);
  const TouchButton* button = i >= 0 ? button_for(device) : nullptr;
  const std::optional<glm::vec2> at = button ? landing(button->object()) : std::nullopt;
  if (!at) return false;
  long long& last = tapped_at_[static_cast<size_t>(i)];
  if (frame() - last < kTapFrames) return false;
  Input* input = world_.service<Input>();
  if (!input) return false;
  // Down and up in one go: the input service shows the press for a frame, then the lift.
  const int id = kFirstTapFinger + i;
  input->touch_begin(id, at->x, at->y);
  input->touch_end(id, at->x, at->y);
  last = frame();
  return true;
}

}  // namespace zx
