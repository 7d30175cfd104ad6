#include "audio/sensitivity_value.h"

#include <algorithm>

#include "audio/settings_values.h"
#include "audio/volume_slider.h"
#include "platform/core/world.h"
#include "platform/storage/profile_store.h"
#include "player/SmoothMouseLook.h"
#include "state/battle_session.h"
#include "state/profile_keys.h"

void sensitivity_value::describe(zx::Describe<sensitivity_value>& d) {
  d.field("sen_slider", &sensitivity_value::sen_slider)
      .op("set_value", &sensitivity_value::set_value)
      .op("on_slider_change", &sensitivity_value::on_slider_change);
}

void sensitivity_value::set_value() {
  zx::ProfileStore* p = world().profile();
  float stored = 1.f;
  if (p) {
    if (!p->has_key(keys::kSenValue)) p->set_float(keys::kSenValue, 1.f);
    stored = read_setting(*p, keys::kSenValue, 0.1f, 2.f, 1.f);
  }
  if (zx::Slider* s = settings_slider(*this, sen_slider)) s->set_value(stored * 0.5f);
  battle_session().SensitivityNew = stored;
  SmoothMouseLook::sensitivityAmt = stored * 2.f;
}

void sensitivity_value::on_slider_change() {
  zx::ProfileStore* p = world().profile();
  zx::Slider* s = settings_slider(*this, sen_slider);
  if (p && s) p->set_float(keys::kSenValue, std::clamp(s->value() * 2.f, 0.1f, 2.f));
  set_value();
}
