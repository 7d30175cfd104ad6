#include "audio/music_value.h"

#include "audio/volume_slider.h"
#include "state/battle_session.h"
#include "state/profile_keys.h"

void music_value::describe(zx::Describe<music_value>& d) {
  d.field("sen_slider", &music_value::sen_slider)
      .op("set_value", &music_value::set_value)
      .op("on_slider_change", &music_value::on_slider_change);
}

void music_value::set_value() {
  battle_session().music_volume =
      show_volume(*this, settings_slider(*this, sen_slider), keys::kMusicValue);
}

void music_value::on_slider_change() {
  store_volume(*this, settings_slider(*this, sen_slider), keys::kMusicValue);
  set_value();
}
