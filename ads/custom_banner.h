#pragma once

#include <string>
#include <vector>

#include "platform/scene/describe.h"

// A set of fixed banner pictures of the publisher's games on a page, one of them shown at a
// time; its buttons open the games' store pages or the publisher's page.
class custom_banner : public zx::Component {
  ZX_COMPONENT(custom_banner)
 public:
  std::vector<zx::Ref<zx::Object>> banners;
  zx::Ref<zx::Object> ads_Object;

  void on_enable() override;

  void screen_change();
  void close_btn_banner();
  void on_btn_banner();
  void more_game_pressed_1();
  void open_link(std::string pkg_id);
};
