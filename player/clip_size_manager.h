#pragma once

#include <vector>

#include "platform/scene/describe.h"

// The clip display of the battle HUD: one bullet per clip-size level of the equipped weapon.
class clip_size_manager : public zx::Component {
  ZX_COMPONENT(clip_size_manager)
 public:
  std::vector<zx::Ref<zx::Object>> bullets;  // element 0 is left as the scene sets it
  zx::Ref<zx::Object> fired_bullet_anim;
  int last_time_bullets = 0;

  void start() override;
  void set_bullet_active(int numbers);
};
