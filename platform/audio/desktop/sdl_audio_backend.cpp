/*
 * Mixes the game's voices into float stereo on SDL's audio thread. play, mix and stop only queue
 * commands on the main thread; update() applies them to voices_ in order under the device lock,
 * and callback() then mixes whatever voices_ holds. Each voice runs on its own cursor between
 * frames, and remix_voice pulls it back when it strays too far from the game's clock.
 */
#include "platform/audio/desktop/sdl_audio_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"

namespace zx {

namespace {

// Rates this close to 0 are a frozen game (time scale 0): holding one sample would be a
// click and a DC offset, so such a voice is silent.
constexpr float kStillRate = 1e-4f;

// A mono clip gives its one channel to both sides. The mixer asks only for channels 0 and 1, so
// further channels are not heard.
float sample_at(const AudioClip& clip, size_t frame, int channel) {
  return clip.sample(frame, std::min(channel, clip.channels - 1));
}

// The clip's sound between two frames; past the last frame it wraps for a loop and fades
// into silence otherwise.
float interpolate(const AudioClip& clip, double cursor, int channel, bool loop) {
  const double base = std::floor(cursor);
  const auto frac = static_cast<float>(cursor - base);
  const auto i0 = static_cast<size_t>(base);
  const float a = sample_at(clip, i0, channel);
  float b = 0.f;
  if (i0 + 1 < clip.frames)
    b = sample_at(clip, i0 + 1, channel);
  else if (loop)
    b = sample_at(clip, 0, channel);
  return a + (b - a) * frac;
}

}  // namespace

// The cursor counts clip frames, not seconds: position 0.5 at 44100 Hz starts at 22050. It is
// worked out before `clip` is moved away.
MixVoice start_voice(VoiceId id, std::shared_ptr<const AudioClip> clip, const VoiceMix& mix) {
  MixVoice v;
  v.id = id;
  v.mix = mix;
  if (clip) v.cursor = std::max(0.0, mix.position) * clip->sample_rate;
  v.clip = std::move(clip);
  return v;
}

bool remix_voice(MixVoice& v, const VoiceMix& mix) {
  v.mix = mix;
  if (!v.clip || v.clip->frames == 0) return false;
  const double rate = v.clip->sample_rate;
  const double length = v.clip->length();
  double drift = std::abs(v.cursor / rate - mix.position);
  // A loop's start and end are the same place.
  if (mix.loop && length > 0.0) drift = std::min(drift, std::abs(length - drift));
  if (drift <= kResyncSeconds) return false;
  v.cursor = std::clamp(mix.position, 0.0, length) * rate;
  // A jump also revives a voice that had run off its end, for example after the game sets its time
  // back.
  v.ended = false;
  return true;
}

void mix_voices(std::span<MixVoice> voices, std::span<float> out, int out_rate) {
  const size_t frames = out.size() / 2;
  if (out_rate <= 0) return;
  for (MixVoice& v : voices) {
    // Skipped voices keep their cursor, so a paused one resumes where it was. An empty clip must
    // not get further, since the wrap below divides by its frame count.
    if (!v.clip || v.clip->frames == 0 || v.ended || v.mix.paused) continue;
    // A NaN rate passes the first comparison, so it needs the isfinite test to be kept out of the
    // cursor.
    if (std::abs(v.mix.rate) < kStillRate || !std::isfinite(v.mix.rate)) continue;
    const AudioClip& clip = *v.clip;
    const auto end = static_cast<double>(clip.frames);
    // Clip frames per output frame: a 44100 Hz clip at rate 1 on a 48000 Hz device moves 0.91875
    // each time.
    const double step = static_cast<double>(v.mix.rate) * clip.sample_rate / out_rate;
    const float pan = std::clamp(v.mix.pan, -1.f, 1.f);
    const float gain = std::max(0.f, v.mix.gain);
    // At pan 0.5 the left side gets half the gain and the right all of it.
    const float left = gain * std::min(1.f, 1.f - pan);
    const float right = gain * std::min(1.f, 1.f + pan);
    // Backwards play starts at the very end, where the last frame is the nearest sound.
    if (step < 0.0 && v.cursor >= end) v.cursor = end - 1.0;
    for (size_t i = 0; i < frames; ++i) {
      if (step > 0.0 ? v.cursor >= end : v.cursor < 0.0) {
        if (!v.mix.loop) {
          v.ended = true;
          break;
        }
        // Works in both directions: with 100 frames, 100.5 becomes 0.5 and -0.5 becomes 99.5.
        v.cursor -= std::floor(v.cursor / end) * end;
        if (v.cursor >= end) v.cursor = 0.0;  // a hair under 0 wraps to exactly end
      }
      out[2 * i] += left * interpolate(clip, v.cursor, 0, v.mix.loop);
      out[2 * i + 1] += right * interpolate(clip, v.cursor, 1, v.mix.loop);
      v.cursor += step;
    }
  }
}

// A failure at either step leaves device_ at 0 and the reason in error_; the object stays usable
// and simply plays nothing.
SdlAudioBackend::SdlAudioBackend(Log* log) {
  voices_.reserve(256);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error_ = std::string("no audio driver: ") + SDL_GetError();
  } else {
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    want.callback = &SdlAudioBackend::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the device really wants.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
      error_ = std::string("no audio device: ") + SDL_GetError();
    } else {
      // The device opens paused, so the rate is in place before the callback first runs.
      rate_ = have.freq;
      SDL_PauseAudioDevice(device_, 0);
    }
  }
  if (!error_.empty() && log) log->warning("Sound is off (" + error_ + ")");
}

