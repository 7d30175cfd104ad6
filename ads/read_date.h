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

// What both release checks share: the release day, the day read from the device, and the
// check itself. A device released once stays released; otherwise today is read and each
// check decides on it in its own compare_to_release.
class release_check : public zx::Component {
 public:
  int date = 0;
  int month = 0;
  int year = 0;
  int expected_date = 28;
  int expected_month = 5;
  int expected_year = 2016;

  void awake() override { Check_For_Release(); }
  void Check_For_Release();
  virtual void compare_to_release() = 0;

 protected:
  // The day read has reached the release day.
  bool release_day_reached() const;
  // Sets the check's own gate flag.
  virtual void set_released(bool released) = 0;

  template <class T>
  static void describe_common(zx::Describe<T>& d);
};

template <class T>
void release_check::describe_common(zx::Describe<T>& d) {
  using R = release_check;
  d.static_field("dev_release", &T::dev_release)
      .field("date", static_cast<int T::*>(&R::date))
      .field("month", static_cast<int T::*>(&R::month))
      .field("year", static_cast<int T::*>(&R::year))
      .field("expected_date", static_cast<int T::*>(&R::expected_date))
      .field("expected_month", static_cast<int T::*>(&R::expected_month))
      .field("expected_year", static_cast<int T::*>(&R::expected_year))
      .op("Check_For_Release", static_cast<void (T::*)()>(&R::Check_For_Release))
      .op("compare_to_release", static_cast<void (T::*)()>(&T::compare_to_release));
}

// The release gate: opens (dev_release) once the device's date has reached the release date,
// and keeps it open on this device from then on, whatever the clock says later.
class read_date : public release_check {
  ZX_COMPONENT(read_date)
 public:
  static bool dev_release;

  void compare_to_release() override;

 protected:
  void set_released(bool released) override { dev_release = released; }
};
