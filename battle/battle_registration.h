/*
 * Declares the single call that registers the battle's components.
 */
#pragma once

namespace zx {
class Registry;
}

void register_battle_components(zx::Registry& r);
