#pragma once

#include "platform/scene/describe.h"

// Hides its own object when told.
class OffSwitchPane : public zx::Component {
  ZX_COMPONENT(OffSwitchPane)
 public:
  void OffThis() { object().set_active(false); }
};
