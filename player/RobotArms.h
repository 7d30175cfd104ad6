#pragma once

#include "platform/scene/describe.h"
#include "platform/ui/ui_fields.h"

// Part of the robot model that follows the camera rig (the main camera's parent): the arms
// pitch with the aim, a badge faces the camera, a part rolls with the view.
class RobotArms : public zx::Component {
  ZX_COMPONENT(RobotArms)
 public:
  enum class Axis { x, y, z };

  Axis RotateAlong = Axis::x;
  zx::Ref<zx::Object> target;  // the camera rig

  void awake() override;
  void update() override;

 private:
  void find_target();
};

namespace zx {
template <>
struct FieldCodec<::RobotArms::Axis> : BoundedEnumCodec<::RobotArms::Axis, 3> {};
}  // namespace zx
