/*
 * Measures each button of a strip against a centre point every frame and, while no drag is on, has
 * the strip held within its end buttons.
 */
#include "menus/ScrollRectSnap_CS.h"

#include <cmath>

#include "platform/core/world.h"
#include "platform/ui/rect_transform.h"

void ScrollRectSnap_CS::describe(zx::Describe<ScrollRectSnap_CS>& d) {
  describe_scroll_snap(d);
}

void ScrollRectSnap_CS::start() {
  bttnLength = static_cast<int>(bttn.size());
  distance.assign(bttn.size(), 0.f);
  distReposition.assign(bttn.size(), 0.f);
}

float ScrollRectSnap_CS::factor() const {
  return strip::move_factor(world(), 10.f);
}

void ScrollRectSnap_CS::update() {
  if (!panel) return;
  if (center) {
    const float mid = strip::along(center->screen_rect().center(), axis());
    // The lists are sized once in start, so a button added later goes unmeasured.
    for (size_t i = 0; i < bttn.size() && i < distance.size(); ++i) {
      if (!bttn[i]) continue;
      const float at = strip::along(zx::ui_space_of(*bttn[i]).screen_rect().center(), axis());
      // Signed: a centre at 300 and a button at 120 give 180.
      distReposition[i] = mid - at;
      distance[i] = std::abs(distReposition[i]);
    }
  }
  if (!dragging) strip::keep_within_ends(*panel, bttn, axis(), factor());
}
