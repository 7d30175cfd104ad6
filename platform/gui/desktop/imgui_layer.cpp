/*
 * Runs Dear ImGui on SDL and OpenGL 3 and draws the developer overlay, text panels and the game's
 * own GUI commands with it. create sets up the context, the font and the backends in that order,
 * and the destructor takes them down, also when create gives up half-way. A frame is begin_frame,
 * then the draw methods, then render. The overlay and the panels follow scale_, while draw_gui
 * takes its commands in screen pixels as they are.
 */
#include "platform/gui/desktop/imgui_layer.h"

#include <SDL.h>

#include <cfloat>
#include <cstdint>
#include <cstring>

#include "backends/imgui_impl_opengl3.h"
#include "backends/imgui_impl_sdl.h"
#include "imgui.h"
#include "imgui_freetype.h"
#include "platform/core/world.h"
#include "platform/desktop/window.h"
#include "platform/gui/gui.h"
#include "platform/render/desktop/gl_texture.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/profile_store.h"
#include "platform/ui/font_atlas.h"

namespace zx {

namespace {

// Turns one stored value into overlay text by asking for its type first and then calling the
// matching getter. Texts come back in quotes, so an empty one shows as "" and differs from a
// missing key, which shows as (none).
std::string profile_value(const ProfileStore& store, const std::string& key) {
  const auto type = store.type_of(key);
  if (!type) return "(none)";
  switch (*type) {
    case ProfileStore::Type::Int:
      return std::to_string(store.get_int(key));
    case ProfileStore::Type::Float:
      return std::to_string(store.get_float(key));
    case ProfileStore::Type::Text:
      return '"' + store.get_string(key) + '"';
  }
  return {};
}

}  // namespace

std::unique_ptr<ImGuiLayer> ImGuiLayer::create(Window& window, const std::filesystem::path& font,
                                               std::string& error) {
  IMGUI_CHECKVERSION();
  std::unique_ptr<ImGuiLayer> layer(new ImGuiLayer());
  // ImGui keeps the context as a global, which the methods here reach through GetIO and GetStyle.
  // The layer exists already, so each early return below destroys this context through its
  // destructor.
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  // Nothing of the developer screens' layout is worth a file in the working folder.
  io.IniFilename = nullptr;
  // FreeType rasterises the developer screens' font as it does the game's: it is checked
  // first, so a damaged file is an error here rather than inside the atlas builder.
  io.Fonts->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  // With an error code the check does not throw: a path that cannot be examined counts as no file
  // and gets ImGui's built-in font.
  std::error_code ec;
  if (std::filesystem::is_regular_file(font, ec)) {
    std::string bytes;
    // A file that is there but cannot be read or decoded is an error, unlike a missing one, which
    // falls back to the default font.
    if (!read_font_file(font, bytes, error) || !FontAtlas::decode(bytes, error)) {
      error = font.string() + ": " + error;
      return nullptr;
    }
    // The atlas owns what it is given and frees it with ImGui's allocator.
    void* copy = ImGui::MemAlloc(bytes.size());
    std::memcpy(copy, bytes.data(), bytes.size());
    io.Fonts->AddFontFromMemoryTTF(copy, static_cast<int>(bytes.size()), 16.f);
  } else {
    io.Fonts->AddFontDefault();
  }
  // Built now rather than on the first frame, so that a font failure is reported by create.
  if (!io.Fonts->Build()) {
    error = font.string() + ": the immediate-mode GUI cannot build its font";
    return nullptr;
  }
  ImGui::StyleColorsDark();
  // The untouched style at scale 1, which set_scale starts from each time.
  layer->base_style_ = std::make_unique<ImGuiStyle>(ImGui::GetStyle());
  // Each flag records one backend that really started; the GL one is tried only after SDL's
  // succeeded, and the destructor shuts down just those that are set.
  layer->started_sdl_ = ImGui_ImplSDL2_InitForOpenGL(window.sdl_window(), window.gl_context());
  layer->started_gl_ = layer->started_sdl_ && ImGui_ImplOpenGL3_Init("#version 330 core");
  if (!layer->started_gl_) {
    error = "the immediate-mode GUI does not start on this GL context";
    return nullptr;
  }
  return layer;
}

// The backends go first, in the reverse order of their start, because they keep their data in the
// context destroyed last.
ImGuiLayer::~ImGuiLayer() {
  if (started_gl_) ImGui_ImplOpenGL3_Shutdown();
  if (started_sdl_) ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}

void ImGuiLayer::handle(const SDL_Event& e) {
  ImGui_ImplSDL2_ProcessEvent(&e);
  // Key repeats are skipped, or holding F1 would make the overlay flicker on and off.
  if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F1)
    overlay_visible_ = !overlay_visible_;
}

bool ImGuiLayer::wants_keyboard() const {
  return ImGui::GetIO().WantCaptureKeyboard;
}

bool ImGuiLayer::wants_pointer() const {
  return ImGui::GetIO().WantCaptureMouse;
}

// The backends come first: SDL's fills in the display size, time and pointer that ImGui::NewFrame
// reads.
void ImGuiLayer::begin_frame() {
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
}

