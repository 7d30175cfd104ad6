#pragma once

#include "platform/scene/describe.h"

namespace zx {
class Image;
}

// A plain health bar: its fill is scaled along x to the health out of 100.
class health_bar_controller : public zx::Component {
  ZX_COMPONENT(health_bar_controller)
 public:
  zx::Ref<zx::Image> fg_image_bar;
  zx::Ref<zx::Object> fg_object;  // the bar's fill

  void awake() override;
  void change_health(int health_value);
};
