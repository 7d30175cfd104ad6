// The fair bot in the real battle scene: it fires only at what its camera shows. One soldier
// of level 1's first wave is kept (the others sent away) and held still; it is walled in where
// the bot could see it, then let out; or it keeps behind the bot until it fires a shot.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "app/autoplay.h"
#include "app/engine.h"
#include "app/registration.h"
#include "enemies/AI.h"
#include "enemies/CharacterDamage.h"
#include "enemies/NPCAttack.h"
#include "enemies/NPCRegistry.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_service.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/profile_store.h"
#include "player/FPSPlayer.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"
#include "tests/game_test_support.h"

namespace zx {
namespace {

constexpr float kChest = 1.25f;
constexpr long long kFrames = 60LL * 60 * 3;
// The player's body and lean collider: the camera looks past them.
constexpr LayerMask kPastThePlayer{~((1u << 11) | (1u << 20))};

bool part_of(const Object& part, const Object& whole) {
  for (const Transform* t = &part.transform(); t; t = t->parent())
    if (&t->object() == &whole) return true;
  return false;
}

glm::vec3 flat(glm::vec3 v) {
  v.y = 0.f;
  return glm::length(v) > 1e-4f ? glm::normalize(v) : glm::vec3(0.f, 0.f, 1.f);
}

class FairBot : public ::testing::Test {
 protected:
  void SetUp() override { register_all_components(); }
  void TearDown() override {
    engine_.reset();
    test::reset_game_session();
  }

  World& world() { return engine_->world(); }

  // A fresh launch on level 1, on to the fight with one soldier left, held still.
  AI* fight_one_soldier(AutoplaySkill skill, AutoplayMode mode = AutoplayMode::Campaign) {
    engine_.reset();
    test::reset_game_session();
    EngineOptions o;
    o.profile_path = dir_ / ("profile_" + std::string(autoplay_skill_name(skill)) + ".db");
    o.seed = 1;
    engine_ = std::make_unique<Engine>(o);
    if (!engine_->scenes().load_now("startup")) return nullptr;
    // Automatic fire off: every shot is the bot's own pull of the trigger.
    engine_->profile().set_int("AutoShoot", 0);
    AutoplaySettings s;
    s.skill = skill;
    s.mode = mode;
    bot_ = &install_autoplay(world(), engine_->profile(), s);
    for (long long f = 0; f < kFrames; ++f) {
      engine_->step();
      if (bot_->stage() != Autoplay::Stage::Fight) continue;
      const NPCRegistry* registry = world().find_object_of_type<NPCRegistry>();
      if (!registry) continue;
      AI* kept = nullptr;
      for (const Ref<AI>& ref : registry->Npcs) {
        AI* ai = ref.get();
        if (!ai || !ai->object().active_in_scene() || !NPCRegistry::IsHostile(ai->factionNum, 1))
          continue;
        if (kept)
          ai->object().set_active(false);
        else
          kept = ai;
      }
      if (!kept) continue;
      kept->set_enabled(false);
      kept->stop_all_routines();
      if (NPCAttack* gun = kept->NPCAttackComponent.get()) {
        gun->set_enabled(false);
        gun->stop_all_routines();
      }
      if (NavMeshAgent* agent = kept->agent.get()) agent->set_enabled(false);
      return kept;
    }
    return nullptr;
  }

  Object& camera() { return *world().find_with_tag("MainCamera"); }
  glm::vec3 player_at() { return FPSPlayer::instance->transform().position(); }

  // What the camera shows of the soldier: the first thing a ray meets on the way to its chest.
  bool in_line_of_sight(const AI& soldier) {
    const glm::vec3 from = camera().transform().position();
    const glm::vec3 to = soldier.transform().position() + glm::vec3(0.f, kChest, 0.f) - from;
    const float d = glm::length(to);
    const auto hit = world().service<Physics>()->raycast(from, to / d, d + 0.5f, kPastThePlayer,
                                                         QueryTriggers::Ignore);
    return hit && hit->collider && part_of(hit->collider->object(), soldier.object());
  }

  int shots() {
    int n = 0;
    const PlayerWeapons* weapons = FPSPlayer::instance->PlayerWeaponsComponent.get();
    for (int i = 0; i < static_cast<int>(weapons->weaponOrder.size()); ++i)
      if (const WeaponBehavior* w = weapons->weapon_at(i)) n += w->shotsFired;
    return n;
  }

  // Degrees between the crosshair and the soldier's chest.
  float aim_off(const AI& soldier) {
    const WeaponBehavior* w =
        FPSPlayer::instance->PlayerWeaponsComponent->CurrentWeaponBehaviorComponent.get();
    const glm::vec3 origin = w->AimOrigin();
    const glm::vec3 to =
        glm::normalize(soldier.transform().position() + glm::vec3(0.f, kChest, 0.f) - origin);
    return glm::degrees(
        std::acos(std::clamp(glm::dot(to, glm::normalize(w->AimDirection())), -1.f, 1.f)));
  }

