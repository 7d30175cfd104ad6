/*
 * Plays named clips as a set of timers with fade weights; it moves no bones itself. Each entry in
 * `clips` has a track at the same index, and a track holds the elapsed time, current weight,
 * target weight and fade rate. The play, fade and stop calls only edit tracks, `advance` then
 * moves them along and sends end messages, and the queries work out their answers from the tracks
 * when asked. Enabling the component attaches it to the Animation service, and disabling it
 * detaches it.
 */
#include "platform/anim/clip_animation.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/animation.h"
#include "platform/core/world.h"

namespace zx {

namespace {

// Lower bound in seconds for a clip's length wherever it is divided by or wrapped around, so a
// length of 0 can't produce a division by zero.
constexpr float kShortestClip = 1e-3f;

struct WrapName {
  WrapMode mode;
  const char* name;
};
constexpr WrapName kWrapNames[] = {{WrapMode::Once, "once"},
                                   {WrapMode::Loop, "loop"},
                                   {WrapMode::PingPong, "ping_pong"},
                                   {WrapMode::ClampForever, "clamp_forever"}};

float clip_length(const AnimationClip& c) {
  return std::max(c.length, kShortestClip);
}

}  // namespace

// A value that isn't a string and a string missing from the table both end at the error, and `v`
// then keeps the value it had.
void FieldCodec<WrapMode>::read(const Json& j, WrapMode& v, FieldReader& r) {
  if (j.is_string())
    for (const WrapName& w : kWrapNames)
      if (j.get<std::string>() == w.name) {
        v = w.mode;
        return;
      }
  r.error(detail::type_error("\"once\", \"loop\", \"ping_pong\" or \"clamp_forever\"", j));
}

Json FieldCodec<WrapMode>::write(const WrapMode& v) {
  for (const WrapName& w : kWrapNames)
    if (w.mode == v) return w.name;
  return Json();
}

void AnimationClip::describe_record(Describe<AnimationClip>& d) {
  d.field("name", &AnimationClip::name)
      .field("length", &AnimationClip::length)
      .field("wrap", &AnimationClip::wrap)
      .field("end_message", &AnimationClip::end_message);
}

void ClipAnimation::describe(Describe<ClipAnimation>& d) {
  d.field("clips", &ClipAnimation::clips)
      .field("clip", &ClipAnimation::clip)
      .field("play_automatically", &ClipAnimation::play_automatically)
      .field("speed", &ClipAnimation::speed)
      .field("unscaled", &ClipAnimation::unscaled)
      .op("play", &ClipAnimation::play)
      .op("cross_fade", &ClipAnimation::cross_fade_default)
      .op("stop", &ClipAnimation::stop)
      .op("stop_clip", &ClipAnimation::stop_clip);
}

void ClipAnimation::warn(const std::string& what) const {
  world().log().once(LogLevel::Warning, "ClipAnimation on '" + object().path() + "': " + what);
}

// With duplicate names the first clip wins, so a later one of the same name can't be reached by
// name.
int ClipAnimation::find(std::string_view name) const {
  for (size_t i = 0; i < clips.size(); ++i)
    if (clips[i].name == name) return static_cast<int>(i);
  return -1;
}

// Clips may be edited in code at any time; tracks follow them by index.
void ClipAnimation::fit_tracks() {
  tracks_.resize(clips.size());
}

// Null for an unknown name, and also for a clip added since the tracks were last fitted. The
// pointer goes stale once `tracks_` is resized.
const ClipAnimation::Track* ClipAnimation::track(std::string_view name) const {
  const int i = find(name);
  return i >= 0 && i < static_cast<int>(tracks_.size()) ? &tracks_[i] : nullptr;
}

bool ClipAnimation::play(const std::string& name) {
  const int k = find(name);
  if (k < 0) {
    warn("no clip '" + name + "'");
    return false;
  }
  fit_tracks();
  for (Track& t : tracks_) t = Track{};
  // Weight and target are both 1, so the clip is at full strength at once and no fade runs.
  tracks_[k] = {true, 0.0, 1.f, 1.f, 0.f};
  return true;
}

bool ClipAnimation::cross_fade(const std::string& name, float seconds) {
  const int k = find(name);
  if (k < 0) {
    warn("no clip '" + name + "'");
    return false;
  }
  if (seconds <= 0.f) {
    // A zero fade is a hard switch, but a clip that is already playing must keep its place. `play`
    // resets every track, so the elapsed time is read before it and put back after.
    const bool keep = is_playing(name);
    const double elapsed = keep ? tracks_[k].elapsed : 0.0;
    play(name);
    tracks_[k].elapsed = elapsed;
    return true;
  }
  fit_tracks();
  // Weight per second for a full 0 to 1 fade. A clip caught halfway needs less time: with
  // `seconds` 0.5 the rate is 2, so one at weight 0.4 reaches 1 after 0.3 seconds.
  const float rate = 1.f / seconds;
  for (size_t i = 0; i < tracks_.size(); ++i) {
    Track& t = tracks_[i];
    if (static_cast<int>(i) == k) {
      // Only a stopped clip starts over at weight 0. One that is still fading out keeps its time
      // and weight and turns back up from there.
      if (!t.playing) t = {true, 0.0, 0.f, 0.f, 0.f};
      t.target = 1.f;
    } else {
      t.target = 0.f;
    }
    t.rate = rate;
  }
  return true;
}

// Clears the tracks without sending any end message.
void ClipAnimation::stop() {
  tracks_.assign(tracks_.size(), Track{});
}

void ClipAnimation::stop_clip(const std::string& name) {
  const int k = find(name);
  if (k >= 0 && k < static_cast<int>(tracks_.size())) tracks_[k] = Track{};
}

bool ClipAnimation::is_playing(std::string_view name) const {
  const Track* t = track(name);
  return t && t->playing;
}

bool ClipAnimation::is_playing() const {
  // Clips may have been removed since the last fit, so leftover tracks past the end of `clips` are
  // ignored.
  const size_t n = std::min(tracks_.size(), clips.size());
  for (size_t i = 0; i < n; ++i)
    if (tracks_[i].playing) return true;
  return false;
}

float ClipAnimation::length(std::string_view name) const {
  const int i = find(name);
  return i >= 0 ? clips[i].length : 0.f;
}

// Elapsed time grows without wrapping, and the wrap mode is applied here. With length 2 and
// elapsed 2.5, a loop gives 0.5, ping-pong 1.5 and the other two modes 2.
float ClipAnimation::time(std::string_view name) const {
  const Track* t = track(name);
  if (!t) return 0.f;
  const AnimationClip& c = clips[find(name)];
  const float len = clip_length(c);
  const float e = static_cast<float>(t->elapsed);
  switch (c.wrap) {
    case WrapMode::Loop:
      return repeat(e, len);
    case WrapMode::PingPong:
      return ping_pong(e, len);
    case WrapMode::Once:
    case WrapMode::ClampForever:
      return std::min(e, len);
  }
  return e;
}

float ClipAnimation::normalized_time(std::string_view name) const {
  const int i = find(name);
  return i >= 0 ? time(name) / clip_length(clips[i]) : 0.f;
}

float ClipAnimation::weight(std::string_view name) const {
  const Track* t = track(name);
  return t && t->playing ? t->weight : 0.f;
}

// A speed of zero or below freezes playback. Fades use the same scaled step, so doubling `speed`
// also halves the time a fade takes.
void ClipAnimation::advance(float dt) {
  dt *= speed;
  if (dt <= 0.f) return;
  fit_tracks();
  std::vector<std::string> ends;
  for (size_t i = 0; i < tracks_.size(); ++i) {
    Track& t = tracks_[i];
    if (!t.playing) continue;
    const AnimationClip& c = clips[i];
    t.weight = move_towards(t.weight, t.target, t.rate * dt);
    if (std::fabs(t.weight - t.target) < 1e-5f) t.weight = t.target;  // float steps fall short
    // A clip that has faded out stops before its time moves on, so it sends no end message in this
    // step.
    if (t.target <= 0.f && t.weight <= 0.f) {
      t = Track{};
      continue;
    }
    const double len = clip_length(c);
    const double before = t.elapsed;
    t.elapsed += dt;
    // Counts whole passes before and after the step. With length 0.8, going from 0.7 to 0.9 takes
    // the count from 0 to 1, so an end was reached; for ping-pong that is every turning point.
    const bool reached = std::floor(t.elapsed / len) > std::floor(before / len);
    const bool first_end = before < len && t.elapsed >= len;
    switch (c.wrap) {
      case WrapMode::Once:
        // `first_end` was worked out beforehand, so the message is still queued below after the
        // track is cleared.
        if (first_end) t = Track{};
        [[fallthrough]];
      case WrapMode::ClampForever:
        if (first_end && !c.end_message.empty()) ends.push_back(c.end_message);
        break;
      case WrapMode::Loop:
      case WrapMode::PingPong:
        if (reached && !c.end_message.empty()) ends.push_back(c.end_message);
        break;
    }
  }
  // A receiver may switch this object off or destroy it.
  const Ref<ClipAnimation> self = ref_to(*this);
  // Messages go out only after the track loop, from copies, because a receiver may call `play` or
  // edit `clips`. `self` is tested first, since nothing else here may be touched once the object
  // is gone.
  for (const std::string& m : ends) {
    if (!self || !active_and_enabled()) return;
    object().send_message(m);
  }
}

void ClipAnimation::on_enable() {
  if (Animation* service = world().service<Animation>())
    service->attach(*this);
  else
    warn("no animation service");
  // Tracks frozen by an earlier disable still count as playing, so they resume instead of being
  // restarted.
  if (play_automatically && !clip.empty() && !is_playing()) play(clip);
}

void ClipAnimation::on_disable() {
  if (Animation* service = world().service<Animation>()) service->detach(*this);
  // When only the component was disabled, the object is still active and the tracks keep their
  // times and weights.
  if (!object().active_in_scene()) stop();
}

}  // namespace zx
