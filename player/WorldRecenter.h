#pragma once

#include "platform/scene/describe.h"

// Keeps numbers small on big maps: once the player strays beyond `threshold` from the
// origin, every scene root is shifted back by the player's horizontal offset.
class WorldRecenter : public zx::Component {
  ZX_COMPONENT(WorldRecenter)
 public:
  float threshold = 2000.f;
  float worldRecenterTime = -10.f;  // game time of the last shift

  void late_update() override;
};
