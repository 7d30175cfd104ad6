#pragma once

#include "platform/core/math.h"
#include "platform/scene/describe.h"

namespace zx {
class Image;
class Object;
}  // namespace zx
class FPSPlayer;

// Aim assist on the player object: every frame it probes what lies under the centre of the
// screen. On an enemy the crosshair turns red and, with automatic fire allowed, the weapon in
// hand fires by itself (its own fire rate still limits the shots).
class MakeCrossHairRed : public zx::Component {
  ZX_COMPONENT(MakeCrossHairRed)
 public:
  float range = 50000.f;
  zx::Ref<zx::Image> _CrossHairImage;  // its children carry the visible parts
  float screen_width_mid = 0.f;
  float screen_height_mid = 0.f;
  bool IsAutoShootAllowed = false;  // driven by the HUD's automatic-fire switch
  zx::Color _color = zx::Color::white();

  void start() override;
  void update() override;

  // The probe's verdict for an object it hit: an enemy soldier, vehicle or droid still alive.
  static bool IsTarget(zx::Object& hit);

 private:
  void find_screen_centre();
  zx::Object* probe() const;
  void auto_fire();
  void paint();
  FPSPlayer* player() const;
};
