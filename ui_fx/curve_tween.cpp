/*
 * Drives the shared tween: set_up places the value and zeroes the progress, then update blends and
 * advances it until it reaches 1. Subclasses supply the value through place_at_start and blend,
 * and react to progress in advanced.
 */
#include "ui_fx/curve_tween.h"

#include "platform/core/math.h"
#include "platform/core/world.h"

void curve_tween::on_enable() {
  // The first enable comes before the start, which sets up on its own.
  if (!first_time) set_up(false);
}

void curve_tween::start() {
  first_time = false;
  set_up(true);
}

void curve_tween::set_up(bool first) {
  if (!QuickSlideOnEnable) return;
  place_at_start(first);
  incrementStep = 0.f;
}

void curve_tween::update() {
  if (held() || incrementStep >= 1.f) return;
  const zx::Time& time = world().time();
  const Pause p = pause();
  if (time.time_scale() <= p.threshold) {
    const float before = incrementStep;
    incrementStep += p.step;
    blend(zx::clamp01(curve_in_pause() ? curve.evaluate(incrementStep) : incrementStep));
    advanced(before);
  }
  if (incrementStep < 1.f) {
    // The factor applies to the distance still left, so two frames at 0.5 cover 0.75 of the way,
    // not all of it.
    blend(zx::clamp01(curve.evaluate(incrementStep)));
    const float before = incrementStep;
    incrementStep += rate() * time.delta_time();
    advanced(before);
  }
}

void curve_tween::hide_next() {
  once = false;
  for (auto& o : next_obj)
    if (o) o->set_active(false);
}

void curve_tween::show_next_once() {
  if (once) return;
  once = true;
  for (auto& o : next_obj)
    if (o) o->set_active(true);
}
