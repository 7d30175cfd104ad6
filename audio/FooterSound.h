#pragma once

#include "platform/scene/describe.h"

// Plays the audio source on its own object from the start when asked.
class FooterSound : public zx::Component {
  ZX_COMPONENT(FooterSound)
 public:
  void PLaySound();
};
