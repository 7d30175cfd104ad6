/*
 * Moves stored settings from the Profile into the session record that all scenes share. On awake
 * the component copies the mute flags and applies the chosen language; sensitivity and volumes
 * come in separately through load_session_settings, which needs no component.
 */
#include "state/GameManager1.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/storage/profile_store.h"
#include "platform/ui/localization.h"
#include "state/battle_session.h"
#include "state/profile_keys.h"

void GameManager1::awake() {
  const zx::ProfileStore* p = world().profile();
  if (!p) return;
  BattleSession& s = battle_session();
  // Only the exact text "yes" mutes; a missing key falls back to "no".
  s.isMusicMute = p->get_string(keys::kMusic, "no") == "yes";
  s.isSoundMute = p->get_string(keys::kSound, "no") == "yes";
  // The language chosen on the language page, numbered from 1 in the order of the list.
  if (zx::Localization* loc = world().service<zx::Localization>()) {
    const int n = p->get_int(keys::kLanguageSelected, 1);
    // With three languages, 1 to 3 pick indices 0 to 2; any other number leaves the current
    // language alone.
    if (n >= 1 && n <= static_cast<int>(loc->languages().size()))
      loc->set_current(loc->languages()[static_cast<size_t>(n - 1)].code);
  }
}

namespace {
// A stored value brought into range; a value that is not a number keeps the session's.
void load_clamped(const zx::ProfileStore& p, const char* key, float lo, float hi, float& out) {
  // Leaves the session's value untouched when nothing was stored. Otherwise a stored sensitivity
  // of 5 becomes 2, and 0 becomes 0.1.
  if (!p.has_key(key)) return;
  const float v = p.get_float(key, out);
  if (std::isfinite(v)) out = std::clamp(v, lo, hi);
}
}  // namespace

void GameManager1::load_session_settings(const zx::ProfileStore& p) {
  BattleSession& s = battle_session();
  load_clamped(p, keys::kSenValue, 0.1f, 2.f, s.SensitivityNew);
  load_clamped(p, keys::kSoundValue, 0.f, 1.f, s.sound_volume);
  load_clamped(p, keys::kMusicValue, 0.f, 1.f, s.music_volume);
}

void GameManager1::reset_session() {
  // Sensitivity survives this call, because SensitivityNew belongs to the battle table and not to
  // the settings table.
  battle_session().reset_settings();
}

void GameManager1::describe(zx::Describe<GameManager1>& d) {
  // The bound addresses stay valid because the session is a function-local static that is never
  // moved.
  BattleSession& s = battle_session();
  d.static_field("isMusicMute", &s.isMusicMute)
      .static_field("isSoundMute", &s.isSoundMute)
      .static_field("music_volume", &s.music_volume)
      .static_field("sound_volume", &s.sound_volume)
      .static_field("PLayerSen", &s.PLayerSen)
      .static_field("make_weapon_selection", &s.make_weapon_selection);
}
