#pragma once

#include "platform/scene/describe.h"

// The one entry through which the game asks for ads. Lives on the persistent ad object.
class AdManager : public zx::Component {
  ZX_COMPONENT(AdManager)
 public:
  void InitializeAds();
};
