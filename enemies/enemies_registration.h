/*
 * Declares the enemies' registration entry point; a forward-declared registry suffices here.
 */
#pragma once

namespace zx {
class Registry;
}

void register_enemies_components(zx::Registry& r);
