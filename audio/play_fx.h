#pragma once

#include <vector>

#include "platform/scene/describe.h"

namespace zx {
class AudioSource;
}

// The user-interface and event sounds of a scene, received as messages by the main camera and
// played as one-shots through the camera's own audio source.
class play_fx : public zx::Component {
  ZX_COMPONENT(play_fx)
 public:
  zx::ClipRef click;
  zx::ClipRef last_click;
  zx::ClipRef firstLevel;
  zx::ClipRef back_btn;
  zx::ClipRef buy_btn;
  zx::ClipRef upgrade_btn;
  zx::ClipRef weapon_equip_btn;
  zx::ClipRef medic_sound;
  zx::ClipRef request_air_strike;
  zx::ClipRef open_fire;
  zx::ClipRef mission_accomplish;
  zx::ClipRef under_heavy_fire;
  std::vector<zx::ClipRef> player_killed;
  zx::ClipRef play_sound;
  zx::ClipRef Lock;

  // Silent only while the sound is muted and its volume is 0 (or below).
  static bool sound_allowed();

  void Click() { play(click, 1.f); }
  void play_click_sound() { play(click, 1.f); }
  void LastClick() { play(last_click, 1.f); }
  void FirstLevelSound() { play(firstLevel, 1.f); }
  void LockButton() { play(Lock, 1.f); }
  void play_back_sound() { play(back_btn, 0.8f); }
  void play_buy_sound() { play(buy_btn, 0.8f); }
  void play_upgrade_sound() { play(upgrade_btn, 0.8f); }
  void play_equip_sound() { play(weapon_equip_btn, 0.8f); }
  void play_medic_sound() { play(medic_sound, 0.3f); }
  void play_btn_pressed() { play(play_sound, 0.3f); }
  void play_request_air_strike() { play(request_air_strike, 1.f); }
  void play_open_fire_sound() { play(open_fire, 1.f); }
  void play_mission_accomplish_sound() { play(mission_accomplish, 1.f); }
  void play_under_heavy_fire() { play(under_heavy_fire, 1.f); }
  void play_player_killed_sound();
  void PlayAnyClip(zx::ClipRef clip) { play(clip, 1.f); }

 private:
  void play(const zx::ClipRef& clip, float scale);
};
