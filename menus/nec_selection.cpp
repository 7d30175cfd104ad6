/*
 * Closes the panel on OK and shows the page held in prev_panel again. Whoever opens the panel has
 * to set that page first; with none set, the panel just hides.
 */
#include "menus/nec_selection.h"

#include "platform/core/world.h"

void nec_selection::describe(zx::Describe<nec_selection>& d) {
  d.field("prev_panel", &nec_selection::prev_panel)
      .field("ads_obj", &nec_selection::ads_obj)
      .op("set_prev_panel", &nec_selection::set_prev_panel)
      .op("ok_pressed", &nec_selection::ok_pressed);
}

void nec_selection::set_prev_panel(zx::Ref<zx::Object> setter_obj) {
  prev_panel = setter_obj;
}

void nec_selection::ok_pressed() {
  if (zx::Object* cam = world().find_with_tag("MainCamera")) cam->send_message("Click");
  if (prev_panel) prev_panel->set_active(true);
  object().set_active(false);
}
