#pragma once

namespace zx {
class Registry;
// Adds the camera, renderer, line, particle and light components.
void register_render_components(Registry& r);
}  // namespace zx
