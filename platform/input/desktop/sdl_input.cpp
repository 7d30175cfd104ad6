/*
 * Turns SDL events into the game's input, guided by a key map read from JSON. KeyMap::parse checks
 * the file through MapReader; when it fails, the constructor logs why and uses the built-in
 * controls. handle records keys, mouse buttons and controllers that are held, and refresh works
 * out the named axes and buttons from them and sends the Input service only what changed. Pointer
 * and fingers go to the service directly as touches. begin_frame has to run once a frame, since it
 * shows the wheel's steps and feeds the per-frame axes.
 */
#include "platform/input/desktop/sdl_input.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/input/input.h"

namespace zx {

namespace {

using Json = nlohmann::json;

// 1 MiB; the constructor tests the size before it allocates or reads anything.
constexpr size_t kMaxKeyMapBytes = size_t{1} << 20;
constexpr size_t kMaxNameLength = 64;
// A trigger used as a button counts as pressed above half of its travel.
constexpr float kTriggerPressed = 0.5f;

// The engine's own controls, in the key map's format, so that they go through the same reader.
constexpr const char* kDefaultKeyMap = R"({
  "axes": [
    {"name": "Horizontal", "description": "Move", "negative_keys": ["A", "Left"],
     "positive_keys": ["D", "Right"], "gamepad_axis": "leftx"},
    {"name": "Vertical", "description": "Move", "negative_keys": ["S", "Down"],
     "positive_keys": ["W", "Up"], "gamepad_axis": "lefty", "invert": true},
    {"name": "Mouse X", "description": "Look", "per_frame": true, "mouse": "x",
     "mouse_scale": 0.15, "gamepad_axis": "rightx", "speed": 120},
    {"name": "Mouse Y", "description": "Look", "per_frame": true, "mouse": "y",
     "mouse_scale": 0.15, "gamepad_axis": "righty", "invert": true, "speed": 120}
  ],
  "buttons": [
    {"name": "Fire1", "description": "Fire", "mouse": ["left"], "gamepad": ["righttrigger"]},
    {"name": "Jump", "description": "Jump", "keys": ["Space"], "gamepad": ["a"]}
  ],
  "mouse_look": {"description": "Look with the mouse", "hold": "right", "toggle_keys": ["Tab"]}
})";

// Reads one key map, keeping the first fault with the path inside the file where it is.
class MapReader {
 public:
  // Empty as long as nothing failed; KeyMap::parse judges the whole read by it.
  std::string error;

  // Always returns false, so a reader can report and give up in one return statement. Later calls
  // leave the first message in place.
  bool fail(const std::string& path, const std::string& what) {
    if (error.empty()) error = path + ": " + what;
    return false;
  }

  // Refuses fields outside the known list, so a misspelt "dead_zone" is reported instead of being
  // silently ignored.
  bool fields(const Json& j, const std::string& path, std::initializer_list<const char*> known) {
    if (!j.is_object()) return fail(path, "expected an object");
    // A named key, not a structured binding: clang 14 cannot capture one in a lambda.
    for (const auto& item : j.items()) {
      const std::string& name = item.key();
      if (std::none_of(known.begin(), known.end(), [&](const char* k) { return name == k; }))
        return fail(path, "unknown field \"" + name + "\"");
    }
    return true;
  }

  // Leaves `out` alone when an optional field is absent, so the caller's default stands. A
  // required text must also be non-empty, and either kind ends at 256 bytes.
  bool text(const Json& j, const char* field, const std::string& path, std::string& out,
            bool required) {
    if (!j.contains(field))
      return !required || fail(path, std::string("missing \"") + field + "\"");
    const Json& v = j.at(field);
    if (!v.is_string()) return fail(path + "." + field, "expected a text");
    out = v.get<std::string>();
    if (required && out.empty()) return fail(path + "." + field, "is empty");
    if (out.size() > 256) return fail(path + "." + field, "is too long");
    return true;
  }

  bool number(const Json& j, const char* field, const std::string& path, float& out, float lo,
              float hi) {
    if (!j.contains(field)) return true;
    const Json& v = j.at(field);
    if (!v.is_number()) return fail(path + "." + field, "expected a number");
    // The range is tested in double, before the narrowing to float, so a huge number cannot turn
    // into infinity on the way.
    const double d = v.get<double>();
    if (!std::isfinite(d) || d < lo || d > hi)
      return fail(path + "." + field,
                  "must be between " + std::to_string(lo) + " and " + std::to_string(hi));
    out = static_cast<float>(d);
    return true;
  }

