#include "menus/bar_fill.h"

#include "platform/core/world.h"
#include "platform/storage/profile_store.h"
#include "state/game_data.h"
#include "state/profile_keys.h"

namespace {
constexpr float kFillPerLevel = 0.2f;
}

void bar_fill::describe(zx::Describe<bar_fill>& d) {
  d.field("inventory_name", &bar_fill::inventory_name)
      .field("weapon_number", &bar_fill::weapon_number)
      .field("initial_value", &bar_fill::initial_value)
      .field("final_value", &bar_fill::final_value)
      .field("bar_image", &bar_fill::bar_image)
      .field("weapon_name", &bar_fill::weapon_name);
}

void bar_fill::awake() {
  weapon_name = keys::weapon_stat(weapon_number, inventory_name);
  if (zx::ProfileStore* p = world().profile(); p && !p->has_key(weapon_name))
    p->set_int(weapon_name, initial_value);
}

// The level goes into the game data field of its own stat, so that the bars of one weapon
// leave its three levels there, not the last bar's level in the clip size.
void bar_fill::on_enable() {
  const zx::ProfileStore* p = world().profile();
  const int value = p ? p->get_int(weapon_name, 0) : 0;
  game_data& data = game_data::Instance(world());
  if (inventory_name == "clipsize") data.ist_clip_size = value;
  if (inventory_name == "damage") data.ist_damage = value;
  if (inventory_name == "stability") data.zoom = value;
  if (bar_image) bar_image->set_fill_amount(static_cast<float>(value) * kFillPerLevel);
}
