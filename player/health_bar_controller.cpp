/*
 * Scales and shifts the fill object so that the bar shrinks towards its left end as health falls.
 */
#include "player/health_bar_controller.h"

#include <algorithm>

#include "platform/ui/image.h"

void health_bar_controller::describe(zx::Describe<health_bar_controller>& d) {
  d.field("fg_image_bar", &health_bar_controller::fg_image_bar)
      .field("fg_object", &health_bar_controller::fg_object)
      .op("change_health", &health_bar_controller::change_health);
}

void health_bar_controller::awake() {
  if (auto* image = object().get_component<zx::Image>()) fg_image_bar = zx::ref_to(*image);
}

void health_bar_controller::change_health(int health_value) {
  if (!fg_object) return;
  // Clamped, so 150 shows as full and -20 as empty. Health 40 gives a scale of 0.4 and a shift of
  // -0.9: the fill is 1.2 wide and spans -1.5 to -0.3.
  const float c = std::clamp(static_cast<float>(health_value) / 100.f, 0.f, 1.f);
  fg_object->transform().set_local_scale({c, 1.f, 1.f});
  // A bar three units wide keeps its left end where it was.
  fg_object->transform().set_local_position({-1.5f * (1.f - c), 0.f, 0.f});
}
