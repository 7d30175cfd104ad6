#pragma once

namespace zx {
class Registry;
// Animator and ClipAnimation.
void register_anim_components(Registry& r);
}  // namespace zx
