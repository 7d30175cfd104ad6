#pragma once

namespace zx {
// Registers every component type of the engine and the game with the registry, once.
void register_all_components();
// The class-wide fields and instance handles back to what a new process starts with; they
// outlive an Engine, so a second engine in one process would otherwise see the last battle.
void reset_game_session();
}  // namespace zx
