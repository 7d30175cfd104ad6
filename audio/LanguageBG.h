#pragma once

#include "platform/scene/describe.h"

// On a language button: shows its selection highlight (the third child) while its language
// is the one in use.
class LanguageBG : public zx::Component {
  ZX_COMPONENT(LanguageBG)
 public:
  void on_enable() override;
};
