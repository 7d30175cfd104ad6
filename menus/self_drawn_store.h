/*
 * Holds the state, layout and purchase logic that the store screens inherit. A subclass passes its
 * Variant and price list to the protected constructor, overrides the virtual hooks where it
 * differs, and describes the inherited fields through describe_common. select_store raises the
 * flag that late_update checks before it draws, and closing the screen clears it. The profile has
 * to be available for purchases to work, since they go through it and not through the cached
 * totals.
 */
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/assets.h"
#include "platform/gui/gui.h"
#include "platform/scene/describe.h"

// What the two self-drawn store screens share: fixed offers drawn with the immediate-mode GUI
// from a 1280 x 800 layout scaled to the screen, shown while `is_store_selected` is set, the
// game held still while they show. Rectangles are x, y, width, height in layout units.
class self_drawn_store : public zx::Component {
 public:
  // Size of the layout that the rectangles are measured in. The screen size is divided by these
  // two values, so neither may be zero.
  float native_width = 1280.f;
  float native_height = 800.f;
  bool called = false;  // the pause has been applied for this showing
  // Copy of the stored balance for the label. A purchase reads the profile again and does not rely
  // on it.
  int total_coins = 0;
  // Set when the balance does not cover a price and cleared by the OK button. While set, it
  // replaces the store's controls.
  bool show_not_enough_propmt = false;
  bool show_money_deals = false;
  int total_medi_pack = 0;
  int total_air_strike_pack = 0;
  int shield_selected = 0;
  // Read from the profile at start, where -1 stands in for a missing key, and changed after an
  // armour purchase has been written.
  int armour_type_euiped = 0;
  zx::GuiSkin skin;
  // Cleared in awake, so a value set earlier does not open the store by itself.
  bool is_store_selected = false;
  // When set, the play button is left out and each cache refresh sends "refresh_values" to this
  // object.
  bool is_game_play = false;
  zx::GuiStyle store_bg;
  glm::vec4 store_bgR{0.f};
  glm::vec4 total_coins_labelR{0.f};
  zx::GuiStyle play_btn;
  glm::vec4 play_btnR{0.f};
  // Entry i of the styles, rectangles, prices and deals together makes one medic pack offer. Keep
  // the four lists in step: the shortest one limits how many offers appear.
  std::vector<zx::GuiStyle> medi_pack_screen_btn;
  std::vector<glm::vec4> medi_pack_screen_btnR;
  glm::vec4 medi_pack_labelR{0.f};
  std::vector<int> medi_prices;
  // Items handed over by each offer, so the second entry sells 3 for the second price. A value
  // below 1 makes buy refuse the offer.
  std::vector<int> medi_pack_deal{1, 3, 5};
  // The air strike lists pair up by index in the same way as the medic pack lists.
  std::vector<zx::GuiStyle> air_strike_screen_btn;
  std::vector<glm::vec4> air_strike_screen_btnR;
  glm::vec4 air_strike_labelR{0.f};
  std::vector<int> air_strike_prices;
  std::vector<int> air_strike_pack_deal{1, 3, 5};
  zx::GuiStyle armour_btn;
  glm::vec4 armour_btnR{0.f};
  zx::GuiStyle back_btn;
  glm::vec4 back_btnR{0.f};
  zx::GuiStyle not_coin_main_bg;
  // Covers the whole layout at its default size, so a change to native_width or native_height
  // calls for a change here too.
  glm::vec4 not_coin_main_bgR{0.f, 0.f, 1280.f, 800.f};
  zx::GuiStyle not_coin_bg;
  glm::vec4 not_coin_bgR{0.f};
  zx::GuiStyle ok_btn;
  glm::vec4 ok_btnR{0.f};

  // A subclass that overrides awake, start or late_update has to call the base version as well:
  // they create the profile keys, fill the cache and draw the screen.
  void awake() override;
  void start() override;
  void late_update() override;

  // Shows the screen (a button binds it).
  void select_store() { is_store_selected = true; }

 protected:
  // What sets the two screens apart.
  struct Variant {
    bool armour = false;        // sells armour and draws the dimming layer and more-games button
    // Used only when the profile lacks the key; a later start keeps the player's own count.
    int first_air_strikes = 1;  // counts created on a fresh profile
    int first_medic_packs = 1;
    // Makes awake also create the rate-us key, with the value 0.
    bool creates_rate_us = false;
  };
  // Both offers begin with the same prices. Members are initialised in the order they are
  // declared, so medi_prices copies the list before air_strike_prices moves it away; declaring
  // them the other way round would leave medi_prices copying a moved-from list.
  self_drawn_store(Variant variant, std::vector<int> prices)
      : medi_prices(prices), air_strike_prices(std::move(prices)), variant_(variant) {}

  // The armour offer and its extras, for the screen that has them.
  virtual int armour_offer_price() const { return 0; }
  // Called between the two prompt backgrounds, so whatever it draws lies over the first and under
  // the second.
  virtual void draw_dimming(zx::Gui&) {}
  // Called last both with and without the prompt, which puts it on top. A frame in which the store
  // closes does not reach it.
  virtual void draw_more_games(zx::Gui&) {}

