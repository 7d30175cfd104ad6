#pragma once

#include "platform/scene/describe.h"

// The in-battle HUD. Its class-wide flags are shared with the mission placements.
class InGameGUI : public zx::Component {
  ZX_COMPONENT(InGameGUI)
 public:
  static bool agent_arrive_or_not;
  static zx::Ref<InGameGUI> instance;
};
