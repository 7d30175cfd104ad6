/*
 * Hides its button when the device is offline at start, and otherwise finds the downloader whose
 * links a press draws from.
 */
#include "ads/Top_new_games.h"

#include "ads/house_ads.h"
#include "ads/links.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

void Top_new_games::describe(zx::Describe<Top_new_games>& d) {
  d.op("open_top_new_game", &Top_new_games::open_top_new_game);
}

void Top_new_games::start() {
  if (!house_ads::reachable(world())) {
    object().set_active(false);
    return;
  }
  if (Get_Data_From_Server* s = Get_Data_From_Server::find(world())) server_script = zx::ref_to(*s);
}

void Top_new_games::open_top_new_game() {
  const std::string link = server_script ? server_script->get_me_random_inst_link() : "";
  // An empty link means no downloader or nothing to pick, so the fixed link is opened instead.
  house_ads::open(world(), link.empty() ? links::more_games_link1 : link);
}
