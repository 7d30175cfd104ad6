#pragma once

#include <string>

#include "menus/self_drawn_store.h"

// The self-drawn store with armour: medical kits and air strikes for 250, 325 and 400 coins,
// armour for 325, a dimmed not-enough prompt and a more-games button.
class store : public self_drawn_store {
  ZX_COMPONENT(store)
 public:
  store() : self_drawn_store({true, 4, 2, true}, {250, 325, 400}) {}

  int armour_price = 325;
  zx::GuiStyle black_trans_bg;
  zx::GuiStyle generic_more_games_btn;
  glm::vec4 generic_more_game_btnR{0.f, 0.f, 100.f, 100.f};
  std::string more_games_link;

  void set_count_ingame(int medic_kit_value, int air_strike_value);
  void make_game_play_false() { is_game_play = false; }

 protected:
  int armour_offer_price() const override { return armour_price; }
  void draw_dimming(zx::Gui& gui) override;
  void draw_more_games(zx::Gui& gui) override;
};
