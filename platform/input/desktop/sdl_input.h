#pragma once

#include <SDL.h>

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace zx {

class World;
class Input;

// Which keys, mouse moves and buttons and game-controller sticks and buttons drive which
// named axis or button of the Input service. Read from a JSON key map file:
//
//   {"axes": [{"name": "Horizontal", "description": "Move",
//              "negative_keys": ["A"], "positive_keys": ["D"],
//              "gamepad_axis": "leftx", "invert": false, "dead_zone": 0.2},
//             {"name": "Mouse X", "description": "Look", "per_frame": true,
//              "mouse": "x", "mouse_scale": 0.15, "gamepad_axis": "rightx", "speed": 120}],
//    "buttons": [{"name": "Jump", "description": "Jump", "keys": ["Space"],
//                 "mouse": ["left"], "wheel": "up", "gamepad": ["a", "righttrigger"]}],
//    "mouse_look": {"description": "Look with the mouse", "hold": "right",
//                   "toggle_keys": ["Tab"]}}
//
// Key names are SDL's ("A", "Space", "Left Shift", "Escape"); game-controller names are
// SDL's too ("a", "start", "dpup", "leftx", "righttrigger"). A held axis reads keys and stick
// added up, -1..1; a per-frame axis gets the mouse's travel in pixels times mouse_scale (up
// and right positive) and, each frame, keys and stick times speed times the frame time.
struct KeyMap {
  struct Axis {
    std::string name, description;
    std::vector<SDL_Keycode> negative_keys, positive_keys;
    int mouse = -1;  // 0: x, 1: y
    float mouse_scale = 1.f;
    int gamepad_axis = -1;  // SDL_GameControllerAxis
    bool invert = false;
    float dead_zone = 0.2f;
    bool per_frame = false;
    float speed = 1.f;
  };
  struct Button {
    std::string name, description;
    std::vector<SDL_Keycode> keys;
    std::vector<int> mouse;         // SDL_BUTTON_LEFT...
    int wheel = 0;                  // 1 up, -1 down
    std::vector<int> gamepad;       // SDL_GameControllerButton
    std::vector<int> gamepad_axes;  // triggers, pressed past half-way
  };
  std::vector<Axis> axes;
  std::vector<Button> buttons;
  std::string mouse_look_description;
  int mouse_look_hold = 0;  // a mouse button; 0 for none
  std::vector<SDL_Keycode> mouse_look_toggle_keys;

  // Nullopt with where and what is wrong in `error`.
  static std::optional<KeyMap> parse(std::string_view json_text, std::string* error);
  // The engine's own controls: the axes and buttons the Input service and the on-screen
  // controls know by default.
  static KeyMap defaults();
};

// The desktop's keyboard, mouse, touch screen and game controllers, fed into the Input
// service. The left mouse button is a finger (touch 0) so that the on-screen controls and
// buttons play as on a phone, until mouse look captures the pointer (right button held, or
// a toggle key): then mouse travel feeds the look axes and mouse buttons feed the key map's
// buttons. Touch-screen fingers are touches 1 and up. Positions are drawable pixels counted
// from the bottom-left corner.
class SdlInput {
 public:
  // A key map file that cannot be read is logged and the defaults are used.
  SdlInput(World& world, const std::filesystem::path& key_map_file);
  ~SdlInput();
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  void handle(const SDL_Event& e, glm::ivec2 window_size_in_pixels);
  // Before each frame: feeds held sticks and keys to the per-frame axes, lets go of wheel
  // clicks.
  void begin_frame();
  // One line per control: what it does and what drives it.
  std::string help_text() const;

  bool mouse_look() const { return look_held_ || look_toggled_; }
  const KeyMap& key_map() const { return map_; }

 private:
  struct Pad {
    std::array<float, SDL_CONTROLLER_AXIS_MAX> axes{};
    std::array<bool, SDL_CONTROLLER_BUTTON_MAX> buttons{};
  };

  Input* input() const;
  void key(SDL_Keycode k, bool down, bool repeat);
  void mouse_button(const SDL_MouseButtonEvent& e, glm::ivec2 pixels);
  void mouse_moved(const SDL_MouseMotionEvent& e, glm::ivec2 pixels);
  void finger(const SDL_TouchFingerEvent& e, glm::ivec2 pixels);
  void window_event(const SDL_WindowEvent& e);
  void set_mouse_look(bool held, bool toggled);
  void release_all();
  glm::vec2 to_pixels(int x, int y, uint32_t window_id, glm::ivec2 pixels) const;
  float pad_axis(int axis, float dead_zone) const;
  float keys_value(const KeyMap::Axis& a) const;
  bool button_down(const KeyMap::Button& b) const;
  // Sends whatever changed since the last call.
  void refresh();

  World& world_;
  KeyMap map_;
  bool controllers_ = false;  // the game-controller subsystem is ours to quit
  std::set<SDL_Keycode> keys_;
  std::set<int> mouse_buttons_;
  std::map<SDL_JoystickID, Pad> pads_;
  std::map<SDL_JoystickID, SDL_GameController*> open_pads_;
  int wheel_pending_ = 0, wheel_shown_ = 0;
  bool look_held_ = false, look_toggled_ = false;
  bool mouse_touch_ = false;  // the left button is down as touch 0
  glm::vec2 mouse_at_{0.f};
  glm::ivec2 window_points_{0};  // the window's size in SDL's mouse units; 0 until known
  std::map<std::pair<SDL_TouchID, SDL_FingerID>, int> fingers_;
  std::map<std::string, float, std::less<>> sent_axes_;
  std::map<std::string, bool, std::less<>> sent_buttons_;
};

}  // namespace zx
