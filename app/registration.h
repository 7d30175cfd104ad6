#pragma once

namespace zx {
// Registers every component type of the engine and the game with the registry, once.
void register_all_components();
}  // namespace zx
