#pragma once

#include <string>

#include "platform/scene/describe.h"
#include "platform/ui/image.h"

// A bar showing one stat level of a weapon: five levels fill it.
class bar_fill : public zx::Component {
  ZX_COMPONENT(bar_fill)
 public:
  std::string inventory_name;  // clipsize, damage or stability
  int weapon_number = 1;
  int initial_value = 1;
  int final_value = 3;
  zx::Ref<zx::Image> bar_image;
  std::string weapon_name;  // the Profile key of the level

  void awake() override;
  void on_enable() override;
};
