/*
 * Waits in a routine on real time, then deactivates the object that owns the component.
 */
#include "ui_fx/MakeDisableAfterSomeTime.h"

void MakeDisableAfterSomeTime::describe(zx::Describe<MakeDisableAfterSomeTime>& d) {
  d.field("WaitTime", &MakeDisableAfterSomeTime::WaitTime);
}

zx::Routine MakeDisableAfterSomeTime::hide_later() {
  co_await zx::wait_real_seconds(WaitTime);
  object().set_active(false);
}
