/*
 * Copies a volume stored in the profile onto the audio sources of its own object. Both
 * apply_volume() and update() first call collect(), which rebuilds the source list, so a source
 * added or removed since the last call is accounted for. isMusic picks which of the two stored
 * volumes is used and also decides whether the victory clip may play.
 */
#include "audio/music_sound_on_off.h"

#include "audio/settings_values.h"
#include "platform/core/world.h"
#include "platform/storage/profile_store.h"
#include "state/profile_keys.h"

void music_sound_on_off::describe(zx::Describe<music_sound_on_off>& d) {
  d.field("isMusic", &music_sound_on_off::isMusic)
      .field("victory_sound", &music_sound_on_off::victory_sound)
      .op("stop_ingame_play_vic", &music_sound_on_off::stop_ingame_play_vic);
}

void music_sound_on_off::collect() {
  AudioSources.clear();
  for (zx::AudioSource* s : object().get_components<zx::AudioSource>())
    AudioSources.push_back(zx::ref_to(*s));
}

// Without a profile the result is 0.5, the same value a missing key gives, so callers need no null
// check.
float music_sound_on_off::stored(const char* key) const {
  const zx::ProfileStore* p = world().profile();
  return p ? read_setting(*p, key, 0.f, 1.f, 0.5f) : 0.5f;
}

void music_sound_on_off::apply_volume() {
  collect();
  const float v = stored(isMusic ? keys::kMusicValue : keys::kSoundValue);
  for (auto& s : AudioSources)
    if (s) s->volume = v;
}

void music_sound_on_off::update() {
  collect();
  if (isMusic) {
    const float v = stored(keys::kMusicValue);
    for (auto& s : AudioSources)
      if (s) s->volume = v;
    return;
  }
  const float v = stored(keys::kSoundValue);
  for (auto& s : AudioSources) {
    if (!s) continue;
    // The exact comparison works because stored() clamps to 0..1: a stored -0.3 becomes 0 and
    // mutes, while 0.01 stays audible.
    s->mute = v == 0.f;
    s->volume = v;
  }
}

// Stops nothing itself: it plays victory_sound once on the first source, and does nothing when
// that source is missing or inactive.
void music_sound_on_off::stop_ingame_play_vic() {
  if (!isMusic) return;
  collect();
  if (AudioSources.empty() || !AudioSources[0] || !AudioSources[0]->active_and_enabled()) return;
  AudioSources[0]->play_one_shot(victory_sound, 1.f);
}
