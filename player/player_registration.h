/*
 * Declares the hook that registers the player's components with a registry.
 */
#pragma once

namespace zx {
class Registry;
}

void register_player_components(zx::Registry& r);
