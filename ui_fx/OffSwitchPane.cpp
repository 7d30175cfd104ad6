/*
 * Registers OffThis as a named operation; there are no fields.
 */
#include "ui_fx/OffSwitchPane.h"

void OffSwitchPane::describe(zx::Describe<OffSwitchPane>& d) {
  d.op("OffThis", &OffSwitchPane::OffThis);
}
