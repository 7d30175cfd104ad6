/*
 * Runs the engine in a desktop window or draws it into an off-screen framebuffer for pictures. A
 * client is opened first, prepares the engine's options, and is attached once the engine exists;
 * after that either the windowed loop or the off-screen stepping drives the frames. Both ways end
 * in the same draw function, which layers the 3D view, the UI canvases and the immediate-mode GUI.
 * The window, renderers, input and framebuffer live in one Parts object that the event handler and
 * the script command also refer to.
 */
#include "app/desktop.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>

#include "app/driver.h"
#include "app/engine.h"
#include "app/help_overlay.h"
#include "platform/audio/desktop/sdl_audio_backend.h"
#include "platform/core/world.h"
#include "platform/desktop/window.h"
#include "platform/device/desktop_url_opener.h"
#include "platform/device/device.h"
#include "platform/gui/desktop/imgui_layer.h"
#include "platform/gui/gui.h"
#include "platform/input/desktop/sdl_input.h"
#include "platform/render/desktop/gl_renderer.h"
#include "platform/render/desktop/gl_texture.h"
#include "platform/render/quality.h"
#include "platform/render/render.h"
#include "platform/services/desktop/video_ad_screen.h"
#include "platform/services/video_ad_network.h"
#include "platform/storage/profile_store.h"
#include "platform/ui/desktop/ui_renderer.h"
#include "platform/ui/ui_draw.h"
#include "platform/ui/ui_events.h"
#include "state/profile_keys.h"

namespace zx {

namespace {

// What the developer overlay shows of the Profile: the values worth watching while playing.
const std::vector<std::string> kOverlayProfileKeys = {
    keys::kTotalCoins,    keys::kLevelsUnlocked,   keys::kRunningLevel,     keys::kPlayerLives,
    keys::kCurrentWeapon, keys::kCurrentCharacter, keys::kSurvivalHighScore};

// How long a video ad plays in the window before it may be closed as watched.
constexpr double kVideoAdSeconds = 5.0;

// A frame longer than this (a breakpoint, a dragged window) counts as this long, so the game
// never jumps.
constexpr float kMaxFrameSeconds = 0.1f;

double now_seconds() {
  return static_cast<double>(SDL_GetPerformanceCounter()) /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

}  // namespace

struct DesktopClient::Parts {
  DesktopSettings settings;
  // The window owns the GL context: declared first, so it goes last.
  std::unique_ptr<Window> window;
  // Shared by the 3D renderer, the canvas renderer and the immediate-mode GUI, so it is made
  // before them and released after them.
  std::unique_ptr<TextureCache> textures;
  std::unique_ptr<GlRenderer> renderer;
  std::unique_ptr<UiRenderer> ui;
  std::unique_ptr<ImGuiLayer> imgui;
  // Null until attach() makes it, which is why its users test it first.
  std::unique_ptr<SdlInput> input;
  std::vector<GuiScreen> screens;
  // Stay 0 in a windowed client, which draws to the window's own framebuffer.
  GLuint fbo = 0, color = 0, depth = 0;
  HelpOverlay* help = nullptr;  // the world owns it
  long long frames_drawn = 0;
  std::string quality_text;  // as last read from the profile

  // The GL objects are deleted here, in the body, while the window and its context still exist;
  // members are destroyed only after the body ends. The texture cache goes after the renderers
  // that were created with a reference to it.
  ~Parts() {
    input.reset();
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (color) glDeleteRenderbuffers(1, &color);
    if (depth) glDeleteRenderbuffers(1, &depth);
    imgui.reset();
    ui.reset();
    renderer.reset();
    textures.reset();
  }

  // Builds the off-screen target from a colour and a combined depth-stencil renderbuffer of the
  // configured size. On failure the names stay in the fields, and the destructor deletes them
  // along with the rest.
  bool make_framebuffer(std::string& error) {
    const glm::ivec2 s = settings.size;
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, s.x, s.y);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, s.x, s.y);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      error = "the off-screen picture cannot be made at " + std::to_string(s.x) + "x" +
              std::to_string(s.y);
      return false;
    }
    return true;
  }
};

DesktopClient::DesktopClient() : parts_(std::make_unique<Parts>()) {}
// Defined here because the header only declares Parts, and destroying the unique_ptr needs the
// complete type.
DesktopClient::~DesktopClient() = default;

