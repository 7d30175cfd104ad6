/*
 * Deactivates its object unless a flag exempts it or `read_date::dev_release` is set; it never
 * activates it again.
 */
#include "ui_fx/can_enable.h"

#include "ads/read_date.h"

void can_enable::describe(zx::Describe<can_enable>& d) {
  d.field("can_show_without_date", &can_enable::can_show_without_date)
      .field("is_language_changer_button", &can_enable::is_language_changer_button);
}

void can_enable::check() {
  if (can_show_without_date || is_language_changer_button) return;
  if (!read_date::dev_release) object().set_active(false);
}
