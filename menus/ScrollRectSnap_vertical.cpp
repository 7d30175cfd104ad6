/*
 * Supplies the vertical keeper's own step factor, scaled by frame time.
 */
#include "menus/ScrollRectSnap_vertical.h"

#include "platform/core/world.h"

void ScrollRectSnap_vertical::describe(zx::Describe<ScrollRectSnap_vertical>& d) {
  describe_scroll_snap(d);
}

float ScrollRectSnap_vertical::factor() const {
  // A frame of 0.02 s gives 0.3.
  return world().time().delta_time() * 15.f;
}