std::unique_ptr<DesktopClient> DesktopClient::open(const DesktopSettings& settings,
                                                   std::string& error, DesktopFault* fault) {
  // Stands in when the caller passes no fault, so the code below can write through the pointer
  // without testing it. Display is set up front as the answer for early returns; the two font
  // failures overwrite it with Content.
  DesktopFault ignored;
  if (!fault) fault = &ignored;
  *fault = DesktopFault::Display;
  std::unique_ptr<DesktopClient> client(new DesktopClient());
  Parts& p = *client->parts_;
  p.settings = settings;
  WindowOptions wo;
  wo.title = "Zorvex";
  wo.size = settings.size;
  wo.hidden = settings.offscreen;
  p.window = Window::open(wo, error);
  if (!p.window) return nullptr;
  // Textures are looked up in these two content folders. The cache must exist before the renderers
  // below, which take it by reference.
  p.textures = std::make_unique<TextureCache>(std::vector<std::filesystem::path>{
      settings.content_dir / "textures", settings.content_dir / "sprites"});
  p.renderer = GlRenderer::create(settings.content_dir, *p.textures, error);
  if (!p.renderer) return nullptr;
  const std::filesystem::path font_file = settings.content_dir / "fonts" / "DejaVuSans.ttf";
  auto font = FontAtlas::load(font_file, error);
  if (!font) {
    *fault = DesktopFault::Content;
    return nullptr;
  }
  p.ui = UiRenderer::create(std::move(font), *p.textures, error);
  if (!p.ui) return nullptr;
  // Reads the font file for itself, since the atlas loaded above has been moved into the canvas
  // renderer.
  p.imgui = ImGuiLayer::create(*p.window, font_file, error);
  if (!p.imgui) {
    *fault = DesktopFault::Content;
    return nullptr;
  }
  p.imgui->set_profile_keys(kOverlayProfileKeys);
  if (settings.offscreen && !p.make_framebuffer(error)) return nullptr;
  return client;
}

void DesktopClient::prepare(EngineOptions& options) const {
  options.desktop = true;
  // Pictures need no sound: off-screen runs keep the silent backend and need no sound card.
  if (parts_->settings.offscreen) return;
  // A factory rather than a finished backend: the options are filled in before the engine is made,
  // and the backend needs the world's log.
  options.audio_backend = [](World& world) -> std::unique_ptr<AudioBackend> {
    auto backend = std::make_unique<SdlAudioBackend>(&world.log());
    return backend;
  };
}

void DesktopClient::attach(Engine& engine) {
  Parts& p = *parts_;
  World& world = engine.world();
  const bool offscreen = p.settings.offscreen;
  sync_screen(engine, offscreen ? p.settings.size : p.window->drawable_size());
  // Off-screen pictures show the controls help as the window would; nothing feeds it there.
  p.help = &world.add_service<HelpOverlay>(world);
  // Made off-screen too, because the help panel takes its text from it. No event handler is
  // installed there, so it receives no window events.
  p.input = std::make_unique<SdlInput>(world, p.settings.content_dir / "input" / "desktop.json");
  // A shown ad plays for a few seconds; in the window it waits for the player to close it.
  if (auto* ads = world.service<VideoAdNetwork>()) {
    ads->set_play_seconds(kVideoAdSeconds);
    ads->set_viewer_attached(!offscreen);
  }
  if (offscreen) return;
  // Only a windowed world gets the wall clock; the return above leaves an off-screen one on the
  // clock it already has.
  world.set_clock(now_seconds);
  float dpi = 0.f;
  // SDL returns 0 on success. If the query fails or reports nothing positive, the screen keeps the
  // density it had.
  if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(p.window->sdl_window()), &dpi, nullptr,
                        nullptr) == 0 &&
      dpi > 0.f) {
    if (auto* render = world.service<Render>()) render->screen().set_dpi(dpi);
  }
  if (auto* device = world.service<Device>()) device->set_url_opener(open_with_desktop_opener);
  // Parts is held by pointer, so the captured reference stays valid for as long as the client
  // lives. The GUI layer sees an event first, then the view's shortcut keys, and the game's input
  // last; ignoring key repeats makes a held key toggle once.
  p.window->add_event_handler([&p](const SDL_Event& e) {
    p.imgui->handle(e);
    if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F3)
      p.renderer->set_show_colliders(!p.renderer->show_colliders());
    if (e.type == SDL_KEYDOWN && !e.key.repeat &&
        (e.key.keysym.sym == SDLK_h || e.key.keysym.sym == SDLK_F2))
      p.help->toggle();
    const bool keyboard = e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT;
    const bool pointer = e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP ||
                         e.type == SDL_MOUSEMOTION || e.type == SDL_MOUSEWHEEL;
    // Keys and pointer events the GUI claims stop here, so a click on a panel does not also act in
    // the game. Events of other kinds pass on regardless.
    if ((keyboard && p.imgui->wants_keyboard()) || (pointer && p.imgui->wants_pointer())) return;
    if (p.input) p.input->handle(e, p.window->drawable_size());
  });
}

