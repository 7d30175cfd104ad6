/*
 * Asks the share bridge once per run whether its plugin is there, keeps the answer in statics
 * shared by all instances, and lets share_game act on it.
 */
#include "ads/Share.h"

#include "ads/links.h"
#include "platform/core/world.h"
#include "platform/services/share_bridge.h"

bool Share::sharePluginClass = false;
bool Share::plugin_asked = false;

void Share::describe(zx::Describe<Share>& d) {
  d.static_field("sharePluginClass", &Share::sharePluginClass).op("share_game", &Share::share_game);
}

void Share::start() {
  if (plugin_asked) return;
  // Set before the bridge is looked up, so a missing bridge also counts as the answer for the run.
  plugin_asked = true;
  const auto* bridge = world().service<zx::ShareBridge>();
  sharePluginClass = bridge && bridge->plugin_available();
  world().log().info(sharePluginClass ? "sharePluginClass is not null"
                                      : "sharePluginClass is null");
}

void Share::share_game() {
  // Cleared first, so an early return cannot leave the previous call's success behind.
  shared_ = false;
  auto* bridge = world().service<zx::ShareBridge>();
  // Without the plugin there is nothing to call.
  if (!sharePluginClass || !bridge) return;
  world().log().info("share call start");
  shared_ = bridge->share("Zorvex", "Real awesome game",
                          "Try this game as a challenge " + links::rate_us_link);
  world().log().info("share call end");
}
