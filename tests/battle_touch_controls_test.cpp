// The battle HUD's on-screen controls in scene "1": fingers put down, dragged and lifted at
// screen pixels through the Input service and the UI event system, and what the robot does.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "battle_flow_fixture.h"
#include "platform/core/math.h"
#include "platform/input/input.h"
#include "platform/input/joystick.h"
#include "platform/input/touch_button.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "player/CameraControl.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/HeldWeaponModel.h"
#include "player/InputControl.h"
#include "player/PlayerWeapons.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponBehavior.h"

namespace battle_flow {
namespace {

// Rides on the player object after its input state and remembers every control the player
// was given since it was last cleared.
class InputSeen : public zx::Component {
  ZX_COMPONENT(InputSeen)
 public:
  std::set<std::string> seen;
  void update() override {
    const InputControl* in = object().get_component<InputControl>();
    if (!in) return;
    const std::pair<const char*, bool> flags[] = {{"fire", in->fireHold},
                                                  {"jump", in->jumpPress},
                                                  {"crouch", in->crouchPress},
                                                  {"reload", in->reloadPress},
                                                  {"next", in->selectNextPress},
                                                  {"grenade", in->grenadeHold},
                                                  {"melee", in->meleePress},
                                                  {"use", in->usePress},
                                                  {"zoom", in->zoomHold},
                                                  {"look", in->lookX != 0.f || in->lookY != 0.f},
                                                  {"move", in->moveX != 0.f || in->moveY != 0.f}};
    for (const auto& [name, on] : flags)
      if (on) seen.insert(name);
  }
};

void InputSeen::describe(zx::Describe<InputSeen>&) {}

constexpr const char* kControls = "HUD/InGame/Controls/";

class TouchControls : public BattleFlow {
 protected:
  // A started campaign battle with the probe on the player.
  void start(const std::function<void(zx::ProfileStore&)>& profile_setup = nullptr) {
    Launch l;
    l.profile = profile_setup;
    launch(l);
    press_start();
    step(3);
    seen_ = player().object().add_component<InputSeen>();
  }

