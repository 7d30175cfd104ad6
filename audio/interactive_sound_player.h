/*
 * Holds the clips of the battle's voice lines and effects, the calls that play them and the state
 * of the one-line queue. A single clip is played as it is; a list supplies one at random, except
 * mans_left, which is indexed by the number passed in.
 */
#pragma once

#include <vector>

#include "platform/core/routine.h"
#include "platform/scene/describe.h"

namespace zx {
class AudioSource;
}

// The battle's voice lines and a few effects. Tags its object "interactive_sound" so that the
// battle controller finds it; queues at most one line behind the line that is playing.
class interactive_sound_player : public zx::Component {
  ZX_COMPONENT(interactive_sound_player)
 public:
  // Set in start from the object's own source; null when it has none.
  zx::Ref<zx::AudioSource> audio_player;
  std::vector<zx::ClipRef> mans_left;
  std::vector<zx::ClipRef> dont_waste_bullet;
  std::vector<zx::ClipRef> golden_bullet;
  zx::ClipRef head_shot;
  std::vector<zx::ClipRef> kill_them_all;
  zx::ClipRef looser;
  std::vector<zx::ClipRef> mission_accom;
  zx::ClipRef open_fire;
  zx::ClipRef random_military_sound;
  zx::ClipRef request_air_support;
  zx::ClipRef shoot_for_head;
  zx::ClipRef try_again;
  zx::ClipRef try_some_time;
  zx::ClipRef under_heavy_fire;
  zx::ClipRef you_are_notgood;
  zx::ClipRef you_not_forjob;
  std::vector<zx::ClipRef> you_are_spotted;
  std::vector<zx::ClipRef> generic_mission_fail;
  zx::ClipRef spotted_sound;
  std::vector<zx::ClipRef> wave_sounds;
  zx::ClipRef fire_sound;
  // The scale for lines going through generic_player and for play_mans_left; the other calls pass
  // their own.
  float generic_vol = 1.f;
  // True from the moment a line is put in the queue until play_queued wakes.
  bool is_queued = false;
  zx::ClipRef queued_clip;
  // The last line started through the queueing path. It is not cleared when the clip ends, so
  // generic_player also asks whether the source is playing.
  zx::ClipRef current_clip;
  zx::ClipRef barrel_blast;
  zx::ClipRef fail_music;
  zx::ClipRef success_music;
  std::vector<zx::ClipRef> enemy_die_sound;
  zx::ClipRef heli_destroy_sound;

  void awake() override;
  void start() override;

  void play_mission_accomplished();
  void play_generic_mission_fail();
  void play_enemy_die_sound();
  void play_mans_left(int no);
  void play_fail();
  void play_success();
  void play_looser();
  void play_open_fire();
  void play_random_military_sound();
  void play_request_air_support();
  void play_under_heavyfire();
  void play_spotted_sound();
  void play_wave_sound();
  void play_youare_notforjob();
  void play_you_spotted();
  void play_youare_notgood();
  void play_dont_waste_bulet();
  void play_golden_shot();
  void play_head_shot();
  void play_kill_em_all();
  void play_kill_them_all();
  void play_shoot_for_head();
  void play_try_again();
  void try_some_othertime();
  void barrel_shot_sound();
  void play_fire_sound();
  void heli_destroy_sound_func();

  // Plays a line at once, or keeps it waiting behind the line that is playing.
  void generic_player(const zx::ClipRef& sound_name);

 private:
  // Started as a routine by generic_player, which sets queued_clip and is_queued beforehand.
  zx::Routine play_queued(float time_to_wait);
  bool muted() const;
  void shot(const zx::ClipRef& clip, float scale);
  void random_shot(const std::vector<zx::ClipRef>& clips, float scale);
};
