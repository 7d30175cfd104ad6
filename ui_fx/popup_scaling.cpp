/*
 * Scales a widget up by the shared tween, optionally paced by a sound. place_at_start decides the
 * mode for each showing, rate turns it into a speed, and advanced triggers the sound's end effect
 * and the follow-up objects.
 */
#include "ui_fx/popup_scaling.h"

#include "platform/audio/audio.h"
#include "platform/core/math.h"
#include "platform/core/world.h"
#include "platform/scene/scene_manager.h"
#include "state/battle_session.h"

void popup_scaling::describe(zx::Describe<popup_scaling>& d) {
  using P = popup_scaling;
  describe_curve_tween(d, true);
  d.field("targetToReach", &P::targetToReach)
      .field("initial_scale_factor", &P::initial_scale_factor)
      .field("final_scale_factor", &P::final_scale_factor)
      .field("is_sound_depended", &P::is_sound_depended)
      .field("hit_sound", &P::hit_sound)
      .field("sound_end_effect", &P::sound_end_effect)
      .field("instantiate_z_pos", &P::instantiate_z_pos);
}

void popup_scaling::place_at_start(bool first) {
  targetToReach = final_scale_factor;
  transform().set_local_scale(glm::vec3(initial_scale_factor));
  hide_next();
  // Decided anew at each set-up, so a change of the mute setting takes effect at the next showing.
  sound_paced_ = is_sound_depended && !battle_session().isSoundMute;
  if (!sound_paced_) return;
  audio_ = object().get_component<zx::AudioSource>();
  auto* audio = world().service<zx::Audio>();
  sound_length_ = audio ? static_cast<float>(audio->clips().length(hit_sound)) : 0.f;
  // The set-up made by start stays silent here; its sound is first heard from sound_end.
  if (!first && audio_ && hit_sound) audio_->play_one_shot(hit_sound, 1.f);
}

// A sound of no length (missing or unreadable) cannot pace the pop: it runs at its speed.
float popup_scaling::rate() const {
  // A sound of 2 seconds gives 0.5 progress a second.
  return sound_paced_ && sound_length_ > 0.f ? 1.f / sound_length_ : speed;
}

void popup_scaling::blend(float factor) {
  const float s = transform().local_scale().x;
  transform().set_local_scale(glm::vec3(zx::lerp(s, targetToReach, factor)));
}

void popup_scaling::advanced(float before) {
  if (sound_paced_ && incrementStep >= 0.1f) sound_end();
  if (before < 1.f && incrementStep >= 1.f) {
    // The last frame's factor may fall short of 1: the pop ends at its full size.
    transform().set_local_scale(glm::vec3(targetToReach));
    show_next_once();
  }
}

void popup_scaling::sound_end() {
  // Clearing the flag keeps advanced from calling this again before the next set-up. It also
  // returns rate to `speed` for the rest of the pop.
  sound_paced_ = false;
  if (audio_ && hit_sound) audio_->play_one_shot(hit_sound, 1.f);
  if (!sound_end_effect || !world().has_scenes()) return;
  const glm::vec3 p = transform().position();
  world().scenes().instantiate(sound_end_effect, {p.x, p.y, instantiate_z_pos},
                               glm::quat(1.f, 0.f, 0.f, 0.f));
}
