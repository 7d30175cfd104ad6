#pragma once

#include "platform/scene/describe.h"

namespace zx {

// Canvas, RectTransform and the widgets: Image, RawImage, Text, Button, Toggle, Slider.
void register_ui_components(Registry& r);

}  // namespace zx
