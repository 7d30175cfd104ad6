/*
 * Declares the ad components' registration with Registry only forward-declared, keeping includes
 * light.
 */
#pragma once

namespace zx {
class Registry;
}

void register_ads_components(zx::Registry& r);
