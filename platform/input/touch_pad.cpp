/*
 * Feeds the drag of one finger to two axes: pointer down claims the finger, and the others are
 * ignored until it lifts or the pad is disabled.
 */
#include "platform/input/touch_pad.h"

#include <cmath>

#include "platform/input/input.h"
#include "platform/ui/rect_transform.h"

namespace zx {

void TouchPad::describe(Describe<TouchPad>& d) {
  d.field("sensitivity", &TouchPad::sensitivity)
      .field("horizontal_axis", &TouchPad::horizontal_axis)
      .field("vertical_axis", &TouchPad::vertical_axis);
}

void TouchPad::on_pointer_down(const PointerEvent& e) {
  if (!held()) finger_ = e.finger_id;
}

void TouchPad::on_pointer_up(const PointerEvent& e) {
  if (e.finger_id == finger_) finger_ = -1;
}

void TouchPad::feed(const PointerEvent& e) {
  Input* input = world().service<Input>();
  if (e.finger_id != finger_ || !input) return;
  const glm::vec2 scale = glm::abs(ui_space_of(object()).scale);
  // The scale is a divisor below, so a collapsed pad feeds nothing.
  if (scale.x <= 0.f || scale.y <= 0.f) return;
  // A delta of 30 at scale 2 and sensitivity 0.1 adds 1.5.
  const glm::vec2 travel = e.delta / scale * sensitivity;
  input->add_axis(horizontal_axis, travel.x);
  input->add_axis(vertical_axis, travel.y);
}

}  // namespace zx