  // Nothing but soldiers between the camera and the chest of one standing at `feet`.
  bool open_line(const glm::vec3& feet) {
    const glm::vec3 from = camera().transform().position();
    const glm::vec3 to = feet + glm::vec3(0.f, kChest, 0.f) - from;
    const LayerMask scenery{kPastThePlayer.bits & ~(1u << 13)};
    return !world().service<Physics>()->raycast(from, glm::normalize(to), glm::length(to), scenery,
                                                QueryTriggers::Ignore);
  }

  // A spot on the ground ahead of the camera, from `near` metres on, that it sees.
  std::optional<glm::vec3> open_spot_ahead(AI& soldier, float near) {
    const glm::vec3 ahead = flat(camera().transform().forward());
    auto* nav = world().service<NavService>();
    for (float d = near; d <= near + 10.f; d += 1.f) {
      const auto on = nav->sample_position(player_at() + ahead * d, 1.5f);
      if (!on || !open_line(*on)) continue;
      soldier.transform().set_position(*on);
      return *on;
    }
    return std::nullopt;
  }

  // Four walls and a roof round a spot.
  void wall_in(const glm::vec3& at) {
    struct Panel {
      glm::vec3 offset, size;
    };
    for (const Panel& p :
         {Panel{{1.6f, 2.f, 0.f}, {0.3f, 4.4f, 3.5f}}, Panel{{-1.6f, 2.f, 0.f}, {0.3f, 4.4f, 3.5f}},
          Panel{{0.f, 2.f, 1.6f}, {3.5f, 4.4f, 0.3f}}, Panel{{0.f, 2.f, -1.6f}, {3.5f, 4.4f, 0.3f}},
          Panel{{0.f, 4.3f, 0.f}, {3.5f, 0.3f, 3.5f}}}) {
      Object& wall = world().create_object("Test wall");
      wall.transform().set_position(at + p.offset);
      wall.add_component<BoxCollider>()->set_size(p.size);
      walls_.push_back(wall.ref());
    }
  }
  void take_walls_down() {
    for (const Ref<Object>& w : walls_)
      if (Object* o = w.get()) world().destroy(*o);
    walls_.clear();
    engine_->step();
  }

