#include "player/InputControl.h"

void InputControl::describe(zx::Describe<InputControl>& d) {
  d.field("moveX", &InputControl::moveX)
      .field("moveY", &InputControl::moveY)
      .field("lookX", &InputControl::lookX)
      .field("lookY", &InputControl::lookY)
      .field("firePress", &InputControl::firePress)
      .field("fireHold", &InputControl::fireHold)
      .field("zoomPress", &InputControl::zoomPress)
      .field("zoomHold", &InputControl::zoomHold)
      .field("reloadPress", &InputControl::reloadPress)
      .field("jumpPress", &InputControl::jumpPress)
      .field("jumpHold", &InputControl::jumpHold)
      .field("crouchPress", &InputControl::crouchPress)
      .field("pronePress", &InputControl::pronePress)
      .field("sprintHold", &InputControl::sprintHold)
      .field("meleePress", &InputControl::meleePress)
      .field("grenadeHold", &InputControl::grenadeHold)
      .field("usePress", &InputControl::usePress)
      .field("selectNextPress", &InputControl::selectNextPress)
      .field("selectPrevPress", &InputControl::selectPrevPress)
      .field("toggleCameraDown", &InputControl::toggleCameraDown)
      .field("toggleCameraHold", &InputControl::toggleCameraHold)
      .field("leanLeftHold", &InputControl::leanLeftHold)
      .field("leanRightHold", &InputControl::leanRightHold);
}
