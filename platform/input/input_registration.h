#pragma once

#include "platform/scene/describe.h"

namespace zx {

// The on-screen controls: Joystick, TouchPad, TouchButton.
void register_input_components(Registry& r);

}  // namespace zx
