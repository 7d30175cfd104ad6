#pragma once

#include "platform/audio/audio_source.h"
#include "platform/core/assets.h"
#include "ui_fx/curve_tween.h"

// Pops a widget in by its uniform scale. In the sound-paced mode (with sound on) the pop
// lasts as long as `hit_sound`: it plays the sound when shown, again at a tenth of the way
// with `sound_end_effect` made at its place.
class popup_scaling : public curve_tween {
  ZX_COMPONENT(popup_scaling)
 public:
  popup_scaling() { speed = 1.f; }

  float targetToReach = 1.f;
  float initial_scale_factor = 0.f;
  float final_scale_factor = 1.f;
  bool is_sound_depended = false;
  zx::ClipRef hit_sound;
  zx::TemplateRef sound_end_effect;
  float instantiate_z_pos = -22.f;

 protected:
  Pause pause() const override { return {0.1f, 0.03f}; }
  bool curve_in_pause() const override { return true; }
  float rate() const override;
  void place_at_start(bool first) override;
  void blend(float factor) override;
  void advanced(float before) override;

 private:
  void sound_end();

  bool sound_paced_ = false;
  float sound_length_ = 0.f;
  zx::AudioSource* audio_ = nullptr;
};
