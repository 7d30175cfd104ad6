#pragma once

#include "platform/scene/describe.h"

// The battle's music: starts quiet, and switches between its two tracks when told.
class ingame_music : public zx::Component {
  ZX_COMPONENT(ingame_music)
 public:
  zx::ClipRef clip1;
  zx::ClipRef clip2;

  void start() override;
  void change_music(int i);
};
