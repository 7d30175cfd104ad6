#pragma once

// The bot's thumbs: what it wants from the player's controls, turned into touches on the
// battle HUD's on-screen stick, look area and buttons, found by their rectangles on screen.

#include <array>
#include <optional>
#include <string_view>

#include <glm/vec2.hpp>

#include "platform/core/ref.h"

namespace zx {

class AutoplayLookups;
class Joystick;
class Object;
class TouchButton;
class TouchPad;
class World;

// What the bot asks of the player's controls, in the terms of the player's input state
// (InputControl): movement and holds stand until changed, presses and look count once.
struct AutoplayIntent {
  float moveX = 0.f;
  float moveY = 0.f;
  float lookX = 0.f;  // degrees of yaw before the look sensitivity
  float lookY = 0.f;
  bool fireHold = false;
  bool firePress = false;  // with fire held: a fresh pull of the trigger
  bool reloadPress = false;
  bool jumpPress = false;
  bool selectNextPress = false;
};

class AutoplayTouches {
 public:
  // Fingers of their own, apart from the desktop mouse's (finger 0).
  static constexpr int kStickFinger = 1;
  static constexpr int kLookFinger = 2;
  static constexpr int kFireFinger = 3;
  static constexpr int kFirstTapFinger = 4;
  // Frames between two taps of one button, so that each is seen as a press of its own.
  static constexpr long long kTapFrames = 4;

  static constexpr size_t kTapButtons = 8;

  AutoplayTouches(World& world, AutoplayLookups& lookups) : world_(world), lookups_(lookups) {
    tapped_at_.fill(-kTapFrames);
  }

  // Moves the fingers for what the intent asks; `device_look_scale` is the player's degrees
  // per unit of look travel (InputControl::deviceLookScale).
  void apply(const AutoplayIntent& intent, float device_look_scale);
  // Lifts every finger.
  void release();

  // Taps the on-screen button that holds the named input button ("NextWeapon"); false when
  // none is showing or the last tap of it is too recent.
  bool tap(std::string_view device);
  // An on-screen button for that input button shows and takes a finger at its centre.
  bool showing(std::string_view device) const;

 private:
  struct Finger {
    bool down = false;
    glm::vec2 at{0.f};
    long long since = 0;  // frame it went down
  };

  void steer(const AutoplayIntent& intent);
  void look(const AutoplayIntent& intent, float device_look_scale);
  void fire(const AutoplayIntent& intent);

  TouchButton* button_for(std::string_view device) const;
  // Where a finger lands on the object itself, or nothing when it is covered or off screen.
  std::optional<glm::vec2> landing(const Object& control) const;
  // The point of the look area farthest from anything that covers it.
  std::optional<glm::vec2> look_home(const TouchPad& pad);

  void down(Finger& f, int id, glm::vec2 at);
  void move(Finger& f, int id, glm::vec2 to);
  void up(Finger& f, int id);
  long long frame() const;

  World& world_;
  AutoplayLookups& lookups_;
  Finger stick_, look_, fire_;
  std::optional<glm::vec2> home_;
  glm::vec2 home_screen_{0.f};
  std::array<long long, kTapButtons> tapped_at_;
};

}  // namespace zx