  // Reloads the cached totals from the profile; a subclass that changes those amounts itself can
  // call it to bring them up to date.
  void refresh_cache();

  template <class T>
  static void describe_common(zx::Describe<T>& d);

 private:
  void draw(zx::Gui& gui);
  // `play` also sends "start_play" to this object, after the time scale is back to 1.
  void close(bool play);
  // `key` names the profile count that grows by `deal`, which lets one routine serve both kinds of
  // pack.
  void buy(const char* key, int deal, int price);
  void buy_armour(int armour_no, int price);
  void sold();

  Variant variant_;
};

// T must derive from self_drawn_store. The casts turn each base member pointer into one of type T,
// matching the Describe<T> that receives it. The body stays in the header so that each screen's
// source can instantiate it. A new shared field needs its own entry here to be described for the
// screens that call this.
template <class T>
void self_drawn_store::describe_common(zx::Describe<T>& d) {
  using S = self_drawn_store;
  d.field("native_width", static_cast<float T::*>(&S::native_width))
      .field("native_height", static_cast<float T::*>(&S::native_height))
      .field("called", static_cast<bool T::*>(&S::called))
      .field("total_coins", static_cast<int T::*>(&S::total_coins))
      .field("show_not_enough_propmt", static_cast<bool T::*>(&S::show_not_enough_propmt))
      .field("show_money_deals", static_cast<bool T::*>(&S::show_money_deals))
      .field("total_medi_pack", static_cast<int T::*>(&S::total_medi_pack))
      .field("total_air_strike_pack", static_cast<int T::*>(&S::total_air_strike_pack))
      .field("shield_selected", static_cast<int T::*>(&S::shield_selected))
      .field("armour_type_euiped", static_cast<int T::*>(&S::armour_type_euiped))
      .field("skin", static_cast<zx::GuiSkin T::*>(&S::skin))
      .field("is_store_selected", static_cast<bool T::*>(&S::is_store_selected))
      .field("is_game_play", static_cast<bool T::*>(&S::is_game_play))
      .field("store_bg", static_cast<zx::GuiStyle T::*>(&S::store_bg))
      .field("store_bgR", static_cast<glm::vec4 T::*>(&S::store_bgR))
      .field("total_coins_labelR", static_cast<glm::vec4 T::*>(&S::total_coins_labelR))
      .field("play_btn", static_cast<zx::GuiStyle T::*>(&S::play_btn))
      .field("play_btnR", static_cast<glm::vec4 T::*>(&S::play_btnR))
      .field("medi_pack_screen_btn",
             static_cast<std::vector<zx::GuiStyle> T::*>(&S::medi_pack_screen_btn))
      .field("medi_pack_screen_btnR",
             static_cast<std::vector<glm::vec4> T::*>(&S::medi_pack_screen_btnR))
      .field("medi_pack_labelR", static_cast<glm::vec4 T::*>(&S::medi_pack_labelR))
      .field("medi_prices", static_cast<std::vector<int> T::*>(&S::medi_prices))
      .field("medi_pack_deal", static_cast<std::vector<int> T::*>(&S::medi_pack_deal))
      .field("air_strike_screen_btn",
             static_cast<std::vector<zx::GuiStyle> T::*>(&S::air_strike_screen_btn))
      .field("air_strike_screen_btnR",
             static_cast<std::vector<glm::vec4> T::*>(&S::air_strike_screen_btnR))
      .field("air_strike_labelR", static_cast<glm::vec4 T::*>(&S::air_strike_labelR))
      .field("air_strike_prices", static_cast<std::vector<int> T::*>(&S::air_strike_prices))
      .field("air_strike_pack_deal", static_cast<std::vector<int> T::*>(&S::air_strike_pack_deal))
      .field("armour_btn", static_cast<zx::GuiStyle T::*>(&S::armour_btn))
      .field("armour_btnR", static_cast<glm::vec4 T::*>(&S::armour_btnR))
      .field("back_btn", static_cast<zx::GuiStyle T::*>(&S::back_btn))
      .field("back_btnR", static_cast<glm::vec4 T::*>(&S::back_btnR))
      .field("not_coin_main_bg", static_cast<zx::GuiStyle T::*>(&S::not_coin_main_bg))
      .field("not_coin_main_bgR", static_cast<glm::vec4 T::*>(&S::not_coin_main_bgR))
      .field("not_coin_bg", static_cast<zx::GuiStyle T::*>(&S::not_coin_bg))
      .field("not_coin_bgR", static_cast<glm::vec4 T::*>(&S::not_coin_bgR))
      .field("ok_btn", static_cast<zx::GuiStyle T::*>(&S::ok_btn))
      .field("ok_btnR", static_cast<glm::vec4 T::*>(&S::ok_btnR))
      .op("select_store", static_cast<void (T::*)()>(&S::select_store));
}
