#pragma once

#include "ads/read_date.h"

// The start-up scene's own release check: like read_date, but in a release build it opens
// the gate only outside the one country held back.
class read_date_starter : public release_check {
  ZX_COMPONENT(read_date_starter)
 public:
  static bool dev_release;

  void compare_to_release() override;

 protected:
  void set_released(bool released) override { dev_release = released; }
};
