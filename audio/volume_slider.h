#pragma once

#include "platform/scene/describe.h"
#include "platform/ui/slider.h"

// The slider a settings component drives: its own field, else the slider on its object.
zx::Slider* settings_slider(zx::Component& c, const zx::Ref<zx::Slider>& field);
// set_value() of a volume slider: reads `key` (creating it at 0.5), shows it, returns it.
float show_volume(zx::Component& c, zx::Slider* slider, const char* key);
// A slider move of a volume slider: stores it clamped to 0..1.
void store_volume(zx::Component& c, zx::Slider* slider, const char* key);
