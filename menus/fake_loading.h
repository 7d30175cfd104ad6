#pragma once

#include "platform/scene/describe.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

class preloadingscene;

// The start-up progress bar: fills over `timeToLoad` seconds, then lets the menu show.
class fake_loading : public zx::Component {
  ZX_COMPONENT(fake_loading)
 public:
  zx::Ref<zx::Text> PercentageText;
  float timeToLoad = 5.f;
  zx::Ref<zx::Image> buttonToLoad;
  bool canRun = true;
  float originalTime = 0.f;
  zx::Ref<preloadingscene> preloadingscene_script;

  void on_enable() override;
  void update() override;

 private:
  bool full_shown_ = false;
};