  bool flag(const Json& j, const char* field, const std::string& path, bool& out) {
    if (!j.contains(field)) return true;
    if (!j.at(field).is_boolean()) return fail(path + "." + field, "expected true or false");
    out = j.at(field).get<bool>();
    return true;
  }

  // A list of names, each turned into a value by `lookup` (false: unknown).
  template <class F>
  bool names(const Json& j, const char* field, const std::string& path, const char* kind,
             F lookup) {
    if (!j.contains(field)) return true;
    const Json& list = j.at(field);
    const std::string at = path + "." + field;
    if (!list.is_array()) return fail(at, "expected a list of names");
    for (size_t i = 0; i < list.size(); ++i) {
      // Names the entry in the message, as in "buttons[0].keys[1]".
      const std::string item = at + "[" + std::to_string(i) + "]";
      if (!list[i].is_string()) return fail(item, "expected a name");
      const std::string name = list[i].get<std::string>();
      if (!lookup(name)) return fail(item, std::string("unknown ") + kind + " \"" + name + "\"");
    }
    return true;
  }
};

SDL_Keycode key_named(const std::string& name) {
  // SDLK_UNKNOWN stands for a name SDL does not know as well as for an empty one.
  return name.empty() ? SDLK_UNKNOWN : SDL_GetKeyFromName(name.c_str());
}

// SDL numbers its mouse buttons from 1, which leaves 0 free to mean an unknown name here and no
// button in the map.
int mouse_button_named(const std::string& name) {
  if (name == "left") return SDL_BUTTON_LEFT;
  if (name == "middle") return SDL_BUTTON_MIDDLE;
  if (name == "right") return SDL_BUTTON_RIGHT;
  if (name == "x1") return SDL_BUTTON_X1;
  if (name == "x2") return SDL_BUTTON_X2;
  return 0;
}

// The names that mouse_button_named accepts lead to five buttons, so the default case is the last
// of them, x2.
const char* mouse_button_text(int b) {
  switch (b) {
    case SDL_BUTTON_LEFT:
      return "left mouse button";
    case SDL_BUTTON_MIDDLE:
      return "middle mouse button";
    case SDL_BUTTON_RIGHT:
      return "right mouse button";
    case SDL_BUTTON_X1:
      return "mouse button 4";
    default:
      return "mouse button 5";
  }
}

// Both directions of a stick share one name, so add_part lists "left stick" once when two axes
// have the same description.
std::string pad_axis_text(int axis) {
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
    case SDL_CONTROLLER_AXIS_LEFTY:
      return "left stick";
    case SDL_CONTROLLER_AXIS_RIGHTX:
    case SDL_CONTROLLER_AXIS_RIGHTY:
      return "right stick";
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
      return "left trigger";
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
      return "right trigger";
  }
  return "controller axis";
}

std::string pad_button_text(int button) {
  const char* s =
      SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(button));
  return std::string("controller ") + (s ? s : "button");
}

bool keys(MapReader& r, const Json& j, const char* field, const std::string& path,
          std::vector<SDL_Keycode>& out) {
  // The lookup appends each key as it is recognised, so keys before a faulty name are already in
  // `out`; the caller drops the whole map in that case.
  return r.names(j, field, path, "key", [&](const std::string& name) {
    const SDL_Keycode k = key_named(name);
    if (k != SDLK_UNKNOWN) out.push_back(k);
    return k != SDLK_UNKNOWN;
  });
}

// Names must be unique within their list, because refresh remembers the last value sent under the
// name. `seen` is shared by the entries of one list, so an axis and a button may have the same
// name.
bool read_name(MapReader& r, const Json& j, const std::string& path, std::string& out,
               std::set<std::string>& seen) {
  if (!r.text(j, "name", path, out, true)) return false;
  if (out.size() > kMaxNameLength) return r.fail(path + ".name", "is too long");
  if (!seen.insert(out).second) return r.fail(path + ".name", "\"" + out + "\" is listed twice");
  return true;
}

