/*
 * Counts down against a fixed end time taken at enable. total_time serves as both the length and
 * the time left, so it must be put back before the next enable, at run-out or by restore.
 */
#include "ui_fx/timer_counter.h"

#include <cmath>
#include <string>

#include "platform/core/world.h"
#include "platform/ui/button.h"

void timer_counter::describe(zx::Describe<timer_counter>& d) {
  d.field("total_time", &timer_counter::total_time)
      .field("counter_text", &timer_counter::counter_text);
}

void timer_counter::on_enable() {
  max_time_ = total_time;
  end_ = world().time().realtime_since_startup() + total_time;
  armed_ = true;
  if (!object().get_component<zx::Button>()) object().add_component<zx::Button>();
}

void timer_counter::update() {
  // Tested before the new value is computed, so a zero length hides the object without reaching
  // the division below.
  if (total_time <= 0.f) {
    total_time = max_time_;
    armed_ = false;
    object().set_active(false);
    return;
  }
  total_time = static_cast<float>(end_ - world().time().realtime_since_startup());
  if (auto* image = object().get_component<zx::Image>())
    image->set_fill_amount(total_time / max_time_);
  if (counter_text) {
    // Whole seconds, rounded to the nearest.
    const float shown = std::fmod(total_time, 60.f);
    counter_text->set_text(std::to_string(static_cast<int>(std::lround(shown))));
  }
}

void timer_counter::restore() {
  // Without an enable, max_time_ still holds its default and must not overwrite total_time.
  if (armed_) total_time = max_time_;
  armed_ = false;
}