void ImGuiLayer::render() {
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void ImGuiLayer::set_scale(float scale) {
  // Written as a negation so that NaN is refused along with zero and negative scales.
  if (!(scale > 0.f)) return;
  scale_ = scale;
  ImGuiStyle& style = ImGui::GetStyle();
  // ScaleAllSizes multiplies the sizes in place, so it must start from the base style: going from
  // 2 to 1.5 without this line would give 3.
  style = *base_style_;
  style.ScaleAllSizes(scale);
  ImGui::GetIO().FontGlobalScale = scale;
}

void ImGuiLayer::draw_overlay(World& world, float frame_seconds) {
  if (!overlay_visible_) return;
  // Placed again every frame, so the overlay stays in its corner and follows a change of scale.
  ImGui::SetNextWindowPos(ImVec2(10.f * scale_, 10.f * scale_), ImGuiCond_Always);
  ImGui::SetNextWindowBgAlpha(0.75f);
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                 ImGuiWindowFlags_NoSavedSettings |
                                 ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
  if (ImGui::Begin("##developer", nullptr, flags)) {
    // A frame of 0.02 s reads "20.00 ms (50 fps)"; a frame time of zero shows 0 fps instead of
    // dividing by it.
    ImGui::Text("frame %.2f ms (%.0f fps)", frame_seconds * 1000.f,
                frame_seconds > 0.f ? 1.f / frame_seconds : 0.f);
    ImGui::Text("objects %zu", world.object_count());
    ImGui::Text("scene %s", world.has_scenes() ? world.scenes().active_scene().c_str() : "(none)");
    if (const ProfileStore* store = world.profile(); store && !profile_keys_.empty()) {
      ImGui::Separator();
      for (const auto& key : profile_keys_)
        ImGui::Text("%s = %s", key.c_str(), profile_value(*store, key).c_str());
    }
  }
  // End has to match Begin even when Begin returned false, so it stands outside the condition.
  ImGui::End();
}

namespace {
ImU32 im_color(const Color& c) {
  return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}
}  // namespace

// Boxes in their style's colour, or its picture stretched over them and tinted by that
// colour (untinted when the colour is clear), with the text centred; the game draws its
// screens in screen pixels already, so the layer's own scale stays out of it.
void ImGuiLayer::draw_gui(const Gui& gui, TextureCache* textures) {
  ImDrawList* list = ImGui::GetForegroundDrawList();
  ImFont* font = ImGui::GetFont();
  for (const Gui::Command& c : gui.frame()) {
    // The command holds x, y, width and height, while ImGui wants two opposite corners.
    const ImVec2 a(c.rect.x, c.rect.y), b(c.rect.x + c.rect.z, c.rect.y + c.rect.w);
    // Stays null without a cache, without an image in the style or when the cache does not find
    // the name; the box then falls back to its plain colour.
    const TextureCache::Texture* picture =
        textures && c.style.image ? textures->find(c.style.image.name) : nullptr;
    if (picture) {
      const Color tint = c.style.background.a > 0.f ? c.style.background : Color::white();
      // The cache keeps pictures bottom row first, as GL counts.
      list->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(picture->id)), a, b,
                     ImVec2(0.f, 1.f), ImVec2(1.f, 0.f), im_color(tint));
    } else if (c.style.background.a > 0.f) {
      list->AddRectFilled(a, b, im_color(c.style.background), 6.f);
    }
    // The command's own text wins over the style's; with neither, only the box is drawn.
    const std::string& text = c.text.empty() ? c.style.text : c.text;
    if (text.empty()) continue;
    const float size = static_cast<float>(c.style.font_size) * c.text_scale.y;
    // Measured without a wrap width, so the text stays on its own lines however narrow the box is.
    // A text 80 wide in a box 200 wide at x 100 starts at 100 + (200 - 80) / 2 = 160, before the
    // offset.
    const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.f, text.c_str());
    const glm::vec2 offset = c.style.text_offset * c.text_scale;
    list->AddText(font, size,
                  ImVec2(a.x + (c.rect.z - extent.x) / 2 + offset.x,
                         a.y + (c.rect.w - extent.y) / 2 + offset.y),
                  im_color(c.style.text_color), text.c_str());
  }
}

void ImGuiLayer::draw_panel(const char* id, const std::string& text, bool top_right) {
  const ImVec2 size = ImGui::GetIO().DisplaySize;
  const float margin = 10.f * scale_;
  // The pivot picks the corner of the panel that is pinned: (1, 0) holds its top right corner at
  // the margin, so a longer text grows to the left and stays on screen.
  ImGui::SetNextWindowPos(top_right ? ImVec2(size.x - margin, margin) : ImVec2(margin, margin),
                          ImGuiCond_Always, top_right ? ImVec2(1.f, 0.f) : ImVec2(0.f, 0.f));
  ImGui::SetNextWindowBgAlpha(0.7f);
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                 ImGuiWindowFlags_NoSavedSettings |
                                 ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
                                 ImGuiWindowFlags_NoInputs;
  // TextUnformatted prints the text as it is, so a percent sign in it is not read as a format.
  if (ImGui::Begin(id, nullptr, flags)) ImGui::TextUnformatted(text.c_str());
  ImGui::End();
}

}  // namespace zx
