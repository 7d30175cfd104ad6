/*
 * Keeps the audio source on the same object in step with the mute flags and volumes. apply_mute
 * sets the mute from the flag alone, and each update then replaces it using the flag and the
 * session volume together.
 */
#include "audio/AudioPause.h"

#include "audio/settings_values.h"
#include "platform/audio/audio_source.h"
#include "platform/core/world.h"
#include "platform/storage/profile_store.h"
#include "state/battle_session.h"
#include "state/profile_keys.h"

void AudioPause::describe(zx::Describe<AudioPause>& d) {
  d.field("isMusic", &AudioPause::isMusic);
}

void AudioPause::apply_mute() {
  BattleSession& s = battle_session();
  // The sound toggle writes "Sound"; that is the flag read here.
  if (const zx::ProfileStore* p = world().profile())
    s.isSoundMute = p->get_string(keys::kSound, "no") == "yes";
  zx::AudioSource* source = object().get_component<zx::AudioSource>();
  if (source) source->mute = isMusic ? s.isMusicMute : s.isSoundMute;
}

void AudioPause::update() {
  BattleSession& s = battle_session();
  zx::AudioSource* source = object().get_component<zx::AudioSource>();
  const zx::ProfileStore* p = world().profile();
  const char* key = isMusic ? keys::kMusicValue : keys::kSoundValue;
  const float v = p ? read_setting(*p, key, 0.f, 1.f, 0.5f) : 0.5f;
  const bool muted = isMusic ? s.isMusicMute : s.isSoundMute;
  float& session_volume = isMusic ? s.music_volume : s.sound_volume;
  if (source) {
    // This tests the session volume from before this update, since the fresh value is written to
    // the session only at the end; moving that write up would change which volume decides.
    source->mute = muted && session_volume <= 0.f;
    source->volume = v;
  }
  session_volume = v;
}
