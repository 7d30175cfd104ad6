#pragma once

#include <vector>

#include "platform/scene/describe.h"

// Shows the gun of the robot the model switchers show (see SelectedRobot), when enabled and
// whenever SetGun is called.
class SelectedGun : public zx::Component {
  ZX_COMPONENT(SelectedGun)
 public:
  std::vector<zx::Ref<zx::Object>> Guns;

  void on_enable() override { SetGun(); }
  // Gun i is shown exactly when i is the robot number.
  void SetGun();
};
