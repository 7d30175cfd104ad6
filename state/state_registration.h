/*
 * Lets start-up code register the state components; a forward-declared registry suffices for a
 * reference parameter.
 */
#pragma once

namespace zx {
class Registry;
}

void register_state_components(zx::Registry& r);
