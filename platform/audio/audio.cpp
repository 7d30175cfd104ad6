/*
 * Keeps the list of sounding voices in game time and tells the backend how each should sound.
 * start() adds a voice, records it and hands it to the backend; update() moves its position, mixes
 * it again and collects those that are over. Voices leave the list only through end(), which also
 * stops the backend's voice, clears the source's voice_ and removes a temporary object. A voice
 * whose source is gone is ended by the next update().
 */
#include "platform/audio/audio.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/math.h"

namespace zx {

namespace {

// Float frame times add up to a hair under a clip's length; this much counts as the end.
constexpr double kEndSlack = 1e-6;

// Linear falls from 1 at the minimum to 0 at the maximum: with 1 and 11, a distance of 6 gives
// 0.5. Otherwise the gain is minimum over distance, so 2 at a distance of 8 gives 0.25, and it
// stops falling past the maximum. The floor on the minimum keeps the division away from zero.
float distance_gain(Rolloff rolloff, float distance, float min_distance, float max_distance) {
  const float lo = std::max(min_distance, 1e-3f);
  const float hi = std::max(max_distance, lo);
  const float d = std::clamp(distance, lo, hi);
  if (rolloff == Rolloff::Linear) return hi > lo ? (hi - d) / (hi - lo) : 1.f;
  return lo / d;
}

}  // namespace

Audio::Audio(World& world, std::filesystem::path content_dir, std::unique_ptr<AudioBackend> backend)
    : world_(world),
      clips_(std::move(content_dir), &world.log()),
      backend_(backend ? std::move(backend) : std::make_unique<HeadlessAudioBackend>()) {}

Audio::~Audio() = default;

void Audio::set_volume(float volume) {
  volume_ = clamp01(volume);
}

void Audio::attach(AudioListener& l) {
  // A listener entered twice would be counted as two by listener().
  for (const auto& r : listeners_)
    if (r.get() == &l) return;
  listeners_.push_back(ref_to(l));
}

void Audio::detach(AudioListener& l) {
  std::erase_if(listeners_, [&](const Ref<AudioListener>& r) { return !r || r.get() == &l; });
}

// The first enabled listener in order of attachment hears; a second one only causes the warning.
AudioListener* Audio::listener() const {
  AudioListener* found = nullptr;
  for (const auto& r : listeners_) {
    AudioListener* l = r.get();
    if (!l || !l->active_and_enabled()) continue;
    if (found) {
      world_.log().once(LogLevel::Warning, "More than one audio listener is enabled; '" +
                                               found->object().path() + "' hears");
      break;
    }
    found = l;
  }
  return found;
}

// The pointer holds only until voices_ next grows or shrinks.
Audio::Voice* Audio::voice(VoiceId id) {
  for (Voice& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}

const Audio::Voice* Audio::voice(VoiceId id) const {
  for (const Voice& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}

VoiceMix Audio::mix_of(const Voice& v, const AudioSource& s, const AudioListener* l) const {
  VoiceMix m;
  m.position = v.position;
  m.loop = !v.one_shot && s.loop;
  m.paused = v.paused || (paused_ && !s.ignore_listener_pause);
  m.rate = s.pitch * (s.ignore_listener_pause ? 1.f : world_.time().time_scale());
  // The clamp comes before the listener's volume: 0.8 scaled by 2 counts as 1, and at a listener
  // volume of 0.5 gives 0.5.
  float gain = s.mute ? 0.f : clamp01(s.volume * v.volume_scale) * volume_;
  const float blend = clamp01(s.spatial_blend);
  if (l && blend > 0.f) {
    const glm::vec3 offset = s.transform().position() - l->transform().position();
    const float d = glm::length(offset);
    // A blend of 0.5 with a distance gain of 0.2 multiplies by 0.6.
    gain *= lerp(1.f, distance_gain(s.rolloff, d, s.min_distance, s.max_distance), blend);
    // The pan is the cosine between the sound's direction and the listener's right; at the
    // listener itself there is no direction, so it stays centred.
    if (d > 1e-4f) m.pan = blend * glm::dot(offset / d, l->transform().right());
  }
  m.gain = gain;
  return m;
}

// Returns 0 when nothing was started; real ids begin at 1. At the limit the new sound is dropped
// and the running ones go on.
VoiceId Audio::start(AudioSource& s, const ClipRef& ref, bool one_shot, float volume_scale) {
  auto clip = clips_.get(ref);
  if (!clip) return 0;
  if (voices_.size() >= kMaxVoices) {
    world_.log().once(LogLevel::Warning, "Too many sounds at once; later ones are dropped");
    return 0;
  }
  Voice v;
  v.id = next_id_++;
  v.source = ref_to(s);
  v.clip = clip;
  v.one_shot = one_shot;
  v.volume_scale = volume_scale;
  v.position = s.pitch < 0.f ? clip->length() : 0.0;  // backwards from the end
  v.born = world_.time().frame_count();
  voices_.push_back(v);

  plays_.push_back({ref.name, clamp01(s.volume * volume_scale), s.pitch, s.object().path(),
                    one_shot, s.transform().position(), world_.time().time(), !one_shot && s.loop});
  if (plays_.size() > kMaxRecords) plays_.pop_front();
  backend_->play(v.id, clip, mix_of(v, s, listener()));
  return v.id;
}

void Audio::end(size_t index) {
  // Moved out first, because erasing shifts the later voices into this slot.
  const Voice v = std::move(voices_[index]);
  voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(index));
  backend_->stop(v.id);
  AudioSource* s = v.source.get();
  if (!s) return;
  // The source may have started another main voice since; that one must stay.
  if (s->voice_ == v.id) s->voice_ = 0;
  if (v.temporary) world_.destroy(s->object());
}

void Audio::stop(VoiceId id) {
  for (size_t i = 0; i < voices_.size(); ++i)
    if (voices_[i].id == id) return end(i);
}

void Audio::stop_all(const AudioSource& s) {
  // Ids are gathered first because stop() erases from voices_.
  std::vector<VoiceId> ids;
  for (const Voice& v : voices_)
    if (v.source.get() == &s) ids.push_back(v.id);
  for (VoiceId id : ids) stop(id);
}

void Audio::set_paused(const AudioSource& s, bool paused) {
  const AudioListener* l = listener();
  for (Voice& v : voices_)
    if (v.source.get() == &s) {
      v.paused = paused;
      // Mixed at once, so the backend need not wait for the next update().
      backend_->mix(v.id, mix_of(v, s, l));
    }
}

// Looks only at the voice's own pause: a source held by the service-wide pause still counts as
// playing.
bool Audio::playing(const AudioSource& s) const {
  return std::any_of(voices_.begin(), voices_.end(),
                     [&](const Voice& v) { return v.source.get() == &s && !v.paused; });
}

AudioSource* Audio::play_clip_at_point(const ClipRef& clip, const glm::vec3& position,
                                       float volume) {
  // Checked before the object is created, so an unreadable clip leaves nothing behind in the
  // world.
  if (!clips_.get(clip)) return nullptr;
  Object& o = world_.create_object("One shot audio");
  o.transform().set_position(position);
  auto* s = o.add_component<AudioSource>();
  s->clip = clip;
  s->volume = volume;
  s->spatial_blend = 1.f;
  s->play();
  Voice* v = voice(s->voice_);
  // Without a voice, end() would never come to remove the object, so it goes here.
  if (!v) {
    world_.destroy(o);
    return nullptr;
  }
  v->temporary = true;
  return s;
}

void Audio::update(float dt) {
  const Time& time = world_.time();
  const AudioListener* l = listener();
  std::vector<VoiceId> ended;
  for (Voice& v : voices_) {
    const AudioSource* s = v.source.get();
    if (!s) {
      ended.push_back(v.id);
      continue;
    }
    const bool free_running = s->ignore_listener_pause;
    const bool held = v.paused || (paused_ && !free_running);
    if (!held && v.born != time.frame_count()) {
      const double len = v.clip->length();
      const float step = free_running ? time.unscaled_delta_time() : dt;
      v.position += static_cast<double>(step) * s->pitch;
      if (!v.one_shot && s->loop && len > 0.0) {
        // Wraps both ways: in a 2 s clip, 2.5 becomes 0.5 and -0.5 becomes 1.5.
        v.position -= std::floor(v.position / len) * len;
      } else if (len <= 0.0 || (s->pitch > 0.f && v.position >= len - kEndSlack) ||
                 (s->pitch < 0.f && v.position <= kEndSlack)) {
        ended.push_back(v.id);
        continue;
      }
    }
    backend_->mix(v.id, mix_of(v, *s, l));
  }
  // Ending may destroy a temporary source's object, so it waits until the pass is over.
  for (VoiceId id : ended) stop(id);
  backend_->update(time.unscaled_delta_time());
}

}  // namespace zx
