#pragma once

#include "platform/scene/describe.h"
#include "platform/ui/text.h"

enum class value_type { coins = 0, stars = 1, medic = 2, airstrike = 3 };

// A label showing a counter from the Profile: coins, the star total, medical kits or air
// strikes. Whoever changes one of them calls show() on every label of the scene.
class show_values : public zx::Component {
  ZX_COMPONENT(show_values)
 public:
  value_type type = value_type::coins;
  int coins_count = 0;
  int medic = 0;
  int airstrike = 0;
  zx::Ref<zx::Text> text;
  int total_str = 0;

  void awake() override;
  void on_enable() override { show(); }
  void start() override { show(); }

  void show();
  void cal_stars();

  // Refreshes every label of the world.
  static void show_all(zx::World& world);
};
