/*
 * Forwards a named integer to the analytics service; without that service the event is silently
 * dropped.
 */
#include "ads/analytics_events.h"

#include "platform/core/world.h"
#include "platform/services/analytics.h"

namespace analytics_events {

void send(zx::World& world, const std::string& name, const std::string& param, int value) {
  if (auto* a = world.service<zx::Analytics>()) a->custom_event(name, {{param, value}});
}

}  // namespace analytics_events
