#pragma once

#include "platform/scene/describe.h"

namespace zx {

// Lets content switch an object on and off: a button binding names the object carrying this
// and one of its operations.
class ObjectSwitch : public Component {
  ZX_COMPONENT(ObjectSwitch)
 public:
  void set_active(bool active);
  void show() { set_active(true); }
  void hide() { set_active(false); }
  void toggle();
};

void register_scene_components(Registry& r);

}  // namespace zx
