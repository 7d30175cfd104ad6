#pragma once

#include "platform/scene/describe.h"

// The equip button of a robot model, as the weapon's; the play button stays hidden.
class equip_character_buttons : public zx::Component {
  ZX_COMPONENT(equip_character_buttons)
 public:
  zx::Ref<zx::Object> equip_btn_obj;
  zx::Ref<zx::Object> equiped_btn_obj;
  zx::Ref<zx::Object> play_button;
  zx::Ref<zx::Object> store_tut_panel;
  int my_character_no = -1;
  int character_no = 0;

  void start() override { refresh(); }
  void on_enable() override { refresh(); }

  void btn_equip();

 private:
  void refresh();
};
