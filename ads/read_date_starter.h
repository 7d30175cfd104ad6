#pragma once

#include "platform/scene/describe.h"

// The start-up scene's own release check: like read_date, but in a release build it opens
// the gate only outside the one country held back.
class read_date_starter : public zx::Component {
  ZX_COMPONENT(read_date_starter)
 public:
  static bool dev_release;

  int date = 0;
  int month = 0;
  int year = 0;
  int expected_date = 28;
  int expected_month = 5;
  int expected_year = 2016;

  void awake() override { Check_For_Release(); }
  void Check_For_Release();
  void compare_to_release();
};
