/*
 * Turns a vertical finger drag into a percentage, draws it on an arc and sends it to the object
 * tagged gun. A pointer-down opens the gate that late_update tests; the next finger to begin is
 * captured, and its moves set the value. Its end, its cancellation or an empty touch list closes
 * the gate again through reset. The player object gets do_not_move with the finger id at capture
 * and now_move at reset.
 */
#include "player/radial_slider_zoom.h"

#include <cmath>

#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

void radial_slider_zoom::describe(zx::Describe<radial_slider_zoom>& d) {
  d.field("_bar", &radial_slider_zoom::_bar)
      .field("button", &radial_slider_zoom::button)
      .field("_value", &radial_slider_zoom::_value)
      .field("can_save_value", &radial_slider_zoom::can_save_value)
      .field("slider_finger_id", &radial_slider_zoom::slider_finger_id)
      .field("start_pos_val", &radial_slider_zoom::start_pos_val)
      .field("final_change", &radial_slider_zoom::final_change)
      .field("touch_start", &radial_slider_zoom::touch_start)
      .field("player_obj", &radial_slider_zoom::player_obj)
      .op("OnPointerDown", &radial_slider_zoom::OnPointerDown)
      .op("not_move_at_this_id", &radial_slider_zoom::not_move_at_this_id);
}

void radial_slider_zoom::awake() {
  if (!player_obj)
    if (zx::Object* p = world().find_with_tag("Player")) player_obj = p->ref();
  // show_value turns this resting position afresh on each call, so rounding errors do not pile up
  // over a long drag.
  if (button) knob_rest_ = button->anchored_position;
}

void radial_slider_zoom::OnPointerDown() {
  can_save_value = true;
}

void radial_slider_zoom::not_move_at_this_id(int) {}

void radial_slider_zoom::reset() {
  slider_finger_id = -1;
  can_save_value = false;
  if (player_obj) player_obj->send_message("now_move");
}

void radial_slider_zoom::late_update() {
  if (!can_save_value) return;
  auto* input = world().service<zx::Input>();
  const std::vector<zx::Touch> touches = input ? input->touches() : std::vector<zx::Touch>{};
  // Covers a finger that vanished without an Ended or Canceled touch, and a world without an input
  // service; the player would otherwise never get now_move.
  if (touches.empty()) {
    reset();
    return;
  }
  if (!player_obj)
    if (zx::Object* p = world().find_with_tag("Player")) player_obj = p->ref();
  for (const zx::Touch& t : touches) {
    // A second finger that lands while one is held cannot take the slider over.
    if (t.phase == zx::TouchPhase::Began && slider_finger_id == -1) {
      slider_finger_id = t.finger_id;
      // The start height is taken once; one at the bottom edge would make every drag a
      // division by nothing, so it is not taken.
      if (!touch_start && t.position.y > 0.f) {
        start_pos_val = t.position.y;
        touch_start = true;
      }
      if (player_obj) player_obj->send_message("do_not_move", t.finger_id);
    }
    if (t.phase == zx::TouchPhase::Moved && t.finger_id == slider_finger_id && touch_start &&
        start_pos_val > 0.f) {
      final_change = start_pos_val - t.position.y;
      // With a start height of 400 and the finger at 300, this is 100 * 100 / 400 = 25. A finger
      // above the start height gives a negative value, which the gun still receives.
      _value = final_change * 100.f / start_pos_val;
      show_value(_value);
      if (zx::Object* gun = world().find_with_tag("gun"))
        gun->send_message("fov_radial_slider_value", _value);
    }
    if ((t.phase == zx::TouchPhase::Ended || t.phase == zx::TouchPhase::Canceled) &&
        t.finger_id == slider_finger_id) {
      reset();
    }
  }
}

void radial_slider_zoom::show_value(float v) {
  // Written as a negated range test so that NaN is turned away too.
  if (!(v >= 0.f && v < 100.f)) return;
  // A value of 50 gives 0.5 * 155 / 360, about 0.215 of a full circle, and so a turn of -77.5
  // degrees.
  const float f = v / 100.f * kArcDegrees / 360.f;
  if (_bar) _bar->set_fill_amount(f);
  if (!button) return;
  const float degrees = -360.f * f;
  button->transform().set_local_rotation(zx::from_euler({0.f, 0.f, degrees}));
  // Screen layouts ignore rotation, so the knob is also carried round the arc's centre.
  const float a = glm::radians(degrees);
  button->anchored_position = {knob_rest_.x * std::cos(a) - knob_rest_.y * std::sin(a),
                               knob_rest_.x * std::sin(a) + knob_rest_.y * std::cos(a)};
}
