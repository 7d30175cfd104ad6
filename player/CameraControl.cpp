#include "player/CameraControl.h"

void CameraControl::describe(zx::Describe<CameraControl>& d) {
  d.field("playerObj", &CameraControl::playerObj)
      .field("allowThirdPerson", &CameraControl::allowThirdPerson)
      .field("allowFirstPerson", &CameraControl::allowFirstPerson)
      .field("thirdPersonActive", &CameraControl::thirdPersonActive)
      .field("movingTime", &CameraControl::movingTime);
}
