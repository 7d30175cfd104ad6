#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

union SDL_Event;
struct SDL_Window;

namespace zx {

struct WindowOptions {
  std::string title = "window";
  glm::ivec2 size{1280, 720};  // window units
  // Off-screen drawing: the window never shows, but its GL context works (Xvfb included).
  bool hidden = false;
  bool vsync = true;
};

// The desktop window with its OpenGL 3.3 core context. Sizes come in two units: the window's
// (what the system lays out) and the drawable's (pixels, larger on high-density screens).
class Window {
 public:
  using EventHandler = std::function<void(const SDL_Event&)>;

  // Opens the window, or returns null with the reason in `error` (no display, no GL 3.3).
  static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Every event goes to every handler, in the order they were added.
  void add_event_handler(EventHandler handler);
  // Hands out the pending events; F11 and Alt+Enter toggle fullscreen on the way.
  void pump_events();
  bool close_requested() const { return close_requested_; }
  void request_close() { close_requested_ = true; }

  glm::ivec2 size() const;
  glm::ivec2 drawable_size() const;
  // Drawable pixels per window unit.
  float pixel_ratio() const;

  bool fullscreen() const { return fullscreen_; }
  void set_fullscreen(bool on);

  void swap();
  SDL_Window* sdl_window() const { return window_; }
  void* gl_context() const { return context_; }

 private:
  Window() = default;
  void handle_own_keys(const SDL_Event& e);

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  std::vector<EventHandler> handlers_;
  bool close_requested_ = false;
  bool fullscreen_ = false;
};

}  // namespace zx
