/*
 * Declares the single function that adds the menu component types to a registry.
 */
#pragma once

namespace zx {
class Registry;
}

void register_menus_components(zx::Registry& r);
