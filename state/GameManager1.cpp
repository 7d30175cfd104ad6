#include "state/GameManager1.h"

#include <algorithm>
#include <cmath>

#include "battle/GameManager.h"
#include "platform/core/world.h"
#include "platform/storage/profile_store.h"
#include "state/profile_keys.h"

bool GameManager1::isMusicMute = false;
bool GameManager1::isSoundMute = false;
float GameManager1::music_volume = 0.f;
float GameManager1::sound_volume = 0.f;
float GameManager1::PLayerSen = 0.f;
bool GameManager1::make_weapon_selection = false;

void GameManager1::awake() {
  const zx::ProfileStore* p = world().profile();
  if (!p) return;
  isMusicMute = p->get_string(keys::kMusic, "no") == "yes";
  isSoundMute = p->get_string(keys::kSound, "no") == "yes";
}

namespace {
// A stored value brought into range; a value that is not a number keeps the session's.
void load_clamped(const zx::ProfileStore& p, const char* key, float lo, float hi, float& out) {
  if (!p.has_key(key)) return;
  const float v = p.get_float(key, out);
  if (std::isfinite(v)) out = std::clamp(v, lo, hi);
}
}  // namespace

void GameManager1::load_session_settings(const zx::ProfileStore& p) {
  load_clamped(p, keys::kSenValue, 0.1f, 2.f, GameManager::SensitivityNew);
  load_clamped(p, keys::kSoundValue, 0.f, 1.f, sound_volume);
  load_clamped(p, keys::kMusicValue, 0.f, 1.f, music_volume);
}

void GameManager1::reset_session() {
  isMusicMute = isSoundMute = make_weapon_selection = false;
  music_volume = sound_volume = PLayerSen = 0.f;
}

void GameManager1::describe(zx::Describe<GameManager1>& d) {
  d.static_field("isMusicMute", &isMusicMute)
      .static_field("isSoundMute", &isSoundMute)
      .static_field("music_volume", &music_volume)
      .static_field("sound_volume", &sound_volume)
      .static_field("PLayerSen", &PLayerSen)
      .static_field("make_weapon_selection", &make_weapon_selection);
}
