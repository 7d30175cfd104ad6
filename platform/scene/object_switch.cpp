/*
 * Passes each operation on to the object that carries the component and publishes the operations
 * by name; toggle sets the opposite of active_self().
 */
#include "platform/scene/object_switch.h"

namespace zx {

void ObjectSwitch::set_active(bool active) { object().set_active(active); }
void ObjectSwitch::toggle() { object().set_active(!object().active_self()); }

void ObjectSwitch::describe(Describe<ObjectSwitch>& d) {
  d.op("set_active", &ObjectSwitch::set_active)
      .op("show", &ObjectSwitch::show)
      .op("hide", &ObjectSwitch::hide)
      .op("toggle", &ObjectSwitch::toggle);
}

void register_scene_components(Registry& r) { r.add<ObjectSwitch>(); }

}  // namespace zx
