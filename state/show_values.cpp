/*
 * Shows one stored count, chosen by type, in a text label. show re-reads the Profile each time it
 * runs, so after a count changes the labels need show or show_all to catch up.
 */
#include "state/show_values.h"

#include <string>

#include "platform/core/world.h"
#include "platform/storage/profile_store.h"
#include "state/profile_keys.h"

void show_values::awake() {
  if (const zx::ProfileStore* p = world().profile()) {
    // All three counts are loaded whatever the type; show then refreshes only its own.
    coins_count = p->get_int(keys::kTotalCoins);
    medic = p->get_int(keys::kMedicPackCount);
    airstrike = p->get_int(keys::kAirStrikeCount);
  }
  show();
}

void show_values::show() {
  const zx::ProfileStore* p = world().profile();
  int value = 0;
  switch (type) {
    case value_type::coins:
      value = coins_count = p ? p->get_int(keys::kTotalCoins) : 0;
      break;
    case value_type::stars:
      cal_stars();
      value = total_str;
      break;
    case value_type::medic:
      value = medic = p ? p->get_int(keys::kMedicPackCount) : 0;
      break;
    case value_type::airstrike:
      value = airstrike = p ? p->get_int(keys::kAirStrikeCount) : 0;
      break;
    default:
      world().log().info("select your type");
      // Returns before the text is set, so a label without a valid type keeps what it had.
      return;
  }
  if (text) text->set_text(std::to_string(value));
}

void show_values::cal_stars() {
  // Starting from zero keeps repeated calls from adding the same stars again.
  total_str = 0;
  const zx::ProfileStore* p = world().profile();
  if (!p) return;
  // The three texts are summed together. Position 0 is skipped, so "0312" adds 3 + 1 + 2 = 6, and
  // a shorter or empty text simply ends early.
  for (const char* key : {keys::kStarsValue1, keys::kStarsValue2, keys::kStarsValue3}) {
    const std::string stars = p->get_string(key);
    // One digit per level at positions 1 to 30; anything but a digit counts nothing.
    for (size_t i = 1; i <= 30 && i < stars.size(); ++i)
      if (stars[i] >= '0' && stars[i] <= '9') total_str += stars[i] - '0';
  }
}

void show_values::show_all(zx::World& world) {
  for (show_values* label : world.find_objects_of_type<show_values>()) label->show();
}

void show_values::describe(zx::Describe<show_values>& d) {
  d.field("type", &show_values::type)
      .field("coins_count", &show_values::coins_count)
      .field("medic", &show_values::medic)
      .field("airstrike", &show_values::airstrike)
      .field("text", &show_values::text)
      .field("total_str", &show_values::total_str)
      .op("show", &show_values::show)
      .op("cal_stars", &show_values::cal_stars);
}
