/*
 * Counts the fingers on the button and writes the Input button only when the count leaves zero or
 * returns to it.
 */
#include "platform/input/touch_button.h"

#include "platform/input/input.h"

namespace zx {

void TouchButton::describe(Describe<TouchButton>& d) {
  d.field("button", &TouchButton::button);
}

void TouchButton::on_pointer_down(const PointerEvent&) {
  if (fingers_++ == 0) feed(true);
}

void TouchButton::on_pointer_up(const PointerEvent&) {
  // An up that comes after on_disable cleared the count is ignored.
  if (fingers_ > 0 && --fingers_ == 0) feed(false);
}

void TouchButton::on_disable() {
  if (fingers_ == 0) return;
  fingers_ = 0;
  feed(false);
}

void TouchButton::feed(bool down) {
  if (Input* input = world().service<Input>()) input->set_button(button, down);
}

}  // namespace zx
