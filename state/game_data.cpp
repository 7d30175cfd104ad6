/*
 * Keeps the equipped weapon and robot numbers in the Profile, not in the component, so each getter
 * reads the current stored value. A getter may also write, since a missing number is created as 1.
 */
#include "state/game_data.h"

#include "platform/storage/profile_store.h"
#include "state/profile_keys.h"

namespace {
int get_or_create(zx::ProfileStore* p, const char* key) {
  // Without a store the default is still 1, but nothing is saved.
  if (!p) return 1;
  if (!p->has_key(key)) p->set_int(key, 1);
  return p->get_int(key);
}
}  // namespace

int game_data::get_ist_weapon_no() { return get_or_create(world().profile(), keys::kWeaponSel1); }

int game_data::get_ist_character_no() {
  return get_or_create(world().profile(), keys::kCharacterSel1);
}

void game_data::set_ist_weapon_no(int weapon_number) {
  if (zx::ProfileStore* p = world().profile()) {
    p->set_int(keys::kWeaponSel1, weapon_number);
    // Both keys must change together, or readers of the two would disagree on the weapon.
    p->set_int(keys::kMyWeapon, weapon_number);
  }
}

void game_data::set_ist_character_no(int character_number) {
  if (zx::ProfileStore* p = world().profile()) p->set_int(keys::kCharacterSel1, character_number);
}

void game_data::describe(zx::Describe<game_data>& d) {
  d.field("ist_clip_size", &game_data::ist_clip_size)
      .field("ist_damage", &game_data::ist_damage)
      .field("zoom", &game_data::zoom)
      .op("set_ist_weapon_no", &game_data::set_ist_weapon_no)
      .op("set_ist_character_no", &game_data::set_ist_character_no);
}