// Reads one entry of "axes". Fields that are left out keep the defaults of KeyMap::Axis, and the
// first fault ends the read.
bool read_axis(MapReader& r, const Json& j, const std::string& path, KeyMap::Axis& a,
               std::set<std::string>& seen) {
  if (!r.fields(j, path,
                {"name", "description", "negative_keys", "positive_keys", "mouse", "mouse_scale",
                 "gamepad_axis", "invert", "dead_zone", "per_frame", "speed"}))
    return false;
  if (!read_name(r, j, path, a.name, seen) ||
      !r.text(j, "description", path, a.description, false) ||
      !keys(r, j, "negative_keys", path, a.negative_keys) ||
      !keys(r, j, "positive_keys", path, a.positive_keys) ||
      !r.number(j, "mouse_scale", path, a.mouse_scale, -1000.f, 1000.f) ||
      !r.flag(j, "invert", path, a.invert) ||
      !r.number(j, "dead_zone", path, a.dead_zone, 0.f, 0.95f) ||
      !r.flag(j, "per_frame", path, a.per_frame) ||
      !r.number(j, "speed", path, a.speed, -100000.f, 100000.f))
    return false;
  std::string mouse;
  if (!r.text(j, "mouse", path, mouse, false)) return false;
  if (!mouse.empty()) {
    if (mouse != "x" && mouse != "y") return r.fail(path + ".mouse", "must be \"x\" or \"y\"");
    // Mouse travel is a distance added per event, not a position to hold, so only an axis that
    // adds up within a frame can take it. per_frame has been read above, wherever it stands in the
    // file.
    if (!a.per_frame) return r.fail(path + ".mouse", "mouse travel needs a per_frame axis");
    // 0 is sideways and 1 is up and down; a negative value means that the axis does not use the
    // mouse.
    a.mouse = mouse == "x" ? 0 : 1;
  }
  std::string pad;
  if (!r.text(j, "gamepad_axis", path, pad, false)) return false;
  if (!pad.empty()) {
    a.gamepad_axis = SDL_GameControllerGetAxisFromString(pad.c_str());
    if (a.gamepad_axis == SDL_CONTROLLER_AXIS_INVALID)
      return r.fail(path + ".gamepad_axis", "unknown controller axis \"" + pad + "\"");
  }
  return true;
}

// Reads one entry of "buttons"; keys, mouse buttons, wheel and controller are alternatives, and
// button_down accepts whichever is active.
bool read_button(MapReader& r, const Json& j, const std::string& path, KeyMap::Button& b,
                 std::set<std::string>& seen) {
  if (!r.fields(j, path, {"name", "description", "keys", "mouse", "wheel", "gamepad"}))
    return false;
  if (!read_name(r, j, path, b.name, seen) ||
      !r.text(j, "description", path, b.description, false) || !keys(r, j, "keys", path, b.keys))
    return false;
  if (!r.names(j, "mouse", path, "mouse button", [&](const std::string& name) {
        const int m = mouse_button_named(name);
        if (m) b.mouse.push_back(m);
        return m != 0;
      }))
    return false;
  // Buttons, or axes (the triggers) that press past half-way.
  if (!r.names(j, "gamepad", path, "controller button", [&](const std::string& name) {
        // The name is tried as a button and as an axis, and the button wins. "righttrigger" is no
        // button, so it lands in gamepad_axes.
        const auto button = SDL_GameControllerGetButtonFromString(name.c_str());
        const auto axis = SDL_GameControllerGetAxisFromString(name.c_str());
        if (button != SDL_CONTROLLER_BUTTON_INVALID)
          b.gamepad.push_back(button);
        else if (axis != SDL_CONTROLLER_AXIS_INVALID)
          b.gamepad_axes.push_back(axis);
        return button != SDL_CONTROLLER_BUTTON_INVALID || axis != SDL_CONTROLLER_AXIS_INVALID;
      }))
    return false;
  std::string wheel;
  if (!r.text(j, "wheel", path, wheel, false)) return false;
  if (!wheel.empty()) {
    if (wheel != "up" && wheel != "down")
      return r.fail(path + ".wheel", "must be \"up\" or \"down\"");
    // The same signs as wheel_pending_, so that button_down can compare the two directly.
    b.wheel = wheel == "up" ? 1 : -1;
  }
  return true;
}

bool read_mouse_look(MapReader& r, const Json& j, KeyMap& map) {
  const std::string path = "mouse_look";
  if (!r.fields(j, path, {"description", "hold", "toggle_keys"}) ||
      !r.text(j, "description", path, map.mouse_look_description, false) ||
      !keys(r, j, "toggle_keys", path, map.mouse_look_toggle_keys))
    return false;
  std::string hold;
  if (!r.text(j, "hold", path, hold, false)) return false;
  // The assignment sits inside the condition: it stores the button, and a stored 0 means that the
  // name was unknown.
  if (!hold.empty() && !(map.mouse_look_hold = mouse_button_named(hold)))
    return r.fail(path + ".hold", "unknown mouse button \"" + hold + "\"");
  return true;
}

