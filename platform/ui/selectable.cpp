/*
 * Being not interactable outranks a held press, and clicks pass only through can_press.
 */
#include "platform/ui/selectable.h"

namespace zx {

Color Selectable::tint() const {
  if (!interactable) return disabled_color;
  return pressed() ? pressed_color : normal_color;
}

void Selectable::click() {
  if (can_press()) clicked();
}

}  // namespace zx
