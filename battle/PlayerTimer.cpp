/*
 * Runs the survival countdown and ends the battle as a win when it reaches zero. start() settles
 * the mode and the starting time. From then on update() lowers RemainingTime and hands it to
 * DisplayTime(), which swaps the minutes clock for the seconds display near the end. SurvivalMode
 * doubles as the running switch: time_up() clears it, records the victory and disables the
 * registered soldiers.
 */
#include "battle/PlayerTimer.h"

#include <cmath>
#include <cstdio>

#include "battle/GameManager.h"
#include "enemies/AI.h"
#include "enemies/NPCAttack.h"
#include "enemies/NPCRegistry.h"
#include "platform/audio/audio_source.h"
#include "platform/core/world.h"
#include "platform/ui/text.h"
#include "player/FPSPlayer.h"
#include "state/battle_mode.h"
#include "state/battle_session.h"

zx::Ref<PlayerTimer> PlayerTimer::instance;

void PlayerTimer::describe(zx::Describe<PlayerTimer>& d) {
  d.field("ItemsToDisable", &PlayerTimer::ItemsToDisable)
      .field("ItemsToEnable", &PlayerTimer::ItemsToEnable)
      .field("_AudioSource", &PlayerTimer::_AudioSource)
      .field("SurvivalMode", &PlayerTimer::SurvivalMode)
      .field("_Time", &PlayerTimer::_Time)
      .field("_LastCountDownTime", &PlayerTimer::_LastCountDownTime)
      .field("maxTime", &PlayerTimer::maxTime)
      .field("RemainingTime", &PlayerTimer::RemainingTime)
      .field("Start_Timer", &PlayerTimer::Start_Timer)
      .field("player", &PlayerTimer::player)
      .static_field("instance", &instance)
      .op("DisplayTime", &PlayerTimer::DisplayTime);
}

namespace {

// Negative (and broken) times read as 0: the clock never shows "-1:-1".
float shown_time(float t) {
  // Infinity passes the test for t > 0, so isfinite() is needed to keep it away from the casts to
  // int.
  return std::isfinite(t) && t > 0.f ? t : 0.f;
}

void set_all_active(const std::vector<zx::Ref<zx::Object>>& list, bool on) {
  for (const auto& o : list)
    if (o) o->set_active(on);
}

}  // namespace

std::string PlayerTimer::minutes_and_seconds(float t) {
  t = shown_time(t);
  char buf[32];
  // Both parts round down: 125.7 gives 2 minutes and 5 seconds, "02:05". Minutes do not wrap into
  // hours, so 3600 reads "60:00".
  std::snprintf(buf, sizeof buf, "%02d:%02d", static_cast<int>(std::floor(t / 60.f)),
                static_cast<int>(std::floor(std::fmod(t, 60.f))));
  return buf;
}

std::string PlayerTimer::seconds_only(float t) {
  t = shown_time(t);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", static_cast<int>(std::floor(std::fmod(t, 60.f))));
  return buf;
}

void PlayerTimer::awake() {
  instance = zx::ref_to(*this);
  // A first fill only; start() fills it again once the offset is known.
  RemainingTime = maxTime;
  show_survival_items(battle_mode(world()) == BattleMode::Survival);
}

void PlayerTimer::start() {
  show_survival_items(true);
  SurvivalMode = battle_mode(world()) == BattleMode::Survival;
  // The offset goes into maxTime itself, so RemainingTime must be set after it: 180 with an offset
  // of 30 starts at 210, shown as "03:30".
  if (GameManager* gm = GameManager::instance.get())
    maxTime += static_cast<float>(gm->EnemyKillTarget_TimeOffset);
  RemainingTime = maxTime;
  if (FPSPlayer* core = object().get_component<FPSPlayer>())
    player = zx::ref_to(*core);
  else if (FPSPlayer* above = object().get_component_in_parent<FPSPlayer>(true))
    player = zx::ref_to(*above);
}

void PlayerTimer::show_survival_items(bool survival) {
  set_all_active(ItemsToDisable, !survival);
  set_all_active(ItemsToEnable, survival);
}

void PlayerTimer::update() {
  if (SurvivalMode) {
    // Tested before the subtraction, so the frame that crosses zero still draws "00" and the win
    // comes on the next update: 0.01 left minus a 0.016 frame is -0.006.
    if (RemainingTime <= 0.f) {
      time_up();
    } else {
      RemainingTime -= world().time().delta_time();
      DisplayTime(RemainingTime);
    }
    return;
  }
  // hide_displays() disables _Time, which makes this condition false again, so the hiding is not
  // repeated each frame. It does run again if something turns the clock back on.
  if (Start_Timer || (_Time && _Time->enabled())) {
    Start_Timer = false;
    hide_displays();
  }
}

void PlayerTimer::time_up() {
  // Cleared first so that update() cannot come back here and win a second time.
  SurvivalMode = false;
  battle_session().victory = true;
  NPCRegistry* registry = nullptr;
  if (FPSPlayer* core = player.get()) registry = core->NPCRegistryComponent.get();
  // The player's own registry is preferred; the scene lookup covers a player that is missing or
  // has none linked.
  if (!registry) registry = NPCRegistry::scene_registry(world());
  if (registry) {
    // A disabled brain may leave the registry while we walk it.
    const std::vector<zx::Ref<AI>> soldiers = registry->Npcs;
    for (const zx::Ref<AI>& soldier : soldiers) {
      AI* ai = soldier.get();
      if (!ai) continue;
      ai->IsAllowToAttack = false;
      // The linked attack component wins; otherwise one on the soldier's own object is used.
      NPCAttack* gun = ai->NPCAttackComponent ? ai->NPCAttackComponent.get()
                                              : ai->object().get_component<NPCAttack>();
      ai->set_enabled(false);
      if (gun) gun->set_enabled(false);
    }
  }
  if (_Time) _Time->object().set_active(false);
  // The seconds display and the ticking would otherwise stay on for the rest of the battle:
  // the minutes display was already hidden for the last seconds.
  hide_displays();
}

void PlayerTimer::hide_displays() {
  show_minutes(false);
  show_last_seconds(false);
  if (_AudioSource && _AudioSource->is_playing()) _AudioSource->stop();
}

void PlayerTimer::show_minutes(bool on) {
  if (!_Time) return;
  _Time->set_enabled(on);
  // The frame is a separate child object, so disabling the text component alone would leave it on
  // screen.
  if (zx::Transform* frame = _Time->transform().child(0)) frame->object().set_active(on);
}

void PlayerTimer::show_last_seconds(bool on) {
  if (_LastCountDownTime) _LastCountDownTime->set_enabled(on);
}

void PlayerTimer::DisplayTime(float timeToDisplay) {
  if (_Time) _Time->set_text(minutes_and_seconds(timeToDisplay));
  // The text comes from the argument, but the choice of display comes from RemainingTime. Exactly
  // 10 already counts as the last seconds.
  if (RemainingTime > kLastSeconds) {
    if (_Time && !_Time->enabled()) {
      show_last_seconds(false);
      show_minutes(true);
    }
    return;
  }
  // Starts the sound again whenever it has run out, so the ticking lasts until hide_displays()
  // stops it.
  if (_AudioSource && !_AudioSource->is_playing()) _AudioSource->play();
  // The minutes clock is hidden only when there is a seconds display to replace it; without one it
  // stays up to zero.
  if (_LastCountDownTime && !_LastCountDownTime->enabled()) {
    show_last_seconds(true);
    show_minutes(false);
  }
  if (_LastCountDownTime) _LastCountDownTime->set_text(seconds_only(timeToDisplay));
}
