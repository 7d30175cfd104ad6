#include "ui_fx/ui_fx_registration.h"

#include "platform/scene/describe.h"
#include "ui_fx/MakeDisableAfterSomeTime.h"
#include "ui_fx/ObjectsEnablingOrDisabling.h"
#include "ui_fx/OffSwitchPane.h"
#include "ui_fx/ScifiCrate.h"
#include "ui_fx/can_enable.h"
#include "ui_fx/diable_after.h"
#include "ui_fx/envDark.h"
#include "ui_fx/rotate.h"
#include "ui_fx/show_random_texts.h"
#include "ui_fx/sprite_switch.h"
#include "ui_fx/timer_counter.h"

void register_ui_fx_components(zx::Registry& r) {
  r.add<rotate>();
  r.add<rotate1>();
  r.add<Rotate>();
  r.add<can_enable>();
  r.add<timer_counter>();
  r.add<envDark>();
  r.add<sprite_switch>();
  r.add<show_random_texts>();
  r.add<OffSwitchPane>();
  r.add<ScifiCrate>();
  r.add<MakeDisableAfterSomeTime>();
  r.add<diable_after>();
  r.add<ObjectsEnablingOrDisabling>();
}
