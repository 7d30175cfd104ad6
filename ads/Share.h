#pragma once

#include "platform/scene/describe.h"

// The bridge to the phone's share plugin: the share buttons of the menu and the results page
// hand it a recommendation with the game's store link.
class Share : public zx::Component {
  ZX_COMPONENT(Share)
 public:
  // Whether the plugin's class was had, asked once a run by the first Share to start.
  static bool sharePluginClass;
  static bool plugin_asked;
  static void reset_session() { sharePluginClass = plugin_asked = false; }

  void start() override;
  void share_game();
  // True when the last share_game really reached the share sheet.
  bool shared() const { return shared_; }

 private:
  bool shared_ = false;
};
