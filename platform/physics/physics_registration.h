#pragma once

namespace zx {
class Registry;
// Adds the collider, body and joint components, and the check of physics/ content files.
void register_physics_components(Registry& r);
}  // namespace zx
