#pragma once

#include <string>

#include "platform/scene/describe.h"

// The card on a robot model: shows whether robot n is locked. Robot 1 is always unlocked.
class Character : public zx::Component {
  ZX_COMPONENT(Character)
 public:
  int this_character_no = 1;
  zx::Ref<zx::Object> locked_obj;
  zx::Ref<zx::Object> unlocked_obj;
  int max_upgrade_limit = 5;
  std::string character_string;

  void awake() override;
  void on_enable() override;
};
