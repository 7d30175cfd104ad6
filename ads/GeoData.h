#pragma once

#include <string>

#include "platform/scene/describe.h"

// Looks up the player's country with the geolocation service and keeps its name in the
// Profile as "which_country"; a failed lookup stores "Pakistan" and is tried again after
// every scene load.
class GeoData : public zx::Component {
  ZX_COMPONENT(GeoData)
 public:
  // The service's address; empty: the publisher site's "geo/json".
  std::string endpoint;

  void awake() override;
  void update() override;
  void on_scene_loaded();

 private:
  zx::Routine lookup();
  std::string address() const;
  uint64_t scenes_seen_ = 0;
};
