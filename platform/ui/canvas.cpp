/*
 * Relates canvas units to screen pixels: the screen size gives the scale factor, and space()
 * divides the screen by it to get the canvas rectangle.
 */
#include "platform/ui/canvas.h"

#include <cmath>

#include "platform/core/world.h"
#include "platform/ui/ui_events.h"

namespace zx {

void Canvas::describe(Describe<Canvas>& d) {
  d.field("reference_resolution", &Canvas::reference_resolution)
      .field("match_width_or_height", &Canvas::match_width_or_height)
      .field("sort_order", &Canvas::sort_order);
}

glm::vec2 ui_screen_size(const World& world) {
  if (const UiEvents* events = world.service<UiEvents>()) return events->screen_size();
  return UiEvents::kDefaultScreen;
}

glm::vec2 Canvas::screen_size() const {
  return ui_screen_size(world());
}

float Canvas::scale_factor() const {
  const glm::vec2 screen = screen_size();
  const glm::vec2 ref = reference_resolution;
  // A side of zero or less has no usable logarithm, and space() divides by the result.
  if (ref.x <= 0.f || ref.y <= 0.f || screen.x <= 0.f || screen.y <= 0.f) return 1.f;
  const float match = clamp01(match_width_or_height);
  const float log_width = std::log2(screen.x / ref.x);
  const float log_height = std::log2(screen.y / ref.y);
  // A 2560x720 screen against 1280x720 has logs 1 and 0; match 0.5 gives 2^0.5, about 1.41.
  return std::exp2(log_width + (log_height - log_width) * match);
}

UiSpace Canvas::space() const {
  const float s = scale_factor();
  return {{glm::vec2(0.f), screen_size() / s}, glm::vec2(0.f), glm::vec2(s)};
}

bool Canvas::is_root() const {
  // Starts at the parent, so the canvas does not find itself.
  for (Transform* t = transform().parent(); t; t = t->parent())
    if (t->object().get_component<Canvas>()) return false;
  return true;
}

}  // namespace zx