  test::TempFolder dir_{"autoplay_fair_"};
  std::unique_ptr<Engine> engine_;
  Autoplay* bot_ = nullptr;
  std::vector<Ref<Object>> walls_;
};

// Walled in 10 m or more ahead, in plain range, the soldier draws no shot from a fair bot, nor
// its aim; let out, it is fired at, no sooner than the skill's reaction, and hit. The perfect
// bot, which reads where enemies are, is the contrast: its aim finds the hidden soldier.
TEST_F(FairBot, ASoldierBehindAWallIsNeverFiredAtAndOnceInViewItIs) {
  for (AutoplaySkill skill : {AutoplaySkill::novice, AutoplaySkill::average, AutoplaySkill::expert,
                              AutoplaySkill::perfect}) {
    const std::string name = autoplay_skill_name(skill);
    AI* soldier = fight_one_soldier(skill);
    ASSERT_NE(soldier, nullptr) << name;
    const auto spot = open_spot_ahead(*soldier, 10.f);
    ASSERT_TRUE(spot) << name << ": no open ground ahead of the camera";
    wall_in(*spot);
    engine_->step();
    const int before = shots();
    // Frames in a row the crosshair stayed within 3 degrees of the soldier: a look round may
    // sweep past it, an aim that knows where it is stays.
    int on_it = 0, longest_on_it = 0;
    int seen_frames = 0;
    for (int f = 0; f < 60 * 5; ++f) {
      engine_->step();
      if (in_line_of_sight(*soldier)) ++seen_frames;
      on_it = aim_off(*soldier) < 3.f ? on_it + 1 : 0;
      longest_on_it = std::max(longest_on_it, on_it);
    }
    ASSERT_EQ(seen_frames, 0) << name << ": the walls do not hide the soldier";
    if (skill == AutoplaySkill::perfect) {
      // It walks up to the walls, which the navigation mesh does not know of, and may end up
      // looking from inside one: only its aim is the contrast here.
      EXPECT_GT(longest_on_it, 60) << "the all-seeing bot aims at the soldier through the walls";
      continue;
    }
    EXPECT_EQ(shots(), before) << name << " fired at a soldier it cannot see";
    EXPECT_LT(longest_on_it, 15) << name << " kept its aim on a soldier it cannot see";

    take_walls_down();
    ASSERT_TRUE(open_spot_ahead(*soldier, 8.f)) << name;
    const double shown_at = world().time().time();
    const int hidden_shots = shots();
    double first_shot_at = -1.0;
    const CharacterDamage* health = soldier->CharacterDamageComponent.get();
    const float full = health->hitPoints;
    for (int f = 0; f < 60 * 8 && health->hitPoints >= full; ++f) {
      engine_->step();
      if (first_shot_at < 0.0 && shots() > hidden_shots) first_shot_at = world().time().time();
    }
    ASSERT_GE(first_shot_at, 0.0) << name << " never fired at the soldier in plain view";
    EXPECT_GE(first_shot_at - shown_at + 1.0 / 60, autoplay_skill_figures(skill).reaction)
        << name << " fired before it could have reacted";
    EXPECT_LT(health->hitPoints, full) << name << " never hit the soldier in plain view";
  }
}

// A soldier that keeps behind the bot is not seen; its shot is heard, and the bot turns to it
// and fires.
TEST_F(FairBot, ASoldierBehindTheBotIsNotSeenUntilItIsHeard) {
  for (AutoplaySkill skill :
       {AutoplaySkill::novice, AutoplaySkill::average, AutoplaySkill::expert}) {
    const std::string name = autoplay_skill_name(skill);
    AI* soldier = fight_one_soldier(skill);
    ASSERT_NE(soldier, nullptr) << name;
    const int before = shots();
    for (int f = 0; f < 60 * 3; ++f) {
      // Out of the view, where nothing stands between it and the camera: straight behind, or
      // a little to either side when the bot's walk has brought a wall there.
      const glm::vec3 back = flat(-camera().transform().forward());
      bool placed = false;
      for (float turn : {0.f, 30.f, -30.f}) {
        const float a = glm::radians(turn);
        const glm::vec3 behind(back.x * std::cos(a) + back.z * std::sin(a), 0.f,
                               -back.x * std::sin(a) + back.z * std::cos(a));
        for (float d : {7.f, 5.f, 9.f, 4.f}) {
          if (!placed && open_line(player_at() + behind * d)) {
            soldier->transform().set_position(player_at() + behind * d);
            placed = true;
          }
        }
      }
      engine_->step();
    }
    EXPECT_EQ(shots(), before) << name << " fired at a soldier behind it";
    ASSERT_TRUE(in_line_of_sight(*soldier)) << name << ": something stands between them";

    soldier->NPCAttackComponent->FireOneShot();
    int fired_at = -1;
    for (int f = 0; f < 60 * 5 && fired_at < 0; ++f) {
      engine_->step();
      if (shots() > before) fired_at = f;
    }
    EXPECT_GE(fired_at, 0) << name << " never turned to the shot it heard";
    EXPECT_LT(aim_off(*soldier), 20.f) << name;
  }
}

// The report's deaths and hit points lost, from the robot's own counts: in survival a destroyed
// robot is back at full health within the same hit, and still counts.
TEST_F(FairBot, DeathsAndDamageTakenAreCountedInEveryMode) {
  for (AutoplayMode mode : {AutoplayMode::Campaign, AutoplayMode::Survival}) {
    const std::string name = autoplay_mode_name(mode);
    ASSERT_NE(fight_one_soldier(AutoplaySkill::average, mode), nullptr) << name;
    FPSPlayer& me = *FPSPlayer::instance;
    const float full = me.hitPoints;
    me.ApplyDamage(10.f);
    const float lost = full - me.hitPoints;
    ASSERT_GT(lost, 0.f) << name;
    engine_->step();
    EXPECT_NEAR(bot_->report().damage_taken, lost, 1e-3) << name;
    EXPECT_EQ(bot_->report().deaths, 0) << name;
    const float left = me.hitPoints;
    me.ApplyDamage(100000.f);
    for (int f = 0; f < 3; ++f) engine_->step();
    const AutoplayReport r = bot_->report();
    EXPECT_EQ(r.deaths, 1) << name;
    EXPECT_NEAR(r.damage_taken, lost + left, 1e-3) << name;
    EXPECT_NE(r.text().find("\ndeaths: 1\n"), std::string::npos) << r.text();
  }
}

// The hand steadies while it holds: the error starts at the skill's figure and shrinks towards
// its floor, faster for the better skills.
TEST(AutoplaySkills, AimErrorShrinksWhileHeldAndBetterSkillsAimBetter) {
  float last_start = 1e9f, last_settled = 1e9f;
  for (AutoplaySkill skill :
       {AutoplaySkill::novice, AutoplaySkill::average, AutoplaySkill::expert}) {
    const AutoplaySkillFigures& k = autoplay_skill_figures(skill);
    const std::string name = autoplay_skill_name(skill);
    EXPECT_FLOAT_EQ(autoplay_aim_error(k, 0.0), k.aim_error) << name;
    float previous = autoplay_aim_error(k, 0.0);
    for (double held : {0.1, 0.3, 0.6, 1.0, 2.0}) {
      const float e = autoplay_aim_error(k, held);
      EXPECT_LT(e, previous) << name << " at " << held << " s";
      EXPECT_GE(e, k.aim_error_floor) << name;
      previous = e;
    }
    EXPECT_NEAR(autoplay_aim_error(k, 60.0), k.aim_error_floor, 1e-3) << name;
    EXPECT_LT(k.aim_error, last_start) << name;
    EXPECT_LT(autoplay_aim_error(k, 1.0), last_settled) << name;
    EXPECT_TRUE(k.plays_fair) << name;
    last_start = k.aim_error;
    last_settled = autoplay_aim_error(k, 1.0);
  }
  EXPECT_FALSE(autoplay_skill_figures(AutoplaySkill::perfect).plays_fair);
}

}  // namespace
}  // namespace zx
