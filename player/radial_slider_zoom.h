#pragma once

#include <glm/vec2.hpp>

#include "platform/scene/describe.h"
#include "platform/ui/pointer_handler.h"

namespace zx {
class Image;
class RectTransform;
}  // namespace zx

// The zoom slider: an arc the thumb drags down from where it landed. The drag's share of the
// way from the start height to the bottom of the screen fills the arc and turns its knob, and
// is reported to the gun.
class radial_slider_zoom : public zx::Component, public zx::PointerHandler {
  ZX_COMPONENT(radial_slider_zoom)
 public:
  static constexpr float kArcDegrees = 155.f;

  zx::Ref<zx::Image> _bar;
  zx::Ref<zx::RectTransform> button;  // the knob
  float _value = 0.f;
  bool can_save_value = false;
  int slider_finger_id = -1;  // -1: no finger captured
  float start_pos_val = 0.f;
  float final_change = 0.f;
  bool touch_start = false;  // the start height has been taken
  zx::Ref<zx::Object> player_obj;

  void awake() override;
  void late_update() override;
  void on_pointer_down(const zx::PointerEvent&) override { OnPointerDown(); }

  void OnPointerDown();
  void not_move_at_this_id(int id);
  // Shows a value of 0 up to (not including) 100; others are reported but not shown.
  void show_value(float v);

 private:
  void reset();
  glm::vec2 knob_rest_{0.f};
};
