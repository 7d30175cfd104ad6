#pragma once

namespace zx {
class Driver;
// The driver commands that talk to engine services: tap, touch, axis, button and ad.
void add_service_commands(Driver& driver);
}  // namespace zx
