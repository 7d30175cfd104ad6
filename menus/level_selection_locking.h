#pragma once

#include <vector>

#include "platform/scene/describe.h"

// The level buttons and lock pictures of a strip, by slot; read by the strip's slide.
class level_selection_locking : public zx::Component {
  ZX_COMPONENT(level_selection_locking)
 public:
  std::vector<zx::Ref<zx::Object>> unlocked_levels;
  std::vector<zx::Ref<zx::Object>> locked_levels;
};
