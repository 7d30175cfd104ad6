/*
 * Lets an object play sounds by asking the world's Audio service to start, pause and stop voices
 * on its behalf. Only the main clip's voice id is kept, in voice_, for restarting it and for
 * reading or setting its time. One-shots are reached through their owner, which is why stop, pause
 * and is_playing pass the source itself.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>

#include "platform/audio/audio.h"

namespace zx {

// An unknown value is reported and leaves `v` as it was.
void FieldCodec<Rolloff>::read(const Json& j, Rolloff& v, FieldReader& r) {
  if (j == "logarithmic")
    v = Rolloff::Logarithmic;
  else if (j == "linear")
    v = Rolloff::Linear;
  else
    r.error(detail::type_error("\"logarithmic\" or \"linear\"", j));
}

Json FieldCodec<Rolloff>::write(const Rolloff& v) {
  return v == Rolloff::Linear ? "linear" : "logarithmic";
}

// The play_one_shot operation is bound to a one-argument wrapper, because a pointer to the
// two-argument method would not carry its default volume scale.
void AudioSource::describe(Describe<AudioSource>& d) {
  d.field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("pitch", &AudioSource::pitch)
      .field("mute", &AudioSource::mute)
      .field("loop", &AudioSource::loop)
      .field("play_on_awake", &AudioSource::play_on_awake)
      .field("spatial_blend", &AudioSource::spatial_blend)
      .field("min_distance", &AudioSource::min_distance)
      .field("max_distance", &AudioSource::max_distance)
      .field("rolloff", &AudioSource::rolloff)
      .field("ignore_listener_pause", &AudioSource::ignore_listener_pause)
      .op("play", &AudioSource::play)
      .op("stop", &AudioSource::stop)
      .op("pause", &AudioSource::pause)
      .op("unpause", &AudioSource::unpause)
      .op("play_one_shot", &AudioSource::play_one_shot_op);
}

// Warns and returns null when there is no service, so callers must test the result. Queries,
// set_time() and stop() look the service up directly and stay quiet.
Audio* AudioSource::service() const {
  Audio* audio = world().service<Audio>();
  if (!audio)
    world().log().once(LogLevel::Warning,
                       "AudioSource on '" + object().path() + "': no audio service");
  return audio;
}

void AudioSource::play() {
  Audio* audio = service();
  if (!audio) return;
  if (!active_and_enabled()) {
    world().log().once(LogLevel::Warning,
                       "AudioSource on '" + object().path() + "' cannot play while it is disabled");
    return;
  }
  // The old voice is stopped before the clip is checked, so playing with an empty clip still ends
  // the previous sound.
  if (voice_) audio->stop(voice_);
  if (clip.empty()) return;
  voice_ = audio->start(*this, clip, false, 1.f);
}

void AudioSource::play_one_shot(const ClipRef& shot, float volume_scale) {
  Audio* audio = service();
  if (!audio || shot.empty()) return;
  if (!active_and_enabled()) {
    world().log().once(LogLevel::Warning,
                       "AudioSource on '" + object().path() + "' cannot play while it is disabled");
    return;
  }
  // The returned id is dropped, so a one-shot never replaces the main voice. A negative scale
  // counts as 0.
  audio->start(*this, shot, true, std::max(0.f, volume_scale));
}

void AudioSource::stop() {
  // Disabling a source also comes through here, so a world without audio gets no warning from it.
  if (Audio* audio = world().service<Audio>()) audio->stop_all(*this);
  voice_ = 0;
}

void AudioSource::pause() {
  if (Audio* audio = service()) audio->set_paused(*this, true);
}

void AudioSource::unpause() {
  if (Audio* audio = service()) audio->set_paused(*this, false);
}

bool AudioSource::is_playing() const {
  const Audio* audio = world().service<Audio>();
  return audio && audio->playing(*this);
}

float AudioSource::time() const {
  const Audio* audio = world().service<Audio>();
  const auto* v = audio ? audio->voice(voice_) : nullptr;
  return v ? static_cast<float>(v->position) : 0.f;
}

// Does nothing without a main voice. In a 2 second clip, 5 lands on 2 and -1 on 0.
void AudioSource::set_time(float seconds) {
  Audio* audio = world().service<Audio>();
  auto* v = audio ? audio->voice(voice_) : nullptr;
  if (v) v->position = std::clamp(static_cast<double>(seconds), 0.0, v->clip->length());
}

void AudioSource::on_enable() {
  if (play_on_awake && !clip.empty()) play();
}

void AudioSource::on_disable() {
  stop();
}

}  // namespace zx
