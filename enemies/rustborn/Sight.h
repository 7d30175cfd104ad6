#pragma once

#include "platform/core/transform.h"
#include "platform/physics/collider.h"

namespace Rustborn {

// The droids' cone test, shared by their sight and their weapons: true when the centre of
// `bounds` lies between `rangeMin` and `rangeMax` from `from`, and the centre, or failing that
// the top or the bottom of the bounds straight above or below it, lies within `fov` degrees
// (the whole cone) of `from`'s forward axis. Checking top and bottom lets a droid see a tall
// target whose middle is outside the cone.
bool IsVisible(const zx::Transform& from, const zx::Bounds& bounds, float fov, float rangeMin,
               float rangeMax);

// The bounds a cone test looks at for an object: its collider's, else a point at its position.
zx::Bounds TargetBounds(const zx::Object& target);

}  // namespace Rustborn
