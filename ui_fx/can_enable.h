#pragma once

#include "platform/scene/describe.h"

// Keeps a button hidden until the release date, unless it may show without it.
class can_enable : public zx::Component {
  ZX_COMPONENT(can_enable)
 public:
  bool can_show_without_date = false;
  bool is_language_changer_button = false;

  void start() override { check(); }
  void on_enable() override { check(); }

 private:
  void check();
};
