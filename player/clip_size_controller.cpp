/*
 * Shows a weapon's stored clip-size level on blips and offers the price of the next one. awake
 * builds the weapon's name and seeds its Profile entry; on_enable then reads that entry, so it
 * relies on awake having run first for the right key.
 */
#include "player/clip_size_controller.h"

#include "platform/core/world.h"
#include "platform/storage/profile_store.h"
#include "platform/ui/text.h"

void clip_size_controller::describe(zx::Describe<clip_size_controller>& d) {
  d.field("weapon_number", &clip_size_controller::weapon_number)
      .field("initial_value", &clip_size_controller::initial_value)
      .field("final_value", &clip_size_controller::final_value)
      .field("upgrade_price_text", &clip_size_controller::upgrade_price_text)
      .field("upgrade_btn", &clip_size_controller::upgrade_btn)
      .field("blips", &clip_size_controller::blips)
      .field("upgrade_prices", &clip_size_controller::upgrade_prices)
      .field("weapon_name", &clip_size_controller::weapon_name);
}

std::string clip_size_controller::key() const {
  return "weapon_" + weapon_name + "_clipsize";
}

void clip_size_controller::awake() {
  // Replaces any name set in the scene; weapon_number 1 gives the key "weapon_1_clipsize". It must
  // come before the first call to key().
  weapon_name = std::to_string(weapon_number);
  if (zx::ProfileStore* p = world().profile(); p && !p->has_key(key()))
    p->set_int(key(), initial_value);
}

void clip_size_controller::on_enable() {
  const zx::ProfileStore* p = world().profile();
  const int a = p ? p->get_int(key(), initial_value) : initial_value;
  // Level 2 lights blips 1 and 2 and turns off the rest.
  for (size_t k = 1; k < blips.size(); ++k)
    if (blips[k]) blips[k]->set_active(a >= static_cast<int>(k));
  bool priced = false;
  std::string price;
  if (a < final_value) {
    // The level comes from the Profile: the price list may not reach that far.
    const long long next = static_cast<long long>(a) + 1;
    // The sum is made in long long so that the largest int cannot overflow, and negatives are
    // refused before the cast to size_t.
    if (next >= 0 && next < static_cast<long long>(upgrade_prices.size())) {
      price = std::to_string(upgrade_prices[static_cast<size_t>(next)]);
      priced = true;
    } else {
      world().log().once(zx::LogLevel::Warning, "\"" + key() + "\" is " + std::to_string(a) +
                                                    " but no upgrade price is set for level " +
                                                    std::to_string(next));
    }
  }
  // At the last level, or without a price, the button is hidden and its text emptied.
  if (upgrade_btn) upgrade_btn->set_active(priced);
  if (upgrade_price_text) upgrade_price_text->text = price;
}
