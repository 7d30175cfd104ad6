/*
 * Adds the three on-screen control components to the registry that the caller passes in.
 */
#include "platform/input/input_registration.h"

#include "platform/input/joystick.h"
#include "platform/input/touch_button.h"
#include "platform/input/touch_pad.h"

namespace zx {

void register_input_components(Registry& r) {
  r.add<Joystick>();
  r.add<TouchPad>();
  r.add<TouchButton>();
}

}  // namespace zx
