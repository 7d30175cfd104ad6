#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/anim/animation_curve.h"
#include "platform/scene/describe.h"

// What the slide, fade and pop-in effects share: a progress t from 0 to 1 that blends a value
// from wherever it is toward its target by the curve's factor each frame. While the game is
// paused (time scale at or below the pause threshold) t still moves by a fixed step a frame,
// so a panel opened from the pause screen still comes in.
class curve_tween : public zx::Component {
 public:
  zx::AnimationCurve curve = zx::AnimationCurve::ease_in_out(0.f, 0.f, 1.f, 1.f);
  float speed = 2.f;
  float incrementStep = 0.f;
  bool QuickSlideOnEnable = true;
  glm::vec3 quickSlideDistance{-200.f, 0.f, 0.f};
  bool first_time = true;
  // Shown once, when t passes the reveal point.
  std::vector<zx::Ref<zx::Object>> next_obj;
  bool once = false;

  void on_enable() override;
  void start() override;
  void update() override;

 protected:
  struct Pause {
    float threshold;
    float step;
  };
  virtual Pause pause() const { return {0.1f, 0.025f}; }
  // The whole frame is skipped (something covers the widget).
  virtual bool held() const { return false; }
  // Puts the value at its start. `first` is the set-up when the component starts.
  virtual void place_at_start(bool first) = 0;
  virtual void blend(float factor) = 0;
  // Progress per second of game time.
  virtual float rate() const { return speed; }
  // The pause step blends by the curve too (otherwise by t itself).
  virtual bool curve_in_pause() const { return false; }
  // Called after t moved, with its value before.
  virtual void advanced(float before) { (void)before; }

  void set_up(bool first);
  void hide_next();
  void show_next_once();
};

template <class T>
void describe_curve_tween(zx::Describe<T>& d, bool with_next) {
  d.field("curve", static_cast<zx::AnimationCurve T::*>(&T::curve))
      .field("speed", static_cast<float T::*>(&T::speed))
      .field("incrementStep", static_cast<float T::*>(&T::incrementStep))
      .field("QuickSlideOnEnable", static_cast<bool T::*>(&T::QuickSlideOnEnable))
      .field("quickSlideDistance", static_cast<glm::vec3 T::*>(&T::quickSlideDistance))
      .field("first_time", static_cast<bool T::*>(&T::first_time));
  if (with_next)
    d.field("next_obj", static_cast<std::vector<zx::Ref<zx::Object>> T::*>(&T::next_obj))
        .field("once", static_cast<bool T::*>(&T::once));
}
