#pragma once

#include <vector>

#include "platform/scene/describe.h"

// Shows the model of the robot number n: the robot page's current choice while that page
// shows, else the equipped robot of the Profile. Checked every frame.
class SelectedRobot : public zx::Component {
  ZX_COMPONENT(SelectedRobot)
 public:
  std::vector<zx::Ref<zx::Object>> robots;
  int Mynum = 0;  // the number shown

  void update() override;

  // The robot number the model switchers show.
  static int ShownNumber(zx::World& world);
};