// Reads an optional list by calling `read` for each entry with its path, such as "axes[2]". A
// fresh `seen` for each list is what makes names unique per list.
template <class T, class F>
bool read_list(MapReader& r, const Json& root, const char* field, std::vector<T>& out, F read) {
  if (!root.contains(field)) return true;
  const Json& list = root.at(field);
  if (!list.is_array()) return r.fail(field, "expected a list");
  std::set<std::string> seen;
  for (size_t i = 0; i < list.size(); ++i) {
    T item;
    if (!read(r, list[i], std::string(field) + "[" + std::to_string(i) + "]", item, seen))
      return false;
    out.push_back(std::move(item));
  }
  return true;
}

// Collects controls under their description, keeping the order of first appearance and dropping
// repeats. That is how Horizontal and Vertical, both described as "Move", share one line of help.
// An empty description keeps a control out of the help.
void add_part(std::vector<std::pair<std::string, std::vector<std::string>>>& lines,
              const std::string& description, const std::string& part) {
  if (description.empty() || part.empty()) return;
  auto it = std::find_if(lines.begin(), lines.end(),
                         [&](const auto& l) { return l.first == description; });
  if (it == lines.end()) it = lines.insert(lines.end(), {description, {}});
  if (std::find(it->second.begin(), it->second.end(), part) == it->second.end())
    it->second.push_back(part);
}

}  // namespace

// ---- Key map -------------------------------------------------------------------------------

std::optional<KeyMap> KeyMap::parse(std::string_view json_text, std::string* error) {
  MapReader r;
  // The last argument turns exceptions off: broken JSON gives a discarded value instead.
  const Json root = Json::parse(json_text.begin(), json_text.end(), nullptr, false);
  KeyMap map;
  if (root.is_discarded()) {
    r.fail("(file)", "not valid JSON");
  } else if (r.fields(root, "(file)", {"about", "axes", "buttons", "mouse_look"}) &&
             read_list(r, root, "axes", map.axes, read_axis) &&
             read_list(r, root, "buttons", map.buttons, read_button) &&
             root.contains("mouse_look")) {
    read_mouse_look(r, root.at("mouse_look"), map);
  }
  // The chain above also stops, without an error, when "mouse_look" is absent, so its outcome says
  // nothing; only the recorded error decides.
  if (!r.error.empty()) {
    if (error) *error = r.error;
    return std::nullopt;
  }
  return map;
}

// Goes through parse like a file does. Should the built-in text ever fail to parse, the result is
// an empty map, not an error.
KeyMap KeyMap::defaults() {
  std::string error;
  auto map = parse(kDefaultKeyMap, &error);
  return map ? std::move(*map) : KeyMap{};
}

// ---- Input ---------------------------------------------------------------------------------

