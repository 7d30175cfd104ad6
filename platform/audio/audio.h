#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/world.h"

namespace zx {

class AudioSource;
class AudioListener;

// One sound started, as the game asked for it.
struct PlayRecord {
  std::string clip;
  float volume = 1.f;  // source volume times the one-shot scale, clamped to 0..1
  float pitch = 1.f;
  std::string source;  // path of the source's object
  bool one_shot = false;
  glm::vec3 position{0.f};  // the source's world position
  double time = 0.0;        // game time
  bool looped = false;      // the source loops its main clip
};

// Plays the sounds of AudioSources through a backend (headless unless told otherwise) and
// keeps the time of every voice in game time, so is_playing reads the same on every backend.
//
//   world.add_service<zx::Audio>(world, content_dir);           // headless
//   world.add_service<zx::Audio>(world, content_dir, backend);  // a mixer
class Audio : public Service {
 public:
  static constexpr size_t kMaxVoices = 256;
  static constexpr size_t kMaxRecords = 4096;

  Audio(World& world, std::filesystem::path content_dir,
        std::unique_ptr<AudioBackend> backend = nullptr);
  ~Audio() override;

  AudioClips& clips() { return clips_; }
  AudioBackend& backend() { return *backend_; }

  // The listener's volume over everything, 0..1.
  float volume() const { return volume_; }
  void set_volume(float volume);
  // Holds every sound except those of sources that ignore the listener's pause.
  bool paused() const { return paused_; }
  void set_paused(bool paused) { paused_ = paused; }

  // The enabled listener; nullptr when there is none (3D sounds then play unattenuated).
  AudioListener* listener() const;

  // Plays a clip from a temporary 3D source at `position`, removed when the clip ends.
  // nullptr when the clip cannot be read.
  AudioSource* play_clip_at_point(const ClipRef& clip, const glm::vec3& position,
                                  float volume = 1.f);

  // Every sound started, oldest first (the oldest dropped past kMaxRecords).
  const std::deque<PlayRecord>& plays() const { return plays_; }
  void clear_plays() { plays_.clear(); }
  size_t voice_count() const { return voices_.size(); }

  void update(float dt) override;

 private:
  friend class AudioSource;
  friend class AudioListener;

  struct Voice {
    VoiceId id = 0;
    Ref<AudioSource> source;
    std::shared_ptr<const AudioClip> clip;
    bool one_shot = false;
    float volume_scale = 1.f;
    double position = 0.0;
    bool paused = false;
    long long born = 0;      // frame of the start: the voice counts time from the next one
    bool temporary = false;  // its object goes when it ends
  };

  VoiceId start(AudioSource& source, const ClipRef& clip, bool one_shot, float volume_scale);
  void stop(VoiceId id);
  void stop_all(const AudioSource& source);
  void set_paused(const AudioSource& source, bool paused);
  bool playing(const AudioSource& source) const;
  Voice* voice(VoiceId id);
  const Voice* voice(VoiceId id) const;
  VoiceMix mix_of(const Voice& v, const AudioSource& s, const AudioListener* listener) const;
  void attach(AudioListener& l);
  void detach(AudioListener& l);
  void end(size_t index);

  World& world_;
  AudioClips clips_;
  std::unique_ptr<AudioBackend> backend_;
  std::vector<Voice> voices_;
  std::vector<Ref<AudioListener>> listeners_;
  std::deque<PlayRecord> plays_;
  VoiceId next_id_ = 1;
  float volume_ = 1.f;
  bool paused_ = false;
};

}  // namespace zx
