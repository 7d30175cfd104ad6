// The player core on the real rig: damage, healing, start set-up and death in each mode.

#include <cmath>
#include <optional>
#include <string>

#include "enemies/CharacterDamage.h"
#include "enemies/WaypointGroup.h"
#include "platform/ui/image.h"
#include "player/LodoutHandler.h"
#include "player/PainFade.h"
#include "player_test_scene.h"

namespace zx::player_test {
namespace {

// What lies below a spawning point: no route, or a route that is free, walked by a living
// soldier, or still held by a dead one.
enum class Route { None, Free, Taken, Dead };

constexpr float kUntouched = 0.333f;  // a bar fill no rule of the player core produces here

// The helpers create objects in the open world and hook them to the current player, so a test has
// to call open() before using them.
class PlayerCore : public PlayerScene {
 protected:
  Image& add_health_bar() {
    Object& o = world().create_object("Health Bar");
    Image* bar = o.add_component<Image>();
    player().HealthBar = ref_to(*bar);
    return *bar;
  }
  // The image starts fully transparent, so alpha above 0 later on means that a flash was started.
  // The player gets both the object and its component.
  PainFade& add_pain_screen() {
    Object& o = world().create_object("Pain Screen");
    o.add_component<Image>()->color.a = 0.f;
    PainFade* fade = o.add_component<PainFade>();
    player().painFadeObj = o.ref();
    player().painFadeComponent = ref_to(*fade);
    return *fade;
  }
  // A level starter with spawning points at the given places and routes below them.
  void add_starter(const std::vector<glm::vec3>& at, const std::vector<Route>& routes) {
    Object& s = world().create_object("Starter");
    auto* starter = s.add_component<QuietStarter>();
    // One living and one dead soldier are shared by all the routes of a starter. The living one
    // keeps its default hit points.
    Object& living = world().create_object("Soldier");
    living.add_component<CharacterDamage>();
    Object& dead = world().create_object("Dead Soldier");
    dead.add_component<CharacterDamage>()->hitPoints = 0.f;
    // The two lists run in parallel and routes is read without a range check, so it needs an entry
    // for each point. The route is made a child of its point.
    for (size_t i = 0; i < at.size(); ++i) {
      Object& point = world().create_object("Point " + std::to_string(i));
      point.transform().set_position(at[i]);
      if (routes[i] != Route::None) {
        Object& route = world().create_object("Route", &point.transform());
        auto* r = route.add_component<WaypointGroup>();
        if (routes[i] == Route::Taken) r->target = living.ref();
        if (routes[i] == Route::Dead) r->target = dead.ref();
      }
      starter->SpawningPoints.push_back(point.ref());
    }
  }
};

// The bar and the loadout handler are created once and used again after each reopen_as, while the
// values a case depends on are set anew after it.
TEST_F(PlayerCore, DamageIsHalvedShownOnTheBarAndIgnoredWhenNothingCanBeHurt) {
  open();
  Image& bar = add_health_bar();
  Object& loadout = world().create_object("Loadout");
  LodoutHandler* handler = loadout.add_component<LodoutHandler>();
  struct Case {
    const char* what;
    int mode;
    bool can_get_damage;
    float hp, damage, expected;
  };
  // A hit of 5 is halved to 2.5, which leaves 97.5 of 100. The loadout flag blocks damage in mode
  // 1 only, and a damage value that is not a number must leave the hit points as they are.
  const Case cases[] = {
      {"a drone bullet", 0, true, 100, 5, 97.5f},
      {"team deathmatch, loadout closed", 1, true, 100, 5, 97.5f},
      {"team deathmatch, loadout open", 1, false, 100, 5, 100},
      {"campaign ignores the loadout panel", 0, false, 100, 5, 97.5f},
      {"already at 0", 0, true, 0, 5, 0},
      {"not a number", 0, true, 100, std::nanf(""), 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reopen_as(c.mode);
    handler->PlayerCanGetDamage = c.can_get_damage;
    player().hitPoints = c.hp;
    // A fill that no rule produces tells a bar that was left alone from one that was written again
    // with the same value.
    bar.set_fill_amount(kUntouched);
    player().ApplyDamage(c.damage);
    EXPECT_FLOAT_EQ(player().hitPoints, c.expected);
    // An ignored hit leaves the bar alone.
    EXPECT_NEAR(bar.fill_amount(),
                c.expected == c.hp ? kUntouched : c.expected / player().maximumHitPoints, 1e-5f);
  }
  // The case that starts at 0 hit points was hit as well, so this also shows that an ignored hit
  // does not count as another death.
  EXPECT_EQ(gm().fails, 0);
}

TEST_F(PlayerCore, PainFlashShowsThePainColourOrABloodPictureAndFadesOut) {
  open();
  PainFade& fade = add_pain_screen();
  player().PainColor = Color{1, 0, 0, 0.5f};
  player().ApplyDamage(10);
  Image& image = *fade.painImageComponent;
  // A plain image shows the pain colour, at the player core's fade length as alpha.
  EXPECT_FLOAT_EQ(image.color.a, 0.75f);
  EXPECT_EQ(image.color.r, 1.f);
  EXPECT_EQ(image.color.g, 0.f);
  // A hit while the flash is still bright does not start it again.
  step();
  // The second hit comes one step into the flash. Had it started the fade again, alpha would have
  // jumped back to 0.75.
  const float bright = image.color.a;
  player().ApplyDamage(10);
  EXPECT_FLOAT_EQ(image.color.a, bright);
  seconds(0.4f);
  EXPECT_GT(image.color.a, 0.f);
  EXPECT_LT(image.color.a, 0.2f);
  seconds(0.5f);
  EXPECT_EQ(image.color.a, 0.f);
  EXPECT_FALSE(fade.fading());

  // With blood pictures one of them shows in its own colours.
  fade.BloodImages = {SpriteRef{"blood_a"}, SpriteRef{"blood_b"}};
  player().ApplyDamage(10);
  // Either picture will do, so the test does not depend on which one is picked.
  EXPECT_TRUE(image.sprite == SpriteRef{"blood_a"} || image.sprite == SpriteRef{"blood_b"});
  // White as the tint shows the picture in its own colours, and the pain colour set earlier no
  // longer plays a part.
  EXPECT_EQ(image.color, (Color{1, 1, 1, 0.75f}));
}

TEST_F(PlayerCore, HealingIsCappedAndDoesNothingForTheDead) {
  open();
  Image& bar = add_health_bar();
  struct Case {
    float hp, max, expected;
    bool healed;
  };
  // 30 + 50 gives 80 of 120, a fill of two thirds. At full health the total stays at 100 but the
  // bar is still refreshed. Half a hit point already counts as dead, so the limit for healing lies
  // above 0.
  for (const Case& c : {Case{100, 100, 100, true}, Case{30, 120, 80, true},
                        Case{0.5f, 100, 0.5f, false}, Case{0, 100, 0, false}}) {
    SCOPED_TRACE(c.hp);
    player().maximumHitPoints = c.max;
    player().hitPoints = c.hp;
    bar.set_fill_amount(kUntouched);
    player().HealPlayer(50, false);
    EXPECT_FLOAT_EQ(player().hitPoints, c.expected);
    EXPECT_NEAR(bar.fill_amount(), c.healed ? c.expected / c.max : kUntouched, 1e-5f);
  }
}

TEST_F(PlayerCore, StartSetUpReadsArmourAndLivesFromTheProfile) {
  // The function passed to open fills in the Profile, and the set-up is expected to have read
  // those values by the time open returns.
  open({5, 1, -15}, [](ProfileStore& p) {
    p.set_float("PlayerArmour", 133.1f);
    p.set_int("PlayerLives", 3);
  });
  EXPECT_EQ(FPSPlayer::instance.get(), &player());
  EXPECT_EQ(player().MyLifes, 3);
  EXPECT_FLOAT_EQ(player().maximumHitPoints, 133.1f);
  EXPECT_FLOAT_EQ(player().hitPoints, 133.1f);

  // The set-up runs again at a respawn, with whatever the Profile says then.
  Image& bar = add_health_bar();
  bar.set_fill_amount(0.2f);
  player().ApplyDamage(40);
  // 80 is below the base of 100, so the second set-up must give 100: armour can raise the maximum
  // but not lower it.
  profile().set_float("PlayerArmour", 80.f);
  player().CallStart();
  EXPECT_FLOAT_EQ(player().maximumHitPoints, 100.f);
  EXPECT_FLOAT_EQ(player().hitPoints, 100.f);
  EXPECT_FLOAT_EQ(bar.fill_amount(), 1.f);
}

TEST_F(PlayerCore, AbsentProfileKeysGiveOneLifeAndAHundredHitPoints) {
  open();
  EXPECT_EQ(player().MyLifes, 1);
  EXPECT_FLOAT_EQ(player().maximumHitPoints, 100.f);
  EXPECT_FLOAT_EQ(player().hitPoints, 100.f);
}

// Each mode gets one full life: a death, attempts to die again, a new set-up and a second death.
TEST_F(PlayerCore, DeathOutsideSurvivalFailsTheBattleOncePerLife) {
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    open({5, 1, -15}, [](ProfileStore& p) { p.set_int("survivalMode", 1); });
    // Team deathmatch wins over a survival flag left in the Profile.
    if (mode == 0) profile().set_int("survivalMode", 0);
    // The scene is opened again after the Profile was changed, so that the player starts under the
    // intended mode and flag.
    reopen_as(mode);
    ASSERT_TRUE(settle());
    Object* die_cam = player_obj().find_child("CameraRig/DieCam");
    ASSERT_NE(die_cam, nullptr);
    EXPECT_FALSE(die_cam->active_self());

    // Halved to 250, this is still far more than the 100 hit points, and the result must stop at 0
    // rather than go below.
    player().ApplyDamage(500);
    EXPECT_EQ(player().hitPoints, 0.f);
    EXPECT_TRUE(player().dead());
    EXPECT_EQ(gm().fails, 1);
    EXPECT_TRUE(die_cam->active_self());
    EXPECT_NE(world().find("Player Death Particle"), nullptr);

    // Hit again, told to die again, and asked to walk: nothing more happens.
    player().ApplyDamage(500);
    // The message reaches the death code without passing through the damage rule, so dying itself
    // has to be guarded against running twice.
    player_obj().send_message("Die");
    input().moveY = 1.f;
    const glm::vec3 at = player_obj().transform().position();
    seconds(0.5f);
    EXPECT_EQ(gm().fails, 1);
    // The movement input is still held at 1, so a 0 here shows that the walker drops it while the
    // player is dead.
    EXPECT_EQ(walker().inputY, 0.f);
    EXPECT_LT(glm::length(player_obj().transform().position() - at), 0.1f);

    // A new life can be lost again.
    player().CallStart();
    EXPECT_FALSE(die_cam->active_self());
    EXPECT_FLOAT_EQ(player().hitPoints, 100.f);
    player().ApplyDamage(500);
    // The set-up has to clear the mark that death was already handled. Without that the count
    // would stay at 1.
    EXPECT_EQ(gm().fails, 2);
    reset_statics();
  }
}

TEST_F(PlayerCore, SurvivalDeathRespawnsOnAFreeSpawningPoint) {
  struct Case {
    const char* what;
    std::vector<glm::vec3> points;
    std::vector<Route> routes;
    std::optional<size_t> expected;  // nullopt: any of the points
  };
  using enum Route;
  // A point counts as taken only when a living soldier walks its route. With all of them taken the
  // order of the search is not fixed, so any point is accepted.
  const Case cases[] = {
      {"only the third is free",
       {{-5, 1, -20}, {0, 1, -20}, {15, 1, -25}},
       {Taken, Taken, Free},
       2},
      {"a point without a route is free", {{-5, 1, -20}, {15, 1, -25}}, {Taken, None}, 1},
      {"a dead soldier's route is free",
       {{-5, 1, -20}, {0, 1, -20}, {10, 1, -20}, {15, 1, -25}},
       {Taken, Dead, Taken, Taken},
       1},
      {"all taken: the last one looked at",
       {{-5, 1, -20}, {15, 1, -25}},
       {Taken, Taken},
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open({5, 1, -15}, [](ProfileStore& p) { p.set_int("survivalMode", 1); });
    // The starter has to be in the world before the hit, because the respawn happens within that
    // ApplyDamage call.
    add_starter(c.points, c.routes);
    add_health_bar();
    ASSERT_TRUE(settle());
    player().ApplyDamage(500);
    // A survival death is not a failed battle. The player is alive and at full health again as
    // soon as the hit returns.
    EXPECT_EQ(gm().fails, 0);
    EXPECT_FALSE(player().dead());
    EXPECT_FLOAT_EQ(player().hitPoints, player().maximumHitPoints);
    EXPECT_FLOAT_EQ(player().HealthBar->fill_amount(), 1.f);
    const glm::vec3 at = player_obj().transform().position();
    bool on_a_point = false;
    // The points lie several units apart, so a tolerance of 0.001 can match one of them at most.
    // An expected index narrows the match to that point.
    for (size_t i = 0; i < c.points.size(); ++i)
      if (glm::length(at - c.points[i]) < 1e-3f && (!c.expected || *c.expected == i))
        on_a_point = true;
    EXPECT_TRUE(on_a_point) << at.x << " " << at.y << " " << at.z;
    reset_statics();
  }
}

// No starter is added here, so the search finds no point. The player must still be revived, at the
// place of death.
TEST_F(PlayerCore, SurvivalDeathWithoutSpawningPointsRespawnsInPlace) {
  open({5, 1, -15}, [](ProfileStore& p) { p.set_int("survivalMode", 1); });
  ASSERT_TRUE(settle());
  const glm::vec3 at = player_obj().transform().position();
  player().ApplyDamage(500);
  EXPECT_EQ(gm().fails, 0);
  EXPECT_FLOAT_EQ(player().hitPoints, 100.f);
  EXPECT_LT(glm::length(player_obj().transform().position() - at), 1e-3f);
}

}  // namespace
}  // namespace zx::player_test
