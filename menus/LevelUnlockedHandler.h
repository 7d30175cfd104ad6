#pragma once

#include "platform/scene/describe.h"
#include "platform/ui/text.h"

// Sits on a level button: the level it starts and the label showing its number.
class LevelUnlockedHandler : public zx::Component {
  ZX_COMPONENT(LevelUnlockedHandler)
 public:
  int MyLevel = 0;
  zx::Ref<zx::Text> MyText;
};
