#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

union SDL_Event;
struct ImGuiStyle;

namespace zx {

class Gui;
class TextureCache;
class Window;
class World;

// Dear ImGui on the window's GL context: immediate-mode screens draw between begin_frame()
// and render(). Also the developer overlay (F1): frame time, objects, the active scene and
// the Profile values of the keys the application lists.
class ImGuiLayer {
 public:
  // Null with the reason when the backends do not start.
  static std::unique_ptr<ImGuiLayer> create(Window& window, const std::filesystem::path& font,
                                            std::string& error);
  ~ImGuiLayer();
  ImGuiLayer(const ImGuiLayer&) = delete;
  ImGuiLayer& operator=(const ImGuiLayer&) = delete;

  // For the window's event pump.
  void handle(const SDL_Event& e);
  // True while an ImGui window wants the keyboard or the pointer, so the game can ignore it.
  bool wants_keyboard() const;
  bool wants_pointer() const;

  void begin_frame();
  // Draws everything built since begin_frame() into the bound framebuffer.
  void render();

  // Sizes of fonts, padding and spacing relative to the style at 1.
  void set_scale(float scale);
  float scale() const { return scale_; }

  bool overlay_visible() const { return overlay_visible_; }
  void set_overlay_visible(bool on) { overlay_visible_ = on; }
  void set_profile_keys(std::vector<std::string> keys) { profile_keys_ = std::move(keys); }
  // Inside a frame: the developer overlay, when it is on.
  void draw_overlay(World& world, float frame_seconds);
  // Inside a frame: what the game's immediate-mode screens drew in their last frame; a
  // style's picture comes from `textures` (without them, or when it is missing, only its
  // colour shows).
  void draw_gui(const Gui& gui, TextureCache* textures = nullptr);
  // Inside a frame: a small untitled panel of text in a corner.
  void draw_panel(const char* id, const std::string& text, bool top_right);

 private:
  ImGuiLayer() = default;

  bool started_sdl_ = false, started_gl_ = false;
  bool overlay_visible_ = false;
  float scale_ = 1.f;
  std::vector<std::string> profile_keys_;
  std::unique_ptr<ImGuiStyle> base_style_;
};

}  // namespace zx
