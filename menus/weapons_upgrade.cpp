#include "menus/weapons_upgrade.h"

#include "menus/shop.h"
#include "platform/core/world.h"
#include "state/battle_session.h"

bool weapons_upgrade::is_weapon_selection = false;

void weapons_upgrade::describe(zx::Describe<weapons_upgrade>& d) {
  d.static_field("is_weapon_selection", &is_weapon_selection)
      .field("current_weapon", &weapons_upgrade::current_weapon)
      .field("guns", &weapons_upgrade::guns)
      .field("weapons_selection_panel", &weapons_upgrade::weapons_selection_panel)
      .op("back_pressed", &weapons_upgrade::back_pressed);
}

// Slot 0 holds no view: a session number of 0 (nothing sets it) shows weapon 1.
void weapons_upgrade::on_enable() {
  current_weapon = shop::usable_number(guns, battle_session().weapon_upgrade_no);
  shop::show_only(guns, current_weapon);
  // The page's banner set comes up hidden; the open page shows one of its pictures.
  if (zx::Object* banner = world().find_with_tag("custom_banner"))
    banner->send_message("on_btn_banner");
}

void weapons_upgrade::back_pressed() {
  if (zx::Object* banner = world().find_with_tag("custom_banner"))
    banner->send_message("screen_change");
  shop::show_only(guns, -1);
  object().set_active(false);
  shop::set_active(weapons_selection_panel, true);
  shop::sound(world(), "Click");
}
