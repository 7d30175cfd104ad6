#pragma once

// A bare world with physics, animation and the game's templates, for the droid, vehicle and
// drone tests: droids are put together here part by part as their templates are.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/engine.h"
#include "app/registration.h"
#include "battle/GameManager.h"
#include "enemies/rustborn/AI.h"
#include "enemies/rustborn/AISight.h"
#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/core/world.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/scene/scene_manager.h"
#include "player/FPSPlayer.h"
#include "tests/game_test_support.h"

namespace zx::test {

class DroidWorld : public ::testing::Test {
 protected:
  static constexpr float kStep = 1.f / 60.f;
  // The player's armour halves every hit he takes.
  static constexpr float kPlayerDamageScale = 0.5f;

  void SetUp() override {
    register_all_components();
    reset_game_session();
    FPSPlayer::instance.reset();
    world.add_service<Physics>(world);
    world.add_service<Animation>(world, default_content_dir());
    world.add_service<Audio>(world, default_content_dir());
    world.set_scenes(std::make_unique<SceneManager>(world, default_content_dir()));
  }
  void TearDown() override {
    for (const auto& line : world.log().lines())
      if (line.level >= LogLevel::Warning) ADD_FAILURE() << line.text;
    world.destroy_scene_objects();
    FPSPlayer::instance.reset();
    reset_game_session();
  }

  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.step(kStep);
  }
  void run(float seconds) { step(static_cast<int>(std::lround(seconds / kStep))); }

  Object& object(const char* name, glm::vec3 position, Object* parent = nullptr) {
    Object& o = world.create_object(name, parent ? &parent->transform() : nullptr);
    o.transform().set_position(position);
    return o;
  }
  BoxCollider& box(Object& o, glm::vec3 size) {
    auto* b = o.add_component<BoxCollider>();
    b->set_size(size);
    return *b;
  }

  // The player as the battle has him: tagged, on his layer, a capsule and a kinematic body.
  FPSPlayer& player(glm::vec3 at) {
    Object& p = object("Player", at);
    p.set_tag("Player");
    p.set_layer(11);
    auto* capsule = p.add_component<CapsuleCollider>();
    capsule->set_center({0, 1, 0});
    auto* body = p.add_component<Rigidbody>();
    body->set_kinematic(true);
    return *p.add_component<FPSPlayer>();
  }

  // A droid root at `at` with its animator and sight, and the brain on a child, as the
  // templates build them. The parts the controllers use are added by each test.
  struct Droid {
    Object* root = nullptr;
    Object* brainObject = nullptr;
    Rustborn::AI* brain = nullptr;
    Rustborn::AISight* sight = nullptr;
    Animator* animator = nullptr;
  };
  Droid droid(glm::vec3 at, Object* parent = nullptr) {
    Droid d;
    d.root = &object("Droid", at, parent);
    d.animator = d.root->add_component<Animator>();
    d.animator->controller.name = "droid";
    d.sight = d.root->add_component<Rustborn::AISight>();
    d.brainObject = &object("Brain", at, d.root);
    return d;
  }
  // Adds the brain once the root carries its motor and weapon, since it finds them when it
  // wakes.
  Rustborn::AI& brain(Droid& d) {
    d.brain = d.brainObject->add_component<Rustborn::AI>();
    return *d.brain;
  }
  // Sets "active" and lets the animator finish the transition.
  void wake(Droid& d) {
    d.brain->Activate(true);
    run(0.4f);
    ASSERT_TRUE(d.brain->IsReady());
  }

  World world;
};

}  // namespace zx::test
