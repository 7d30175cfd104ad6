/*
 * Fetches the player's country over the web and stores it in the profile, starting one lookup in
 * awake() and another after a scene load while the stored value is still the fallback.
 */
#include "ads/GeoData.h"

#include "ads/Get_Data_From_Server.h"
#include "ads/campaign_text.h"
#include "platform/core/world.h"
#include "platform/storage/profile_store.h"
#include "platform/web/web.h"
#include "state/profile_keys.h"

namespace {
constexpr const char* kFallbackCountry = "Pakistan";
}

void GeoData::describe(zx::Describe<GeoData>& d) {
  d.field("endpoint", &GeoData::endpoint).op("on_scene_loaded", &GeoData::on_scene_loaded);
}

void GeoData::awake() {
  scenes_seen_ = world().scenes_loaded();
  start_routine(lookup());
}

void GeoData::update() {
  // Compares load counters, so several loads between two updates lead to a single call.
  if (world().scenes_loaded() == scenes_seen_) return;
  scenes_seen_ = world().scenes_loaded();
  on_scene_loaded();
}

void GeoData::on_scene_loaded() {
  zx::ProfileStore* profile = world().profile();
  // The fallback doubles as the retry mark, so a player whose real country has that name is looked
  // up again after each load.
  if (profile && profile->get_string(keys::kWhichCountry) == kFallbackCountry)
    start_routine(lookup());
}

std::string GeoData::address() const {
  if (!endpoint.empty()) return endpoint;
  const Get_Data_From_Server* server = Get_Data_From_Server::find(world());
  return server && !server->MyWebLink.empty() ? server->MyWebLink + "geo/json" : std::string();
}

zx::Routine GeoData::lookup() {
  zx::Web* web = world().service<zx::Web>();
  zx::ProfileStore* profile = world().profile();
  // Without a web service or a profile, nothing is stored, not even the fallback.
  if (!web || !profile) co_return;
  const std::string url = address();
  if (url.empty()) {
    profile->set_string(keys::kWhichCountry, kFallbackCountry);
    co_return;
  }
  zx::WebRequest r = web->get_text(url);
  co_await r.wait();
  if (!r.ok()) {
    profile->set_string(keys::kWhichCountry, kFallbackCountry);
    co_return;
  }
  // An answer that arrives but cannot be parsed leaves the stored country unchanged.
  if (const auto country = parse_geo_answer(r.text()))
    profile->set_string(keys::kWhichCountry, *country);
}