SdlInput::SdlInput(World& world, const std::filesystem::path& key_map_file) : world_(world) {
  std::string error;
  std::optional<KeyMap> map;
  // Opened at its end, so that tellg gives the size; -1 stands for a file that cannot be opened or
  // measured.
  std::ifstream in(key_map_file, std::ios::binary | std::ios::ate);
  const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
  if (size < 0) {
    error = "cannot be read";
  } else if (static_cast<size_t>(size) > kMaxKeyMapBytes) {
    error = "file is too large";
  } else {
    std::string text(static_cast<size_t>(size), '\0');
    in.seekg(0);
    in.read(text.data(), size);
    // False after a short read too, so a file that shrank in between is not parsed half empty.
    if (in)
      map = KeyMap::parse(text, &error);
    else
      error = "cannot be read";
  }
  if (map) {
    map_ = std::move(*map);
  } else {
    world_.log().error("Key map " + key_map_file.string() + ": " + error +
                       "; using the default controls");
    map_ = KeyMap::defaults();
  }
  // Per-frame axes must be declared to the service before add_axis feeds them. Without an Input
  // service at this point they are not configured.
  if (Input* in_service = input())
    for (const KeyMap::Axis& a : map_.axes)
      if (a.per_frame) in_service->configure_axis(a.name, {0.f, 0.f, true});
  // Hot-plugged controllers arrive as device-added events once the subsystem runs.
  controllers_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

SdlInput::~SdlInput() {
  // Controllers are closed while their subsystem still runs; it is quit only if the constructor
  // started it.
  for (auto& [id, pad] : open_pads_) SDL_GameControllerClose(pad);
  if (controllers_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

Input* SdlInput::input() const {
  return world_.service<Input>();
}

// Takes one event from the window's pump. `pixels` is the drawable size, which pointer and finger
// positions are converted to.
void SdlInput::handle(const SDL_Event& e, glm::ivec2 pixels) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      key(e.key.keysym.sym, e.type == SDL_KEYDOWN, e.key.repeat != 0);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Touches also arrive as fingers; their mouse copies would press twice.
      if (e.button.which != SDL_TOUCH_MOUSEID) mouse_button(e.button, pixels);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID) mouse_moved(e.motion, pixels);
      break;
    case SDL_MOUSEWHEEL:
      if (e.wheel.which != SDL_TOUCH_MOUSEID && e.wheel.y != 0) {
        // A flipped wheel reports its direction reversed, so the sign is turned back and "up"
        // means the same on both settings.
        const int y = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        // Only the direction is kept: several steps within one frame count as one, and the latest
        // direction wins. begin_frame shows it.
        wheel_pending_ = y > 0 ? 1 : -1;
      }
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
      // SDL can also report the mouse as a finger; mouse_button handles the real mouse, so that
      // copy would begin a second touch.
      if (e.tfinger.touchId != SDL_MOUSE_TOUCHID) finger(e.tfinger, pixels);
      break;
    case SDL_WINDOWEVENT:
      window_event(e.window);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
          // An added event carries a device index, while later events carry the instance id, so
          // the id is looked up here and used as the key.
          const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
          // Opening a controller that is already open only raises SDL's count for it; this close
          // gives the extra reference back.
          if (!open_pads_.emplace(id, pad).second) SDL_GameControllerClose(pad);
        }
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (auto it = open_pads_.find(e.cdevice.which); it != open_pads_.end()) {
        SDL_GameControllerClose(it->second);
        open_pads_.erase(it);
      }
      // Dropping its state lets go of what the controller still held, and refresh reports that to
      // the game.
      pads_.erase(e.cdevice.which);
      refresh();
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (e.caxis.axis < SDL_CONTROLLER_AXIS_MAX) {
        // SDL's range runs from -32768 to 32767, so the lowest value comes out just below -1 and
        // is clamped.
        pads_[e.caxis.which].axes[e.caxis.axis] = std::clamp(e.caxis.value / 32767.f, -1.f, 1.f);
        refresh();
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (e.cbutton.button < SDL_CONTROLLER_BUTTON_MAX) {
        pads_[e.cbutton.which].buttons[e.cbutton.button] = e.type == SDL_CONTROLLERBUTTONDOWN;
        refresh();
      }
      break;
    default:
      break;
  }
}

void SdlInput::key(SDL_Keycode k, bool down, bool repeat) {
  // Only a fresh press toggles mouse look, since a held key repeats. The hold half of the state is
  // passed on unchanged.
  if (down && !repeat &&
      std::find(map_.mouse_look_toggle_keys.begin(), map_.mouse_look_toggle_keys.end(), k) !=
          map_.mouse_look_toggle_keys.end())
    set_mouse_look(look_held_, !look_toggled_);
  if (down)
    keys_.insert(k);
  else
    keys_.erase(k);
  refresh();
}

// Converts a position in window points, y down, to drawable pixels, y up. In a window of 800 x 600
// points with 1600 x 1200 pixels, (50, 100) becomes (100, 1200 - 200) = (100, 1000).
glm::vec2 SdlInput::to_pixels(int x, int y, uint32_t window_id, glm::ivec2 pixels) const {
  glm::ivec2 points = window_points_;
  // No size event has come yet, so SDL is asked for the window's size; if that fails too, a point
  // counts as a pixel.
  if ((points.x <= 0 || points.y <= 0) && SDL_WasInit(SDL_INIT_VIDEO))
    if (SDL_Window* w = SDL_GetWindowFromID(window_id)) SDL_GetWindowSize(w, &points.x, &points.y);
  if (points.x <= 0 || points.y <= 0) points = pixels;
  const glm::vec2 scale =
      points.x > 0 && points.y > 0 ? glm::vec2(pixels) / glm::vec2(points) : glm::vec2(1.f);
  return {static_cast<float>(x) * scale.x, static_cast<float>(pixels.y) - y * scale.y};
}

