// Battle items in the arena with the real HUD: medical kits, the air strike's jet and its
// homing missiles. The spawner is a recording stand-in that still plays the explosion.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/engine.h"
#include "app/registration.h"
#include "battle/GameManager.h"
#include "battle/InGameGUI.h"
#include "battle/MissileMovement.h"
#include "battle/air_strike_movement.h"
#include "battle/store_item_controller.h"
#include "enemies/AI.h"
#include "enemies/CharacterDamage.h"
#include "enemies/DroidHealth.h"
#include "enemies/EnemyVehicleHealth.h"
#include "enemies/EnemyWaveSystem.h"
#include "enemies/NPCAttack.h"
#include "platform/core/world.h"
#include "platform/physics/capsule_collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/profile_store.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_events.h"
#include "player/FPSPlayer.h"
#include "state/GameManager1.h"
#include "tests/game_test_support.h"

namespace zx {
namespace {

namespace fs = std::filesystem;

// Overrides two spawner calls so tests can count deaths and read explosion positions and times.
// Everything else comes from EnemyWaveSystem unchanged.
class RecordingWaveSystem : public EnemyWaveSystem {
  ZX_COMPONENT(RecordingWaveSystem)
 public:
  int deaths = 0;
  std::vector<glm::vec3> explosions;
  double last_explosion_at = -1.0;
  // Does not call the base version, so a reported death changes nothing but this counter.
  void EnemyDiedNew(bool) override { ++deaths; }
  void ExplosionEffect(glm::vec3 position) override {
    explosions.push_back(position);
    // Game time, not wall time, and overwritten by each explosion. The strike test adds its 4.5 s
    // delay to this value, so it counts from the last of several explosions.
    last_explosion_at = world().time().time();
    EnemyWaveSystem::ExplosionEffect(position);
  }
};
void RecordingWaveSystem::describe(Describe<RecordingWaveSystem>& d) {
  // AllowAirStrike is inherited, so its address has the base class's member type. The cast turns
  // it into a member of RecordingWaveSystem, the type being described.
  d.op("AllowAirStrike",
       static_cast<void (RecordingWaveSystem::*)()>(&EnemyWaveSystem::AllowAirStrike));
}

// Fixture for a full battle scene. SetUp only registers components and clears shared state; each
// test calls open() itself, so it can choose the stored profile before any component reads it.
class BattleItems : public ::testing::Test {
 protected:
  void SetUp() override {
    register_all_components();
    reset_statics();
  }
  void TearDown() override {
    // The engine goes first, so whatever its teardown leaves in the statics is cleared by the
    // reset that follows.
    engine_.reset();
    reset_statics();
  }
  static void reset_statics() { test::reset_game_session(); }

  // The arena with the HUD, a player core, the spawner and the item user. `profile` runs
  // before anything of the battle wakes.
  void open(const std::function<void(ProfileStore&)>& profile = nullptr) {
    EngineOptions o;
    // The file outlives a single Engine within a test, so tests that open the arena several times
    // delete it between cases to start from an empty profile.
    o.profile_path = dir_ / "profile.db";
    engine_ = std::make_unique<Engine>(o);
    if (profile) profile(engine_->profile());
    // A failed ASSERT returns from open() only, and needs a void function to do so.
    ASSERT_TRUE(engine_->scenes().load_now("arena"));
    World& w = world();
    Object& player = w.create_object("Player");
    player.set_tag("Player");
    // With a 2 m capsule centred on the origin, y = 1 puts the feet at y = 0. The medical kit test
    // relies on this when it expects the kit 1 unit below the player.
    player.transform().set_position({0, 1, 0});
    // The robot's body as the player template has it: 2 m tall, its origin at the middle.
    player.add_component<CapsuleCollider>()->set_height(2.f);
    player_ = player.add_component<FPSPlayer>();
    waves_ = w.create_object("Waves").add_component<RecordingWaveSystem>();

    Object& items = w.create_object("Items");
    items.set_tag("store_item_controller");
    items_ = items.add_component<store_item_controller>();
    // Start and end differ only in z, -25 to 25, giving the 50-unit flight that the jet lifetime
    // test checks.
    Object& from = w.create_object("Jet Spawn", &items.transform());
    from.transform().set_position({0, 20, -25});
    Object& to = w.create_object("Jet Destination", &items.transform());
    to.transform().set_position({0, 20, 25});
    items_->jet = TemplateRef{"jet"};
    items_->medicKit = TemplateRef{"medkit"};
    items_->HeliAirStrikeSpawnPos = from.ref();
    items_->HeliAirStrikeDestPos = to.ref();
    items_->player = player.ref();

    Object* hud = w.scenes().instantiate(TemplateRef{"battle_hud"});
    ASSERT_NE(hud, nullptr);
    hud_ = hud->get_component<InGameGUI>();
    items_->MedicMessagePanel = at("HUD/InGame/GamePlay/MedicMessage").ref();
    // Gives the new components a frame to start before a test changes hit points, counts or
    // templates.
    step();
    at("HUD/StartPanel").set_active(false);
  }

