#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace zx {

class Driver;
class Engine;
class ImGuiLayer;
struct EngineOptions;

struct DesktopSettings {
  std::filesystem::path content_dir;
  glm::ivec2 size{1280, 720};  // the window's, or the off-screen picture's in pixels
  // A hidden window drawing into an off-screen picture: screenshots and benchmarks.
  bool offscreen = false;
};

// What kept the desktop client from opening: no usable display (no window, no OpenGL 3.3),
// or a file of the content folder it draws with (a damaged font), whose remedy differs.
enum class DesktopFault { Display, Content };

// The game in a desktop window: the engine's real services (sound device, keyboard, mouse,
// controllers), the 3D view, the UI canvases, the immediate-mode GUI and the developer
// overlay, frame by frame at the wall clock.
class DesktopClient {
 public:
  // Null with the reason (and what kind of fault, when asked) when there is no display, no
  // OpenGL 3.3, or the font cannot be read.
  static std::unique_ptr<DesktopClient> open(const DesktopSettings& settings, std::string& error,
                                             DesktopFault* fault = nullptr);
  ~DesktopClient();
  DesktopClient(const DesktopClient&) = delete;
  DesktopClient& operator=(const DesktopClient&) = delete;

  // Before the engine is made: the sound device (silent off-screen) and the desktop platform.
  void prepare(EngineOptions& options) const;
  // Before the first scene loads, so canvases lay out against the real screen.
  void attach(Engine& engine);

  // Immediate-mode screens drawn every frame, in the order added, over the canvases; the
  // layer's scale applies to them.
  using GuiScreen = std::function<void(Engine&)>;
  void add_gui_screen(GuiScreen screen);
  ImGuiLayer& imgui();

  // Script commands of the desktop view: `view colliders on|off` (F3 in the window) shows
  // the colliders of objects that draw nothing, `view overlay on|off` (F1) the developer
  // overlay, `view help on|off` (H or F2) the list of controls.
  void add_commands(Driver& driver);

  // Frames at the wall clock (frame time clamped) until the window closes, the game asks to
  // quit or the engine's quit check says so; at most max_frames when that is 0 or more.
  void run(Engine& engine, long long max_frames = -1);

  // Off-screen: runs `frames` frames at the engine's fixed step, drawing each, and writes the
  // last picture as a PNG.
  bool screenshot(Engine& engine, long long frames, const std::filesystem::path& png,
                  std::string& error);
  // Off-screen: one frame at the fixed step, drawn and finished by the driver.
  void step_offscreen(Engine& engine);
  // The off-screen picture, RGBA rows from the top.
  std::vector<uint8_t> read_pixels() const;

 private:
  struct Parts;
  DesktopClient();
  void sync_screen(Engine& engine, glm::ivec2 pixels);
  void draw(Engine& engine, glm::ivec2 pixels, float frame_seconds);
  // The renderer's quality follows the Profile's "Quality" (low, medium or high).
  void apply_quality(Engine& engine);

  std::unique_ptr<Parts> parts_;
};

}  // namespace zx
