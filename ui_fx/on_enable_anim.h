#pragma once

#include <string>

#include "platform/anim/clip_animation.h"

// Plays a one-off clip each time its object is shown, then hides the object when the clip
// is over (game time).
class on_enable_anim : public zx::Component {
  ZX_COMPONENT(on_enable_anim)
 public:
  std::string anim_name = "fired_anim_1";

  void awake() override;
  void on_enable() override;
  void hide_after_clip();

 private:
  zx::ClipAnimation* anim_ = nullptr;
};
