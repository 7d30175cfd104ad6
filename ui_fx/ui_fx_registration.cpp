/*
 * Adds the UI effect components to the registry it is given, one add per concrete type. The shared
 * tween bases are not added themselves; their fields reach the registry through the describe of
 * each derived component.
 */
#include "ui_fx/ui_fx_registration.h"

#include "platform/scene/describe.h"
#include "ui_fx/CamFarHandler.h"
#include "ui_fx/ColorGradient.h"
#include "ui_fx/CurveMoveNew.h"
#include "ui_fx/LineRenderControl.h"
#include "ui_fx/MakeDisableAfterSomeTime.h"
#include "ui_fx/ObjectsEnablingOrDisabling.h"
#include "ui_fx/OffSwitchPane.h"
#include "ui_fx/ScifiCrate.h"
#include "ui_fx/can_enable.h"
#include "ui_fx/curveMove.h"
#include "ui_fx/curve_fadeout.h"
#include "ui_fx/curve_fadeout_image.h"
#include "ui_fx/diable_after.h"
#include "ui_fx/envDark.h"
#include "ui_fx/fade_in_out.h"
#include "ui_fx/infinite_object.h"
#include "ui_fx/on_enable_anim.h"
#include "ui_fx/popup_scaling.h"
#include "ui_fx/rect_slide.h"
#include "ui_fx/rotate.h"
#include "ui_fx/scratch_effect.h"
#include "ui_fx/show_random_texts.h"
#include "ui_fx/sprite_switch.h"
#include "ui_fx/timer_counter.h"

void register_ui_fx_components(zx::Registry& r) {
  // rotate and Rotate are separate classes whose names differ only in case, so both lines are
  // needed.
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
  // Each type named here needs its full definition, so a new entry also needs its header included
  // above.
  r.add<curveMove>();
  r.add<CurveMoveNew>();
  r.add<curve_fadeout>();
  r.add<curve_fadeout_image>();
  r.add<popup_scaling>();
  r.add<scratch_effect>();
  r.add<fade_in_out>();
  r.add<on_enable_anim>();
  r.add<ColorGradient>();
  r.add<infinite_object>();
  r.add<CamFarHandler>();
  r.add<LineRenderControl>();
  r.add<rect_slide>();
}
