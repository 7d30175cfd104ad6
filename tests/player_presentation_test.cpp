// How the player is shown and equipped: the team-deathmatch loadout chooser, the robot's arms
// following the aim, the HUD's health bar, pain flash and clip display in the battle scene;
// the upgrade page's blips and the model switchers in the menu scene.

#include "platform/anim/skeleton.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "player/LodoutHandler.h"
#include "player/PainFade.h"
#include "player/RobotArms.h"
#include "player/SelectedGun.h"
#include "player/SelectedRobot.h"
#include "player/clip_size_controller.h"
#include "state/game_data.h"
#include "state/profile_keys.h"
#include "tests/menu_test_support.h"
#include "third_person_fixture.h"

namespace third_person {
namespace {

using Presentation = ThirdPerson;

TEST_F(Presentation, TheDeathmatchLoadoutKeepsTheRobotSafeForThreeSecondsThenEquipsTheChoice) {
  struct Case {
    const char* what;
    int tapped;  // -1: nothing tapped
    int stored;
    int weapon_choice;
  };
  for (const Case c : {Case{"no choice stored", -1, 0, 1}, Case{"button 2 tapped", 2, 2, 3}}) {
    SCOPED_TRACE(c.what);
    // The first case runs on a fresh profile; the second finds the first's choice stored.
    launch({.mode_num = 1});
    press_start();
    step();
    zx::Object& chooser = *world().find("HUD/InGame/LoadOut");
    LodoutHandler& handler = *chooser.get_component<LodoutHandler>();
    ASSERT_TRUE(chooser.active_in_scene());
    EXPECT_FALSE(handler.PlayerCanGetDamage);
    EXPECT_EQ(profile().get_int(keys::kSelectedLoadOut, -1), 0);
    if (c.tapped >= 0) tap("HUD/InGame/LoadOut/Button" + std::to_string(c.tapped));
    EXPECT_EQ(profile().get_int(keys::kSelectedLoadOut, -1), c.stored);
    for (int i = 0; i < 3; ++i) {
      const std::string n = std::to_string(i);
      EXPECT_EQ(world().find("HUD/InGame/LoadOut/Panel" + n, true)->active_self(), i == c.stored);
      EXPECT_EQ(world().find("HUD/InGame/GamePlay/LoadOutWeapon/Weapon" + n, true)->active_self(),
                i == c.stored);
      // The chosen button wears the larger, brighter face.
      const auto* face = world().find("HUD/InGame/LoadOut/Button" + n)->get_component<zx::Image>();
      EXPECT_EQ(face->sprite.name, i == c.stored ? "loadout_selected" : "loadout_deselected");
      EXPECT_EQ(face->object().get_component<zx::RectTransform>()->size_delta,
                i == c.stored ? glm::vec2(170, 96) : glm::vec2(150, 84));
    }
    const float full = player().hitPoints;
    player().ApplyDamage(40.f);
    EXPECT_EQ(player().hitPoints, full) << "safe while choosing";
    step_seconds(2.9f);
    player().ApplyDamage(40.f);
    EXPECT_EQ(player().hitPoints, full);
    EXPECT_TRUE(chooser.active_self());
    step_seconds(0.2f);
    EXPECT_FALSE(chooser.active_self());
    EXPECT_TRUE(handler.PlayerCanGetDamage);
    EXPECT_EQ(profile().get_int(keys::kMyWeapon, -1), c.weapon_choice);
    const int index = weapons().WeaponOrderNumber.at(c.weapon_choice);
    EXPECT_EQ(weapons().currentWeapon, index);
    const float before = player().hitPoints;
    player().ApplyDamage(40.f);
    EXPECT_LT(player().hitPoints, before);
  }
}

TEST_F(Presentation, AStoredLoadoutOutsideTheChooserIsClampedAndAChooserClosedEarlyLeavesNoShield) {
  launch({.mode_num = 1,
          .profile = [](zx::ProfileStore& p) { p.set_int(keys::kSelectedLoadOut, 7); }});
  press_start();
  step();
  LodoutHandler& handler = *world().find("HUD/InGame/LoadOut")->get_component<LodoutHandler>();
  EXPECT_EQ(profile().get_int(keys::kSelectedLoadOut, -1), 2);
  EXPECT_TRUE(world().find("HUD/InGame/LoadOut/Panel2")->active_self());
  size_t logged = 0;
  for (const auto& l : world().log().lines())
    logged += l.text.find("loadout 7 is not one of this chooser's") != std::string::npos;
  EXPECT_EQ(logged, 1u);
  // Hidden before its time with the rest of the HUD, the chooser takes its shield with it.
  world().find("HUD/InGame")->set_active(false);
  EXPECT_TRUE(handler.PlayerCanGetDamage);
}

TEST_F(Presentation, TheRobotIsTheBodyOfThePlayerAndItsArmsPitchWithTheAim) {
  open_range();
  zx::Object& robot = *world().find("Player/FPS Player/Body/Robot Guardian");
  EXPECT_EQ(robot.layer(), 9);
  zx::Object& arms = *robot.find_child("Arms");
  zx::Object* model = robot.find_child("Model");
  ASSERT_NE(model, nullptr);
  zx::Skeleton* skeleton = model->get_component<zx::Skeleton>();
  ASSERT_NE(skeleton, nullptr);
  // The gun arm's pitch in the robot's own space: shoulder to hand, degrees down.
  auto arm_pitch = [&] {
    const glm::vec3 d = robot.transform().inverse_transform_direction(
        skeleton->bone_position(skeleton->bone("Hand_R")) -
        skeleton->bone_position(skeleton->bone("UpperArm_R")));
    return glm::degrees(std::atan2(-d.y, d.z));
  };
  step();
  const float level = arm_pitch();
  input().moveY = 1.f;  // moving: the rig carries the aim
  for (int i = 0; i < 40; ++i) {
    input().lookY = 0.5f;
    step();
  }
  step_seconds(0.5f);
  const float rig_pitch = zx::to_euler(rig().rotation()).x;
  ASSERT_GT(std::abs(zx::delta_angle(0.f, rig_pitch)), 5.f);
  EXPECT_NEAR(zx::delta_angle(zx::to_euler(arms.transform().local_rotation()).x, rig_pitch), 0.f,
              0.01f);
  // The arms turn with the body, not against it.
  EXPECT_NEAR(zx::to_euler(arms.transform().local_rotation()).y, 0.f, 0.01f);
  // The model's gun arm goes with the aim, give or take the walk's swing.
  EXPECT_NEAR(arm_pitch() - level, zx::delta_angle(0.f, rig_pitch), 6.f);
}

TEST_F(Presentation, HealthBarPainFlashAndClipDisplayOfTheBattleHud) {
  launch();
  game_data::Instance(world()).ist_clip_size = 2;
  press_start();
  step();
  // The developer test's message.
  world().find("HUD/InGame/GamePlay/HealthBack")->send_message("change_health", 25);
  const zx::Transform& fill = world().find("HUD/InGame/GamePlay/HealthBack/HealthBar")->transform();
  EXPECT_TRUE(near(fill.local_scale(), {0.25f, 1.f, 1.f}, 1e-6f));
  EXPECT_TRUE(near(fill.local_position(), {-1.125f, 0.f, 0.f}, 1e-6f));
  // The fill shrinks towards the bar's left end.
  const zx::Rect back = world()
                            .find("HUD/InGame/GamePlay/HealthBack")
                            ->get_component<zx::RectTransform>()
                            ->screen_rect();
  const zx::Rect bar = fill.object().get_component<zx::RectTransform>()->screen_rect();
  EXPECT_NEAR(bar.min.x, back.min.x + 3.f, 0.5f);
  EXPECT_NEAR(bar.size().x, (back.size().x - 6.f) * 0.25f, 0.5f);

  const zx::Image& pain = *world().find("HUD/InGame/PainFlash")->get_component<zx::Image>();
  EXPECT_EQ(pain.color.a, 0.f);
  player().ApplyDamage(10.f);
  EXPECT_FLOAT_EQ(pain.color.a, 0.75f);
  EXPECT_TRUE(pain.sprite.name == "pain_vignette_1" || pain.sprite.name == "pain_vignette_2");
  step_seconds(1.f);
  EXPECT_EQ(pain.color.a, 0.f);

  auto shown = [&](const char* part) {
    return world()
        .find(std::string("HUD/InGame/GamePlay/ClipDisplay/") + part, true)
        ->active_self();
  };
  EXPECT_TRUE(shown("Bullet1"));
  EXPECT_TRUE(shown("Bullet2"));
  EXPECT_FALSE(shown("Bullet3"));
  EXPECT_FALSE(shown("Fired"));
  world().find("HUD/InGame/GamePlay/ClipDisplay")->send_message("set_bullet_active", 1);
  EXPECT_TRUE(shown("Fired"));
  EXPECT_TRUE(shown("Bullet1"));
  EXPECT_FALSE(shown("Bullet2"));
  EXPECT_TRUE(shown("Caption")) << "element 0 is left alone";
  // Levels from the Profile beyond the display, either way, show what there is.
  for (const auto& [level, count] : {std::pair{99, 3}, std::pair{-5, 0}}) {
    world().find("HUD/InGame/GamePlay/ClipDisplay")->send_message("set_bullet_active", level);
    for (int k = 1; k <= 3; ++k)
      EXPECT_EQ(shown(("Bullet" + std::to_string(k)).c_str()), k <= count) << level << " " << k;
  }
}

// The menu scene, for the upgrade page's parts and the model switchers.
class MenuParts : public battle_flow::BattleFlow {
 protected:
  void open_menu(const std::function<void(zx::ProfileStore&)>& profile = nullptr) {
    zx::test::open_menu_scene(engine_, dir_ / "menu.db",
                              {.language = 0, .prepare = profile, .frames = 1});
  }
  zx::Object& add_to_canvas(const char* tpl) {
    zx::Object* o =
        world().scenes().instantiate(zx::TemplateRef{tpl}, &world().find("Canvas")->transform());
    EXPECT_NE(o, nullptr) << tpl;
    return *o;
  }
};

TEST_F(MenuParts, UpgradeBlipsShowTheClipSizeLevelAndTheNextPrice) {
  struct Case {
    int level;  // -1: no key stored yet
    int blips;
    bool button;
    const char* price;
  };
  for (const Case c : {Case{-1, 1, true, "1500"}, Case{2, 2, true, "3000"}, Case{3, 3, false, ""},
                       Case{-4, 0, false, ""}}) {
    SCOPED_TRACE(c.level);
    // The first case runs on a fresh profile.
    open_menu([&](zx::ProfileStore& p) {
      if (c.level != -1) p.set_int("weapon_1_clipsize", c.level);
    });
    zx::Object& page = add_to_canvas("clip_size_upgrade");
    EXPECT_EQ(profile().get_int("weapon_1_clipsize", 99), c.level == -1 ? 1 : c.level);
    EXPECT_EQ(page.get_component<clip_size_controller>()->weapon_name, "1");
    for (int k = 1; k <= 3; ++k)
      EXPECT_EQ(page.find_child("Blips/Blip" + std::to_string(k))->active_self(), k <= c.blips)
          << k;
    EXPECT_TRUE(page.find_child("Blips/Track")->active_self());
    EXPECT_EQ(page.find_child("Upgrade")->active_self(), c.button);
    EXPECT_EQ(page.find_child("Upgrade/Price")->get_component<zx::Text>()->text, c.price);
  }
}

TEST_F(MenuParts, ModelSwitchersShowTheEquippedRobotAndItsGun) {
  open_menu([](zx::ProfileStore& p) { p.set_int(keys::kThirdPersonCharacters, 2); });
  zx::Object& stand = world().create_object("Stand");
  auto* robots = stand.add_component<SelectedRobot>();
  zx::Object& rack = world().create_object("Rack");
  std::vector<zx::Object*> models, guns;
  for (int i = 0; i < 3; ++i) {
    models.push_back(&world().create_object("Robot " + std::to_string(i), &stand.transform()));
    guns.push_back(&world().create_object("Gun " + std::to_string(i), &rack.transform()));
    robots->robots.push_back(models.back()->ref());
  }
  rack.set_active(false);
  auto* gun = rack.add_component<SelectedGun>();
  for (zx::Object* g : guns) gun->Guns.push_back(g->ref());
  rack.set_active(true);
  step();
  EXPECT_EQ(robots->Mynum, 2);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(models[i]->active_self(), i == 2) << i;
    EXPECT_EQ(guns[i]->active_self(), i == 2) << i;
  }
  // A number beyond the lists shows none of them.
  profile().set_int(keys::kThirdPersonCharacters, 5);
  step();
  gun->SetGun();
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(models[i]->active_self()) << i;
    EXPECT_FALSE(guns[i]->active_self()) << i;
  }
}

// The menu's camera has no rig above it: a robot model shown there keeps its arms still.
TEST_F(MenuParts, RobotArmsWithoutACameraRigStayAsTheyAre) {
  open_menu();
  ASSERT_NE(zx::Camera::main(world()), nullptr);
  ASSERT_EQ(zx::Camera::main(world())->transform().parent(), nullptr);
  zx::Object& robot = *world().scenes().instantiate(zx::TemplateRef{"robot_scout"});
  zx::Object& arms = *robot.find_child("Arms");
  arms.transform().set_local_rotation(zx::from_euler({12.f, 0.f, 0.f}));
  zx::Camera::main(world())->transform().set_rotation(zx::from_euler({30.f, 40.f, 0.f}));
  step(3);
  EXPECT_FALSE(arms.get_component<RobotArms>()->target);
  EXPECT_NEAR(zx::to_euler(arms.transform().local_rotation()).x, 12.f, 1e-3f);
}

}  // namespace
}  // namespace third_person
