#pragma once

#include "platform/scene/describe.h"

// Developer check of the health bar: drives it through three values.
class tester : public zx::Component {
  ZX_COMPONENT(tester)
 public:
  int health = 0;
  zx::Ref<zx::Object> health_bar_obj;

  void start() override { start_routine(first_time()); }

 private:
  zx::Routine first_time();
  void set_health(int value, const char* line);
};
