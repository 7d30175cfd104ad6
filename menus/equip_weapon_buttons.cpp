/*
 * Shows a weapon card as equipped, with its play button, or offers equip, by comparing its number
 * with the one in game_data. Pressing equip stores nothing here: it calls the weapon page and then
 * compares again.
 */
#include "menus/equip_weapon_buttons.h"

#include "menus/guns.h"
#include "menus/shop.h"
#include "menus/weapon_selection.h"
#include "platform/core/world.h"
#include "state/game_data.h"

void equip_weapon_buttons::describe(zx::Describe<equip_weapon_buttons>& d) {
  using E = equip_weapon_buttons;
  d.field("equip_btn_obj", &E::equip_btn_obj)
      .field("equiped_btn_obj", &E::equiped_btn_obj)
      .field("play_button", &E::play_button)
      .field("store_tut_panel", &E::store_tut_panel)
      .field("my_weapon_no", &E::my_weapon_no)
      .field("weapon_no", &E::weapon_no)
      .op("btn_equip", &E::btn_equip);
}

void equip_weapon_buttons::refresh() {
  weapon_no = game_data::Instance(world()).get_ist_weapon_no();
  if (const guns* card = object().get_component<guns>()) my_weapon_no = card->this_weapon_no;
  const bool equipped = weapon_no == my_weapon_no;
  shop::set_active(equiped_btn_obj, equipped);
  shop::set_active(equip_btn_obj, !equipped);
  // With weapon 3 equipped, card 3 shows play and card 2 hides it.
  shop::set_active(play_button, equipped);
}

void equip_weapon_buttons::btn_equip() {
  if (weapon_selection* page = world().find_object_of_type<weapon_selection>())
    page->set_game_data_values();
  // Must follow the page's call, or the buttons would show the state from before it.
  refresh();
  shop::sound(world(), "Click");
}
