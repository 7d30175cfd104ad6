/*
 * Turns the position of one finger into two axis values. Pointer down claims the finger and sets
 * the centre, steer maps each position to a value and moves the handle, and release returns both
 * to zero. Either way feed then writes the axes.
 */
#include "platform/input/joystick.h"

#include <algorithm>

#include "platform/input/input.h"

namespace zx {

void Joystick::describe(Describe<Joystick>& d) {
  d.field("radius", &Joystick::radius)
      .field("dead_zone", &Joystick::dead_zone)
      .field("horizontal_axis", &Joystick::horizontal_axis)
      .field("vertical_axis", &Joystick::vertical_axis)
      .field("mode", &Joystick::mode)
      .field("handle", &Joystick::handle);
}

void Joystick::on_pointer_down(const PointerEvent& e) {
  if (held()) return;  // a second finger on the stick does not take it over
  finger_ = e.finger_id;
  centre_ = mode == Mode::Dynamic ? e.position : ui_space_of(object()).screen_rect().center();
  steer(e.position);
}

void Joystick::follow(const PointerEvent& e) {
  if (e.finger_id == finger_) steer(e.position);
}

void Joystick::on_pointer_up(const PointerEvent& e) {
  if (e.finger_id == finger_) release();
}

void Joystick::steer(glm::vec2 position) {
  // Radius in pixels: the canvas scale (and any scale above the stick) applies to it.
  const float pixels = radius * std::abs(ui_space_of(object()).scale.x);
  glm::vec2 offset = pixels > 0.f ? (position - centre_) / pixels : glm::vec2(0.f);
  const float length = glm::length(offset);
  if (length > 1.f) offset /= length;
  const float reach = std::min(length, 1.f);
  // Capped below 1 so that 1 - dz can be divided by.
  const float dz = std::clamp(dead_zone, 0.f, 0.99f);
  // With a dead zone of 0.1, a reach of 0.55 gives (0.55 - 0.1) / 0.9 = 0.5 in the same direction.
  // A reach of zero takes the first branch and is never a divisor.
  value_ = reach <= dz ? glm::vec2(0.f) : offset / reach * ((reach - dz) / (1.f - dz));
  if (RectTransform* h = handle.get()) h->anchored_position = offset * radius;
  feed();
}

void Joystick::release() {
  // Disabling a stick that no finger holds leaves the axes alone.
  if (!held()) return;
  finger_ = -1;
  value_ = glm::vec2(0.f);
  if (RectTransform* h = handle.get()) h->anchored_position = glm::vec2(0.f);
  feed();
}

void Joystick::feed() {
  Input* input = world().service<Input>();
  if (!input) return;
  input->set_axis(horizontal_axis, value_.x);
  input->set_axis(vertical_axis, value_.y);
}

}  // namespace zx
