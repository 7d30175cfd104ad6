// Aiming on a touch screen in the battle scene: the crosshair probe with automatic fire, the
// crosshair opening at every shot, and the radial zoom slider under real touches.

#include "enemies/CharacterDamage.h"
#include "enemies/DroidHealth.h"
#include "enemies/EnemyVehicleHealth.h"
#include "platform/input/input.h"
#include "platform/ui/rect_transform.h"
#include "player/CrossHairScale.h"
#include "player/MakeCrossHairRed.h"
#include "player/radial_slider_zoom.h"
#include "third_person_fixture.h"

namespace third_person {
namespace {

constexpr float kTargetBeyond = 8.f;  // metres in front of the robot

enum class Target { Soldier, DeadSoldier, Companion, VehiclePart, Droid, DeadDroid, Crate };

class AimAssistRange : public ThirdPerson {
 protected:
  // Something on the centre line of the screen, a little in front of the robot.
  zx::Object& place(Target what) {
    const glm::vec3 at = on_crosshair(camera_distance() + kTargetBeyond);
    switch (what) {
      case Target::Soldier:
      case Target::DeadSoldier:
      case Target::Companion: {
        // The torso, 1.25 above the feet, on the line.
        const zx::TemplateRef tpl{what == Target::Companion ? "companion" : "soldier"};
        zx::Object* s = world().scenes().instantiate(tpl, at - glm::vec3(0.f, 1.25f, 0.f),
                                                     glm::quat(0, 0, 1, 0));
        if (what == Target::DeadSoldier) {
          auto* health = s->get_component<CharacterDamage>();
          health->hitPoints = 0.f;
          health->dead = true;
        }
        return *s;
      }
      case Target::VehiclePart: {
        // The health sits on the vehicle, the collider on one of its parts.
        zx::Object& vehicle = world().create_object("Jeep");
        vehicle.transform().set_position(at);
        vehicle.add_component<EnemyVehicleHealth>();
        zx::Object& door = world().create_object("Door", &vehicle.transform());
        door.add_component<zx::BoxCollider>()->set_size({1.f, 1.f, 0.2f});
        return vehicle;
      }
      case Target::Droid:
      case Target::DeadDroid: {
        zx::Object& droid = add_box("Droid", at, {0.8f, 0.8f, 0.8f});
        droid.add_component<DroidHealth>()->health = what == Target::Droid ? 100.f : 0.f;
        return droid;
      }
      case Target::Crate:
        return add_box("Crate", at, {1.f, 1.f, 1.f});
    }
    return add_box("Crate", at, {1.f, 1.f, 1.f});
  }

