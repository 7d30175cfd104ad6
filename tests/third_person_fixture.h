#pragma once

// The battle scene "1" started, with the player taken to a flat range of its own far off the
// field (nothing of the field in view, no soldier near), facing +z with a level view: the
// follow camera, the aim assist and the player's HUD are looked at there.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "battle_flow_fixture.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/render.h"
#include "platform/ui/image.h"
#include "player/CameraControl.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControl.h"
#include "player/PlayerWeapons.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponBehavior.h"

namespace third_person {

inline bool near(const glm::vec3& a, const glm::vec3& b, float tolerance = 1e-3f) {
  return glm::length(a - b) <= tolerance;
}

// Degrees of pitch of a direction, up positive.
inline float pitch_of(const glm::vec3& d) {
  return glm::degrees(std::asin(std::clamp(d.y / glm::length(d), -1.f, 1.f)));
}

class ThirdPerson : public battle_flow::BattleFlow {
 protected:
  static constexpr glm::vec3 kRange{300.f, 0.f, 0.f};

  // Launches, presses start and takes the player to the range; the camera settles there.
  void open_range(const battle_flow::Launch& l = {}) {
    launch(l);
    press_start();
    step();
    zx::Object& ground = world().create_object("Range Ground");
    ground.transform().set_position(kRange + glm::vec3(0.f, -0.5f, 0.f));
    ground.add_component<zx::BoxCollider>()->set_size({80.f, 1.f, 80.f});
    place_player(kRange + glm::vec3(0.f, 1.f, 0.f));
    step_seconds(1.5f);
  }

  // Puts the player somewhere else at once, facing +z, looking level.
  void place_player(const glm::vec3& at) {
    zx::Transform& t = player().transform();
    t.set_position_and_rotation(at, glm::quat(1, 0, 0, 0));
    if (auto* body = player().object().get_component<zx::Rigidbody>())
      body->set_velocity(glm::vec3(0.f));
    look().ResetYaw(0.f);
    look().rotationY = 0.f;
    walker().Teleported();
  }

  CameraControl& camera() { return *player().CameraControlComponent; }
  zx::Transform& main_camera() { return camera().transform(); }
  zx::Transform& rig() { return *main_camera().parent(); }
  SmoothMouseLook& look() { return *rig().object().get_component<SmoothMouseLook>(); }
  InputControl& input() { return *player().object().get_component<InputControl>(); }
  FPSRigidBodyWalker& walker() { return *player().object().get_component<FPSRigidBodyWalker>(); }
  PlayerWeapons& weapons() { return *player().PlayerWeaponsComponent; }
  WeaponBehavior& in_hand() { return *weapons().CurrentWeaponBehaviorComponent; }

  // Where the third-person camera turns about: above the robot's head.
  glm::vec3 pivot() { return camera().camPos + glm::vec3(0.f, camera().offsetAmt.y, 0.f); }
  float camera_distance() { return glm::length(main_camera().position() - pivot()); }

  // A point `distance` along the ray through the centre of the screen.
  glm::vec3 on_crosshair(float distance) {
    const zx::Camera* cam = zx::Camera::main(world());
    const zx::Screen& screen = zx::screen_of(world());
    const zx::Camera::Ray ray = cam->screen_point_to_ray(
        {static_cast<float>(screen.width() / 2), static_cast<float>(screen.height() / 2)});
    return ray.point(distance);
  }

  // A box of scenery (layer 0) of `size` centred at `at`.
  zx::Object& add_box(const std::string& name, const glm::vec3& at, const glm::vec3& size,
                      const std::string& tag = "Untagged") {
    zx::Object& o = world().create_object(name);
    o.set_tag(tag);
    o.transform().set_position(at);
    o.add_component<zx::BoxCollider>()->set_size(size);
    return o;
  }

  // The HUD's screen is the window's; both the canvases and the cameras follow it.
  void set_screen(int width, int height) {
    world().service<zx::Render>()->screen().set_size(width, height);
    world().service<zx::UiEvents>()->set_screen_size(
        {static_cast<float>(width), static_cast<float>(height)});
  }
};

}  // namespace third_person
