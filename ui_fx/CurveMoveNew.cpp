/*
 * Registers what the shared slide tween describes and adds nothing.
 */
#include "ui_fx/CurveMoveNew.h"

void CurveMoveNew::describe(zx::Describe<CurveMoveNew>& d) {
  describe_slide_tween(d);
}
