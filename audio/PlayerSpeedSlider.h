#pragma once

#include "platform/scene/describe.h"
#include "platform/ui/slider.h"

class FPSRigidBodyWalker;

// The movement speed slider: keeps "PlayerSen", and has the player's walker read it again.
class PlayerSpeedSlider : public zx::Component {
  ZX_COMPONENT(PlayerSpeedSlider)
 public:
  zx::Ref<zx::Slider> sen_slider;
  zx::Ref<FPSRigidBodyWalker> PlayerWalker;

  void on_enable() override { set_value(); }
  void start() override { set_value(); }

  void set_value();
  void OnSliderChange();
};
