/*
 * Declares the call that adds navigation's components to a registry.
 */
#pragma once

#include "platform/scene/describe.h"

namespace zx {

void register_nav_components(Registry& r);

}  // namespace zx
