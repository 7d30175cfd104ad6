/*
 * Sets the crosshair to its large size when a shot is reported and shrinks it back a little every
 * frame.
 */
#include "player/CrossHairScale.h"

#include "platform/core/world.h"

zx::Ref<CrossHairScale> CrossHairScale::instance;

void CrossHairScale::describe(zx::Describe<CrossHairScale>& d) {
  d.static_field("instance", &instance)
      .field("maxSizeDuringShooting", &CrossHairScale::maxSizeDuringShooting)
      .field("Defaultsize", &CrossHairScale::Defaultsize)
      .field("delayToDefaulSize", &CrossHairScale::delayToDefaulSize)
      .op("SetCrossHairDuringShooting", &CrossHairScale::SetCrossHairDuringShooting);
}

void CrossHairScale::update() {
  // The clamp stops a long frame from overshooting: at 10, a frame of 1/60 s closes a sixth of the
  // gap, and one of 0.1 s or more all of it.
  const float t = zx::clamp01(delayToDefaulSize * world().time().delta_time());
  const glm::vec3 rest{Defaultsize, Defaultsize, 1.f};
  transform().set_local_scale(zx::lerp(transform().local_scale(), rest, t));
}

void CrossHairScale::SetCrossHairDuringShooting() {
  transform().set_local_scale({maxSizeDuringShooting, maxSizeDuringShooting, 1.f});
}
