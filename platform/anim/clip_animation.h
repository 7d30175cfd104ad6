#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/describe.h"

namespace zx {

// What a clip does at its end: stop, start over, play backwards, or hold its last pose.
enum class WrapMode { Once, Loop, PingPong, ClampForever };

// Written as "once", "loop", "ping_pong" or "clamp_forever".
template <>
struct FieldCodec<WrapMode> {
  static std::string kind() { return "wrap mode"; }
  static void read(const Json& j, WrapMode& v, FieldReader& r);
  static Json write(const WrapMode& v);
};

struct AnimationClip {
  std::string name;
  float length = 1.f;  // seconds
  WrapMode wrap = WrapMode::Once;
  // Operation sent as a message to the object each time playback reaches the clip's end.
  std::string end_message;

  static void describe_record(Describe<AnimationClip>& d);
};

// Plays named clips one at a time or cross-fades between them. The Animation service
// advances it by the scaled frame time times `speed` (the unscaled one with `unscaled`).
//
// A clip that plays "once" stops at its end; "loop" and "ping_pong" run until stopped and
// reach their end once per pass; "clamp_forever" reaches its end once and holds there,
// still playing. During a cross-fade the clips being left keep playing at a falling weight
// and stop when it reaches 0.
//
// Disabling the component freezes it; switching its object off stops every clip. When
// enabled with nothing playing, `play_automatically` starts `clip`.
class ClipAnimation : public Component {
  ZX_COMPONENT(ClipAnimation)
 public:
  std::vector<AnimationClip> clips;
  std::string clip;
  bool play_automatically = true;
  float speed = 1.f;
  bool unscaled = false;

  // Starts the clip from its beginning and stops every other; false for an unknown name.
  bool play(const std::string& name);
  // Fades the clip in over `seconds` (from its beginning unless it is already playing) and
  // every other clip out.
  bool cross_fade(const std::string& name, float seconds = 0.3f);
  void stop();
  void stop_clip(const std::string& name);

  bool is_playing(std::string_view name) const;
  bool is_playing() const;
  // 0 for an unknown clip.
  float length(std::string_view name) const;
  // Position inside the clip, seconds (bounced for ping-pong, wrapped for loops).
  float time(std::string_view name) const;
  float normalized_time(std::string_view name) const;
  float weight(std::string_view name) const;

  void on_enable() override;
  void on_disable() override;

 private:
  friend class Animation;

  struct Track {
    bool playing = false;
    double elapsed = 0.0;  // seconds since the clip started
    float weight = 0.f;
    float target = 0.f;
    float rate = 0.f;  // weight per second
  };

  int find(std::string_view name) const;
  const Track* track(std::string_view name) const;
  void fit_tracks();
  void warn(const std::string& what) const;
  void cross_fade_default(const std::string& name) { cross_fade(name); }
  void advance(float dt);

  std::vector<Track> tracks_;  // one per clip, by index
};

}  // namespace zx
