/*
 * Moves a strip by changing one coordinate of its anchored position, with the axis picked in along
 * and set_along so the other functions need not repeat the choice. Callers get a factor from
 * move_factor and pass it on to a step function; each call makes one step, so a full movement
 * takes repeated calls.
 */
#include "menus/strip_motion.h"

#include <algorithm>

#include "platform/core/object.h"
#include "platform/core/world.h"

namespace strip {

float along(const glm::vec2& v, selectType axis) {
  return axis == selectType::HORIZONTAL ? v.x : v.y;
}

void set_along(glm::vec2& v, selectType axis, float value) {
  (axis == selectType::HORIZONTAL ? v.x : v.y) = value;
}

void move_toward(zx::RectTransform& strip, selectType axis, float target, float factor) {
  const float now = along(strip.anchored_position, axis);
  // Each step covers a share of what is left: from 0 toward 100 at 0.2 it reaches 20, then 36. The
  // clamp stops a long frame from overshooting the target.
  set_along(strip.anchored_position, axis, now + (target - now) * std::clamp(factor, 0.f, 1.f));
}

bool anchored(const zx::Ref<zx::Object>& button, selectType axis, float& out) {
  const auto* rt = button ? button->get_component<zx::RectTransform>() : nullptr;
  if (!rt) return false;
  out = along(rt->anchored_position, axis);
  return true;
}

void keep_within_ends(zx::RectTransform& strip, const std::vector<zx::Ref<zx::Object>>& buttons,
                      selectType axis, float factor) {
  if (buttons.empty()) return;
  float first = 0.f, last = 0.f;
  // Without a layout on both end buttons the limits are unknown, so the strip stays put.
  if (!anchored(buttons.front(), axis, first) || !anchored(buttons.back(), axis, last)) return;
  const float at = along(strip.anchored_position, axis);
  if (axis == selectType::HORIZONTAL) {
    if (at > -first)
      move_toward(strip, axis, -first, factor);
    else if (at < -last)
      move_toward(strip, axis, -last, factor);
  } else {
    if (at < -first)
      move_toward(strip, axis, -first, factor);
    else if (at > -last)
      move_toward(strip, axis, -last, factor);
  }
}

float move_factor(const zx::World& world, float speed, float paused_share) {
  const zx::Time& time = world.time();
  // A speed of 10 and a frame of 0.02 seconds give 0.2. Below a scale of 0.1 the frame time is
  // left out, so strips still move while the store holds time at 0.
  return time.time_scale() < 0.1f ? paused_share : time.delta_time() * speed;
}

}  // namespace strip
