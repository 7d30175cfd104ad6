/*
 * Turns a finger's place along the slider into a value, and the value into anchors. Pointer events
 * go through follow to set_value, which constrains the value, moves the rectangles through show
 * and then runs the bindings, so a binding finds the fill and handle already moved.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

namespace zx {

namespace {

int axis_of(Slider::Direction d) {
  return d == Slider::Direction::BottomToTop || d == Slider::Direction::TopToBottom ? 1 : 0;
}

bool reversed(Slider::Direction d) {
  return d == Slider::Direction::RightToLeft || d == Slider::Direction::TopToBottom;
}

}  // namespace

void Slider::describe(Describe<Slider>& d) {
  describe_selectable(d);
  d.field("min_value", &Slider::min_value)
      .field("max_value", &Slider::max_value)
      .field("whole_numbers", &Slider::whole_numbers)
      .field("direction", &Slider::direction)
      .field("fill_rect", &Slider::fill_rect)
      .field("handle_rect", &Slider::handle_rect)
      .field("value", &Slider::value_)
      .field("on_value_changed", &Slider::on_value_changed)
      .op("set_value", &Slider::set_value);
}

float Slider::constrain(float v) const {
  // The ends may be given in reverse, but std::clamp needs lo no greater than hi.
  const float lo = std::min(min_value, max_value), hi = std::max(min_value, max_value);
  // Clamping would let NaN through, as comparisons with NaN are false.
  if (std::isnan(v)) v = lo;
  if (whole_numbers) v = std::round(v);
  return std::clamp(v, lo, hi);
}

float Slider::normalized_value() const {
  if (min_value == max_value) return 0.f;
  // Holds for a reversed range too: from 10 to 0, value 7.5 gives -2.5 / -10 = 0.25.
  return clamp01((value() - min_value) / (max_value - min_value));
}

void Slider::set_value(float v) {
  const float before = value();
  value_ = constrain(v);
  if (value_ == before) return;
  show();
  run_bindings(on_value_changed, value_);
}

void Slider::follow(glm::vec2 p) {
  if (!can_press()) return;
  const Rect r = ui_space_of(object()).screen_rect();
  const int axis = axis_of(direction);
  const float t = inverse_lerp(r.min[axis], r.max[axis], p[axis]);
  // Right to left over 100 to 300, a press at 150 gives t 0.25, hence 0.75 of the range.
  set_value(lerp(min_value, max_value, reversed(direction) ? 1.f - t : t));
}

void Slider::show() {
  const float t = normalized_value();
  const int axis = axis_of(direction);
  const bool back = reversed(direction);
  // At t 0.25 reversed, the fill spans 0.75 to 1; the other axis keeps its anchors.
  if (RectTransform* fill = fill_rect.get()) {
    fill->anchor_min[axis] = back ? 1.f - t : 0.f;
    fill->anchor_max[axis] = back ? 1.f : t;
  }
  if (RectTransform* handle = handle_rect.get())
    handle->anchor_min[axis] = handle->anchor_max[axis] = back ? 1.f - t : t;
}

}  // namespace zx