  World& world() { return engine_->world(); }
  ProfileStore& profile() { return engine_->profile(); }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine_->step();
  }
  // Converts to frames at 60 per second. Adding 0.5 before the truncating cast rounds to the
  // nearest frame, so 1.9 s gives 114 frames even if the float product lands just under it.
  void seconds(float s) { step(static_cast<int>(s * 60.f + 0.5f)); }
  Object& at(const std::string& path) {
    // The second argument includes inactive objects: MedicMessage is looked up while hidden to
    // check that it is off. The path must exist, since the result is dereferenced.
    Object* o = world().find(path, true);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  std::string text(const std::string& path) { return at(path).get_component<Text>()->text; }
  // Presses through the UI event service instead of calling a handler, so the button's own wiring
  // is exercised, then runs one frame for the effects to show.
  void tap(const std::string& path) {
    TapResult r = world().service<UiEvents>()->tap(at(path));
    ASSERT_TRUE(r.ok) << path << ": " << r.error;
    step();
  }
  void press_air_strike() { tap("HUD/InGame/GamePlay/AirStrike"); }

  // A soldier as the kit builds it: brain first, so its health links to it.
  CharacterDamage* add_soldier(const std::string& name, glm::vec3 pos, bool companion = false) {
    Object& s = world().create_object(name);
    s.transform().set_position(pos);
    s.add_component<AI>();
    s.add_component<NPCAttack>();
    auto* health = s.add_component<CharacterDamage>();
    health->IsCompanion = companion;
    // The cast makes ref_to produce a reference to the base type. Calls through it still reach the
    // recording overrides because they are virtual.
    health->WaveSystemScript = ref_to(static_cast<EnemyWaveSystem&>(*waves_));
    return health;
  }
  EnemyVehicleHealth* add_vehicle(const std::string& name, glm::vec3 pos) {
    Object& v = world().create_object(name);
    v.transform().set_position(pos);
    return v.add_component<EnemyVehicleHealth>();
  }
  // A droid reports its death through a soldier health component linked to it.
  DroidHealth* add_droid(const std::string& name, glm::vec3 pos) {
    Object& d = world().create_object(name);
    d.transform().set_position(pos);
    auto* droid = d.add_component<DroidHealth>();
    // The linked component sits on a child object without AI or NPCAttack. The strike's expected
    // target list holds the droid itself and no "Core".
    auto* link = world().create_object("Core", &d.transform()).add_component<CharacterDamage>();
    link->WaveSystemScript = ref_to(static_cast<EnemyWaveSystem&>(*waves_));
    droid->_char = ref_to(*link);
    return droid;
  }
  std::vector<MissileMovement*> missiles() {
    return world().find_objects_of_type<MissileMovement>();
  }
  // Finds kits by their mesh path, so the count is of renderers showing that model anywhere in the
  // world.
  std::vector<const MeshRenderer*> kits() {
    std::vector<const MeshRenderer*> out;
    for (const MeshRenderer* r : world().find_objects_of_type<MeshRenderer>())
      if (r->mesh == "models/medkit.glb") out.push_back(r);
    return out;
  }
  std::vector<air_strike_movement*> jets() {
    return world().find_objects_of_type<air_strike_movement>();
  }

  // Declared before engine_ and therefore destroyed after it, so the folder holding profile.db
  // outlives the engine using it.
  test::TempFolder dir_{"battle_items_"};
  std::unique_ptr<Engine> engine_;
  // These pointers refer to objects in the engine's world. They are valid only until engine_ is
  // reset, and open() fills them again.
  FPSPlayer* player_ = nullptr;
  RecordingWaveSystem* waves_ = nullptr;
  store_item_controller* items_ = nullptr;
  InGameGUI* hud_ = nullptr;
};

// The returned closure captures both numbers by value, so it can be handed to open() or called
// from another profile callback after this function has returned.
auto counts(int air, int medic) {
  return [=](ProfileStore& p) {
    p.set_int("air_strike_count", air);
    p.set_int("medic_pack_count", medic);
  };
}

// ---- Medical kit --------------------------------------------------------------------------

TEST_F(BattleItems, MedicalKitHealsBelowThreeQuartersAndIsRefusedOtherwise) {
  struct Case {
    float armour, health;
    bool heals;
    float after;
    bool message;
  };
  // The limit is 75% of the maximum and is exclusive: 74 of 100 heals, 75 does not. The results
  // fit a gain of 50 capped at the maximum: 74 + 50 stops at 100, while 30 + 50 gives 80 of 133.1.
  for (const Case& c : {Case{100.f, 74.f, true, 100.f, false}, Case{100.f, 75.f, false, 75.f, true},
                        Case{133.1f, 30.f, true, 80.f, false},
                        // A dead robot: nothing healed, nothing spent, nothing shown.
                        Case{100.f, 0.f, false, 0.f, false}}) {
    SCOPED_TRACE(testing::Message() << c.health << " of " << c.armour);
    reset_statics();
    // Releases the previous case's engine before its profile file is removed. The error_code
    // overload keeps a failed removal from throwing.
    engine_.reset();
    std::error_code ec;
    fs::remove(dir_ / "profile.db", ec);
    open([&](ProfileStore& p) {
      counts(1, 3)(p);
      p.set_float("PlayerArmour", c.armour);
    });
    // Shows that the stored armour was in place before the player woke and took its maximum from
    // it.
    ASSERT_FLOAT_EQ(player_->maximumHitPoints, c.armour);
    player_->hitPoints = c.health;
    ASSERT_EQ(text("HUD/InGame/GamePlay/MedicKit/Count"), "3");

    tap("HUD/InGame/GamePlay/MedicKit");
    EXPECT_FLOAT_EQ(player_->hitPoints, c.after);
    // A use leaves the opened kit on the ground beside the robot for three seconds.
    const std::vector<const MeshRenderer*> kit = kits();
    ASSERT_EQ(kit.size(), c.heals ? 1u : 0u);
    if (c.heals) {
      const glm::vec3 d = kit[0]->transform().position() - player_->transform().position();
      // Only x and z count here; the height is checked separately against the feet.
      EXPECT_LT(glm::length(glm::vec2(d.x, d.z)), 1.2f);
      EXPECT_NEAR(d.y, -1.f, 0.05f) << "at the robot's feet";
    }
    const int left = c.heals ? 2 : 3;
    // The same count lives in the controller, the profile, the HUD field and the HUD label, and a
    // use has to update all four together.
    EXPECT_EQ(items_->medic_pack_count, left);
    EXPECT_EQ(profile().get_int("medic_pack_count"), left);
    EXPECT_EQ(hud_->total_medic_packs, left);
    EXPECT_EQ(text("HUD/InGame/GamePlay/MedicKit/Count"), std::to_string(left));
    EXPECT_EQ(at("HUD/InGame/GamePlay/MedicMessage").active_self(), c.message);
    // The checks fall just before 2 s, just after 2 s and just after 3 s. The message must be gone
    // at the second while the kit remains, and the kit must be gone at the third.
    seconds(1.9f);
    EXPECT_EQ(at("HUD/InGame/GamePlay/MedicMessage").active_self(), c.message);
    seconds(0.2f);
    EXPECT_FALSE(at("HUD/InGame/GamePlay/MedicMessage").active_self());
    EXPECT_EQ(kits().size(), kit.size());
    seconds(1.f);
    EXPECT_TRUE(kits().empty());
  }
}

TEST_F(BattleItems, CountsAreCreatedWhenAbsentAndStoredAtEachUse) {
  open();
  // A profile the first-run routine never saw.
  EXPECT_EQ(profile().get_int("air_strike_count", -1), 1);
  // The -1 fallback separates a key that was never written from a stored 0, which matters for
  // shield_count below.
  EXPECT_EQ(profile().get_int("medic_pack_count", -1), 1);
  EXPECT_EQ(profile().get_int("shield_count", -1), 0);
  EXPECT_EQ(hud_->total_air_strikes, 1);
  EXPECT_EQ(hud_->total_medic_packs, 1);

  player_->hitPoints = 20.f;
  tap("HUD/InGame/GamePlay/MedicKit");
  EXPECT_EQ(profile().get_int("medic_pack_count", -1), 0);
  press_air_strike();
  EXPECT_EQ(profile().get_int("air_strike_count", -1), 0);
  EXPECT_EQ(text("HUD/InGame/GamePlay/AirStrike/Count"), "0");

  // A purchase in battle is picked up by "refresh_values".
  profile().set_int("medic_pack_count", 4);
  // The message goes to the HUD object, yet the controller's own count on another object must
  // follow as well.
  at("HUD").send_message("refresh_values");
  EXPECT_EQ(items_->medic_pack_count, 4);
  EXPECT_EQ(text("HUD/InGame/GamePlay/MedicKit/Count"), "4");
}

// ---- Air strike ---------------------------------------------------------------------------

TEST_F(BattleItems, AirStrikeTargetsSoldiersThenVehiclesThenDroidsAndExplosionReleasesButton) {
  open(counts(3, 1));
  CharacterDamage* a = add_soldier("Soldier A", {-6, 0, 8});
  // Stands between the two soldiers at the same distance, so only the companion flag keeps it off
  // the target list.
  CharacterDamage* mate = add_soldier("Companion", {0, 0, 8}, true);
  CharacterDamage* b = add_soldier("Soldier B", {6, 0, 8});
  EnemyVehicleHealth* truck = add_vehicle("Truck", {10, 0, 12});
  DroidHealth* d1 = add_droid("Droid 1", {-10, 0, 12});
  DroidHealth* d2 = add_droid("Droid 2", {-12, 0, 14});
  // The soldiers and the truck are destroyed by the strike, which leaves raw pointers to them
  // dangling. A Ref turns false instead, so these are what the later checks use.
  const Ref<Object> ra = a->object().ref(), rb = b->object().ref();
  const Ref<Object> rtruck = truck->object().ref();
  step();

  press_air_strike();
  EXPECT_TRUE(hud_->AirStrikePressed);
  ASSERT_EQ(jets().size(), 1u);
  EXPECT_EQ(profile().get_int("air_strike_count"), 2);
  // Missiles may appear some frames after the jet, so this waits up to ten frames and stops at the
  // first launch, before any can hit.
  for (int i = 0; i < 10 && missiles().empty(); ++i) step();
  std::vector<std::string> order;
  for (MissileMovement* m : missiles()) order.push_back(m->MyDestObj ? m->MyDestObj->name() : "-");
  EXPECT_EQ(order,
            (std::vector<std::string>{"Soldier A", "Soldier B", "Truck", "Droid 1", "Droid 2"}));

  // Missiles fly a little over 20 units at 60 per second.
  for (int i = 0; i < 120 && !missiles().empty(); ++i) step();
  EXPECT_TRUE(missiles().empty());
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rb);
  // Only the two soldiers go through ExplosionEffect; the truck and droids add no entries.
  ASSERT_EQ(waves_->explosions.size(), 2u);
  EXPECT_NEAR(waves_->explosions[0].x, -6.f, 1e-3f);
  EXPECT_NEAR(waves_->explosions[1].x, 6.f, 1e-3f);
  EXPECT_FLOAT_EQ(mate->hitPoints, 100.f);
  EXPECT_FALSE(mate->dead);
  EXPECT_FALSE(rtruck);  // blown up
  EXPECT_LE(d1->health, 0.f);
  EXPECT_LE(d2->health, 0.f);
  EXPECT_TRUE(d1->_char->deathCounted);
  EXPECT_TRUE(d2->_char->deathCounted);
  // Both deaths come from the droids, through their linked components. The soldiers and the truck
  // do not raise this counter.
  EXPECT_EQ(waves_->deaths, 2);

