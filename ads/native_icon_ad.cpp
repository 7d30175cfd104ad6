/*
 * Shows one of the publisher's games at a time, picked by a random slot that picture, name and
 * link share. Enabling the object checks the connection, merges in downloaded entries and starts
 * the rotation routine; disabling it stops the routine. The link opened by a press follows the
 * slot drawn last.
 */
#include "ads/native_icon_ad.h"

#include <algorithm>

#include "ads/house_ads.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace {
constexpr float kRotationSeconds = 3.f;
}  // namespace

void native_icon_ad::describe(zx::Describe<native_icon_ad>& d) {
  d.field("server_games_off", &native_icon_ad::server_games_off)
      .field("icon", &native_icon_ad::icon)
      .field("game_name", &native_icon_ad::game_name)
      .field("game_images", &native_icon_ad::game_images)
      .field("game_names", &native_icon_ad::game_names)
      .field("games_links", &native_icon_ad::games_links)
      .field("rand", &native_icon_ad::rand)
      .field("privacy_policy_link", &native_icon_ad::privacy_policy_link)
      .op("open_link", &native_icon_ad::open_link)
      .op("open_sponsored_link", &native_icon_ad::open_sponsored_link);
}

void native_icon_ad::on_enable() {
  if (!house_ads::reachable(world())) {
    object().set_active(false);
    return;
  }
  Get_Data_From_Server* server = Get_Data_From_Server::find(world());
  // Looked up afresh on every enable, and cleared when there is no server object, so no reference
  // from an earlier enable lingers.
  server_script = server ? zx::ref_to(*server) : zx::Ref<Get_Data_From_Server>();
  if (server && !server_games_off)
    house_ads::take_icons(*server, game_images, games_links, game_names);
  // Nothing built in and nothing downloaded: an empty frame would only be a blank square.
  if (std::none_of(game_images.begin(), game_images.end(),
                   [](const zx::Picture& p) { return !p.empty(); })) {
    object().set_active(false);
    return;
  }
  // Any earlier rotation is stopped first; two running together would both write rand and the
  // picture.
  stop_routine(rotation_);
  rotation_ = start_routine(rotation());
}

void native_icon_ad::on_disable() {
  stop_routine(rotation_);
  rotation_ = {};
}

zx::Routine native_icon_ad::rotation() {
  for (;;) {
    rand = house_ads::random_icon_slot(world());
    const zx::Picture* picture = house_ads::slot(game_images, rand);
    // Returning ends the routine, and only the next on_enable starts another.
    if (!picture || picture->empty()) co_return;
    if (icon) {
      icon->show(*picture);
    } else {
#ifndef NDEBUG
      world().log().error("Icon or game name " + object().name() + " is not assigned");
#endif
    }
    const std::string* name = house_ads::slot(game_names, rand);
    // A slot beyond the end of game_names gives an empty text, so the previous game's name does
    // not stay under the new picture.
    if (game_name) game_name->set_text(name ? *name : std::string());
    co_await zx::wait_seconds(kRotationSeconds);
  }
}

void native_icon_ad::open_link() {
  // The lists must stay aligned: slot 5 is the picture, name and link of one game.
  if (const std::string* link = house_ads::slot(games_links, rand)) house_ads::open(world(), *link);
}

void native_icon_ad::open_sponsored_link() {
  house_ads::open(world(), privacy_policy_link);
}
