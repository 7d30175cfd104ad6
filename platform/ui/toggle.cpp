/*
 * Changes is_on and the graphic before the bindings run, so they find the new state in place;
 * setting the current state again does nothing.
 */
#include "platform/ui/toggle.h"

namespace zx {

void Toggle::describe(Describe<Toggle>& d) {
  describe_selectable(d);
  d.field("is_on", &Toggle::is_on)
      .field("graphic", &Toggle::graphic)
      .field("on_value_changed", &Toggle::on_value_changed)
      .op("set_is_on", &Toggle::set_is_on);
}

void Toggle::set_is_on(bool on) {
  if (on == is_on) return;
  is_on = on;
  show();
  run_bindings(on_value_changed, is_on);
}

void Toggle::show() {
  if (graphic) graphic->set_enabled(is_on);
}

}  // namespace zx
