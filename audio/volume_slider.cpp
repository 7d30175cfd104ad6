/*
 * Shared helpers for settings sliders: finding the slider, showing a stored volume and storing a
 * moved one.
 */
#include "audio/volume_slider.h"

#include <algorithm>

#include "audio/settings_values.h"
#include "platform/core/world.h"
#include "platform/storage/profile_store.h"

zx::Slider* settings_slider(zx::Component& c, const zx::Ref<zx::Slider>& field) {
  if (field) return field.get();
  return c.object().get_component<zx::Slider>();
}

float show_volume(zx::Component& c, zx::Slider* slider, const char* key) {
  zx::ProfileStore* p = c.world().profile();
  // Without a profile the slider still shows 0.5, and nothing is stored.
  float v = 0.5f;
  if (p) {
    if (!p->has_key(key)) p->set_float(key, 0.5f);
    v = read_setting(*p, key, 0.f, 1.f, 0.5f);
  }
  if (slider) slider->set_value(v);
  return v;
}

void store_volume(zx::Component& c, zx::Slider* slider, const char* key) {
  zx::ProfileStore* p = c.world().profile();
  // Stores nothing when either the profile or the slider is missing.
  if (p && slider) p->set_float(key, std::clamp(slider->value(), 0.f, 1.f));
}
