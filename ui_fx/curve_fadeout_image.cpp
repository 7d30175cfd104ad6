/*
 * Fades an Image between two alphas by the shared tween. Each set-up takes the target from the
 * image's current color, and advanced handles the end of the fade.
 */
#include "ui_fx/curve_fadeout_image.h"

#include "platform/ui/image.h"
#include "ui_fx/color_blend.h"

void curve_fadeout_image::describe(zx::Describe<curve_fadeout_image>& d) {
  using C = curve_fadeout_image;
  describe_curve_tween(d, true);
  d.field("targetToReach", &C::targetToReach)
      .field("initial_offset", &C::initial_offset)
      .field("final_offset", &C::final_offset)
      .field("should_disable", &C::should_disable);
}

void curve_fadeout_image::place_at_start(bool first) {
  if (!first) hide_next();
  auto* image = object().get_component<zx::Image>();
  if (!image) return;
  targetToReach = with_alpha(image->color, final_offset);
  image->color = with_alpha(image->color, initial_offset);
}

void curve_fadeout_image::blend(float factor) {
  if (auto* image = object().get_component<zx::Image>())
    image->color = blend_color(image->color, targetToReach, factor);
}

void curve_fadeout_image::advanced(float before) {
  // Passes only on the step that carries progress over 1, say from 0.98 to 1.01, so the ending
  // runs once per set-up.
  if (before >= 1.f || incrementStep < 1.f) return;
  show_next_once();
  if (should_disable) object().set_active(false);
}
