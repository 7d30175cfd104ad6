/*
 * Gives the soldier tests a running engine and short calls to fill its world. SetUp registers the
 * components, clears session state, loads the arena and adds an NPCRegistry; a test then calls
 * spawn, make_player or make_wave_system and moves time on with step. These helpers connect the
 * component references by hand, so that the objects can be used before their first frame. The
 * pointers they keep are null until the helper has run, and the objects behind them go with the
 * engine.
 */
#pragma once

// The arena with the soldier kit's stand-ins: a recording wave system, level starter and HUD,
// a minimal player, and soldiers made from the real templates.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/engine.h"
#include "app/registration.h"
#include "battle/GameManager.h"
#include "battle/InGameGUI.h"
#include "battle/game_starter.h"
#include "enemies/AI.h"
#include "enemies/AzuObjectPool.h"
#include "enemies/CharacterDamage.h"
#include "enemies/EnemyWaveSystem.h"
#include "enemies/NPCRegistry.h"
#include "platform/core/world.h"
#include "platform/physics/capsule_collider.h"
#include "platform/scene/scene_manager.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"
#include "player/WeaponEffects.h"
#include "tests/game_test_support.h"

namespace soldier_test {

// Stand-ins record what the kit asks of them and do nothing else: none of the real ones'
// start-up (the level starter, for one, pauses the game until the player taps in).
class RecordingWaveSystem : public EnemyWaveSystem {
  ZX_COMPONENT(RecordingWaveSystem)
 public:
  // Counts each reported death, with the snipers' included; sniperDeaths is the part of it that
  // was reported as such.
  int deaths = 0;
  int sniperDeaths = 0;
  int explosions = 0;
  // Holds the latest position only, and means something once explosions is above zero.
  glm::vec3 lastExplosion{0.f};

  // Empty bodies keep the base class's versions from running. A further hook added to the base
  // would still run until it is overridden here too.
  void awake() override {}
  void on_enable() override {}
  void start() override {}
  void update() override {}
  void EnemyDiedNew(bool isSniperEnemy) override {
    ++deaths;
    if (isSniperEnemy) ++sniperDeaths;
  }
  void ExplosionEffect(glm::vec3 position) override {
    ++explosions;
    lastExplosion = position;
  }
};
// The component macro declares this function, so it needs a body even with nothing to describe. It
// is inline because several test files include this header.
inline void RecordingWaveSystem::describe(zx::Describe<RecordingWaveSystem>&) {}

class RecordingStarter : public game_starter {
  ZX_COMPONENT(RecordingStarter)
 public:
  int companionDeaths = 0;
  void awake() override {}
  void on_enable() override {}
  void start() override {}
  void update() override {}
  void CompanionDiedTdm() override { ++companionDeaths; }
};
inline void RecordingStarter::describe(zx::Describe<RecordingStarter>&) {}

class RecordingHud : public InGameGUI {
  ZX_COMPONENT(RecordingHud)
 public:
  int headShots = 0;
  // The one hook with a body: code that reaches the HUD through the static instance would not find
  // this one without it.
  void awake() override { instance = zx::ref_to(*this); }
  void on_enable() override {}
  void start() override {}
  void update() override {}
  void PlayHeadShot() override { ++headShots; }
};
inline void RecordingHud::describe(zx::Describe<RecordingHud>&) {}

class SoldierScene : public ::testing::Test {
 protected:
  void SetUp() override {
    zx::register_all_components();
    // The recording types are not part of the game's own registration, so they are added on top of
    // it, before the engine is built.
    zx::registry().add<RecordingWaveSystem>();
    zx::registry().add<RecordingStarter>();
    zx::registry().add<RecordingHud>();
    // The session state outlives an engine, so what an earlier test left must go before this one
    // starts.
    zx::test::reset_game_session();
    zx::EngineOptions o;
    o.profile_path = dir_ / "profile.db";
    engine_ = std::make_unique<zx::Engine>(o);
    ASSERT_TRUE(engine_->scenes().load_now("arena"));
    // One frame lets the arena's own objects start before the registry is added.
    step();
    zx::Object& manager = world().create_object("NPC Manager");
    registry_ = manager.add_component<NPCRegistry>();
  }
  void TearDown() override {
    // The engine goes first, so nothing in its world can write to the session after it has been
    // reset.
    engine_.reset();
    zx::test::reset_game_session();
  }

