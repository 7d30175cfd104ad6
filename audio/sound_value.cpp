#include "audio/sound_value.h"

#include "audio/volume_slider.h"
#include "state/battle_session.h"
#include "state/profile_keys.h"

void sound_value::describe(zx::Describe<sound_value>& d) {
  d.field("sen_slider", &sound_value::sen_slider)
      .op("set_value", &sound_value::set_value)
      .op("on_slider_change", &sound_value::on_slider_change);
}

void sound_value::set_value() {
  battle_session().sound_volume =
      show_volume(*this, settings_slider(*this, sen_slider), keys::kSoundValue);
}

void sound_value::on_slider_change() {
  store_volume(*this, settings_slider(*this, sen_slider), keys::kSoundValue);
  set_value();
}
