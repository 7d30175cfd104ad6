/*
 * Hides an object after a delay, through the op registered as "disable".
 */
#include "ui_fx/diable_after.h"

void diable_after::describe(zx::Describe<diable_after>& d) {
  d.field("disable_after", &diable_after::disable_after).op("disable", &diable_after::disable);
}

void diable_after::on_enable() {
  invoke("disable", disable_after);
}
