#pragma once

#include "platform/render/camera.h"
#include "platform/scene/describe.h"

namespace zx {

// A UI element that shows where a point of the world appears on the screen: each frame it
// places its rectangle's pivot at the projection of its own transform's world position (which
// plays no part in UI layout otherwise), seen through `camera` or the main camera. While the
// point lies behind the camera the graphics on the object are switched off, and switched back
// on once it is in front again.
class WorldAnchor final : public Component {
  ZX_COMPONENT(WorldAnchor)
 public:
  Ref<Camera> camera;

  // Where the point shows, in pixels from the bottom-left of the UI screen; false when there
  // is no camera or the point is behind it.
  bool screen_point(glm::vec2& out) const;
  // Places the element now; late_update does this every frame.
  void place();

  void late_update() override;

 private:
  void show_graphics(bool on);
  bool hidden_ = false;
};

}  // namespace zx
