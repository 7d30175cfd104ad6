/*
 * Turns this part about one local axis after the camera rig, holding its other two local angles at
 * zero. While target is empty, update repeats the lookup of awake, so a camera that appears later
 * is still picked up.
 */
#include "player/RobotArms.h"

#include "platform/core/world.h"
#include "platform/render/camera.h"

void RobotArms::describe(zx::Describe<RobotArms>& d) {
  d.field("RotateAlong", &RobotArms::RotateAlong).field("target", &RobotArms::target);
}

// A main camera without a parent (a menu's) leaves nothing to follow.
void RobotArms::find_target() {
  const zx::Camera* cam = zx::Camera::main(world());
  if (!cam) return;
  if (zx::Transform* rig = cam->transform().parent()) target = rig->object().ref();
}

void RobotArms::awake() {
  find_target();
}

void RobotArms::update() {
  if (!target) find_target();
  if (!target) return;
  const zx::Transform& t = target->transform();
  switch (RotateAlong) {
    case Axis::x:
      transform().set_local_rotation(zx::from_euler({zx::to_euler(t.rotation()).x, 0.f, 0.f}));
      break;
    case Axis::y:
      // The turn is made in world space first; the step after it reads the resulting local yaw and
      // drops the rest.
      transform().set_rotation(zx::look_rotation(-t.forward(), zx::kUp, transform().rotation()));
      transform().set_local_rotation(
          zx::from_euler({0.f, zx::to_euler(transform().local_rotation()).y, 0.f}));
      break;
    case Axis::z:
      transform().set_local_rotation(zx::from_euler({0.f, 0.f, zx::to_euler(t.rotation()).z}));
      break;
  }
}
