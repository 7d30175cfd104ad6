#pragma once

#include <vector>

#include "platform/scene/describe.h"

// A patrol route below a spawning point: its waypoints in order and the soldier using it.
class WaypointGroup : public zx::Component {
  ZX_COMPONENT(WaypointGroup)
 public:
  std::vector<zx::Ref<zx::Object>> wayPoints;
  zx::Ref<zx::Object> target;  // the soldier on this route; empty when the route is free
};
