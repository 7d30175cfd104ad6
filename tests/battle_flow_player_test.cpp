// The player in scene "1" once the start button is pressed: the walking speed of each weapon
// and the orders given to a companion with the use action, and the ground check under it.

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "battle_flow_fixture.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_source.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "player/CameraControl.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControl.h"
#include "player/PlayerWeapons.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponBehavior.h"

namespace battle_flow {
namespace {

class BattleFlowPlayer : public BattleFlow {
 protected:
  FPSRigidBodyWalker& walker() { return *player().object().get_component<FPSRigidBodyWalker>(); }
  InputControl& input() { return *player().object().get_component<InputControl>(); }
  zx::Input& device() { return *world().service<zx::Input>(); }
  glm::vec3 flat(glm::vec3 v) { return {v.x, 0.f, v.z}; }

  // A press and release of a device button, as a key, a pad or an on-screen button gives it.
  void press(const char* button) {
    device().set_button(button, true);
    step();
    device().set_button(button, false);
    step();
  }
  // Turns the view with the look input until the crosshair is on `point`.
  void aim_at(glm::vec3 point) {
    const zx::Transform& view = player().CameraControlComponent->transform();
    auto* look = player().object().get_component_in_children<SmoothMouseLook>();
    ASSERT_NE(look, nullptr);
    for (int i = 0; i < 60; ++i) {
      const glm::vec3 d = point - view.position();
      const float yaw = glm::degrees(std::atan2(d.x, d.z));
      const float pitch = glm::degrees(std::atan2(d.y, glm::length(glm::vec2(d.x, d.z))));
      input().lookX = zx::delta_angle(look->rotationX, yaw) / SmoothMouseLook::sensitivityAmt;
      input().lookY = (pitch - look->rotationY) / SmoothMouseLook::sensitivityAmt;
      step();
    }
    ASSERT_GT(glm::dot(view.forward(), glm::normalize(point - view.position())), 0.9999f);
  }
  // Walks forward or back with the move stick until `there` holds, then lets the robot stop.
  template <class Done>
  void walk_until(float moveY, Done there) {
    input().moveY = moveY;
    for (int i = 0; i < 180 && !there(); ++i) step();
    input().moveY = 0.f;
    step_seconds(0.3f);
    ASSERT_TRUE(there());
  }
  // The companion lines the soldier has spoken since the last call (its steps and shots aside).
  std::vector<std::string> lines_of(const AI& soldier) {
    auto* audio = world().service<zx::Audio>();
    std::vector<std::string> out;
    for (const zx::PlayRecord& r : audio->plays())
      // Companions share a name: the line is told apart by where it was spoken.
      if (r.source == soldier.object().path() &&
          glm::distance(r.position, soldier.transform().position()) < 0.5f)
        for (const char* line : {"stay_", "follow_", "joke_"})
          if (r.clip.rfind(line, 0) == 0) out.push_back(r.clip);
    audio->clear_plays();
    return out;
  }
};

// The speed comes from the weapon in hand and the speed setting from the first frame of the
// battle: the robot is switched off behind the start panel, which drops the delayed adjustment
// that the weapon manager asked for while setting up.
TEST_F(BattleFlowPlayer, TheRobotWalksAtItsWeaponsSpeedFromTheFirstFrameAfterStart) {
  struct Case {
    int choice;  // "MyWeapon"; below 0: absent
    float sen;   // "PlayerSen"; below 0: absent
    const char* weapon;
    float speed;  // 19 x sen x (1 - weight / 100)
  };
  for (const Case& c : {Case{-1, -1, "Assault Rifle", 8.55f}, Case{2, -1, "Sniper Rifle", 7.6f},
                        Case{3, -1, "Rocket Launcher", 7.125f}, Case{4, -1, "Knife", 9.5f},
                        Case{1, 0.8f, "Assault Rifle", 13.68f},
                        Case{2, 0.8f, "Sniper Rifle", 12.16f}, Case{4, 1.f, "Knife", 19.f}}) {
    SCOPED_TRACE(std::string(c.weapon) + " sen " + std::to_string(c.sen));
    launch({.level = 2, .profile = [&](zx::ProfileStore& p) {
              if (c.choice >= 0) p.set_int("MyWeapon", c.choice);
              if (c.sen >= 0.f) p.set_float("PlayerSen", c.sen);
            }});
    press_start();
    step();
    ASSERT_TRUE(player().WeaponBehaviorComponent);
    EXPECT_EQ(player().WeaponBehaviorComponent->object().name(), c.weapon);
    EXPECT_NEAR(walker().walkSpeed, c.speed, 1e-4f);

    // The robot lands from its spawning height and gets up to speed before the measure.
    input().moveY = 1.f;
    step_seconds(0.6f);
    const glm::vec3 from = flat(player().transform().position());
    step_seconds(0.3f);
    const float walked = glm::distance(flat(player().transform().position()), from);
    EXPECT_NEAR(walked / 0.3f, c.speed, c.speed * 0.02f);
    input().moveY = 0.f;
  }
}

TEST_F(BattleFlowPlayer, ALaterWeaponSwitchStillChangesTheSpeedHalfASecondAfterIt) {
  launch({.level = 2});
  press_start();
  step();
  ASSERT_NEAR(walker().walkSpeed, 8.55f, 1e-4f);
  press("NextWeapon");
  EXPECT_EQ(player().WeaponBehaviorComponent->object().name(), "Sniper Rifle");
  step_seconds(0.4f);
  EXPECT_NEAR(walker().walkSpeed, 8.55f, 1e-4f);
  step_seconds(0.15f);
  EXPECT_NEAR(walker().walkSpeed, 7.6f, 1e-4f);
}

// The use action aimed at a companion within reach orders it to stay, and again to follow; a
// long run of quick orders makes it tell its joke.
TEST_F(BattleFlowPlayer, UseAimedAtACompanionOrdersItToStayThenFollowAndQuickOrdersBringTheJoke) {
  launch({.mode_num = 1});
  press_start();
  // Aimed in first person: the third-person camera looks down 25 degrees at most, too little
  // for the chest of a soldier at arm's length.
  player().CameraControlComponent->thirdPersonActive = false;
  // Nobody to fight: the companions' moves answer the orders alone.
  for (const auto& e : waves().EnemySpawned)
    if (e) world().destroy(*e);
  step_seconds(1.f);
  std::vector<AI*> team;
  for (CharacterDamage* c : world().find_objects_of_type<CharacterDamage>())
    if (c->IsCompanion) team.push_back(c->object().get_component<AI>());
  ASSERT_EQ(team.size(), 3u);
  // The one with nobody else behind the player's back as he backs away from it.
  const glm::vec3 me = flat(player().transform().position());
  auto crowded = [&](const AI* m) {
    float worst = -1.f;
    for (const AI* o : team)
      if (o != m)
        worst = std::max(worst, glm::dot(glm::normalize(me - flat(m->transform().position())),
                                         glm::normalize(flat(o->transform().position()) - me)));
    return worst;
  };
  AI* mate = *std::min_element(team.begin(), team.end(),
                               [&](AI* a, AI* b) { return crowded(a) < crowded(b); });
  ASSERT_TRUE(mate->followPlayer);
  auto chest = [&] { return mate->object().find_child("Torso")->transform().position(); };
  auto to_player = [&] {
    return glm::distance(flat(mate->transform().position()), flat(player().transform().position()));
  };
  auto orders = [&] {
    std::vector<float> out;
    for (const AI* m : team) out.push_back(m->commandedTime);
    return out;
  };
  ASSERT_LT(to_player(), player().useDistance);
  lines_of(*mate);

  ASSERT_NO_FATAL_FAILURE(aim_at(chest()));
  press("Use");
  EXPECT_FALSE(mate->followPlayer);
  const glm::vec3 post = mate->transform().position();
  EXPECT_EQ(mate->startPosition, post);
  const auto stay = lines_of(*mate);
  ASSERT_EQ(stay.size(), 1u);
  EXPECT_TRUE(stay[0] == "stay_1" || stay[0] == "stay_2") << stay[0];

  // Backing away: it keeps its post, and out of reach the use action orders nobody.
  ASSERT_NO_FATAL_FAILURE(walk_until(-1.f, [&] { return to_player() > 6.f; }));
  EXPECT_LT(glm::distance(mate->transform().position(), post), 0.5f) << "it stays";
  ASSERT_NO_FATAL_FAILURE(aim_at(chest()));
  const auto before_far = orders();
  press("Use");
  EXPECT_EQ(orders(), before_far);
  EXPECT_FALSE(mate->followPlayer);
  EXPECT_TRUE(lines_of(*mate).empty());

  ASSERT_NO_FATAL_FAILURE(walk_until(1.f, [&] { return to_player() < 2.f; }));
  ASSERT_NO_FATAL_FAILURE(aim_at(chest()));
  press("Use");
  EXPECT_TRUE(mate->followPlayer);
  const auto follow = lines_of(*mate);
  ASSERT_EQ(follow.size(), 1u);
  EXPECT_TRUE(follow[0] == "follow_1" || follow[0] == "follow_2") << follow[0];
  const glm::vec3 here = player().transform().position();
  ASSERT_NO_FATAL_FAILURE(walk_until(-1.f, [&] {
    return glm::distance(flat(player().transform().position()), flat(here)) > 6.f;
  }));
  step_seconds(4.f);
  EXPECT_GT(glm::distance(mate->transform().position(), post), 4.f);
  EXPECT_LT(to_player(), mate->pickNextDestDist + 0.5f) << "it follows";

  // The joke comes with the order after jokeActivate quick ones, each within half a second.
  ASSERT_NO_FATAL_FAILURE(aim_at(chest()));
  step_seconds(1.f);
  lines_of(*mate);
  const float before = mate->jokePlaying;
  for (int i = 0; i < mate->jokeActivate; ++i) press("Use");
  EXPECT_EQ(mate->jokePlaying, before);
  EXPECT_EQ(mate->jokeCount, mate->jokeActivate);
  press("Use");
  EXPECT_GT(mate->jokePlaying, before);
  EXPECT_EQ(mate->jokeCount, 0);
  const auto spoken = lines_of(*mate);
  ASSERT_FALSE(spoken.empty());
  EXPECT_TRUE(spoken.back() == "joke_1" || spoken.back() == "joke_2") << spoken.back();
}

// The ground check starts inside the robot's own capsule: its mask keeps every collider of
// the robot out of the test, and the robot still finds the ground it stands on.
TEST_F(BattleFlowPlayer, TheGroundCheckNeverTestsTheRobotsOwnColliders) {
  launch();
  press_start();
  step_seconds(1.f);
  EXPECT_TRUE(walker().grounded);
  const FPSRigidBodyWalker::GroundProbe g = walker().ground_probe();
  zx::LayerMask own = zx::LayerMask::nothing();
  for (zx::Collider* c : player().object().get_components_in_children<zx::Collider>(true)) {
    EXPECT_FALSE(g.mask.contains(c->object().layer())) << c->object().path();
    own.bits |= 1u << c->object().layer();
  }
  auto& physics = *world().service<zx::Physics>();
  auto tests_of = [&](zx::LayerMask mask) {
    const uint64_t before = physics.narrow_phase_tests();
    const auto hit = physics.sphere_cast(g.origin, g.radius, -zx::kUp, g.distance, mask,
                                         zx::QueryTriggers::Ignore);
    EXPECT_TRUE(hit);
    if (hit) {
      EXPECT_NE(&hit->collider->object(), &player().object());
    }
    return physics.narrow_phase_tests() - before;
  };
  // With its own layers let in, the same cast would test the capsule it starts in.
  zx::LayerMask with_own = g.mask;
  with_own.bits |= own.bits;
  EXPECT_LT(tests_of(g.mask), tests_of(with_own));
}

}  // namespace
}  // namespace battle_flow