  // 4.5 s after the last explosion the button is free again, while the jet still flies.
  const double released_at = waves_->last_explosion_at + 4.5;
  while (world().time().time() < released_at - 0.1) step();
  // Checked about 0.1 s before the expected release and again about 0.1 s after it, which pins the
  // delay from both sides.
  EXPECT_TRUE(hud_->AirStrikePressed);
  seconds(0.2f);
  EXPECT_FALSE(hud_->AirStrikePressed);
  // The jet still being there proves that the explosion freed the button, since the jet's removal
  // would free it too.
  EXPECT_EQ(jets().size(), 1u);
}

TEST_F(BattleItems, PressingTwiceDuringOneStrikeLaunchesOne) {
  open(counts(3, 1));
  add_soldier("Soldier", {0, 0, 8});
  step();
  press_air_strike();
  press_air_strike();
  // Long enough for the missile to launch but not to land, so the third press comes mid-strike and
  // the single missile can still be counted.
  seconds(0.2f);
  press_air_strike();
  EXPECT_EQ(jets().size(), 1u);
  EXPECT_EQ(missiles().size(), 1u);
  EXPECT_EQ(items_->air_strike_count, 2);
  EXPECT_EQ(profile().get_int("air_strike_count"), 2);
  EXPECT_EQ(text("HUD/InGame/GamePlay/AirStrike/Count"), "2");
}

TEST_F(BattleItems, AStrikeWithNoJetToSendUsesNothingAndLeavesTheButtonFree) {
  open(counts(3, 1));
  // Cleared after open(), so the missing jet is the only difference from a working strike. The
  // count must stay at 3 in both controller and profile.
  items_->jet = {};
  press_air_strike();
  EXPECT_TRUE(jets().empty());
  EXPECT_FALSE(InGameGUI::instance->AirStrikePressed);
  EXPECT_EQ(items_->air_strike_count, 3);
  EXPECT_EQ(profile().get_int("air_strike_count"), 3);
}

// With no enemy on the field nothing explodes: the jet's removal frees the button.
TEST_F(BattleItems, JetLivesTenSecondsOrEightWithoutPlayerAndFreesTheButton) {
  struct Case {
    bool player;
    float life;
  };
  for (const Case& c : {Case{true, 10.f}, Case{false, 8.f}}) {
    SCOPED_TRACE(c.player ? "with player" : "without player");
    reset_statics();
    engine_.reset();
    std::error_code ec;
    fs::remove(dir_ / "profile.db", ec);
    open(counts(2, 1));
    // Removing the tag hides the player from lookups by tag while the object and its FPSPlayer
    // stay alive.
    if (!c.player) player_->object().set_tag("Untagged");
    press_air_strike();
    ASSERT_EQ(jets().size(), 1u);
    const Ref<Object> jet = jets()[0]->object().ref();
    EXPECT_NEAR(jet->transform().position().y, 20.f, 1e-3f);
    // Stops 0.1 s short of the expected lifetime; the 0.2 s step below then crosses it.
    seconds(c.life - 0.1f);
    ASSERT_TRUE(jet);
    EXPECT_TRUE(hud_->AirStrikePressed);
    if (c.player)
      EXPECT_NEAR(jet->transform().position().z, 25.f, 1e-3f);  // 50 units in 1.25 s
    else
      EXPECT_NEAR(jet->transform().position().z, -25.f, 1e-3f);
    EXPECT_TRUE(missiles().empty());
    seconds(0.2f);
    EXPECT_FALSE(jet);
    EXPECT_FALSE(hud_->AirStrikePressed);
    // The strike is spent even though it found no target: 2 - 1 = 1.
    EXPECT_EQ(profile().get_int("air_strike_count"), 1);
  }
}

// ---- Missiles -----------------------------------------------------------------------------

TEST_F(BattleItems, MissileReachesAMovingTargetWithinAFrameStep) {
  open();
  // At 60 units per second a missile covers 1 unit per frame, so a fractional distance to a moving
  // truck keeps it from landing exactly on the target at a frame boundary.
  EnemyVehicleHealth* truck = add_vehicle("Truck", {0, 0, 10.37f});
  // Leaves exactly 100 after one hit, so a miss or a second hit would both show in the final
  // value.
  truck->hitPoints = MissileMovement::kStrikeDamage + 100.f;
  Object* m =
      world().scenes().instantiate(TemplateRef{"missile"}, {0, 0, 0}, glm::quat(1, 0, 0, 0));
  ASSERT_NE(m, nullptr);
  const Ref<Object> missile = m->ref();
  missile->get_component<MissileMovement>()->MyDestObj = truck->object().ref();
  for (int i = 0; i < 60 && missile; ++i) {
    truck->transform().set_position(truck->transform().position() + glm::vec3(0.013f, 0, 0.07f));
    step();
  }
  EXPECT_FALSE(missile);
  EXPECT_FLOAT_EQ(truck->hitPoints, 100.f);
}

TEST_F(BattleItems, MissileWithoutTargetStopsAndIsRemovedAfterAWhile) {
  open();
  Object& target = world().create_object("Target");
  target.transform().set_position({0, 0, 30});
  Object* m =
      world().scenes().instantiate(TemplateRef{"missile"}, {0, 0, 0}, glm::quat(1, 0, 0, 0));
  ASSERT_NE(m, nullptr);
  const Ref<Object> missile = m->ref();
  auto* homing = missile->get_component<MissileMovement>();
  homing->MyDestObj = target.ref();
  // Six frames cover about 6 of the 30 units, so the target disappears while the missile is still
  // in flight.
  step(6);
  world().destroy(target);
  step();
  const glm::vec3 stopped = missile->transform().position();
  EXPECT_GT(stopped.z, 0.f);
  seconds(homing->LostTargetLifetime - 0.1f);
  ASSERT_TRUE(missile);
  // Exact equality is intended: a missile that has lost its target must not drift at all while it
  // waits to be removed.
  EXPECT_EQ(missile->transform().position(), stopped);
  seconds(0.2f);
  EXPECT_FALSE(missile);
}

TEST_F(BattleItems, DroidKillIsCountedOnce) {
  open();
  struct Case {
    const char* name;
    bool dead_before;
    int strikes;
  };
  for (const Case& c :
       {Case{"alive", false, 1}, Case{"struck twice", false, 2}, Case{"already dead", true, 1}}) {
    SCOPED_TRACE(c.name);
    DroidHealth* droid = add_droid(c.name, {0, 0, 5});
    if (c.dead_before) {
      // Kills the droid and reports the death before the baseline is taken, so the later strike
      // has to add nothing.
      droid->OnDamage(DamageInfo(droid->health));
      droid->_char->CallDeath();
    }
    // Droids and deaths from earlier cases stay in the same world, so each case measures the
    // difference from this value.
    const int before = waves_->deaths;
    // Applies the hit directly, without a missile in flight. In the "struck twice" case the second
    // hit lands on a dead droid and must not be counted again.
    for (int i = 0; i < c.strikes; ++i) MissileMovement::strike(droid->object());
    EXPECT_EQ(waves_->deaths - before, c.dead_before ? 0 : 1);
    EXPECT_LE(droid->health, 0.f);
    EXPECT_TRUE(droid->_char->deathCounted);
  }
}

}  // namespace
}  // namespace zx
