#pragma once

#include <string>

#include "platform/scene/describe.h"

// The card on a weapon model: shows whether weapon n is locked. Weapon 1 is always unlocked.
class guns : public zx::Component {
  ZX_COMPONENT(guns)
 public:
  int this_weapon_no = 1;
  zx::Ref<zx::Object> locked_obj;
  zx::Ref<zx::Object> unlocked_obj;
  int max_upgrade_limit = 5;
  std::string weapon_string;

  void awake() override;
  void on_enable() override;
};
