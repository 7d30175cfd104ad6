/*
 * Makes sure at awake that the robot has an unlocked flag in the profile, and picks the locked or
 * unlocked object each time the card is enabled. A card already on screen shows a purchase only
 * after being switched off and on.
 */
#include "menus/Character.h"

#include "menus/shop.h"
#include "platform/core/world.h"
#include "platform/storage/profile_store.h"
#include "state/profile_keys.h"

void Character::describe(zx::Describe<Character>& d) {
  d.field("this_character_no", &Character::this_character_no)
      .field("locked_obj", &Character::locked_obj)
      .field("unlocked_obj", &Character::unlocked_obj)
      .field("max_upgrade_limit", &Character::max_upgrade_limit)
      .field("character_string", &Character::character_string);
}

void Character::awake() {
  character_string = std::to_string(this_character_no);
  zx::ProfileStore* p = world().profile();
  if (!p) return;
  const std::string key = keys::characters_unlocked(this_character_no);
  // Only a missing key gets the 0, so an earlier purchase survives.
  if (!p->has_key(key)) p->set_int(key, 0);
  if (this_character_no == 1) p->set_int(key, 1);
}

void Character::on_enable() {
  const zx::ProfileStore* p = world().profile();
  const bool unlocked = p && p->get_int(keys::characters_unlocked(this_character_no), 0) != 0;
  shop::set_active(locked_obj, !unlocked);
  shop::set_active(unlocked_obj, unlocked);
}
