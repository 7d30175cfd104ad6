/*
 * Declares the one call that registers the UI effect components.
 */
#pragma once

namespace zx {
class Registry;
}

void register_ui_fx_components(zx::Registry& r);
