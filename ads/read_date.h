#pragma once

#include "platform/scene/describe.h"

namespace release_gate {
// Fills `dev_rel` with 0 when absent; true when it is already set (released on this device).
bool already_released(zx::World& world);
// Today's UTC day from the device into day, month, year.
void read_today(zx::World& world, int& day, int& month, int& year);
// Today is on or after the release day.
bool reached(int day, int month, int year, int expected_day, int expected_month, int expected_year);
// Stores "dev_rel" = 1: once released, always released on this device.
void store_released(zx::World& world);
}  // namespace release_gate

// The release gate: opens (dev_release) once the device's date has reached the release date,
// and keeps it open on this device from then on, whatever the clock says later.
class read_date : public zx::Component {
  ZX_COMPONENT(read_date)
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
