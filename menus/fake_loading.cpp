#include "menus/fake_loading.h"

#include <algorithm>
#include <string>

#include "menus/preloadingscene.h"
#include "platform/core/world.h"

void fake_loading::on_enable() {
  if (buttonToLoad) {
    buttonToLoad->image_type = zx::Image::Type::Filled;
    buttonToLoad->fill_method = zx::Image::FillMethod::Horizontal;
    buttonToLoad->set_fill_amount(0.f);
  }
  canRun = true;
  full_shown_ = false;
  originalTime = timeToLoad;
  timeToLoad = 0.f;  // from here on it counts the time elapsed
}

void fake_loading::update() {
  if (!canRun) return;
  // The full bar has been on screen for a frame: the menu may show now.
  if (full_shown_) {
    canRun = false;
    if (preloadingscene_script) preloadingscene_script->now_start();
    return;
  }
  timeToLoad += world().time().delta_time();
  // A bar of no length is complete at once.
  const float fill = originalTime > 0.f ? std::clamp(timeToLoad / originalTime, 0.f, 1.f) : 1.f;
  if (buttonToLoad) buttonToLoad->set_fill_amount(fill);
  if (PercentageText)
    PercentageText->set_text(std::to_string(static_cast<int>(fill * 100.f)) + "%");
  // Letting the menu in now would switch scenes before this frame is drawn, and the player
  // would never see the bar full.
  if (timeToLoad > originalTime) full_shown_ = true;
}

void fake_loading::describe(zx::Describe<fake_loading>& d) {
  d.field("PercentageText", &fake_loading::PercentageText)
      .field("timeToLoad", &fake_loading::timeToLoad)
      .field("buttonToLoad", &fake_loading::buttonToLoad)
      .field("canRun", &fake_loading::canRun)
      .field("originalTime", &fake_loading::originalTime)
      .field("preloadingscene_script", &fake_loading::preloadingscene_script);
}
