/*
 * Collects what the screens draw in a frame as commands in screen pixels and answers which buttons
 * were pressed. picture, label and button scale their rectangle and append to drawing_;
 * late_update then hands the list over as frame_, which covers tests points against. Anything
 * drawn after that call belongs to the next frame.
 */
#include "platform/gui/gui.h"

#include <algorithm>

#include "platform/input/input.h"
#include "platform/ui/ui_events.h"

namespace zx {

void GuiStyle::describe_record(Describe<GuiStyle>& d) {
  d.field("name", &GuiStyle::name)
      .field("text", &GuiStyle::text)
      .field("background", &GuiStyle::background)
      .field("text_color", &GuiStyle::text_color)
      .field("font_size", &GuiStyle::font_size)
      .field("text_offset", &GuiStyle::text_offset)
      .field("image", &GuiStyle::image);
}

void GuiSkin::describe_record(Describe<GuiSkin>& d) {
  d.field("box", &GuiSkin::box)
      .field("button", &GuiSkin::button)
      .field("label", &GuiSkin::label)
      .field("custom_styles", &GuiSkin::custom_styles);
}

glm::vec2 Gui::screen_size() const {
  if (const auto* ui = world_.service<UiEvents>()) return ui->screen_size();
  return {1280.f, 720.f};
}

glm::vec4 Gui::on_screen(glm::vec4 r) const {
  // Position and size both scale from the top-left corner; z of the scale plays no part.
  return {r.x * scale_.x, r.y * scale_.y, r.z * scale_.x, r.w * scale_.y};
}

void Gui::picture(glm::vec4 rect, const GuiStyle& style) {
  drawing_.push_back({Kind::Picture, on_screen(rect), {}, style, glm::vec2(scale_)});
}

void Gui::label(glm::vec4 rect, const std::string& text, const GuiStyle& style) {
  drawing_.push_back({Kind::Label, on_screen(rect), text, style, glm::vec2(scale_)});
}

bool Gui::button(glm::vec4 rect, const std::string& text, const GuiStyle& style) {
  const glm::vec4 r = on_screen(rect);
  drawing_.push_back({Kind::Button, r, text, style, glm::vec2(scale_)});
  auto* input = world_.service<Input>();
  if (!input) return false;
  // The first button asked in a new frame forgets the fingers used in the last one.
  if (used_frame_ != world_.time().frame_count()) {
    used_frame_ = world_.time().frame_count();
    used_fingers_.clear();
  }
  const float height = screen_size().y;
  for (const Touch& t : input->touches()) {
    if (t.phase != TouchPhase::Ended) continue;
    // A lifted finger presses one button only: where two overlap, the one asked first gets it.
    if (std::find(used_fingers_.begin(), used_fingers_.end(), t.finger_id) != used_fingers_.end())
      continue;
    // Touches count from the bottom-left, these rectangles from the top-left.
    const glm::vec2 p{t.position.x, height - t.position.y};
    // Left and top edges belong to the button, right and bottom ones do not, so neighbours sharing
    // an edge never both match.
    if (p.x >= r.x && p.x < r.x + r.z && p.y >= r.y && p.y < r.y + r.w) {
      used_fingers_.push_back(t.finger_id);
      return true;
    }
  }
  return false;
}

bool Gui::covers(glm::vec2 point) const {
  // With a screen 720 high, a point at y 700 from the bottom lies 20 below the top.
  const glm::vec2 p{point.x, screen_size().y - point.y};
  return std::any_of(frame_.begin(), frame_.end(), [&](const Command& c) {
    return p.x >= c.rect.x && p.x < c.rect.x + c.rect.z && p.y >= c.rect.y &&
           p.y < c.rect.y + c.rect.w;
  });
}

void Gui::late_update(float) {
  frame_ = std::move(drawing_);
  // A moved-from vector has no promised content, so it is emptied explicitly.
  drawing_.clear();
  scale_ = glm::vec3(1.f);
}

}  // namespace zx
