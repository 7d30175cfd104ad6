#pragma once

#include "platform/scene/describe.h"

// The number of a language button, kept for the scene.
class LanguageNumHandler : public zx::Component {
  ZX_COMPONENT(LanguageNumHandler)
 public:
  int MyNum = 0;
};