  zx::World& world() { return engine_->world(); }
  void step(int frames = 1) {
    // A fixed frame of 1/60 s makes frame counts exact times: step(90) is 1.5 s.
    for (int i = 0; i < frames; ++i) world().step(1.f / 60);
  }

  // A soldier from a real template, registered the way the soldier does it on start.
  AI& spawn(const std::string& tpl, glm::vec3 position, float yaw = 0.f) {
    zx::Object* o = world().scenes().instantiate(zx::TemplateRef{tpl}, position,
                                                 zx::from_euler({0.f, yaw, 0.f}));
    // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
    // function that returns one.
    EXPECT_NE(o, nullptr) << tpl;
    AI* ai = o->get_component<AI>();
    EXPECT_NE(ai, nullptr) << tpl;
    ai->NPCRegistryComponent = zx::ref_to(*registry_);
    // Registering here makes the soldier visible to searches before its first frame. When it
    // registers itself later, the registry ignores the second call.
    registry_->RegisterNPC(zx::ref_to(*ai));
    return *ai;
  }
  // The soldier must have a CharacterDamage component, since the pointer is followed without a
  // check.
  static CharacterDamage& health(AI& ai) { return *ai.object().get_component<CharacterDamage>(); }

  // The least the kit reads of the player: core, walker with its capsule, weapon in hand.
  FPSPlayer& make_player(glm::vec3 position) {
    zx::Object& p = world().create_object("Player");
    p.set_tag("Player");
    p.set_layer(11);
    p.transform().set_position(position);
    auto* capsule = p.add_component<zx::CapsuleCollider>();
    capsule->set_height(2.f);
    capsule->set_radius(0.4f);
    // A height of 2 centred at 1 puts the capsule's bottom at the object's own position and its
    // top 2 above, so the player's position is where he stands.
    capsule->set_center({0.f, 1.f, 0.f});
    walker_ = p.add_component<FPSRigidBodyWalker>();
    walker_->capsule = zx::ref_to(*capsule);
    // The weapon components sit on a child object and so move with the player.
    zx::Object& w = world().create_object("Weapons", &p.transform());
    auto* weapons = w.add_component<PlayerWeapons>();
    weapon_ = w.add_component<WeaponBehavior>();
    weapons->CurrentWeaponBehaviorComponent = zx::ref_to(*weapon_);
    auto* player = p.add_component<FPSPlayer>();
    player->FPSWalkerComponent = zx::ref_to(*walker_);
    player->PlayerWeaponsComponent = zx::ref_to(*weapons);
    player->WeaponBehaviorComponent = zx::ref_to(*weapon_);
    // Code that looks the player up through the static instance finds this one. A second call
    // would take over the instance as well as walker_ and weapon_.
    FPSPlayer::instance = zx::ref_to(*player);
    return *player;
  }

  // The wave system and the starter share one object and are linked through StarterScript, so a
  // companion's death passed on by that route is counted in starter_.
  RecordingWaveSystem& make_wave_system() {
    zx::Object& o = world().create_object("Wave System");
    auto* waves = o.add_component<RecordingWaveSystem>();
    starter_ = o.add_component<RecordingStarter>();
    waves->StarterScript = zx::ref_to(*starter_);
    return *waves;
  }

  // Declared before the engine and so destroyed after it: the folder is still there while the
  // engine closes its profile file.
  zx::test::TempFolder dir_{"soldier_"};
  std::unique_ptr<zx::Engine> engine_;
  NPCRegistry* registry_ = nullptr;
  FPSRigidBodyWalker* walker_ = nullptr;
  WeaponBehavior* weapon_ = nullptr;
  RecordingStarter* starter_ = nullptr;
};

}  // namespace soldier_test
