#pragma once

#include "platform/scene/describe.h"

// The team-deathmatch loadout chooser. While its panel is open the robot cannot be hurt.
class LodoutHandler : public zx::Component {
  ZX_COMPONENT(LodoutHandler)
 public:
  bool PlayerCanGetDamage = true;
  float TimerForLoadOut = 3.f;
};
