/*
 * Carries one setting between the profile, its slider and the value in effect. A slider move is
 * stored first and then read back through set_value(), so all three agree.
 */
#include "audio/profile_slider.h"

#include <algorithm>

#include "audio/settings_values.h"
#include "audio/volume_slider.h"
#include "platform/core/world.h"
#include "platform/storage/profile_store.h"

void profile_slider::set_value() {
  zx::ProfileStore* p = world().profile();
  float stored = setting_.first_value;
  if (p) {
    if (!p->has_key(setting_.key)) p->set_float(setting_.key, setting_.first_value);
    stored = read_setting(*p, setting_.key, setting_.lo, setting_.hi, setting_.first_value);
  }
  if (zx::Slider* s = settings_slider(*this, sen_slider)) s->set_value(stored * setting_.to_slider);
  apply(stored);
}

void profile_slider::on_slider_change() {
  zx::ProfileStore* p = world().profile();
  zx::Slider* s = settings_slider(*this, sen_slider);
  // With to_slider 0.5 and a range of 0.1..2, slider 0.5 stores 1, and slider 0 stores 0.1.
  if (p && s)
    p->set_float(setting_.key,
                 std::clamp(s->value() / setting_.to_slider, setting_.lo, setting_.hi));
  set_value();
}