void DesktopClient::add_gui_screen(GuiScreen screen) {
  parts_->screens.push_back(std::move(screen));
}

ImGuiLayer& DesktopClient::imgui() {
  return *parts_->imgui;
}

void DesktopClient::add_commands(Driver& driver) {
  Parts& p = *parts_;
  // The command keeps a reference to Parts, so the client has to outlive any driver that may still
  // run it. Before attach() there is no help overlay, and `view help` then succeeds without
  // effect.
  driver.add_command("view", [&p](Driver&, const Driver::Args& a) -> Driver::Status {
    const bool what = a.size() == 2 && (a[0].text == "colliders" || a[0].text == "overlay" ||
                                        a[0].text == "help" || a[0].text == "maps");
    if (!what || (a[1].text != "on" && a[1].text != "off"))
      return Driver::Status::fail(
          "view needs 'colliders', 'overlay', 'help' or 'maps', then 'on' or 'off'");
    const bool on = a[1].text == "on";
    if (a[0].text == "colliders") {
      p.renderer->set_show_colliders(on);
    } else if (a[0].text == "maps") {
      p.renderer->set_show_surface_maps(on);
    } else if (a[0].text == "overlay") {
      p.imgui->set_overlay_visible(on);
    } else if (p.help) {
      p.help->set_shown(on);
    }
    return {};
  });
}

// Called for each windowed frame, so sizes are compared first and the setters run only when
// something differs. The render screen and the UI are checked separately, as either service may be
// absent.
void DesktopClient::sync_screen(Engine& engine, glm::ivec2 pixels) {
  World& world = engine.world();
  if (auto* render = world.service<Render>();
      render && (render->screen().width() != pixels.x || render->screen().height() != pixels.y))
    render->screen().set_size(pixels.x, pixels.y);
  if (auto* ui = world.service<UiEvents>(); ui && ui->screen_size() != glm::vec2(pixels))
    ui->set_screen_size(glm::vec2(pixels));
}

// The Profile's quality is read twice a second rather than every frame: a settings screen
// that changes it shows within half a second, and the store is not asked 60 times a second.
void DesktopClient::apply_quality(Engine& engine) {
  Parts& p = *parts_;
  // The old value is tested, so the very first draw reads the setting, then draws 30, 60 and so
  // on. The interval is in frames: half a second at 60 frames a second, a full second at 30.
  if (p.frames_drawn++ % 30 != 0) return;
  const std::string text = engine.profile().get_string(keys::kQuality, "medium");
  if (text == p.quality_text) return;
  // Remembered before parsing, so an unknown word is handled once, falls back to medium and is not
  // parsed again until the text changes.
  p.quality_text = text;
  const std::optional<QualityLevel> level = parse_quality(text);
  if (!level)
    engine.world().log().once(LogLevel::Warning, std::string(keys::kQuality) + " '" + text +
                                                     "' is not low, medium or high; using medium");
  p.renderer->set_quality(RenderQuality::of(level.value_or(QualityLevel::Medium)));
}

// Draws one frame without advancing the world; the caller binds the target framebuffer beforehand.
// The order is the layering: the 3D view, the canvases, then the GUI content.
void DesktopClient::draw(Engine& engine, glm::ivec2 pixels, float frame_seconds) {
  Parts& p = *parts_;
  World& world = engine.world();
  apply_quality(engine);
  // Each flush hands what is queued to the driver's GL thread, where there is one: a call
  // that waits for the driver (a picture upload of the canvas, the overlay's state queries)
  // then waits for that thread instead of running the queue on this one.
  p.renderer->draw(world, pixels);
  glFlush();
  p.ui->draw(build_ui_draw_list(world), pixels);
  glFlush();
  // GUI screens, the ad screen, the overlay and the help panel have to be issued between this call
  // and render() below.
  p.imgui->begin_frame();
  for (auto& screen : p.screens) screen(engine);
  if (const auto* gui = world.service<Gui>()) p.imgui->draw_gui(*gui, p.textures.get());
  if (auto* ads = world.service<VideoAdNetwork>()) draw_video_ad_screen(*ads, p.imgui->scale());
  p.imgui->draw_overlay(world, frame_seconds);
  if (p.input && p.help && p.help->shown())
    p.imgui->draw_panel("##help",
                        p.input->help_text() + "\nH or F2: this help  F1: developer  F3: colliders",
                        true);
  p.imgui->render();
}