void SdlInput::mouse_button(const SDL_MouseButtonEvent& e, glm::ivec2 pixels) {
  Input* in = input();
  const bool down = e.type == SDL_MOUSEBUTTONDOWN;
  // Done before anything else, so the rest of the method already sees the new state: the press
  // that starts mouse look begins no touch.
  if (map_.mouse_look_hold != 0 && e.button == map_.mouse_look_hold)
    set_mouse_look(down, look_toggled_);
  // Presses are recorded for the key map only during mouse look; outside it the mouse works the
  // on-screen controls. Releases are taken in either state.
  if (down && mouse_look())
    mouse_buttons_.insert(e.button);
  else if (!down)
    mouse_buttons_.erase(e.button);

  // The numbering the Input service is given: 0 left, 1 right, 2 middle. The side buttons have no
  // index and act through the key map alone.
  const int index = e.button == SDL_BUTTON_LEFT     ? 0
                    : e.button == SDL_BUTTON_RIGHT  ? 1
                    : e.button == SDL_BUTTON_MIDDLE ? 2
                                                    : -1;
  const glm::vec2 at = to_pixels(e.x, e.y, e.windowID, pixels);
  if (in && index >= 0) {
    if (!mouse_look()) in->set_mouse_position(at.x, at.y);
    in->set_mouse_button(index, down);
  }
  if (in && e.button == SDL_BUTTON_LEFT) {
    if (down && !mouse_look() && !mouse_touch_) {
      // Keeps what touch_begin answered, so moves and the lift are sent only for a touch that was
      // accepted.
      mouse_touch_ = in->touch_begin(Input::kMouseFinger, at.x, at.y);
    } else if (!down && mouse_touch_) {
      in->touch_end(Input::kMouseFinger, at.x, at.y);
      mouse_touch_ = false;
    }
  }
  refresh();
}

void SdlInput::mouse_moved(const SDL_MouseMotionEvent& e, glm::ivec2 pixels) {
  Input* in = input();
  if (!in) return;
  if (mouse_look()) {
    // In mouse look the pointer has no useful position, so its travel feeds the axes instead and
    // nothing is sent as position or touch.
    for (const KeyMap::Axis& a : map_.axes) {
      if (a.mouse < 0) continue;
      // Screen y counts up from the bottom; SDL's counts down.
      const float travel = a.mouse == 0 ? static_cast<float>(e.xrel) : -static_cast<float>(e.yrel);
      // With a mouse_scale of 0.15, 20 units of travel add 3 to the axis.
      if (travel != 0.f) in->add_axis(a.name, travel * a.mouse_scale);
    }
    return;
  }
  mouse_at_ = to_pixels(e.x, e.y, e.windowID, pixels);
  in->set_mouse_position(mouse_at_.x, mouse_at_.y);
  if (mouse_touch_) in->touch_move(Input::kMouseFinger, mouse_at_.x, mouse_at_.y);
}

void SdlInput::finger(const SDL_TouchFingerEvent& e, glm::ivec2 pixels) {
  Input* in = input();
  if (!in) return;
  // The same finger id may occur on two touch devices, so the device is part of the key.
  const auto key = std::make_pair(e.touchId, e.fingerId);
  // SDL gives fingers as fractions of the window from the top-left; they become pixels from the
  // bottom-left.
  const glm::vec2 at(std::clamp(e.x, 0.f, 1.f) * pixels.x,
                     (1.f - std::clamp(e.y, 0.f, 1.f)) * pixels.y);
  auto it = fingers_.find(key);
  if (e.type == SDL_FINGERDOWN) {
    if (it != fingers_.end()) {  // its lift was lost: the old touch ends here
      in->touch_cancel(it->second);
      fingers_.erase(it);
    }
    // Takes the lowest free id above the mouse's own. With the first two ids in use and the first
    // finger lifted, the next one down gets the first id again.
    int id = Input::kMouseFinger + 1;
    for (bool taken = true; taken;) {
      taken = std::any_of(fingers_.begin(), fingers_.end(),
                          [&](const auto& f) { return f.second == id; });
      if (taken) ++id;
    }
    fingers_.emplace(key, id);
    in->touch_begin(id, at.x, at.y);
  } else if (it != fingers_.end()) {
    if (e.type == SDL_FINGERMOTION) {
      in->touch_move(it->second, at.x, at.y);
    } else {
      in->touch_end(it->second, at.x, at.y);
      fingers_.erase(it);
    }
  }
}

