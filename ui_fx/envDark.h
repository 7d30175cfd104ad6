#pragma once

#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/describe.h"
#include "platform/ui/image.h"

// The low-health warning on the battle HUD: a spoken line as health falls past 75, 50 and
// 25 %, and a flashing alarm below 15 %.
class envDark : public zx::Component {
  ZX_COMPONENT(envDark)
 public:
  zx::ClipRef Percent_75;
  zx::ClipRef Percent_50;
  zx::ClipRef Percent_25;
  zx::ClipRef Percent_15;
  bool Played_75 = false;
  bool Played_50 = false;
  bool Played_25 = false;
  zx::Ref<zx::Image> healthBar;
  zx::Ref<zx::Animator> _anim;
  zx::Ref<zx::AudioSource> _audio;

  void start() override;
  void update() override;
  // Plays the alarm clip; bound in the scene.
  void PlayAudio();

 private:
  void say(const zx::ClipRef& clip);
};
