/*
 * Plays the battle's voice lines and effects through one audio source, which start looks up. The
 * play calls first give up when sound is muted, then take one of three paths: shot plays a given
 * clip, random_shot picks one from a list, and generic_player may hold a line back while the
 * source is busy. Only the last path uses current_clip, queued_clip and is_queued, with
 * play_queued finishing the job after a wait. Clips sent straight to shot neither queue nor count
 * as the current line.
 */
#include "audio/interactive_sound_player.h"

#include "platform/audio/audio.h"
#include "platform/audio/audio_source.h"
#include "platform/core/world.h"
#include "state/battle_session.h"

void interactive_sound_player::describe(zx::Describe<interactive_sound_player>& d) {
  using S = interactive_sound_player;
  // Names are given as strings apart from the members, so renaming a member in C++ does not change
  // the name registered here, and the two must be kept paired by hand.
  d.field("audio_player", &S::audio_player)
      .field("mans_left", &S::mans_left)
      .field("dont_waste_bullet", &S::dont_waste_bullet)
      .field("golden_bullet", &S::golden_bullet)
      .field("head_shot", &S::head_shot)
      .field("kill_them_all", &S::kill_them_all)
      .field("looser", &S::looser)
      .field("mission_accom", &S::mission_accom)
      .field("open_fire", &S::open_fire)
      .field("random_military_sound", &S::random_military_sound)
      .field("request_air_support", &S::request_air_support)
      .field("shoot_for_head", &S::shoot_for_head)
      .field("try_again", &S::try_again)
      .field("try_some_time", &S::try_some_time)
      .field("under_heavy_fire", &S::under_heavy_fire)
      .field("you_are_notgood", &S::you_are_notgood)
      .field("you_not_forjob", &S::you_not_forjob)
      .field("you_are_spotted", &S::you_are_spotted)
      .field("generic_mission_fail", &S::generic_mission_fail)
      .field("spotted_sound", &S::spotted_sound)
      .field("wave_sounds", &S::wave_sounds)
      .field("fire_sound", &S::fire_sound)
      .field("generic_vol", &S::generic_vol)
      .field("is_queued", &S::is_queued)
      .field("queued_clip", &S::queued_clip)
      .field("current_clip", &S::current_clip)
      .field("barrel_blast", &S::barrel_blast)
      .field("fail_music", &S::fail_music)
      .field("success_music", &S::success_music)
      .field("enemy_die_sound", &S::enemy_die_sound)
      .field("heli_destroy_sound", &S::heli_destroy_sound)
      .op("play_mission_accomplished", &S::play_mission_accomplished)
      .op("play_generic_mission_fail", &S::play_generic_mission_fail)
      .op("play_enemy_die_sound", &S::play_enemy_die_sound)
      .op("play_mans_left", &S::play_mans_left)
      .op("play_fail", &S::play_fail)
      .op("play_success", &S::play_success)
      .op("play_looser", &S::play_looser)
      .op("play_open_fire", &S::play_open_fire)
      .op("play_random_military_sound", &S::play_random_military_sound)
      .op("play_request_air_support", &S::play_request_air_support)
      .op("play_under_heavyfire", &S::play_under_heavyfire)
      .op("play_spotted_sound", &S::play_spotted_sound)
      .op("play_wave_sound", &S::play_wave_sound)
      .op("play_youare_notforjob", &S::play_youare_notforjob)
      .op("play_you_spotted", &S::play_you_spotted)
      .op("play_youare_notgood", &S::play_youare_notgood)
      .op("play_dont_waste_bulet", &S::play_dont_waste_bulet)
      .op("play_golden_shot", &S::play_golden_shot)
      .op("play_head_shot", &S::play_head_shot)
      .op("play_kill_em_all", &S::play_kill_em_all)
      .op("play_kill_them_all", &S::play_kill_them_all)
      .op("play_shoot_for_head", &S::play_shoot_for_head)
      .op("play_try_again", &S::play_try_again)
      .op("try_some_othertime", &S::try_some_othertime)
      .op("barrel_shot_sound", &S::barrel_shot_sound)
      .op("play_fire_sound", &S::play_fire_sound)
      .op("heli_destroy_sound_func", &S::heli_destroy_sound_func);
}

