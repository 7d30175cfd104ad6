#include "platform/anim/anim_registration.h"

#include "platform/anim/animator.h"
#include "platform/anim/clip_animation.h"

namespace zx {

void register_anim_components(Registry& r) {
  r.add<Animator>();
  r.add<ClipAnimation>();
}

}  // namespace zx
