/*
 * Draws a slash in two phases: update first fills the child image, then stretches the whole object
 * to its final scale. start resets both phases and draws the random size.
 */
#include "ui_fx/scratch_effect.h"

#include "platform/core/math.h"
#include "platform/core/world.h"

void scratch_effect::describe(zx::Describe<scratch_effect>& d) {
  using S = scratch_effect;
  d.field("time_of_scrath", &S::time_of_scrath)
      .field("time_of_scaling", &S::time_of_scaling)
      .field("child_image", &S::child_image)
      .field("initial_scale", &S::initial_scale)
      .field("final_scale", &S::final_scale);
}

namespace {
// Progress over `duration` seconds; a duration of 0 or less is over at once.
float grow(float progress, float dt, float duration) {
  if (duration <= 0.f) return 1.f;
  return progress + dt / duration;
}
}  // namespace

void scratch_effect::start() {
  // Replaces any described value: the width falls between 2.5 and 3, the height between 1 and 1.3.
  final_scale = {world().random().range(2.5f, 3.f), world().random().range(1.f, 1.3f), 1.f};
  transform().set_local_scale(initial_scale);
  if (child_image) child_image->set_fill_amount(0.f);
  drawn_ = scaled_ = 0.f;
  done_ = false;
}

void scratch_effect::update() {
  if (done_) return;
  const float dt = world().time().delta_time();
  // The fill itself tells which phase is running; without a child image the stretch starts at
  // once.
  if (child_image && child_image->fill_amount() <= 0.99f) {
    drawn_ = grow(drawn_, dt, time_of_scrath);
    child_image->set_fill_amount(zx::clamp01(drawn_));
    return;
  }
  scaled_ = grow(scaled_, dt, time_of_scaling);
  if (scaled_ >= 1.f) {
    // Sets the exact final scale, as the last step may overshoot 1.
    transform().set_local_scale(final_scale);
    done_ = true;
    return;
  }
  transform().set_local_scale(zx::lerp(initial_scale, final_scale, zx::clamp01(scaled_)));
}
