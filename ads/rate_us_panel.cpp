/*
 * Handles the buttons of a rating pop-up that serves both the menu and the battle. In the menu it
 * hides the main panel while it is up and brings it back after the rating page is opened; in the
 * battle it closes itself. The scene picks the role by binding the matching operations.
 */
#include "ads/rate_us_panel.h"

#include "ads/house_ads.h"
#include "ads/links.h"
#include "menus/main_menu_1.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/device/device.h"
#include "platform/storage/profile_store.h"
#include "state/profile_keys.h"

namespace {

void click(zx::World& world) {
  // Without a tagged camera the click is skipped and the button still does its work.
  if (zx::Object* camera = world.find_with_tag("MainCamera")) camera->send_message("Click");
}

}  // namespace

void rate_us_panel::describe(zx::Describe<rate_us_panel>& d) {
  d.field("mainmenuPanel", &rate_us_panel::mainmenuPanel)
      .op("rate_us_pressed", &rate_us_panel::rate_us_pressed)
      .op("rate_us_ingame_pressed", &rate_us_panel::rate_us_ingame_pressed)
      .op("close_ingame_pressed", &rate_us_panel::close_ingame_pressed)
      .op("close_main_menu_pressed", &rate_us_panel::close_main_menu_pressed);
}

void rate_us_panel::on_enable() {
  if (mainmenuPanel && mainmenuPanel->active_self()) mainmenuPanel->set_active(false);
}

void rate_us_panel::rate_us_pressed() {
  house_ads::open(world(), links::rate_us_link);
  // With no menu panel assigned there is nothing to bring back, so opening the page is all that
  // happens.
  if (!mainmenuPanel) return;
  mainmenuPanel->set_active(true);
  if (main_menu_1* menu = main_menu_1::instance.get()) menu->Hide_Banner();
}

void rate_us_panel::rate_us_ingame_pressed() {
  house_ads::open(world(), links::rate_us_link);
  // Without a profile the press is not remembered, but the pop-up still closes.
  if (zx::ProfileStore* p = world().profile()) p->set_int(keys::kRateUsPressed, 1);
  object().set_active(false);
}

void rate_us_panel::close_ingame_pressed() {
  click(world());
  object().set_active(false);
}

void rate_us_panel::close_main_menu_pressed() {
  click(world());
  if (auto* device = world().service<zx::Device>()) device->request_quit();
}