// Closing the device ends the callback before voices_ is destroyed. The subsystem is tracked apart
// from the device, as it may have started without one opening.
SdlAudioBackend::~SdlAudioBackend() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Keeps the callback from running until unlock(). With no device there is no audio thread to hold
// off.
void SdlAudioBackend::lock() const {
  if (device_ != 0) SDL_LockAudioDevice(device_);
}

void SdlAudioBackend::unlock() const {
  if (device_ != 0) SDL_UnlockAudioDevice(device_);
}

void SdlAudioBackend::callback(void* self, uint8_t* stream, int bytes) {
  auto& backend = *static_cast<SdlAudioBackend*>(self);
  const size_t samples = static_cast<size_t>(std::max(bytes, 0)) / sizeof(float);
  std::span<float> out(reinterpret_cast<float*>(stream), samples);
  // mix_voices adds to what is there, so the buffer must start at zero. The clamp comes after all
  // voices are summed: two at 0.8 make 1.6, which is cut to 1.
  std::fill(out.begin(), out.end(), 0.f);
  mix_voices(backend.voices_, out, backend.rate_);
  for (float& s : out) s = std::clamp(s, -1.f, 1.f);
  // Relaxed order is enough because the count stands alone and no other data is published through
  // it.
  backend.frames_mixed_.fetch_add(samples / 2, std::memory_order_relaxed);
}

void SdlAudioBackend::play(VoiceId voice, std::shared_ptr<const AudioClip> clip,
                           const VoiceMix& mix) {
  commands_.push_back({Command::Kind::Play, voice, std::move(clip), mix});
}

void SdlAudioBackend::mix(VoiceId voice, const VoiceMix& mix) {
  commands_.push_back({Command::Kind::Mix, voice, nullptr, mix});
}

void SdlAudioBackend::stop(VoiceId voice) {
  commands_.push_back({Command::Kind::Stop, voice, nullptr, {}});
}

// Must be called with the device lock held. Play on an id already in the list replaces that voice,
// while Mix and Stop for an unknown id do nothing. Play moves the clip out of the command, so a
// command is applied only once.
void SdlAudioBackend::apply(Command& c) {
  auto it = std::find_if(voices_.begin(), voices_.end(),
                         [&](const MixVoice& v) { return v.id == c.voice; });
  switch (c.kind) {
    case Command::Kind::Play:
      if (it != voices_.end())
        *it = start_voice(c.voice, std::move(c.clip), c.mix);
      else
        voices_.push_back(start_voice(c.voice, std::move(c.clip), c.mix));
      break;
    case Command::Kind::Mix:
      if (it != voices_.end()) remix_voice(*it, c.mix);
      break;
    case Command::Kind::Stop:
      if (it != voices_.end()) voices_.erase(it);
      break;
  }
}

void SdlAudioBackend::update(float) {
  if (commands_.empty()) return;
  // Growing the voice list may allocate: the device thread waits for it here rather than
  // ever allocating itself. Stopped voices' clips are let go after the lock.
  std::vector<std::shared_ptr<const AudioClip>> released;
  lock();
  for (Command& c : commands_) {
    if (c.kind == Command::Kind::Stop) {
      for (const MixVoice& v : voices_)
        if (v.id == c.voice) released.push_back(v.clip);
    }
    apply(c);
  }
  unlock();
  commands_.clear();
}

size_t SdlAudioBackend::voice_count() const {
  lock();
  const size_t n = voices_.size();
  unlock();
  return n;
}

// The cursor is moved by the audio thread, so it is read under the lock.
double SdlAudioBackend::played_position(VoiceId voice) const {
  double at = -1.0;
  lock();
  for (const MixVoice& v : voices_)
    if (v.id == voice && v.clip) at = v.cursor / v.clip->sample_rate;
  unlock();
  return at;
}

}  // namespace zx