void SdlInput::window_event(const SDL_WindowEvent& e) {
  switch (e.event) {
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // Size in window points, which may differ from the pixels on a high-density display;
      // to_pixels divides by it.
      window_points_ = {e.data1, e.data2};
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // Keys let go of while another window has the focus never come back up.
      release_all();
      break;
    default:
      break;
  }
}

// Sets both halves of the state, the held button and the toggle, and acts only when mouse look as
// a whole changes. Releasing the hold button while the toggle is on therefore changes nothing.
void SdlInput::set_mouse_look(bool held, bool toggled) {
  const bool was = mouse_look();
  look_held_ = held;
  look_toggled_ = toggled;
  const bool now = mouse_look();
  if (was == now) return;
  // The pointer is about to stop being a finger, so its touch is cancelled, not ended, or a button
  // under it would fire.
  if (now && mouse_touch_) {
    if (Input* in = input()) in->touch_cancel(Input::kMouseFinger);
    mouse_touch_ = false;
  }
  // Otherwise a button still recorded here would count as held the next time mouse look begins.
  if (!now) mouse_buttons_.clear();
  // Relative mode makes SDL report travel without a pointer stopping at the window's edge; it
  // needs the video subsystem.
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetRelativeMouseMode(now ? SDL_TRUE : SDL_FALSE);
}

// Lets go of keys, wheel, mouse and touches, cancelling the touches so that they press nothing.
// Controllers keep their state, so the final refresh may still report what they hold.
void SdlInput::release_all() {
  keys_.clear();
  wheel_pending_ = wheel_shown_ = 0;
  set_mouse_look(false, false);
  mouse_buttons_.clear();
  if (Input* in = input()) {
    if (mouse_touch_) in->touch_cancel(Input::kMouseFinger);
    for (const auto& [key, id] : fingers_) in->touch_cancel(id);
    for (int b = 0; b < 3; ++b)
      if (in->get_mouse_button(b)) in->set_mouse_button(b, false);
  }
  mouse_touch_ = false;
  fingers_.clear();
  refresh();
}

float SdlInput::pad_axis(int axis, float dead_zone) const {
  if (axis < 0 || axis >= SDL_CONTROLLER_AXIS_MAX) return 0.f;
  float v = 0.f;
  // With several controllers, the one pushed furthest decides; they are not added up.
  for (const auto& [id, pad] : pads_)
    if (std::abs(pad.axes[axis]) > std::abs(v)) v = pad.axes[axis];
  const float reach = std::abs(v);
  if (reach <= dead_zone) return 0.f;
  // Stretches what lies beyond the dead zone back to the full range, so the value grows from 0
  // without a jump: with a dead zone of 0.2, 0.6 gives (0.6 - 0.2) / 0.8 = 0.5. The key map's
  // limit of 0.95 keeps the divisor above zero.
  return std::copysign((reach - dead_zone) / (1.f - dead_zone), v);
}

// Opposite keys held together cancel out to 0, and two keys of the same side count once.
float SdlInput::keys_value(const KeyMap::Axis& a) const {
  const auto held = [&](const std::vector<SDL_Keycode>& ks) {
    return std::any_of(ks.begin(), ks.end(), [&](SDL_Keycode k) { return keys_.count(k) > 0; });
  };
  return (held(a.positive_keys) ? 1.f : 0.f) - (held(a.negative_keys) ? 1.f : 0.f);
}

// True while at least one binding is active, so letting go of one key does not release a button
// that another still holds.
bool SdlInput::button_down(const KeyMap::Button& b) const {
  for (SDL_Keycode k : b.keys)
    if (keys_.count(k)) return true;
  if (mouse_look())
    for (int m : b.mouse)
      if (mouse_buttons_.count(m)) return true;
  // wheel_shown_ lasts from one begin_frame to the next, which makes a wheel step a press of one
  // frame.
  if (b.wheel != 0 && b.wheel == wheel_shown_) return true;
  for (const auto& [id, pad] : pads_) {
    for (int button : b.gamepad)
      if (pad.buttons[button]) return true;
    for (int axis : b.gamepad_axes)
      if (pad.axes[axis] > kTriggerPressed) return true;
  }
  return false;
}

