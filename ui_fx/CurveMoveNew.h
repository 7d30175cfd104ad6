#pragma once

#include "ui_fx/slide_tween.h"

// A slide-in that, unlike curveMove, also runs under the rating prompt.
class CurveMoveNew : public slide_tween {
  ZX_COMPONENT(CurveMoveNew)
};
