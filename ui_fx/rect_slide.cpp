/*
 * Slides a widget between its rest place and an offset. The two ops only set the goal; update
 * moves the progress toward it, so a reversal halfway continues from where the widget is.
 */
#include "ui_fx/rect_slide.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/ui/rect_transform.h"

void rect_slide::describe(zx::Describe<rect_slide>& d) {
  d.field("offset", &rect_slide::offset)
      .field("seconds", &rect_slide::seconds)
      .op("slide_out", &rect_slide::slide_out)
      .op("slide_back", &rect_slide::slide_back);
}

void rect_slide::awake() {
  if (auto* rt = object().get_component<zx::RectTransform>()) rest_ = rt->anchored_position;
}

void rect_slide::update() {
  if (progress_ == goal_) return;
  // A zero or negative duration jumps straight to the goal.
  const float step = seconds > 0.f ? world().time().unscaled_delta_time() / seconds : 1.f;
  // Clamping to the goal makes the equality test above end the slide. With 0.25 seconds, a frame
  // of 0.05 moves it by 0.2.
  progress_ =
      progress_ < goal_ ? std::min(goal_, progress_ + step) : std::max(goal_, progress_ - step);
  place();
}

void rect_slide::slide_out() {
  goal_ = 1.f;
}

void rect_slide::slide_back() {
  goal_ = 0.f;
}

void rect_slide::place() {
  if (auto* rt = object().get_component<zx::RectTransform>())
    rt->anchored_position = rest_ + offset * progress_;
}
