/*
 * Offsets the weapon object against the look input each frame and eases it back to its rest
 * position when the look stops.
 */
#include "player/GunSway.h"

#include <algorithm>

#include "platform/core/world.h"
#include "player/FPSPlayer.h"
#include "player/InputControl.h"

void GunSway::describe(zx::Describe<GunSway>& d) {
  d.field("playerObj", &GunSway::playerObj)
      .field("weaponObj", &GunSway::weaponObj)
      .field("swayAmount", &GunSway::swayAmount)
      .field("maxSway", &GunSway::maxSway)
      .field("smoothSpeed", &GunSway::smoothSpeed)
      .field("localRaise", &GunSway::localRaise)
      .field("localSide", &GunSway::localSide);
}

void GunSway::awake() {
  if (!playerObj) playerObj = transform().root()->object().ref();
}

zx::Object* GunSway::weapon() const {
  if (weaponObj) return weaponObj.get();
  const FPSPlayer* player = playerObj ? playerObj->get_component<FPSPlayer>() : nullptr;
  return player ? player->weaponObj.get() : nullptr;
}

void GunSway::update() {
  zx::Object* w = weapon();
  if (!w) return;
  // The rest position is read once, before the first offset is written; reading it later would add
  // the sway to itself and let the weapon drift.
  if (!has_rest_) {
    rest_ = w->transform().local_position();
    has_rest_ = true;
  }
  const float dt = world().time().delta_time();
  const InputControl* in = playerObj ? playerObj->get_component<InputControl>() : nullptr;
  const float look_x = in ? in->lookX : 0.f;
  const float look_y = in ? in->lookY : 0.f;
  // A look of 10 to the right asks for -0.04; a look of 20 would ask for -0.08 and is held at
  // -0.06.
  const float target_side = std::clamp(-look_x * swayAmount, -maxSway, maxSway);
  const float target_raise = std::clamp(-look_y * swayAmount, -maxSway, maxSway);
  localSide = zx::lerp(localSide, target_side, smoothSpeed * dt);
  localRaise = zx::lerp(localRaise, target_raise, smoothSpeed * dt);
  w->transform().set_local_position(rest_ + glm::vec3(localSide, localRaise, 0.f));
}

// Putting the weapon back at rest keeps it from freezing mid-sway while this component is off.
void GunSway::on_disable() {
  if (zx::Object* w = weapon(); w && has_rest_) w->transform().set_local_position(rest_);
  localSide = localRaise = 0.f;
}
