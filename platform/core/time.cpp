/*
 * Advances the clock by one frame, deriving scaled time from the unscaled step.
 */
#include "platform/core/time.h"

namespace zx {

void Time::begin_frame(float unscaled_dt, double realtime_now) {
  if (unscaled_dt < 0.f) unscaled_dt = 0.f;
  unscaled_delta_ = unscaled_dt;
  delta_ = unscaled_dt * time_scale_;
  // Closes a fifth of the gap: from 0.010 towards 0.020 gives 0.012.
  smooth_delta_ = frame_count_ == 0 ? delta_ : smooth_delta_ + (delta_ - smooth_delta_) * 0.2f;
  time_ += delta_;
  unscaled_time_ += unscaled_dt;
  realtime_ = realtime_now;
  ++frame_count_;
}

}  // namespace zx