  zx::Input& input() { return *world().service<zx::Input>(); }
  zx::Object& at(const std::string& path) {
    zx::Object* o = world().find(path, true);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  glm::vec2 centre(const std::string& path) {
    return zx::ui_space_of(at(path)).screen_rect().center();
  }
  // A finger going down, travelling in `steps` even moves, and lifting where it ended.
  void drag(int finger, glm::vec2 from, glm::vec2 travel, int steps = 6) {
    input().touch_begin(finger, from.x, from.y);
    step();
    for (int i = 1; i <= steps; ++i) {
      const glm::vec2 p = from + travel * (static_cast<float>(i) / steps);
      input().touch_move(finger, p.x, p.y);
      step();
    }
    input().touch_end(finger, from.x + travel.x, from.y + travel.y);
    step(3);
  }
  void tap_at(int finger, glm::vec2 p) { drag(finger, p, glm::vec2(0.f), 0); }
  void touch_tap(const std::string& path) { tap_at(7, centre(path)); }

  WeaponBehavior* weapon() {
    return player().PlayerWeaponsComponent->CurrentWeaponBehaviorComponent.get();
  }
  FPSRigidBodyWalker& walker() { return *player().object().get_component<FPSRigidBodyWalker>(); }
  SmoothMouseLook& look() {
    return *player().object().get_component_in_children<SmoothMouseLook>(true);
  }
  bool seen(const char* what) { return seen_->seen.count(what) > 0; }

  InputSeen* seen_ = nullptr;
};

float heading(const glm::vec3& forward) {
  return glm::degrees(std::atan2(forward.x, forward.z));
}

TEST_F(TouchControls, TheStickMovesTheRobotWhereItIsPushedAndStopsWhenLetGo) {
  struct Case {
    const char* name;
    glm::vec2 push;  // pixels from the stick's centre
    float forward, right;
  };
  const Case cases[] = {{"up: forward", {0, 80}, 1, 0},
                        {"right: sideways", {80, 0}, 0, 1},
                        {"down: back", {0, -80}, -1, 0},
                        {"left: sideways", {-80, 0}, 0, -1}};
  start();
  const glm::vec2 stick = centre(std::string(kControls) + "JoyStick");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const zx::Transform& t = player().transform();
    const glm::vec3 from = t.position(), fwd = t.forward(), right = t.right();
    input().touch_begin(1, stick.x, stick.y);
    step();
    input().touch_move(1, stick.x + c.push.x * 0.5f, stick.y + c.push.y * 0.5f);
    step();
    input().touch_move(1, stick.x + c.push.x, stick.y + c.push.y);
    step_seconds(0.6f);
    const glm::vec3 moved = t.position() - from;
    EXPECT_GT(glm::dot(moved, fwd) * c.forward + glm::dot(moved, right) * c.right, 1.f);
    EXPECT_LT(std::abs(glm::dot(moved, c.forward != 0 ? right : fwd)), 0.3f);
    EXPECT_TRUE(
        world().find(std::string(kControls) + "JoyStick")->get_component<zx::Joystick>()->held());

    input().touch_end(1, stick.x + c.push.x, stick.y + c.push.y);
    step_seconds(0.3f);
    const glm::vec3 stopped = t.position();
    step_seconds(0.5f);
    EXPECT_LT(glm::length(t.position() - stopped), 0.1f) << "still moving after the lift";
  }
}

// The view turns; a robot standing idle is left as it stands while the third-person camera
// swings round it (it turns to the view once it moves or fires).
TEST_F(TouchControls, DraggingOnTheRightHalfTurnsTheViewAndTheLeftHalfDoesNot) {
  struct Case {
    const char* name;
    glm::vec2 from, travel;
    float yaw, pitch;  // degrees: 0.15 look units a pixel, 2 degrees a unit
  };
  const Case cases[] = {
      {"right half, to the right", {760, 400}, {100, 0}, 30, 0},
      {"right half, to the left", {760, 400}, {-60, 0}, -18, 0},
      {"right half, upward", {760, 300}, {0, 50}, 0, 15},
      {"left half, off the stick", {400, 500}, {100, 40}, 0, 0},
  };
  start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const zx::Transform& view = player().CameraControlComponent->transform();
    const glm::vec3 before = view.forward();
    const glm::vec3 right = view.right();
    const float pitch = look().rotationY;
    drag(2, c.from, c.travel);
    step_seconds(0.5f);  // the look smooths toward what it was asked
    const glm::vec3 after = view.forward();
    EXPECT_NEAR(zx::delta_angle(heading(before), heading(after)), c.yaw, 0.5f);
    if (c.yaw != 0.f) {
      EXPECT_GT(glm::dot(after, right) * c.yaw, 0.f) << "turned the other way";
    }
    EXPECT_NEAR(look().rotationY - pitch, c.pitch, 0.5f);
  }
}

TEST_F(TouchControls, HoldingTheFireButtonFiresUntilItIsLetGo) {
  // With automatic fire off the fire button shows from the start.
  start([](zx::ProfileStore& p) { p.set_int("AutoShoot", 0); });
  const std::string fire = "HUD/InGame/GamePlay/FireButton";
  ASSERT_TRUE(at(fire).active_in_scene());
  WeaponBehavior* w = weapon();
  ASSERT_NE(w, nullptr);
  const int shots = w->shotsFired, bullets = w->bulletsLeft;
  const glm::vec2 p = centre(fire);
  input().touch_begin(3, p.x, p.y);
  step_seconds(0.5f);
  EXPECT_GE(w->shotsFired - shots, 3);
  EXPECT_EQ(bullets - w->bulletsLeft, w->shotsFired - shots);
  EXPECT_TRUE(seen("fire"));
  input().touch_end(3, p.x, p.y);
  step(3);
  const int after = w->shotsFired;
  step_seconds(0.5f);
  EXPECT_EQ(w->shotsFired, after);
}

TEST_F(TouchControls, AWeaponSwitchTapTakesTheNextWeaponAndBringsTheControlsUp) {
  start();  // fresh profile: automatic fire is on and the fire button hidden
  const std::string fire = "HUD/InGame/GamePlay/FireButton";
  EXPECT_FALSE(at(fire).active_self());
  // The controls the starter switches on, hidden as a tutorial would have them.
  for (const char* name : {"JumpButton", "CrouchButton", "ZoomButton"})
    at(std::string(kControls) + name).set_active(false);
  PlayerWeapons& weapons = *player().PlayerWeaponsComponent;
  const int first = weapons.currentWeapon;

  touch_tap(std::string(kControls) + "WeaponSwitchButton");
  EXPECT_NE(weapons.currentWeapon, first);
  EXPECT_EQ(profile().get_int("MyWeapon", -1), weapons.currentWeaponEquiped);
  EXPECT_TRUE(at(fire).active_in_scene());
  for (const char* name :
       {"JumpButton", "CrouchButton", "ZoomButton", "JoyStick", "WeaponSwitchButton"})
    EXPECT_TRUE(at(std::string(kControls) + name).active_in_scene()) << name;

  // Each tap is one switch.
  const int second = weapons.currentWeapon;
  step(5);
  touch_tap(std::string(kControls) + "WeaponSwitchButton");
  EXPECT_NE(weapons.currentWeapon, second);
  EXPECT_NE(weapons.currentWeapon, first);
}

// The robot carries the model of the weapon in hand on its gun hand, and a weapon-switch tap
// changes the model with the weapon.
TEST_F(TouchControls, TheRobotHoldsTheModelOfTheWeaponInHand) {
  start();
  const HeldWeaponModel* held = world().find_object_of_type<HeldWeaponModel>();
  ASSERT_NE(held, nullptr);
  PlayerWeapons& weapons = *player().PlayerWeaponsComponent;
  auto shown = [&] {
    std::vector<std::string> names;
    for (const zx::Transform* c : held->transform().children())
      if (c->object().active_self()) names.push_back(c->object().name());
    return names;
  };
  auto in_hand = [&] {
    const WeaponBehavior* w = weapons.CurrentWeaponBehaviorComponent.get();
    return w ? w->object().name() : std::string();
  };
  const std::string first = in_hand();
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(shown(), std::vector<std::string>{first});
  // On the hand: beside the robot, at about its chest's height.
  const glm::vec3 offset = held->transform().position() - player().transform().position();
  EXPECT_LT(glm::length(glm::vec2(offset.x, offset.z)), 1.2f);
  EXPECT_GT(offset.y, -0.8f);
  EXPECT_LT(offset.y, 1.2f);

  touch_tap(std::string(kControls) + "WeaponSwitchButton");
  for (int i = 0; i < 120 && in_hand() == first; ++i) step();
  ASSERT_NE(in_hand(), first);
  step();
  EXPECT_EQ(shown(), std::vector<std::string>{in_hand()});
}

TEST_F(TouchControls, EachActionButtonReachesThePlayer) {
  struct Case {
    const char* button;
    const char* input;
    std::function<void()> before;
    std::function<bool()> done;  // what the player did with it
    bool hold = false;
  };
  auto nothing = [] {};
  const Case cases[] = {
      {"JumpButton", "jump", nothing, [this] { return walker().jumping || !walker().grounded; }},
      {"CrouchButton", "crouch", nothing, [this] { return walker().crouched; }},
      {"ReloadButton", "reload", [this] { weapon()->bulletsLeft = 3; },
       [this] { return weapon()->reloading; }},
      {"GrenadeButton", "grenade", nothing,
       [this] { return player().PlayerWeaponsComponent->offhandThrowActive; }, true},
      {"MeleeButton", "melee",
       [this] {  // the knife is two switches on from the rifle
         for (int i = 0; i < 2; ++i) {
           touch_tap(std::string(kControls) + "WeaponSwitchButton");
           step(25);
         }
       },
       [this] { return weapon()->IsMelee() && weapon()->meleeActive; }},
      {"UseButton", "use", nothing, nullptr},
      {"ZoomButton", "zoom", nothing, [this] { return player().zoomed; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    start();
    c.before();
    seen_->seen.clear();
    const glm::vec2 p = centre(std::string(kControls) + c.button);
    input().touch_begin(4, p.x, p.y);
    bool did = false;
    for (int i = 0; i < (c.hold ? 20 : 2); ++i) {
      step();
      did = did || (c.done && c.done());
    }
    input().touch_end(4, p.x, p.y);
    for (int i = 0; i < 10; ++i) {
      step();
      did = did || (c.done && c.done());
    }
    EXPECT_TRUE(seen(c.input));
    if (c.done) {
      EXPECT_TRUE(did);
    }
    EXPECT_FALSE(seen("look"));
    EXPECT_FALSE(seen("fire"));
  }
}

TEST_F(TouchControls, AFingerBelongsToWhatItWentDownOn) {
  start();
  const float yaw = heading(player().transform().forward());
  // Down on the jump button and dragged over the look area: a jump, no look.
  const glm::vec2 jump = centre(std::string(kControls) + "JumpButton");
  drag(5, jump, {-150, 60});
  EXPECT_TRUE(seen("jump"));
  EXPECT_FALSE(seen("look"));
  step_seconds(0.5f);
  EXPECT_NEAR(zx::delta_angle(yaw, heading(player().transform().forward())), 0.f, 1e-3f);

  // Down on the look area and dragged onto the reload button: a look, no reload.
  seen_->seen.clear();
  const glm::vec2 reload = centre(std::string(kControls) + "ReloadButton");
  drag(5, {760, reload.y}, {reload.x - 760, 0});
  EXPECT_TRUE(seen("look"));
  EXPECT_FALSE(seen("reload"));
}

// Every on-screen control and HUD button is on screen, every control takes the finger that
// lands on its centre, and none lies over another or over the HUD's own buttons, health bar,
// radar and zoom slider, on a 16:9 screen, a long phone, a 4:3 tablet and a 16:10 screen (the
// canvas is narrower than its reference on the last two, so a control placed from the centre
// falls off the right edge).
TEST_F(TouchControls, ControlsAreOnScreenAboveTheLookAreaAndApart) {
  start([](zx::ProfileStore& p) { p.set_int("AutoShoot", 0); });
  std::vector<zx::Object*> controls, others;
  for (zx::TouchButton* b : world().find_objects_of_type<zx::TouchButton>())
    controls.push_back(&b->object());
  controls.push_back(&world().find_object_of_type<zx::Joystick>()->object());
  ASSERT_EQ(controls.size(), 10u);  // fire, eight action buttons, the stick
  for (zx::Button* b : world().find_objects_of_type<zx::Button>())
    if (!b->object().get_component<zx::TouchButton>()) others.push_back(&b->object());
  others.push_back(&at("HUD/InGame/GamePlay/HealthBack"));
  others.push_back(&at("HUD/InGame/GamePlay/Radar"));
  others.push_back(&at("HUD/InGame/GamePlay/ZoomSlider"));
  ASSERT_GE(others.size(), 7u);  // pause, automatic fire, air strike, medical kit, health...
  others.insert(others.end(), controls.begin(), controls.end());

  auto overlap = [](const zx::Rect& a, const zx::Rect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
  };
  auto* events = world().service<zx::UiEvents>();
  for (glm::vec2 screen : {glm::vec2(1280, 720), glm::vec2(2340, 1080), glm::vec2(1024, 768),
                           glm::vec2(1280, 800), glm::vec2(2048, 1536)}) {
    SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
    events->set_screen_size(screen);
    for (zx::Object* o : others) {
      const zx::Rect r = zx::ui_space_of(*o).screen_rect();
      EXPECT_TRUE(r.min.x >= 0 && r.min.y >= 0 && r.max.x <= screen.x && r.max.y <= screen.y)
          << o->path() << " is off screen";
    }
    for (zx::Object* c : controls) {
      const zx::Rect r = zx::ui_space_of(*c).screen_rect();
      zx::Object* hit = events->raycast(r.center());
      EXPECT_TRUE(hit && (hit == c || hit->transform().is_child_of(c->transform())))
          << c->path() << " is covered by " << (hit ? hit->path() : "nothing");
      for (zx::Object* o : others) {
        if (o == c) continue;
        EXPECT_FALSE(overlap(r, zx::ui_space_of(*o).screen_rect()))
            << c->path() << " overlaps " << o->path();
      }
    }
  }
}

}  // namespace
}  // namespace battle_flow
