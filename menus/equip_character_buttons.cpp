/*
 * Switches a robot card's equip and equipped buttons by comparing its number with the equipped one
 * in game_data. Pressing equip saves the number to the profile, calls the selection page if there
 * is one, then compares again.
 */
#include "menus/equip_character_buttons.h"

#include "menus/Character.h"
#include "menus/Character_selection.h"
#include "menus/shop.h"
#include "platform/core/world.h"
#include "platform/storage/profile_store.h"
#include "state/game_data.h"
#include "state/profile_keys.h"

void equip_character_buttons::describe(zx::Describe<equip_character_buttons>& d) {
  using E = equip_character_buttons;
  d.field("equip_btn_obj", &E::equip_btn_obj)
      .field("equiped_btn_obj", &E::equiped_btn_obj)
      .field("play_button", &E::play_button)
      .field("store_tut_panel", &E::store_tut_panel)
      .field("my_character_no", &E::my_character_no)
      .field("character_no", &E::character_no)
      .op("btn_equip", &E::btn_equip);
}

void equip_character_buttons::refresh() {
  character_no = game_data::Instance(world()).get_ist_character_no();
  // Without a Character on this object the number keeps its former value, -1 by default.
  if (const Character* card = object().get_component<Character>())
    my_character_no = card->this_character_no;
  const bool equipped = character_no == my_character_no;
  shop::set_active(equiped_btn_obj, equipped);
  shop::set_active(equip_btn_obj, !equipped);
  shop::set_active(play_button, false);
}

void equip_character_buttons::btn_equip() {
  if (zx::ProfileStore* p = world().profile())
    p->set_int(keys::kThirdPersonCharacters, my_character_no);
  if (Character_selection* page = world().find_object_of_type<Character_selection>())
    page->set_game_data_values();
  // Reads game_data again, so a change made by the page's call shows at once.
  refresh();
  shop::sound(world(), "Click");
}
