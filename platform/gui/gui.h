#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/assets.h"
#include "platform/core/math.h"
#include "platform/core/world.h"
#include "platform/scene/describe.h"

namespace zx {

// How an immediate-mode button, label or picture looks.
struct GuiStyle {
  std::string name;
  std::string text;  // shown when the screen gives the element no text of its own
  Color background = Color::clear();
  Color text_color = Color::white();
  int font_size = 24;          // layout units
  glm::vec2 text_offset{0.f};  // of the text from the centre, in layout units, y down
  SpriteRef image;

  static void describe_record(Describe<GuiStyle>& d);
};

// The styles of a set of screens; screens pick custom styles by index.
struct GuiSkin {
  GuiStyle box;
  GuiStyle button;
  GuiStyle label;
  std::vector<GuiStyle> custom_styles;

  // The custom style at i, else the label style.
  const GuiStyle& custom(size_t i) const {
    return i < custom_styles.size() ? custom_styles[i] : label;
  }
  static void describe_record(Describe<GuiSkin>& d);
};

// Immediate-mode screens: components draw into it every frame, in their late_update hooks,
// in layout units under a scaling matrix; rectangles are x, y, width, height from the
// top-left corner. At the end of the frame the list is handed over whole, for the window to
// draw and for tests to read. A button answers true in the frame a finger lifts inside it
// (one button per lifted finger).
class Gui : public Service {
 public:
  enum class Kind { Picture, Label, Button };
  struct Command {
    Kind kind;
    glm::vec4 rect;  // screen pixels from the top-left corner: x, y, width, height
    std::string text;
    GuiStyle style;
    glm::vec2 text_scale{1.f};  // screen pixels per layout unit (font size, text offset)
  };

  explicit Gui(World& world) : world_(world) {}

  // The screen in pixels: the UI events' screen, else 1280 x 720.
  glm::vec2 screen_size() const;
  // Scales everything drawn after it in this frame; back to 1 each frame.
  void set_scale(glm::vec3 scale) { scale_ = scale; }
  glm::vec3 scale() const { return scale_; }

  void picture(glm::vec4 rect, const GuiStyle& style);
  void label(glm::vec4 rect, const std::string& text, const GuiStyle& style);
  bool button(glm::vec4 rect, const std::string& text, const GuiStyle& style);

  // Everything drawn in the last finished frame.
  const std::vector<Command>& frame() const { return frame_; }
  // Whether something of the last frame lies under a screen point (pixels from the
  // bottom-left, as touches count): the canvases below do not get that touch.
  bool covers(glm::vec2 point) const;

  void late_update(float dt) override;

 private:
  glm::vec4 on_screen(glm::vec4 rect) const;

  World& world_;
  glm::vec3 scale_{1.f};
  std::vector<Command> drawing_;
  std::vector<Command> frame_;
  std::vector<int> used_fingers_;
  long long used_frame_ = -1;
};

}  // namespace zx
