/*
 * Holds the current frame's deltas and the totals they add up to. These move only in
 * begin_frame(), so code that reads them at different points of one frame gets the same answer.
 * Scaled time follows the time scale; unscaled time and realtime do not.
 */
#pragma once

namespace zx {

// Frame clock. Headless runs feed a fixed step and never read the wall clock.
class Time {
 public:
  float delta_time() const { return delta_; }             // scaled
  float unscaled_delta_time() const { return unscaled_delta_; }
  float smooth_delta_time() const { return smooth_delta_; }
  float fixed_delta_time() const { return fixed_delta_; }
  double time() const { return time_; }                    // scaled game time
  double unscaled_time() const { return unscaled_time_; }
  double realtime_since_startup() const { return realtime_; }
  double time_since_scene_load() const { return time_ - scene_loaded_at_; }
  long long frame_count() const { return frame_count_; }
  float time_scale() const { return time_scale_; }

  // Takes effect at the next begin_frame(); a negative scale becomes 0, so game time can stop but
  // not run backwards.
  void set_time_scale(float scale) { time_scale_ = scale < 0.f ? 0.f : scale; }
  // Zero and negative steps are ignored, which keeps the step positive for loops that subtract it.
  void set_fixed_delta_time(float dt) { fixed_delta_ = dt > 0.f ? dt : fixed_delta_; }

  // Engine side.
  void begin_frame(float unscaled_dt, double realtime_now);
  void mark_scene_loaded() { scene_loaded_at_ = time_; }
  bool inside_fixed_step() const { return in_fixed_; }
  void set_inside_fixed_step(bool in) { in_fixed_ = in; }

 private:
  float delta_ = 0.f, unscaled_delta_ = 0.f, smooth_delta_ = 0.f, fixed_delta_ = 0.02f;
  float time_scale_ = 1.f;
  double time_ = 0.0, unscaled_time_ = 0.0, realtime_ = 0.0, scene_loaded_at_ = 0.0;
  long long frame_count_ = 0;
  bool in_fixed_ = false;
};

}  // namespace zx
