/*
 * Plays one-shot clips on the audio source of its own object, in answer to named operations. The
 * small operations differ in clip and loudness and meet in play(), which checks the session's
 * sound settings, the clip and the source before anything is heard.
 */
#include "audio/play_fx.h"

#include "platform/audio/audio_source.h"
#include "platform/core/world.h"
#include "state/battle_session.h"

// The operation names are the strings other code sends as messages, such as "play_click_sound" or
// "FirstLevelSound" from the battle HUD, so renaming one means changing its senders too.
void play_fx::describe(zx::Describe<play_fx>& d) {
  d.field("click", &play_fx::click)
      .field("last_click", &play_fx::last_click)
      .field("firstLevel", &play_fx::firstLevel)
      .field("back_btn", &play_fx::back_btn)
      .field("buy_btn", &play_fx::buy_btn)
      .field("upgrade_btn", &play_fx::upgrade_btn)
      .field("weapon_equip_btn", &play_fx::weapon_equip_btn)
      .field("medic_sound", &play_fx::medic_sound)
      .field("request_air_strike", &play_fx::request_air_strike)
      .field("open_fire", &play_fx::open_fire)
      .field("mission_accomplish", &play_fx::mission_accomplish)
      .field("under_heavy_fire", &play_fx::under_heavy_fire)
      .field("player_killed", &play_fx::player_killed)
      .field("play_sound", &play_fx::play_sound)
      .field("Lock", &play_fx::Lock)
      .op("Click", &play_fx::Click)
      .op("play_click_sound", &play_fx::play_click_sound)
      .op("LastClick", &play_fx::LastClick)
      .op("FirstLevelSound", &play_fx::FirstLevelSound)
      .op("LockButton", &play_fx::LockButton)
      .op("play_back_sound", &play_fx::play_back_sound)
      .op("play_buy_sound", &play_fx::play_buy_sound)
      .op("play_upgrade_sound", &play_fx::play_upgrade_sound)
      .op("play_equip_sound", &play_fx::play_equip_sound)
      .op("play_medic_sound", &play_fx::play_medic_sound)
      .op("play_btn_pressed", &play_fx::play_btn_pressed)
      .op("play_request_air_strike", &play_fx::play_request_air_strike)
      .op("play_open_fire_sound", &play_fx::play_open_fire_sound)
      .op("play_mission_accomplish_sound", &play_fx::play_mission_accomplish_sound)
      .op("play_under_heavy_fire", &play_fx::play_under_heavy_fire)
      .op("play_player_killed_sound", &play_fx::play_player_killed_sound)
      .op("PlayAnyClip", &play_fx::PlayAnyClip);
}

// Any volume above 0 plays whatever the mute flag says; the flag decides only at 0 or below.
bool play_fx::sound_allowed() {
  const BattleSession& s = battle_session();
  return s.sound_volume > 0.f || !s.isSoundMute;
}

void play_fx::play_player_killed_sound() {
  // An empty list must leave here, because there would be no valid index to draw. The upper bound
  // of range() is exclusive: three clips give 0, 1 or 2.
  if (player_killed.empty()) return;
  const int i = world().cosmetic_random().range(0, static_cast<int>(player_killed.size()));
  play(player_killed[static_cast<size_t>(i)], 1.f);
}

// A muted session, an unassigned clip or an absent or inactive source ends in silence, so callers
// need not test for these.
void play_fx::play(const zx::ClipRef& clip, float scale) {
  if (!sound_allowed() || clip.empty()) return;
  zx::AudioSource* source = object().get_component<zx::AudioSource>();
  if (source && source->active_and_enabled()) source->play_one_shot(clip, scale);
}