void DesktopClient::run(Engine& engine, long long max_frames) {
  Parts& p = *parts_;
  World& world = engine.world();
  double last = now_seconds();
  // A negative limit means no limit, while 0 ends the loop before any frame is drawn.
  for (long long frame = 0; max_frames < 0 || frame < max_frames; ++frame) {
    p.window->pump_events();
    const auto* device = world.service<Device>();
    if (p.window->close_requested() || engine.quit_requested() ||
        (device && device->quit_requested()))
      break;
    const double now = now_seconds();
    // The lower bound keeps the step above zero when two readings nearly coincide. After a pause
    // of 2.5 seconds the world still advances by just 0.1.
    const float dt = std::clamp(static_cast<float>(now - last), 1e-4f, kMaxFrameSeconds);
    last = now;
    const glm::ivec2 pixels = p.window->drawable_size();
    sync_screen(engine, pixels);
    // Runs after the window's events were pumped into the input and before the world steps on
    // them.
    if (p.input) p.input->begin_frame();
    world.step(dt);
    // Framebuffer 0 is the window's own.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    draw(engine, pixels, dt);
    p.window->swap();
    // A frame-rate target the game set caps the loop; vsync paces it otherwise.
    if (const auto* render = world.service<Render>();
        render && render->screen().target_frame_rate > 0) {
      // At a target of 30 the budget is 33.3 ms; a frame that took 20 ms, swap included, sleeps 13
      // ms because the cast drops the fraction. A frame over budget does not sleep, and the lost
      // time is not made up later.
      const double budget = 1.0 / render->screen().target_frame_rate;
      const double spent = now_seconds() - now;
      if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
    }
  }
}

// Uses the engine's fixed step instead of measured time, so the advance per frame does not depend
// on drawing speed.
void DesktopClient::step_offscreen(Engine& engine) {
  Parts& p = *parts_;
  engine.step();
  glBindFramebuffer(GL_FRAMEBUFFER, p.fbo);
  draw(engine, p.settings.size, engine.options().dt);
  glFlush();
  // Blocks until the GL commands are complete, so the time spent in this call includes the drawing
  // itself.
  glFinish();
}

// OpenGL returns the bottom row first, so rows are copied in reverse: in a picture 720 high,
// output row 0 comes from row 719.
std::vector<uint8_t> DesktopClient::read_pixels() const {
  const glm::ivec2 s = parts_->settings.size;
  std::vector<uint8_t> bottom_up(static_cast<size_t>(s.x) * s.y * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, parts_->fbo);
  // Asks for rows without padding, matching a buffer sized at exactly four bytes per pixel.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, s.x, s.y, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
  std::vector<uint8_t> out(bottom_up.size());
  const size_t row = static_cast<size_t>(s.x) * 4;
  for (int y = 0; y < s.y; ++y)
    std::copy_n(bottom_up.data() + row * (s.y - 1 - y), row, out.data() + row * y);
  // A picture file is opaque whatever the blending left in the alpha channel.
  for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;
  return out;
}

bool DesktopClient::screenshot(Engine& engine, long long frames, const std::filesystem::path& png,
                               std::string& error) {
  Parts& p = *parts_;
  sync_screen(engine, p.settings.size);
  // With no frames to run, the world is drawn as it stands, without a step, so the framebuffer
  // still holds a current picture to read.
  if (frames <= 0) {
    glBindFramebuffer(GL_FRAMEBUFFER, p.fbo);
    draw(engine, p.settings.size, engine.options().dt);
  }
  for (long long i = 0; i < frames; ++i) step_offscreen(engine);
  const auto pixels = read_pixels();
  const glm::ivec2 s = p.settings.size;
  if (!stbi_write_png(png.c_str(), s.x, s.y, 4, pixels.data(), s.x * 4)) {
    error = "cannot write the picture " + png.string();
    return false;
  }
  return true;
}

}  // namespace zx
