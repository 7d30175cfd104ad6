/*
 * Ties the speed slider to its stored setting and tells the walker, when one is set, about it.
 */
#include "audio/PlayerSpeedSlider.h"

#include "audio/volume_slider.h"
#include "player/FPSRigidBodyWalker.h"
#include "state/profile_keys.h"

void PlayerSpeedSlider::describe(zx::Describe<PlayerSpeedSlider>& d) {
  d.field("sen_slider", &PlayerSpeedSlider::sen_slider)
      .field("PlayerWalker", &PlayerSpeedSlider::PlayerWalker)
      .op("set_value", &PlayerSpeedSlider::set_value)
      .op("OnSliderChange", &PlayerSpeedSlider::OnSliderChange);
}

void PlayerSpeedSlider::set_value() {
  show_volume(*this, settings_slider(*this, sen_slider), keys::kPlayerSen);
  if (PlayerWalker) PlayerWalker->AdjustSpeed();
}

void PlayerSpeedSlider::OnSliderChange() {
  // Stored first, because set_value shows the setting again and has the walker act on it.
  store_volume(*this, settings_slider(*this, sen_slider), keys::kPlayerSen);
  set_value();
}
