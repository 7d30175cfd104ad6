#pragma once

#include "platform/audio/audio_backend.h"
#include "platform/scene/describe.h"

namespace zx {

// How a 3D sound fades between min_distance and max_distance: as min/distance, or in a
// straight line down to silence at max_distance.
enum class Rolloff { Logarithmic, Linear };

// Written as "logarithmic" or "linear".
template <>
struct FieldCodec<Rolloff> {
  static std::string kind() { return "rolloff"; }
  static void read(const Json& j, Rolloff& v, FieldReader& r);
  static Json write(const Rolloff& v);
};

// Plays clips from its object's position through the Audio service.
//
// A sound lasts its clip's length divided by |pitch| of game time: it follows the time scale
// (frozen at 0) and stops with the service's pause, unless `ignore_listener_pause` is set,
// in which case it counts unscaled time and plays through the pause (menus, pause screens).
// A looping clip plays until stopped; one-shots never loop. Volume, pitch, mute and loop are
// read afresh every frame.
//
// `play_on_awake` plays `clip` each time the source is enabled; disabling it stops every
// sound it plays.
class AudioSource : public Component {
  ZX_COMPONENT(AudioSource)
 public:
  ClipRef clip;
  float volume = 1.f;  // 0..1
  float pitch = 1.f;
  bool mute = false;
  bool loop = false;
  bool play_on_awake = true;
  float spatial_blend = 0.f;  // 0: 2D, 1: fully 3D
  float min_distance = 1.f;
  float max_distance = 500.f;
  Rolloff rolloff = Rolloff::Logarithmic;
  bool ignore_listener_pause = false;

  // Plays `clip` from its start (again, if it was playing).
  void play();
  // Stops the clip and every one-shot.
  void stop();
  void pause();
  void unpause();
  // Plays a clip once beside the main one; volume is volume * scale, at most 1.
  void play_one_shot(const ClipRef& clip, float volume_scale = 1.f);
  // The clip or any one-shot is playing (and not paused).
  bool is_playing() const;
  // Seconds into the main clip; 0 when it is not playing.
  float time() const;
  void set_time(float seconds);

  void on_enable() override;
  void on_disable() override;

 private:
  friend class Audio;
  void play_one_shot_op(ClipRef c) { play_one_shot(c); }
  class Audio* service() const;

  VoiceId voice_ = 0;  // the main clip's; 0 when none
};

}  // namespace zx