// Recomputes everything from the held state after each change and sends only values that differ
// from the last ones sent. Without a service it returns before touching that record, so the
// differences go out on a later call.
void SdlInput::refresh() {
  Input* in = input();
  if (!in) return;
  for (const KeyMap::Axis& a : map_.axes) {
    if (a.per_frame) continue;
    const float stick = pad_axis(a.gamepad_axis, a.dead_zone) * (a.invert ? -1.f : 1.f);
    // Keys and stick add up but stay within the range: a held key plus half a stick is 1, not 1.5.
    const float v = std::clamp(keys_value(a) + stick, -1.f, 1.f);
    // A new name starts at rest, so an axis that has not moved yet sends nothing.
    auto [it, fresh] = sent_axes_.try_emplace(a.name, 0.f);
    if (it->second == v) continue;
    it->second = v;
    in->set_axis(a.name, v);
  }
  for (const KeyMap::Button& b : map_.buttons) {
    const bool down = button_down(b);
    auto [it, fresh] = sent_buttons_.try_emplace(b.name, false);
    if (it->second == down) continue;
    it->second = down;
    in->set_button(b.name, down);
  }
}

// Shows the wheel step gathered since the last call and clears it for the next, then moves the
// per-frame axes that keys or sticks hold.
void SdlInput::begin_frame() {
  wheel_shown_ = wheel_pending_;
  wheel_pending_ = 0;
  refresh();
  Input* in = input();
  if (!in) return;
  const float dt = world_.time().unscaled_delta_time();
  for (const KeyMap::Axis& a : map_.axes) {
    if (!a.per_frame) continue;
    const float stick = pad_axis(a.gamepad_axis, a.dead_zone) * (a.invert ? -1.f : 1.f);
    const float v = std::clamp(keys_value(a) + stick, -1.f, 1.f);
    // Speed is per second, so the frame time keeps the turn equal at any frame rate: a full stick
    // at speed 120 adds 2.4 in a frame of 0.02 s. Mouse travel was added as its events came and is
    // not scaled by time.
    if (v != 0.f) in->add_axis(a.name, v * a.speed * dt);
  }
}

// Builds the help from the map in use, so a changed key map changes the text too. Each description
// gets one line, with its controls separated by commas.
std::string SdlInput::help_text() const {
  std::vector<std::pair<std::string, std::vector<std::string>>> lines;
  add_part(lines, "Touch the on-screen controls", "left mouse button");
  add_part(lines, "Touch the on-screen controls", "touch screen");
  const auto key_name = [](SDL_Keycode k) { return std::string(SDL_GetKeyName(k)); };
  for (const KeyMap::Axis& a : map_.axes) {
    // Keys are paired by position: ["A", "Left"] and ["D", "Right"] give "A / D" and "Left /
    // Right". When one list is longer, its extra keys stand alone.
    const size_t pairs = std::max(a.negative_keys.size(), a.positive_keys.size());
    for (size_t i = 0; i < pairs; ++i) {
      std::string part;
      if (i < a.negative_keys.size()) part = key_name(a.negative_keys[i]);
      if (i < a.positive_keys.size())
        part += (part.empty() ? "" : " / ") + key_name(a.positive_keys[i]);
      add_part(lines, a.description, part);
    }
    if (a.mouse >= 0) add_part(lines, a.description, "mouse (in mouse look)");
    if (a.gamepad_axis >= 0) add_part(lines, a.description, pad_axis_text(a.gamepad_axis));
  }
  for (const KeyMap::Button& b : map_.buttons) {
    for (SDL_Keycode k : b.keys) add_part(lines, b.description, key_name(k));
    // Marked as such because button_down looks at these bindings during mouse look only.
    for (int m : b.mouse)
      add_part(lines, b.description, std::string(mouse_button_text(m)) + " (in mouse look)");
    if (b.wheel != 0) add_part(lines, b.description, b.wheel > 0 ? "wheel up" : "wheel down");
    for (int p : b.gamepad) add_part(lines, b.description, pad_button_text(p));
    for (int p : b.gamepad_axes) add_part(lines, b.description, pad_axis_text(p));
  }
  if (map_.mouse_look_hold != 0)
    add_part(lines, map_.mouse_look_description,
             std::string("hold the ") + mouse_button_text(map_.mouse_look_hold));
  for (SDL_Keycode k : map_.mouse_look_toggle_keys)
    add_part(lines, map_.mouse_look_description, key_name(k) + " turns it on and off");

  std::ostringstream out;
  for (const auto& [description, parts] : lines) {
    out << description << ":";
    for (size_t i = 0; i < parts.size(); ++i) out << (i ? ", " : " ") << parts[i];
    out << "\n";
  }
  return out.str();
}

}  // namespace zx
