#pragma once

// A player stand-in in the arena carrying the real weapon template, and small targets.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "app/engine.h"
#include "app/registration.h"
#include "battle/GameManager.h"
#include "enemies/AzuObjectPool.h"
#include "enemies/EnemyWaveSystem.h"
#include "platform/core/world.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/profile_store.h"
#include "player/CrossHairScale.h"
#include "player/FPSPlayer.h"
#include "player/InputControl.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"
#include "player/WeaponEffects.h"
#include "tests/game_test_support.h"

namespace zx::weapons_test {

namespace fs = std::filesystem;

// Counts the kills the soldier kit reports.
class RecordingWaveSystem : public EnemyWaveSystem {
  ZX_COMPONENT(RecordingWaveSystem)
 public:
  int deaths = 0;
  void EnemyDiedNew(bool) override { ++deaths; }
};
inline void RecordingWaveSystem::describe(Describe<RecordingWaveSystem>&) {}

// Weapon indices of the template's weaponOrder.
enum Slot { kRifle = 0, kSniper = 1, kKnife = 2, kGrenade = 3, kRocket = 4 };

class WeaponsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    register_all_components();
    registry().add<RecordingWaveSystem>();
    test::reset_game_session();
    EngineOptions o;
    o.profile_path = dir_ / "profile.db";
    engine_ = std::make_unique<Engine>(o);
    ASSERT_TRUE(engine_->scenes().load_now("arena"));
  }
  void TearDown() override { engine_.reset(); }

 public:  // the helpers, for table builders outside the fixture too
  World& world() { return engine_->world(); }
  ProfileStore& profile() { return engine_->profile(); }
  void step(float seconds) {
    const int frames = static_cast<int>(std::lround(seconds * 60.f));
    for (int i = 0; i < frames; ++i) world().step(1.f / 60);
  }

  // The player at (0, 1, -2) on layer 11, its weapon object at eye height looking along +z.
  // The weapons come up on the next frame (the manager's start).
  void spawn_player() {
    player_ = &world().create_object("Player");
    player_->set_layer(11);
    player_->transform().set_position({0.f, 1.f, -2.f});
    input_ = player_->add_component<InputControl>();
    input_->readDevice = false;
    Object* w = world().scenes().instantiate(TemplateRef{"player_weapons"}, {0.f, 1.6f, -2.f},
                                             glm::quat(1, 0, 0, 0), &player_->transform());
    ASSERT_NE(w, nullptr);
    weapons_ = w->get_component<PlayerWeapons>();
    ASSERT_NE(weapons_, nullptr);
  }
  // Spawns the player and lets the weapon in hand come up, ready to fire.
  void ready_player() {
    spawn_player();
    step(1.f);
  }
  WeaponBehavior& weapon(int slot) {
    WeaponBehavior* w = weapons_->weapon_at(slot);
    EXPECT_NE(w, nullptr);
    return *w;
  }
  // Takes a weapon in hand at once, steady (no spread, no recoil), and waits for it to rise.
  WeaponBehavior& hold(int slot) {
    weapons_->SelectWeapon(slot);
    step(1.f);
    WeaponBehavior& w = weapon(slot);
    w.shotSpread = w.zoomSpread = w.spreadPerShot = 0.f;
    w.recoilAmount = w.recoilSide = 0.f;
    return w;
  }

  Object& box(const std::string& name, glm::vec3 at, glm::vec3 size = glm::vec3(1.f),
              Transform* parent = nullptr) {
    Object& o = world().create_object(name, parent);
    o.transform().set_position(at);
    o.add_component<BoxCollider>()->set_size(size);
    return o;
  }
  size_t count_named(const std::string& name) {
    size_t n = 0;
    for (Object* r : world().roots())
      if (r->name() == name && !r->destroyed()) ++n;
    return n;
  }

 protected:
  test::TempFolder dir_{"weapons_"};
  std::unique_ptr<Engine> engine_;
  Object* player_ = nullptr;
  InputControl* input_ = nullptr;
  PlayerWeapons* weapons_ = nullptr;
};

}  // namespace zx::weapons_test
