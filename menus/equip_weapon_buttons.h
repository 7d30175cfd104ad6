#pragma once

#include "platform/scene/describe.h"

// The equip button of a weapon model: "equip" unless the model is the equipped weapon, which
// shows "equipped" and the play button instead.
class equip_weapon_buttons : public zx::Component {
  ZX_COMPONENT(equip_weapon_buttons)
 public:
  zx::Ref<zx::Object> equip_btn_obj;
  zx::Ref<zx::Object> equiped_btn_obj;
  zx::Ref<zx::Object> play_button;
  zx::Ref<zx::Object> store_tut_panel;
  int my_weapon_no = -1;
  int weapon_no = 0;

  void start() override { refresh(); }
  void on_enable() override { refresh(); }

  void btn_equip();

 private:
  void refresh();
};
