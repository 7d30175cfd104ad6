#pragma once

namespace zx {
class Object;
}

// Hurts the player when `o` is the player character or his lean collider, and flashes his
// screen; false (nothing done) for anything else. Enemy bullets and projectiles share it.
bool hurt_player_at(zx::Object& o, float damage);
