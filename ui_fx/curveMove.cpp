#include "ui_fx/curveMove.h"

#include "platform/core/world.h"

void curveMove::describe(zx::Describe<curveMove>& d) {
  describe_slide_tween(d);
}

// The rating prompt stops the menu's slide-ins as a house interstitial does.
bool curveMove::held() const {
  return slide_tween::held() || world().find("RateUsPanel");
}
