#pragma once

#include <string>

#include "platform/scene/describe.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

// The loading panel every scene change goes through: loads in the background behind a bar
// and a line of cycling dots, and shows the new scene when it is ready.
class loading_text : public zx::Component {
  ZX_COMPONENT(loading_text)
 public:
  zx::Ref<zx::Text> loading_string;
  zx::Ref<zx::Image> loading_bar;
  int changer = 0;
  int looper = 0;
  bool loaded = false;
  int counter = 0;

  void on_enable() override { loaded = false; }
  void update() override;

  void start_loading(std::string scene_name);
  void start_loading_loaded();
  void onlick_next_pressed() {}

 private:
  zx::Routine AsynchronousLoad(std::string scene);
  bool loading_ = false;
};
