/*
 * Slides a widget to its rest position by the shared tween. awake records that position, which
 * each later set-up offsets and blend returns to, so it must run before the first set-up.
 */
#include "ui_fx/slide_tween.h"

#include "ads/house_interstitial.h"
#include "platform/core/math.h"
#include "platform/core/world.h"
#include "platform/ui/rect_transform.h"

void slide_tween::awake() {
  targetToReach = position();
}

void slide_tween::set_defined_pos() {
  set_position(targetToReach);
}

void slide_tween::place_at_start(bool) {
  set_position(targetToReach + quickSlideDistance);
  hide_next();
}

void slide_tween::blend(float factor) {
  set_position(zx::lerp(position(), targetToReach, factor));
}

void slide_tween::advanced(float before) {
  (void)before;
  // Follow-ups appear from 40 % of the progress; repeated calls do nothing until hide_next re-arms
  // them.
  if (incrementStep >= 0.4f) show_next_once();
}

bool slide_tween::held() const {
  return house_interstitial::custom_ins_started;
}

glm::vec3 slide_tween::position() const {
  if (auto* rt = object().get_component<zx::RectTransform>())
    return {rt->anchored_position, transform().local_position().z};
  return transform().local_position();
}

void slide_tween::set_position(const glm::vec3& p) {
  if (auto* rt = object().get_component<zx::RectTransform>()) {
    rt->anchored_position = glm::vec2(p);
    // Read after the anchored position is written, so that only z is replaced here.
    const glm::vec3 local = transform().local_position();
    transform().set_local_position({local.x, local.y, p.z});
  } else {
    transform().set_local_position(p);
  }
}