void interactive_sound_player::awake() {
  object().set_tag("interactive_sound");
}

void interactive_sound_player::start() {
  zx::AudioSource* source = object().get_component<zx::AudioSource>();
  // Replaces any value the field held before. Without a source it becomes null, and shot then
  // drops every clip quietly.
  audio_player = source ? zx::ref_to(*source) : nullptr;
}

// Reads the session flag on each call, so a change of the toggle takes effect from the next sound.
bool interactive_sound_player::muted() const {
  return battle_session().isSoundMute;
}

// The common end of the play paths: an empty clip, a missing source or an inactive one means
// silence rather than an error, so callers need not test for them.
void interactive_sound_player::shot(const zx::ClipRef& clip, float scale) {
  if (clip.empty() || !audio_player || !audio_player->active_and_enabled()) return;
  audio_player->play_one_shot(clip, scale);
}

void interactive_sound_player::random_shot(const std::vector<zx::ClipRef>& clips, float scale) {
  if (clips.empty()) return;
  // The upper bound is exclusive, as the result indexes the list directly: three clips give 0, 1
  // or 2. The empty list has to be turned away first, since it has no valid index.
  const int i = world().cosmetic_random().range(0, static_cast<int>(clips.size()));
  shot(clips[static_cast<size_t>(i)], scale);
}

void interactive_sound_player::generic_player(const zx::ClipRef& sound_name) {
  if (muted()) return;
  // A line waits only if an earlier one came through here, the source is still playing and the
  // single waiting place is free. With that place taken, a further line falls through and plays at
  // once.
  if (current_clip && audio_player && audio_player->is_playing() && !is_queued) {
    is_queued = true;
    queued_clip = sound_name;
    float wait = 0.f;
    if (zx::Audio* audio = world().service<zx::Audio>())
      wait = static_cast<float>(audio->clips().length(current_clip));
    // The wait is the whole length of the current clip, counted from now: a line queued 1 s into a
    // 3 s clip starts 3 s later, at 4 s. Without the audio service the wait is 0.
    start_routine(play_queued(wait));
    return;
  }
  current_clip = sound_name;
  shot(sound_name, generic_vol);
}

// Takes only the time, by value; the clip is read from queued_clip after the wait. generic_player
// does not overwrite that member while is_queued is true, so it still holds the line that was
// queued.
zx::Routine interactive_sound_player::play_queued(float time_to_wait) {
  co_await zx::wait_seconds(time_to_wait);
  // Frees the waiting place, so that a line arriving while this one plays can queue behind it.
  is_queued = false;
  current_clip = queued_clip;
  shot(queued_clip, generic_vol);
}

// Returns from the function it stands in, so it fits only functions returning void. The caller
// supplies the semicolon.
#define ZX_UNLESS_MUTED \
  if (muted()) return

