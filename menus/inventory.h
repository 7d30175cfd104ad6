#pragma once

#include <string>
#include <vector>

#include "platform/scene/describe.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

// One upgrade row of a weapon's stats view: the level bar, the price of the next level and
// the button that buys it, up to the highest level.
class inventory : public zx::Component {
  ZX_COMPONENT(inventory)
 public:
  std::string inventory_name;  // clipsize, damage or stability
  int weapon_number = 1;
  int initial_value = 1;
  int final_value = 3;
  zx::Ref<zx::Text> upgrade_price_text;
  zx::Ref<zx::Object> upgrade_btn;
  zx::Ref<zx::Object> not_enough_coinobj;
  zx::Ref<zx::Image> bar_image;
  std::vector<int> upgrade_prices;  // by level; slot 0 unused
  std::string weapon_name;          // the Profile key of the level
  int next_invent_no = 0;
  // The label's term at the highest level.
  std::string upgraded_term = "UPGRADED";

  void awake() override;
  void on_enable() override { fill_bar(); }

  void fill_bar();
  void upgrade_pressed();
};
