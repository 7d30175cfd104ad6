#pragma once

#include <string>

namespace zx {
class World;
}

namespace analytics_events {
// One custom event with one integer parameter, to the device's analytics service if any.
void send(zx::World& world, const std::string& name, const std::string& param, int value);
}  // namespace analytics_events
