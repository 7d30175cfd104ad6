#pragma once

#include "platform/scene/describe.h"

// The information button: slides the privacy button out, and back on the next press.
class i_button_listner_script : public zx::Component {
  ZX_COMPONENT(i_button_listner_script)
 public:
  zx::Ref<zx::Object> privacy_policy_button;
  bool alter = true;

  void i_button_listner();
};
