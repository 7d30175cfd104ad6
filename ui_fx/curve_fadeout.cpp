/*
 * Fades a RawImage by alpha: each set-up stores the opaque form of its current color as the
 * target, and blend then moves the image's own color toward it.
 */
#include "ui_fx/curve_fadeout.h"

#include "platform/ui/raw_image.h"
#include "ui_fx/color_blend.h"

void curve_fadeout::describe(zx::Describe<curve_fadeout>& d) {
  describe_curve_tween(d, false);
  d.field("targetToReach", &curve_fadeout::targetToReach);
}

void curve_fadeout::place_at_start(bool first) {
  auto* image = object().get_component<zx::RawImage>();
  if (!image) return;
  targetToReach = with_alpha(image->color, 1.f);
  image->color = with_alpha(image->color, first ? 0.5f : 0.f);
}

void curve_fadeout::blend(float factor) {
  if (auto* image = object().get_component<zx::RawImage>())
    image->color = blend_color(image->color, targetToReach, factor);
}
