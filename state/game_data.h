#pragma once

#include "state/Singleton.h"

// Upgrade levels of the equipped weapon (or robot) for the next battle, and the equipped
// weapon and robot numbers in the Profile.
class game_data : public Singleton<game_data> {
  ZX_COMPONENT(game_data)
 public:
  int ist_clip_size = 1;
  int ist_damage = 1;
  int zoom = 1;

  int get_ist_weapon_no();
  int get_ist_character_no();
  void set_ist_weapon_no(int weapon_number);
  void set_ist_character_no(int character_number);
};
