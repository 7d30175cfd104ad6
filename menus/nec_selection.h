#pragma once

#include "platform/scene/describe.h"

// The "not enough coins" panel: it opens over a page and closes back onto it.
class nec_selection : public zx::Component {
  ZX_COMPONENT(nec_selection)
 public:
  zx::Ref<zx::Object> prev_panel;
  zx::Ref<zx::Object> ads_obj;

  void set_prev_panel(zx::Ref<zx::Object> setter_obj);
  void ok_pressed();
};
