/*
 * Rotates house ads in a strip, driven by the ad manager's show and hide callbacks. Enabling
 * subscribes to both and copies the downloaded icons, links and names into local lists. Showing
 * starts a routine that redraws the slot at a fixed interval, and hiding stops it. The slot number
 * in rand ties the icon, the name and the opened link together.
 */
#include "ads/custom_banner_timer.h"

#include "ads/house_ads.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace {
constexpr float kRotationSeconds = 3.f;
}  // namespace

void custom_banner_timer::describe(zx::Describe<custom_banner_timer>& d) {
  d.field("banner_obj", &custom_banner_timer::banner_obj)
      .field("icon", &custom_banner_timer::icon)
      .field("game_name", &custom_banner_timer::game_name)
      .field("game_images", &custom_banner_timer::game_images)
      .field("game_names", &custom_banner_timer::game_names)
      .field("games_links", &custom_banner_timer::games_links)
      .field("rand", &custom_banner_timer::rand)
      .op("on_btn_banner", &custom_banner_timer::on_btn_banner)
      .op("close_btn_banner", &custom_banner_timer::close_btn_banner)
      .op("open_link", &custom_banner_timer::open_link);
}

void custom_banner_timer::awake() {
  object().set_tag("custom_banner_timer");
  ads_obj = house_ads::find_ads_obj(world());
}

void custom_banner_timer::on_enable() {
  Get_Data_From_Server* server = Get_Data_From_Server::find(world());
  // Reassigned even when none is found, so a reference from an earlier enable is not kept.
  server_script = server ? zx::ref_to(*server) : zx::Ref<Get_Data_From_Server>();
  on_hide_ = AdManager::On_Hide_Custom_Banner.add(ref(), [this] { close_btn_banner(); });
  on_show_ = AdManager::On_Show_Custom_Banner.add(ref(), [this] { on_btn_banner(); });
  // The rotation reads these copies, so icons that arrive later are picked up at the next enable.
  if (server) house_ads::take_icons(*server, game_images, games_links, game_names);
}

void custom_banner_timer::on_disable() {
  // The callbacks capture this, so they are taken off the static lists before the component goes
  // out of use.
  AdManager::On_Hide_Custom_Banner.remove(on_hide_);
  AdManager::On_Show_Custom_Banner.remove(on_show_);
  stop_routine(rotation_);
  rotation_ = {};
}

void custom_banner_timer::start() {
  if (!house_ads::reachable(world())) close_btn_banner();
}

void custom_banner_timer::on_btn_banner() {
  if (!house_ads::reachable(world())) {
    close_btn_banner();
    return;
  }
  // A repeated show request replaces the running rotation; otherwise two routines would change the
  // strip in turn.
  stop_routine(rotation_);
  rand = house_ads::random_icon_slot(world());
  rotation_ = start_routine(rotation());
}

// One routine for as long as the banner shows: stopping it by its handle stops the banner.
zx::Routine custom_banner_timer::rotation() {
  for (;;) {
    if (banner_obj) {
      rand = house_ads::random_icon_slot(world());
      // Checked on each round: an empty slot hides the strip for one interval, and the next draw
      // may bring it back.
      const zx::Picture* picture = house_ads::slot(game_images, rand);
      // A strip without a game on it is no ad: it shows only with an icon to show.
      banner_obj->set_active(picture && !picture->empty());
      if (picture && !picture->empty()) {
        if (icon) icon->show(*picture);
        const std::string* name = house_ads::slot(game_names, rand);
        if (game_name && name) game_name->set_text(*name);
      }
    }
    co_await zx::wait_seconds(kRotationSeconds);
  }
}

void custom_banner_timer::close_btn_banner() {
  // The routine must stop before the strip is hidden, or its next round could activate it again.
  stop_routine(rotation_);
  rotation_ = {};
  if (banner_obj) {
    banner_obj->set_active(false);
    return;
  }
#ifndef NDEBUG
  world().log().error("Banner obj not assigned");
#endif
}

void custom_banner_timer::open_link() {
  // rand still holds the last slot drawn, so the link belongs to the game on show. A slot with an
  // empty link opens nothing.
  if (const std::string* link = house_ads::slot(games_links, rand)) house_ads::open(world(), *link);
}