void interactive_sound_player::play_mission_accomplished() {
  ZX_UNLESS_MUTED;
  random_shot(mission_accom, 5.f);
}
void interactive_sound_player::play_generic_mission_fail() {
  ZX_UNLESS_MUTED;
  random_shot(generic_mission_fail, 2.f);
}
void interactive_sound_player::play_enemy_die_sound() {
  ZX_UNLESS_MUTED;
  random_shot(enemy_die_sound, 5.f);
}
void interactive_sound_player::play_mans_left(int no) {
  ZX_UNLESS_MUTED;
  // A negative count is as wrong as one past the end.
  if (no < 0 || no >= static_cast<int>(mans_left.size()) ||
      mans_left[static_cast<size_t>(no)].empty()) {
    world().log().info("check mans left array! there is a problem");
    return;
  }
  shot(mans_left[static_cast<size_t>(no)], generic_vol);
}
void interactive_sound_player::play_fail() {
  ZX_UNLESS_MUTED;
  shot(fail_music, 1.f);
}
void interactive_sound_player::play_success() {
  ZX_UNLESS_MUTED;
  shot(success_music, 1.f);
}
void interactive_sound_player::play_looser() {
  ZX_UNLESS_MUTED;
  shot(looser, 1.f);
}
void interactive_sound_player::play_open_fire() {
  ZX_UNLESS_MUTED;
  generic_player(open_fire);
}
void interactive_sound_player::play_random_military_sound() {
  ZX_UNLESS_MUTED;
  shot(random_military_sound, 1.f);
}
void interactive_sound_player::play_request_air_support() {
  ZX_UNLESS_MUTED;
  shot(request_air_support, 1.f);
}
void interactive_sound_player::play_under_heavyfire() {
  ZX_UNLESS_MUTED;
  generic_player(you_not_forjob);
  shot(under_heavy_fire, 1.f);
}
void interactive_sound_player::play_spotted_sound() {
  ZX_UNLESS_MUTED;
  generic_player(spotted_sound);
  shot(spotted_sound, 1.f);
}
void interactive_sound_player::play_wave_sound() {
  ZX_UNLESS_MUTED;
  random_shot(wave_sounds, 2.f);
}
void interactive_sound_player::play_youare_notforjob() {
  ZX_UNLESS_MUTED;
  generic_player(you_not_forjob);
}
void interactive_sound_player::play_you_spotted() {
  ZX_UNLESS_MUTED;
  random_shot(you_are_spotted, 2.f);
}
void interactive_sound_player::play_youare_notgood() {
  ZX_UNLESS_MUTED;
  generic_player(you_are_notgood);
}
void interactive_sound_player::play_dont_waste_bulet() {
  ZX_UNLESS_MUTED;
  random_shot(dont_waste_bullet, 2.f);
}
void interactive_sound_player::play_golden_shot() {
  ZX_UNLESS_MUTED;
  // Gives way to whatever is playing: the line is dropped, not queued.
  if (audio_player && audio_player->is_playing()) return;
  random_shot(golden_bullet, 2.f);
}
void interactive_sound_player::play_head_shot() {
  ZX_UNLESS_MUTED;
  shot(head_shot, 1.f);
}
void interactive_sound_player::play_kill_em_all() {
  ZX_UNLESS_MUTED;
  random_shot(kill_them_all, 2.f);
}
void interactive_sound_player::play_kill_them_all() {
  // Needs no mute test of its own, as the call it forwards to makes one.
  play_kill_em_all();
}
void interactive_sound_player::play_shoot_for_head() {
  ZX_UNLESS_MUTED;
  generic_player(shoot_for_head);
}
void interactive_sound_player::play_try_again() {
  ZX_UNLESS_MUTED;
  generic_player(try_again);
}
void interactive_sound_player::try_some_othertime() {
  ZX_UNLESS_MUTED;
  generic_player(try_some_time);
}
void interactive_sound_player::barrel_shot_sound() {
  ZX_UNLESS_MUTED;
  shot(barrel_blast, 1.f);
}
void interactive_sound_player::play_fire_sound() {
  ZX_UNLESS_MUTED;
  // The volume is drawn first, then the one-in-three chance.
  const float volume = world().cosmetic_random().range(0.01f, 0.5f);
  // The draw gives 0, 1 or 2, and only 0 plays. Both draws are made on each unmuted call, whether
  // or not the shot is heard.
  if (world().cosmetic_random().range(0, 3) == 0) shot(fire_sound, volume);
}
void interactive_sound_player::heli_destroy_sound_func() {
  ZX_UNLESS_MUTED;
  shot(heli_destroy_sound, 3.f);
}

#undef ZX_UNLESS_MUTED
