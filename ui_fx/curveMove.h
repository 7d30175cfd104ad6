#pragma once

#include "ui_fx/slide_tween.h"

// A slide-in that stands still while the rating prompt ("RateUsPanel") or a house
// interstitial covers the menu.
class curveMove : public slide_tween {
  ZX_COMPONENT(curveMove)
 protected:
  bool held() const override;
};
