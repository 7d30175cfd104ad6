/*
 * Counts frames and periodically closes or restarts the house banner, depending on the shared
 * AdManager::IsBannerOnScreen flag.
 */
#include "ads/BannerHandlerScript.h"

#include "ads/AdManager.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

void BannerHandlerScript::describe(zx::Describe<BannerHandlerScript>& d) {
  d.field("banner_script", &BannerHandlerScript::banner_script)
      .field("CanDoCHeck", &BannerHandlerScript::CanDoCHeck)
      .field("count", &BannerHandlerScript::count);
}

void BannerHandlerScript::update() {
  if (!CanDoCHeck) return;
  if (count <= 1) {
    if (!banner_script)
      if (zx::Object* o = world().find_with_tag("custom_banner_timer"))
        if (auto* b = o->get_component<custom_banner_timer>()) banner_script = zx::ref_to(*b);
    if (banner_script) {
      if (AdManager::IsBannerOnScreen)
        banner_script->close_btn_banner();
      else
        banner_script->on_btn_banner();
      // Reset only once a banner was found; until then the search repeats every frame. The
      // decrement below still runs, so the next frame starts at 59.
      count = 60;
    }
  }
  --count;
}
