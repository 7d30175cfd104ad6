#pragma once

#include "ads/custom_banner_timer.h"
#include "platform/scene/describe.h"

// Keeps the house banner in step with the network banner: every 59 frames (the first time on
// the 60th) it hides the house banner while a network banner shows, else restarts it.
class BannerHandlerScript : public zx::Component {
  ZX_COMPONENT(BannerHandlerScript)
 public:
  // Without one set in the scene, the banner tagged "custom_banner_timer" (it lives on the
  // ad object, outside this scene).
  zx::Ref<custom_banner_timer> banner_script;
  bool CanDoCHeck = true;
  int count = 60;

  void update() override;
};