  MakeCrossHairRed& aim() { return *player().object().get_component<MakeCrossHairRed>(); }
  zx::Object& crosshair() { return *world().find("HUD/InGame/GamePlay/CrossHair", true); }
  bool crosshair_is(const zx::Color& c) {
    for (zx::Image* image : crosshair().get_components_in_children<zx::Image>(true))
      if (!(image->color == c)) return false;
    return true;
  }
  int shots() {
    int n = 0;
    for (const auto& w : weapons().weaponOrder)
      if (auto* b = w ? w->get_component<WeaponBehavior>() : nullptr) n += b->shotsFired;
    return n;
  }
};

TEST_F(AimAssistRange, TheCrosshairTurnsRedOnEnemiesAndAutomaticFireShootsThem) {
  struct Case {
    const char* what;
    Target target;
    bool auto_fire;
    bool grenade;
    bool red;
    bool shoots;
  };
  const Case cases[] = {
      {"enemy soldier, automatic fire on", Target::Soldier, true, false, true, true},
      {"enemy soldier, automatic fire off", Target::Soldier, false, false, true, false},
      {"enemy soldier, grenade in hand", Target::Soldier, true, true, true, false},
      {"companion", Target::Companion, true, false, false, false},
      {"dead soldier", Target::DeadSoldier, true, false, false, false},
      {"part of a vehicle, its health on a parent", Target::VehiclePart, true, false, true, true},
      {"droid", Target::Droid, true, false, true, true},
      {"burnt-out droid", Target::DeadDroid, true, false, false, false},
      {"crate", Target::Crate, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The profile outlives each battle: the switch of the last case is put back on.
    open_range({.profile = [](zx::ProfileStore& p) { p.set_int("AutoShoot", 1); }});
    ASSERT_TRUE(aim().IsAutoShootAllowed);
    if (!c.auto_fire) tap("HUD/InGame/GamePlay/AutoShoot");
    ASSERT_EQ(aim().IsAutoShootAllowed, c.auto_fire);
    if (c.grenade) {
      weapons().SelectWeapon(3);
      step_seconds(1.f);
      ASSERT_TRUE(in_hand().IsGernade);
    }
    ASSERT_TRUE(crosshair_is(zx::Color::white()));
    const int before = shots();
    const int grenades = in_hand().bulletsLeft + in_hand().ammo;
    place(c.target);
    step(20);
    EXPECT_TRUE(crosshair_is(c.red ? zx::Color::red() : zx::Color::white()));
    EXPECT_FALSE(crosshair().get_component<zx::Image>()->enabled()) << "only its parts show";
    if (c.shoots)
      EXPECT_GT(shots(), before);
    else
      EXPECT_EQ(shots(), before);
    // An idle robot is left as it stands while the camera swings round it, unless it shoots.
    EXPECT_EQ(look().tpIdleCamRotate, !c.shoots);
    if (c.grenade) {
      EXPECT_EQ(in_hand().bulletsLeft + in_hand().ammo, grenades);
    }
  }
}

TEST_F(AimAssistRange, NoAutomaticFireWhilePausedDeadOrOnceTheBattleIsOver) {
  enum class Stop { TimeStill, PlayerDead, BattleOver };
  for (const Stop stop : {Stop::TimeStill, Stop::PlayerDead, Stop::BattleOver}) {
    SCOPED_TRACE(static_cast<int>(stop));
    open_range({.profile = [](zx::ProfileStore& p) { p.set_int("PlayerLives", 3); }});
    place(Target::Soldier);
    // Time stands still as behind the survival mission panel, which leaves the switch on.
    if (stop == Stop::TimeStill) world().time().set_time_scale(0.f);
    if (stop == Stop::PlayerDead) player().ApplyDamage(1e6f);
    if (stop == Stop::BattleOver) manager().GameEndedStopShooting = true;
    ASSERT_TRUE(aim().IsAutoShootAllowed);
    const int before = shots();
    step(20);
    EXPECT_TRUE(crosshair_is(zx::Color::red()));
    EXPECT_EQ(shots(), before);
  }
}

TEST_F(AimAssistRange, TheCrosshairOpensAtEveryShotAndEasesBack) {
  open_range();
  CrossHairScale& scale = *crosshair().get_component<CrossHairScale>();
  EXPECT_EQ(CrossHairScale::instance.get(), &scale);
  ASSERT_TRUE(near(crosshair().transform().local_scale(), glm::vec3(1.f)));
  const int before = shots();
  input().firePress = true;
  step();
  ASSERT_EQ(shots(), before + 1);
  EXPECT_TRUE(near(crosshair().transform().local_scale(), {1.5f, 1.5f, 1.f}, 1e-5f));
  step(6);
  // Each frame a sixth of the way back: 1 + 0.5 * (5/6)^6.
  EXPECT_NEAR(crosshair().transform().local_scale().x, 1.1674f, 1e-3f);
  EXPECT_NEAR(crosshair().transform().local_scale().z, 1.f, 1e-6f);
}

using ZoomSlider = ThirdPerson;

TEST_F(ZoomSlider, DraggingDownFillsTheArcAndTurnsTheKnobMeasuredFromTheFirstStart) {
  open_range();
  // A 2560 x 1440 screen puts the slider's centre 800 pixels up.
  set_screen(2560, 1440);
  step();
  zx::Object& widget = *world().find("HUD/InGame/GamePlay/ZoomSlider");
  auto& slider = *widget.get_component<radial_slider_zoom>();
  const zx::Rect r = widget.get_component<zx::RectTransform>()->screen_rect();
  ASSERT_TRUE(r.contains({r.center().x, 800.f}));
  zx::Image& bar = *slider._bar;
  zx::RectTransform& knob = *slider.button;
  const float x = r.center().x;
  zx::Input& in = *world().service<zx::Input>();

  in.touch_begin(3, x, 800.f);
  step();
  EXPECT_TRUE(slider.can_save_value);
  EXPECT_EQ(slider.slider_finger_id, 3);
  EXPECT_FLOAT_EQ(slider.start_pos_val, 800.f);
  in.touch_move(3, x, 400.f);
  step();
  EXPECT_FLOAT_EQ(slider._value, 50.f);
  EXPECT_NEAR(bar.fill_amount(), 0.2153f, 1e-4f);
  EXPECT_NEAR(zx::delta_angle(0.f, zx::to_euler(knob.transform().local_rotation()).z), -77.5f,
              1e-2f);
  // The knob is carried round the arc's centre too: clockwise from the top.
  EXPECT_GT(knob.anchored_position.x, 0.f);
  EXPECT_NEAR(glm::length(knob.anchored_position), 56.f, 1e-3f);
  // Above the start: reported, not shown.
  in.touch_move(3, x, 900.f);
  step();
  EXPECT_FLOAT_EQ(slider._value, -12.5f);
  EXPECT_NEAR(bar.fill_amount(), 0.2153f, 1e-4f);
  in.touch_end(3, x, 900.f);
  step();
  EXPECT_FALSE(slider.can_save_value);
  EXPECT_EQ(slider.slider_finger_id, -1);

  // A second drag starting elsewhere on the slider is still measured from 800.
  in.touch_begin(4, x, r.min.y + 5.f);
  step();
  in.touch_move(4, x, 600.f);
  step();
  EXPECT_FLOAT_EQ(slider.start_pos_val, 800.f);
  EXPECT_FLOAT_EQ(slider._value, 25.f);
  in.touch_end(4, x, 600.f);
  step();
}

TEST_F(ZoomSlider, ADragStartingAtTheBottomEdgeIsIgnored) {
  open_range();
  zx::Object& widget = *world().find("HUD/InGame/GamePlay/ZoomSlider");
  auto& slider = *widget.get_component<radial_slider_zoom>();
  const zx::Rect r = widget.get_component<zx::RectTransform>()->screen_rect();
  zx::Input& in = *world().service<zx::Input>();
  // A finger at the very bottom comes down first, then one on the slider: the first is the
  // one the slider follows, and its start height is nothing to measure from.
  in.touch_begin(1, 20.f, 0.f);
  in.touch_begin(2, r.center().x, r.center().y);
  step();
  ASSERT_TRUE(slider.can_save_value);
  ASSERT_EQ(slider.slider_finger_id, 1);
  in.touch_move(1, 20.f, -40.f);
  step();
  EXPECT_FALSE(slider.touch_start);
  EXPECT_FLOAT_EQ(slider._value, 0.f);
  EXPECT_EQ(slider._bar->fill_amount(), 0.f);
  in.touch_end(1, 20.f, -40.f);
  in.touch_end(2, r.center().x, r.center().y);
  step();
  // The next drag takes its start height then.
  in.touch_begin(5, r.center().x, r.center().y);
  step();
  in.touch_move(5, r.center().x, r.center().y * 0.5f);
  step();
  EXPECT_TRUE(slider.touch_start);
  EXPECT_FLOAT_EQ(slider._value, 50.f);
}

}  // namespace
}  // namespace third_person
