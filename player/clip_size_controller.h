#pragma once

#include <string>
#include <vector>

#include "platform/scene/describe.h"

namespace zx {
class Text;
}

// The clip-size upgrade blips of a weapon on the upgrade page: one blip per level reached,
// and the price of the next level on the upgrade button until the last level.
class clip_size_controller : public zx::Component {
  ZX_COMPONENT(clip_size_controller)
 public:
  int weapon_number = 1;
  int initial_value = 1;
  int final_value = 3;
  zx::Ref<zx::Text> upgrade_price_text;
  zx::Ref<zx::Object> upgrade_btn;
  std::vector<zx::Ref<zx::Object>> blips;  // element 0 is left as the scene sets it
  std::vector<int> upgrade_prices;         // by level
  std::string weapon_name;

  void awake() override;
  void on_enable() override;

 private:
  std::string key() const;
};
