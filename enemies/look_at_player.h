#pragma once

#include "platform/scene/describe.h"

// Keeps an object turned toward the player, closing a tenth of the gap each frame.
class look_at_player : public zx::Component {
  ZX_COMPONENT(look_at_player)
 public:
  static constexpr float kShare = 0.1f;

  zx::Ref<zx::Object> player;

  void start() override;
  void update() override;
};
