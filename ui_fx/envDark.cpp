/*
 * Watches the health bar's fill and turns it into spoken lines and an alarm. While the player
 * lives, update plays at most one line a frame and switches the alarm on or off; once the player
 * is dead or absent, it only shuts a running alarm down.
 */
#include "ui_fx/envDark.h"

#include "player/FPSPlayer.h"

void envDark::describe(zx::Describe<envDark>& d) {
  d.field("Percent_75", &envDark::Percent_75)
      .field("Percent_50", &envDark::Percent_50)
      .field("Percent_25", &envDark::Percent_25)
      .field("Percent_15", &envDark::Percent_15)
      .field("Played_75", &envDark::Played_75)
      .field("Played_50", &envDark::Played_50)
      .field("Played_25", &envDark::Played_25)
      .field("healthBar", &envDark::healthBar)
      .field("_anim", &envDark::_anim)
      .field("_audio", &envDark::_audio)
      .op("PlayAudio", &envDark::PlayAudio);
}

void envDark::start() {
  Played_75 = Played_50 = Played_25 = false;
}

void envDark::say(const zx::ClipRef& clip) {
  if (_audio && _audio->active_and_enabled()) _audio->play_one_shot(clip, 1.f);
}

void envDark::PlayAudio() {
  if (_audio && _audio->active_and_enabled()) _audio->play();
}

void envDark::update() {
  if (!healthBar) return;
  const float fill = healthBar->fill_amount();
  const FPSPlayer* player = FPSPlayer::instance.get();
  zx::Image* own = object().get_component<zx::Image>();
  const bool alarm_on = _anim && _anim->enabled();
  if (player && player->hitPoints > 0.f) {
    // Truncated, so a fill of 0.757 counts as 75 and one of 0.005 as 0, which matches no line. A
    // fall from 80 straight to 20 plays the 25 line alone.
    const int p = static_cast<int>(fill * 100.f);
    if (p > 50 && p <= 75 && Percent_75 && !Played_75) {
      say(Percent_75);
      Played_75 = true;
    } else if (p >= 26 && p <= 50 && Percent_50 && !Played_50) {
      say(Percent_50);
      Played_50 = true;
    } else if (p > 0 && p <= 25 && Percent_25 && !Played_25) {
      say(Percent_25);
      Played_25 = true;
    }
    // The animator's enabled state doubles as the alarm's state, so each switch happens once per
    // crossing.
    if (Percent_15 && fill < 0.15f && _anim && !alarm_on) {
      if (_audio) _audio->clip = Percent_15;
      if (own) own->set_enabled(true);
      _anim->set_enabled(true);
    } else if (fill > 0.15f && alarm_on) {
      if (_audio) _audio->clip = {};
      if (own) own->set_enabled(false);
      _anim->set_enabled(false);
      Played_50 = false;
    }
    return;
  }
  if (fill < 0.01f && alarm_on) {
    _anim->set_enabled(false);
    if (_audio) {
      _audio->stop();
      // A disabled source also silences say and PlayAudio, which both check for it.
      _audio->set_enabled(false);
    }
  }
}
