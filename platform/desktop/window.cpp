#include "platform/desktop/window.h"

#include <cstdlib>

#include <algorithm>

#include <SDL.h>
#include <epoxy/gl.h>

namespace zx {

namespace {

// SDL's video part is shared by every window; the last one to close shuts it down.
int g_open_windows = 0;

}  // namespace

std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string& error) {
  if (g_open_windows == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  ++g_open_windows;
  std::unique_ptr<Window> w(new Window());
  // Without a display SDL falls back to drivers that draw nowhere: fine for pictures, but a
  // window nobody can see is an error, unless someone asked for that driver.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (!options.hidden && (driver == "offscreen" || driver == "dummy") &&
      !SDL_getenv("SDL_VIDEODRIVER")) {
    error = "cannot open a window: no display (only SDL's '" + driver + "' video driver works)";
    return nullptr;
  }

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  w->window_ =
      SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       std::max(1, options.size.x), std::max(1, options.size.y), flags);
  if (!w->window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  // Mesa's own GL thread: the calls are queued and run beside the game, so the main thread
  // does not do software GL's vertex work itself. Other drivers ignore the setting; a value
  // the user set stays.
  setenv("mesa_glthread", "true", 0);
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    error = std::string("cannot create an OpenGL 3.3 context: ") + SDL_GetError();
    return nullptr;
  }
  SDL_GL_MakeCurrent(w->window_, w->context_);
  if (epoxy_gl_version() < 33) {
    error = "OpenGL 3.3 is needed, the driver offers " + std::to_string(epoxy_gl_version() / 10) +
            "." + std::to_string(epoxy_gl_version() % 10);
    return nullptr;
  }
  // Adaptive vsync where the driver has it, else plain vsync; off-screen runs do not wait.
  if (options.vsync && !options.hidden && SDL_GL_SetSwapInterval(-1) != 0)
    SDL_GL_SetSwapInterval(1);
  if (!options.vsync || options.hidden) SDL_GL_SetSwapInterval(0);
  return w;
}

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  if (--g_open_windows == 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::add_event_handler(EventHandler handler) {
  handlers_.push_back(std::move(handler));
}

void Window::pump_events() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) close_requested_ = true;
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE &&
        e.window.windowID == SDL_GetWindowID(window_))
      close_requested_ = true;
    handle_own_keys(e);
    for (auto& h : handlers_) h(e);
  }
}

void Window::handle_own_keys(const SDL_Event& e) {
  if (e.type != SDL_KEYDOWN || e.key.repeat) return;
  const SDL_Keycode key = e.key.keysym.sym;
  const bool alt_enter =
      (key == SDLK_RETURN || key == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT);
  if (key == SDLK_F11 || alt_enter) set_fullscreen(!fullscreen_);
}

glm::ivec2 Window::size() const {
  glm::ivec2 s{1};
  SDL_GetWindowSize(window_, &s.x, &s.y);
  return glm::max(s, glm::ivec2(1));
}

glm::ivec2 Window::drawable_size() const {
  glm::ivec2 s{1};
  SDL_GL_GetDrawableSize(window_, &s.x, &s.y);
  return glm::max(s, glm::ivec2(1));
}

float Window::pixel_ratio() const {
  return static_cast<float>(drawable_size().x) / static_cast<float>(size().x);
}

void Window::set_fullscreen(bool on) {
  // Desktop fullscreen keeps the desktop's mode, so switching is quick and never changes the
  // monitor's resolution.
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
    fullscreen_ = on;
}

void Window::swap() {
  SDL_GL_SwapWindow(window_);
}

}  // namespace zx
