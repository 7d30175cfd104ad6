/*
 * Adds to the self-drawn store a dimming picture over the whole native area, a more-games button
 * and a setter for the displayed pack counts. Both draw functions override hooks of the base class
 * and draw with styles that are exposed as fields.
 */
#include "menus/store.h"

void store::describe(zx::Describe<store>& d) {
  describe_common(d);
  d.field("armour_price", &store::armour_price)
      .field("black_trans_bg", &store::black_trans_bg)
      .field("generic_more_games_btn", &store::generic_more_games_btn)
      .field("generic_more_game_btnR", &store::generic_more_game_btnR)
      .field("more_games_link", &store::more_games_link)
      .op("make_game_play_false", &store::make_game_play_false);
}

void store::set_count_ingame(int medic_kit_value, int air_strike_value) {
  // The counts replace the old totals rather than adding to them.
  total_medi_pack = medic_kit_value;
  total_air_strike_pack = air_strike_value;
}

void store::draw_dimming(zx::Gui& gui) {
  gui.picture({0.f, 0.f, native_width, native_height}, black_trans_bg);
}

// The button leads nowhere yet: the publisher's pages come with the cross-promotion links.
void store::draw_more_games(zx::Gui& gui) {
  gui.button(generic_more_game_btnR, generic_more_games_btn.text, generic_more_games_btn);
}
