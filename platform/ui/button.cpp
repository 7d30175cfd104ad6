/*
 * Makes the on_click bindings loadable beside the fields describe_selectable adds.
 */
#include "platform/ui/button.h"

namespace zx {

void Button::describe(Describe<Button>& d) {
  describe_selectable(d);
  d.field("on_click", &Button::on_click);
}

}  // namespace zx
