/*
 * Keeps a weapon's lock flag in the player profile and shows the matching object: awake makes sure
 * the flag exists, and on_enable reads it afresh, so a flag changed meanwhile shows the next time
 * the card is switched on.
 */
#include "menus/guns.h"

#include "menus/shop.h"
#include "platform/core/world.h"
#include "platform/storage/profile_store.h"
#include "state/profile_keys.h"

void guns::describe(zx::Describe<guns>& d) {
  d.field("this_weapon_no", &guns::this_weapon_no)
      .field("locked_obj", &guns::locked_obj)
      .field("unlocked_obj", &guns::unlocked_obj)
      .field("max_upgrade_limit", &guns::max_upgrade_limit)
      .field("weapon_string", &guns::weapon_string);
}

void guns::awake() {
  weapon_string = std::to_string(this_weapon_no);
  zx::ProfileStore* p = world().profile();
  if (!p) return;
  const std::string key = keys::weapons_unlocked(this_weapon_no);
  if (!p->has_key(key)) p->set_int(key, 0);
  // Written on every awake, not only when the key is missing, so a stored 0 for weapon 1 is
  // overwritten.
  if (this_weapon_no == 1) p->set_int(key, 1);
}

void guns::on_enable() {
  const zx::ProfileStore* p = world().profile();
  // Without a profile the card shows as locked, weapon 1 included.
  const bool unlocked = p && p->get_int(keys::weapons_unlocked(this_weapon_no), 0) != 0;
  shop::set_active(locked_obj, !unlocked);
  shop::set_active(unlocked_obj, unlocked);
}
