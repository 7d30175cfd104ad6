// The battle HUD template in the arena, played headless: buttons are pressed through the UI
// event system, outcomes are read from the Profile and the pages on screen.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ads/Share.h"
#include "ads/links.h"
#include "app/engine.h"
#include "app/registration.h"
#include "battle/GameManager.h"
#include "battle/InGameGUI.h"
#include "enemies/AI.h"
#include "enemies/EnemyWaveSystem.h"
#include "enemies/NPCAttack.h"
#include "platform/core/world.h"
#include "platform/device/device.h"
#include "platform/scene/scene_manager.h"
#include "platform/services/share_bridge.h"
#include "platform/storage/profile_store.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_events.h"
#include "state/GameManager1.h"
#include "state/battle_session.h"
#include "tests/game_test_support.h"

namespace zx {
namespace {

namespace fs = std::filesystem;

// Hears what the HUD sends to the main camera.
class HudSoundProbe : public Component {
  ZX_COMPONENT(HudSoundProbe)
 public:
  // Kept in order of arrival and matched by whole string; each launch adds a new probe, so the
  // counts start again with every battle.
  std::vector<std::string> heard;
  int count(const std::string& s) const {
    return static_cast<int>(std::count(heard.begin(), heard.end(), s));
  }
  void Click() { heard.push_back("Click"); }
  void FirstLevelSound() { heard.push_back("FirstLevelSound"); }
  void play_request_air_strike() { heard.push_back("play_request_air_strike"); }
  void play_click_sound() { heard.push_back("play_click_sound"); }
};
// Messages find a method by the name registered here, so a sound method missing from this list
// would not be heard.
void HudSoundProbe::describe(Describe<HudSoundProbe>& d) {
  d.op("Click", &HudSoundProbe::Click)
      .op("FirstLevelSound", &HudSoundProbe::FirstLevelSound)
      .op("play_request_air_strike", &HudSoundProbe::play_request_air_strike)
      .op("play_click_sound", &HudSoundProbe::play_click_sound);
}

// Stands in for the player's aim assist, found by its type name.
class AimAssistProbe : public Component {
  // Registered under a name other than its C++ one, because the lookup goes by that registered
  // name.
  ZX_COMPONENT_NAMED(AimAssistProbe, "MakeCrossHairRed")
 public:
  // Starts off, so a true value read after a launch was put there by the HUD.
  bool IsAutoShootAllowed = false;
};
void AimAssistProbe::describe(Describe<AimAssistProbe>& d) {
  d.field("IsAutoShootAllowed", &AimAssistProbe::IsAutoShootAllowed);
}

// Stands in for the battle item user and for the store page, recording what they are asked.
class ItemsProbe : public Component {
  ZX_COMPONENT(ItemsProbe)
 public:
  std::vector<std::string> calls;
  // Starts at a number the tests do not expect from any button: the air strike asks for page 1 and
  // the medic kit for page 0.
  int active_panel_no = -1;
  std::string prev_panel;
  void bombard_enemies() { calls.push_back("bombard_enemies"); }
  void use_medic_kit() { calls.push_back("use_medic_kit"); }
  void calculate_variable_values() { calls.push_back("calculate_variable_values"); }
  // Only the name is kept, which stays readable whatever happens to the object. A null reference
  // is recorded as "-".
  void set_prev_panel(Ref<Object> o) { prev_panel = o ? o->name() : "-"; }
};
// One probe type plays both parts. The item user is judged by its calls, the store page by
// active_panel_no and prev_panel, so each test must read the right one of items_ and store_.
void ItemsProbe::describe(Describe<ItemsProbe>& d) {
  d.field("active_panel_no", &ItemsProbe::active_panel_no)
      .op("bombard_enemies", &ItemsProbe::bombard_enemies)
      .op("use_medic_kit", &ItemsProbe::use_medic_kit)
      .op("calculate_variable_values", &ItemsProbe::calculate_variable_values)
      .op("set_prev_panel", &ItemsProbe::set_prev_panel);
}

// A test queues Profile values with preset(), calls launch(), sets the session's counters and then
// taps buttons or calls the HUD. The folder lasts for the whole test, so a second launch() finds
// what the first battle stored, while the session and the world start anew.
class BattleHud : public ::testing::Test {
 protected:
  void SetUp() override { register_all_components(); }
  void TearDown() override {
    // The engine goes first, so that no living component sees the session being reset.
    engine_.reset();
    test::reset_game_session();
  }

  // A new battle on the same profile: the arena with the HUD, a spawner defining `levels`
  // levels, the aim assist, the item user and a store page. The start panel is put away as
  // the level starter does when start is pressed.
  void launch(int level = 1, int mode_num = 0, int levels = 10) {
    // The old engine must be gone before a new one opens the same profile.db. Pointers into the
    // old world, such as an AI* from add_soldier(), end here.
    engine_.reset();
    test::reset_game_session();
    // Set after the reset, which would wipe them, and before the HUD is made, so that it starts
    // with the right level and mode.
    battle_session().level_no = level;
    battle_session().ModeNum = mode_num;
    EngineOptions o;
    o.profile_path = dir_ / "profile.db";
    engine_ = std::make_unique<Engine>(o);
    // Written before the HUD exists, because it reads values such as "AutoShoot" when it starts.
    // The queue is then emptied, so a preset counts for one launch only, though its value stays in
    // the Profile.
    for (auto& [key, value] : preset_) profile().set_int(key, value);
    preset_.clear();
    // A failed ASSERT leaves launch() only, not the test that called it.
    ASSERT_TRUE(engine_->scenes().load_now("arena"));
    World& w = world();
    sounds_ = w.find("Main Camera")->add_component<HudSoundProbe>();
    waves_ = w.create_object("Waves").add_component<EnemyWaveSystem>();
    // Levels are numbered from 1, so one more entry is needed: 10 levels make 11 entries, and
    // index 10 is the last level.
    waves_->MyLevels.resize(static_cast<size_t>(levels) + 1);
    aim_ = w.create_object("Aim").add_component<AimAssistProbe>();
    Object& items = w.create_object("Items");
    items.set_tag("store_item_controller");
    items_ = items.add_component<ItemsProbe>();
    // The HUD comes after the camera probe, the spawner, the aim assist and the item user, so that
    // they are all there when it starts.
    Object* hud = w.scenes().instantiate(TemplateRef{"battle_hud"});
    ASSERT_NE(hud, nullptr);
    hud_ = hud->get_component<InGameGUI>();
    ASSERT_NE(hud_, nullptr);
    store_ = at("HUD/Store").add_component<ItemsProbe>();
    // One frame lets the HUD start up; the start panel is put away only after that.
    step();
    at("HUD/StartPanel").set_active(false);
  }
  // The Profile belongs to an engine, and before launch() there may be none, so the value waits in
  // a list.
  void preset(const char* key, int value) { preset_.emplace_back(key, value); }

  World& world() { return engine_->world(); }
  ProfileStore& profile() { return engine_->profile(); }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine_->step();
  }
  // Turns seconds into frames at 60 a second. The added half rounds to the nearest, so 2.7 s gives
  // 162 frames even if the float product falls just short.
  void step_seconds(float s) { step(static_cast<int>(s * 60.f + 0.5f)); }
  // The true makes the search include inactive objects, so pages that are not on screen can be
  // reached and read too.
  Object& at(const std::string& path) {
    Object* o = world().find(path, true);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  // Looks at the parents as well: a page that is active itself under a hidden parent counts as not
  // shown.
  bool shown(const std::string& path) { return at(path).active_in_scene(); }
  std::string text(const std::string& path) { return at(path).get_component<Text>()->text; }
  // The press goes through the UI event system, and a refused one fails with its reason. The frame
  // after it lets the HUD act on the press before the test reads anything.
  void tap(const std::string& path) {
    TapResult r = world().service<UiEvents>()->tap(at(path));
    ASSERT_TRUE(r.ok) << path << ": " << r.error;
    step();
  }
  // A soldier as the kit builds it: brain and gun on the root, body parts tagged "Flesh".
  AI* add_soldier(bool allowed = true) {
    Object& s = world().create_object("Soldier");
    AI* ai = s.add_component<AI>();
    s.add_component<NPCAttack>();
    ai->IsAllowToAttack = allowed;
    world().create_object("Torso", &s.transform()).set_tag("Flesh");
    // Pausing and losing are expected to reach the soldier, so it has to be in the spawner's list
    // like one the spawner made itself.
    waves_->EnemySpawned.push_back(s.ref());
    return ai;
  }
  void set_counters(int kills, int head_shots) {
    battle_session().soldier_killed = kills;
    battle_session().head_shot_count = head_shots;
  }

  // Declared before the engine and so destroyed after it, which keeps the folder in place as long
  // as the Profile may be open.
  test::TempFolder dir_{"battle_hud_"};
  std::unique_ptr<Engine> engine_;
  std::vector<std::pair<std::string, int>> preset_;
  // These point at components owned by the world. launch() sets them anew, and they are of no use
  // once the engine is reset.
  HudSoundProbe* sounds_ = nullptr;
  EnemyWaveSystem* waves_ = nullptr;
  AimAssistProbe* aim_ = nullptr;
  ItemsProbe* items_ = nullptr;
  ItemsProbe* store_ = nullptr;
  InGameGUI* hud_ = nullptr;
};

// ---- HUD ----------------------------------------------------------------------------------

TEST_F(BattleHud, KillCounterShowsTheTargetUntilItIsPassed) {
  struct Case {
    int record, kills;
    const char* shows;
  };
  for (const Case& c :
       {Case{47, 12, "12/47"}, Case{47, 47, "47/47"}, Case{47, 50, "50"}, Case{0, 0, "0/0"}}) {
    // The record is the target. 12 kills against 47 show "12/47", an equal count still shows
    // "47/47", and 50 has passed it, so the target is dropped.
    preset("survivalHighScore", c.record);
    launch();
    battle_session().soldier_killed = c.kills;
    step();
    EXPECT_EQ(text("HUD/InGame/GamePlay/KillCounter"), c.shows) << c.record << " " << c.kills;
  }
}

TEST_F(BattleHud, AutomaticFireIsStoredAndRestoredAcrossBattles) {
  launch();
  EXPECT_EQ(profile().get_int("AutoShoot", -1), 1);  // a fresh profile starts with it on
  EXPECT_TRUE(hud_->Active);
  EXPECT_TRUE(aim_->IsAutoShootAllowed);
  EXPECT_FALSE(shown("HUD/InGame/GamePlay/FireButton"));
  // The two pictures get names here so that the test can tell them apart. The next launch makes a
  // new HUD, which is why the name is set again there.
  hud_->OnAutoShootSprite = SpriteRef{"auto_on"};
  hud_->OffAutoShootSprite = SpriteRef{"auto_off"};
  tap("HUD/InGame/GamePlay/AutoShoot");
  EXPECT_EQ(profile().get_int("AutoShoot", -1), 0);
  EXPECT_FALSE(aim_->IsAutoShootAllowed);
  EXPECT_FALSE(hud_->Active);
  EXPECT_EQ(at("HUD/InGame/GamePlay/AutoShoot").get_component<Image>()->sprite.name, "auto_off");
  EXPECT_EQ(sounds_->count("Click"), 1);

  // Nothing is preset this time, so the HUD can only have the 0 that the button stored in the
  // battle before.
  launch();  // the next battle plays with manual fire
  EXPECT_FALSE(hud_->Active);
  EXPECT_FALSE(aim_->IsAutoShootAllowed);
  EXPECT_TRUE(shown("HUD/InGame/GamePlay/FireButton"));
  hud_->OnAutoShootSprite = SpriteRef{"auto_on"};
  tap("HUD/InGame/GamePlay/AutoShoot");
  EXPECT_EQ(profile().get_int("AutoShoot", -1), 1);
  EXPECT_TRUE(aim_->IsAutoShootAllowed);
  EXPECT_EQ(at("HUD/InGame/GamePlay/AutoShoot").get_component<Image>()->sprite.name, "auto_on");
}

TEST_F(BattleHud, PauseStopsEnemiesAndTimeAndResumeRestoresAutoFireOnlyWhenOn) {
  for (int auto_fire : {1, 0}) {
    preset("AutoShoot", auto_fire);
    launch();
    AI* a = add_soldier();
    AI* b = add_soldier();
    tap("HUD/InGame/GamePlay/PauseButton");
    EXPECT_EQ(world().time().time_scale(), 0.f);
    EXPECT_EQ(hud_->Mode, 1);
    // Both soldiers are checked, to see that the pause goes through the whole list and not just
    // its first entry.
    EXPECT_FALSE(a->IsAllowToAttack);
    EXPECT_FALSE(b->IsAllowToAttack);
    EXPECT_FALSE(aim_->IsAutoShootAllowed);
    EXPECT_TRUE(shown("HUD/PausePanel"));
    EXPECT_FALSE(shown("HUD/InGame/GamePlay"));
    EXPECT_FALSE(shown("HUD/InGame/Controls"));
    // At time scale 0 a frame adds nothing to the clock, so the two readings must be exactly equal
    // after 30 frames.
    const double frozen = world().time().time();
    step(30);
    EXPECT_EQ(world().time().time(), frozen);

    tap("HUD/PausePanel/Resume");
    EXPECT_EQ(world().time().time_scale(), 1.f);
    EXPECT_EQ(hud_->Mode, 0);
    EXPECT_TRUE(a->IsAllowToAttack);
    // Resuming goes by the stored choice: with 1 the aim assist fires again, with 0 it stays off,
    // although the soldiers may attack in both cases.
    EXPECT_EQ(aim_->IsAutoShootAllowed, auto_fire == 1) << auto_fire;
    EXPECT_FALSE(shown("HUD/PausePanel"));
    EXPECT_TRUE(shown("HUD/InGame/GamePlay"));
    EXPECT_TRUE(shown("HUD/InGame/Controls"));
    // One click for the pause button and one for the resume button.
    EXPECT_EQ(sounds_->count("Click"), 2);
  }
}

TEST_F(BattleHud, ItemButtonsOpenTheStoreWhenEmptyAndOneStrikeRunsAtATime) {
  launch();
  // No item counts have been given to the HUD yet, so the button opens the store and asks for no
  // strike. The page it came from is handed over as prev_panel.
  tap("HUD/InGame/GamePlay/AirStrike");
  EXPECT_TRUE(shown("HUD/Store"));
  EXPECT_EQ(store_->active_panel_no, 1);
  EXPECT_EQ(store_->prev_panel, "InGame");
  EXPECT_TRUE(items_->calls.empty());
  EXPECT_FALSE(hud_->AirStrikePressed);

  at("HUD/Store").set_active(false);
  tap("HUD/InGame/GamePlay/MedicKit");
  EXPECT_TRUE(shown("HUD/Store"));
  EXPECT_EQ(store_->active_panel_no, 0);
  EXPECT_TRUE(items_->calls.empty());

  at("HUD/Store").set_active(false);
  // The first number is the air strikes and the second the medic kits, as the two labels below
  // show.
  hud_->set_items_gui_values(2, 3, 1);
  EXPECT_EQ(text("HUD/InGame/GamePlay/AirStrike/Count"), "2");
  EXPECT_EQ(text("HUD/InGame/GamePlay/MedicKit/Count"), "3");
  tap("HUD/InGame/GamePlay/AirStrike");
  // The first tap sets AirStrikePressed, and while it is set a second one is ignored: one call and
  // one request sound come from two taps.
  tap("HUD/InGame/GamePlay/AirStrike");
  EXPECT_EQ(items_->calls, std::vector<std::string>{"bombard_enemies"});
  EXPECT_EQ(sounds_->count("play_request_air_strike"), 1);
  // The item buttons do not play the plain click; a strike has its own sound.
  EXPECT_EQ(sounds_->count("Click"), 0);
  // The spawner clears the flag after the strike; then the next one may go.
  hud_->AirStrikePressed = false;
  tap("HUD/InGame/GamePlay/AirStrike");
  tap("HUD/InGame/GamePlay/MedicKit");
  EXPECT_EQ(items_->calls,
            (std::vector<std::string>{"bombard_enemies", "bombard_enemies", "use_medic_kit"}));
  EXPECT_FALSE(shown("HUD/Store"));
  // Sent by name to the HUD object, which passes it on to the item user as
  // calculate_variable_values.
  hud_->object().send_message("refresh_values");
  EXPECT_EQ(items_->calls.back(), "calculate_variable_values");
}

TEST_F(BattleHud, LeavingThroughThePauseAndResultsPages) {
  struct Case {
    const char* name;
    int level, levels_defined;
    const char* button;
    const char* scene;
    int level_after;
    bool weapon_selection;
  };
  const Case cases[] = {
      {"next", 3, 10, "HUD/Results/Campaign/Next", "main_menu", 4, true},
      {"next on the last level the scene defines", 5, 5, "HUD/Results/Campaign/Next", "main_menu",
       5, true},
      {"home", 3, 10, "HUD/PausePanel/Home", "main_menu", 3, false},
      {"restart", 3, 10, "HUD/PausePanel/Restart", "arena", 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With the stored answer 0 the results page neither asks about rating nor offers it, so no
    // pop-up gets in the way of the Next button.
    preset("yes_no_rate_us", 0);
    launch(c.level, 0, c.levels_defined);
    profile().set_int("Playing_first_time", 1);
    // The button's path decides the way there: a results button needs a won battle, the others
    // need the pause page.
    if (std::string(c.button).find("Results") != std::string::npos) {
      hud_->game_is_ended(true);
      step();
    } else {
      tap("HUD/InGame/GamePlay/PauseButton");
    }
    // Set again because the end of a battle writes 0 itself. What is read below is then the
    // button's doing: Next leaves the 1, Home and Restart write 0.
    profile().set_int("Playing_first_time", 1);
    tap(c.button);
    EXPECT_EQ(world().time().time_scale(), 1.f);
    EXPECT_TRUE(shown("HUD/Loading"));
    // Next moves from level 3 to 4, but on level 5 of 5 it stays at 5.
    EXPECT_EQ(battle_session().level_no, c.level_after);
    EXPECT_EQ(battle_session().make_weapon_selection, c.weapon_selection);
    EXPECT_EQ(profile().get_int("Playing_first_time", -1), c.weapon_selection ? 1 : 0);
    // Leaving from the pause page takes two taps, the pause button and the button itself; Next
    // takes one.
    EXPECT_EQ(sounds_->count("Click"), c.weapon_selection ? 1 : 2);
    // The scene change takes some frames, so the test waits until the HUD is gone, for 120 frames
    // at most. The arena has no HUD of its own, since launch() adds it, so this works for a
    // restart too.
    for (int i = 0; i < 120 && world().find("HUD"); ++i) step();
    EXPECT_EQ(world().scenes().active_scene(), c.scene);
    EXPECT_EQ(world().find("HUD"), nullptr);
  }
}

TEST_F(BattleHud, LoadoutButtonFollowsTheStoredChoiceWithinRange) {
  launch();
  // Stored number and the button expected: 7 is brought down to 2, the last button, and -3 up to
  // 0.
  const std::pair<int, int> cases[] = {{1, 1}, {0, 0}, {7, 2}, {-3, 0}};
  for (auto [stored, button] : cases) {
    profile().set_int("SelectedLoadOut", stored);
    hud_->UpdateLoadOutGui();
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(at("HUD/InGame/GamePlay/LoadOutWeapon/Weapon" + std::to_string(i)).active_self(),
                i == button)
          << stored << " " << i;
  }
}

TEST_F(BattleHud, HeadShotBadgeFlashesForThreeSecondsAndCountersFollowTheSession) {
  launch();
  Image* badge = at("HUD/InGame/GamePlay/HeadShot").get_component<Image>();
  EXPECT_FALSE(badge->enabled());
  hud_->PlayHeadShot();
  EXPECT_TRUE(badge->enabled());
  step_seconds(2.f);
  hud_->PlayHeadShot();  // a second head shot keeps it up for three more seconds
  // Now 4.5 s after the first head shot and 2.5 s after the second. The badge would be off if the
  // second had not started the time again; 0.6 s more makes 3.1 s and it goes out.
  step_seconds(2.5f);
  EXPECT_TRUE(badge->enabled());
  step_seconds(0.6f);
  EXPECT_FALSE(badge->enabled());

  battle_session().soldier_killed = 9;
  battle_session().player_killed = 4;
  // The session holds the numbers and these calls copy them to the labels. The kills appear on the
  // scoreboard, in the counter and on the results page.
  hud_->UpdateDeathCounts();
  hud_->update_soldier_killed();
  EXPECT_EQ(text("HUD/InGame/GamePlay/Scoreboard/Kills"), "9");
  EXPECT_EQ(text("HUD/InGame/GamePlay/Scoreboard/Deaths"), "4");
  EXPECT_EQ(text("HUD/InGame/GamePlay/KilledCount"), "9");
  EXPECT_EQ(text("HUD/Results/Campaign/Kills"), "9");
}

TEST_F(BattleHud, MissionPanelCloseResumesTimeAndPlaysTheFirstLevelLine) {
  for (int level : {1, 2}) {
    launch(level);
    // Puts the battle in the state in which this panel is met, open with time stopped, without
    // playing the start that leads to it.
    at("HUD/MissionPanel").set_active(true);
    world().time().set_time_scale(0.f);
    tap("HUD/MissionPanel/Close");
    EXPECT_EQ(world().time().time_scale(), 1.f);
    EXPECT_FALSE(shown("HUD/MissionPanel"));
    EXPECT_EQ(sounds_->count("FirstLevelSound"), level == 1 ? 1 : 0);
  }
}

TEST_F(BattleHud, RatingPromptAsksOnceThenOffersRatingEveryThirdLevel) {
  struct Case {
    // The answer is -1 while the question is open, 1 for yes and 0 for no. Only a yes that has not
    // yet led to a rating brings the offer, and only on levels divisible by three: 6 does, 7 does
    // not.
    int answer, pressed, level;
    bool question, rate;
  };
  const Case cases[] = {{-1, 0, 6, true, false},
                        {1, 0, 6, false, true},
                        {1, 0, 7, false, false},
                        {1, 1, 6, false, false},
                        {0, 0, 6, false, false}};
  for (const Case& c : cases) {
    preset("yes_no_rate_us", c.answer);
    preset("rate_us_pressed", c.pressed);
    launch(c.level);
    hud_->oprn_rate_check();
    EXPECT_EQ(shown("HUD/WantToRate"), c.question) << c.answer << " " << c.level;
    EXPECT_EQ(shown("HUD/RateUs"), c.rate) << c.answer << " " << c.level;
  }
  // Answering the question: yes stores 1 and runs the check at once.
  preset("yes_no_rate_us", -1);
  preset("rate_us_pressed", 0);
  // Level 9 is divisible by three, so the check that follows the yes can show the offer at once.
  launch(9);
  hud_->oprn_rate_check();
  tap("HUD/WantToRate/Yes");
  EXPECT_EQ(profile().get_int("yes_no_rate_us", -9), 1);
  EXPECT_FALSE(shown("HUD/WantToRate"));
  EXPECT_TRUE(shown("HUD/RateUs"));
  tap("HUD/RateUs/Rate");
  EXPECT_EQ(profile().get_int("rate_us_pressed", -9), 1);
}

// ---- Results ------------------------------------------------------------------------------

TEST_F(BattleHud, PayOutTableUnlocksTheNextLevelWithinTheScene) {
  struct Case {
    const char* name;
    int level, unlocked, levels_defined, kills, head_shots;
    bool won;
    // A set, because part of the pay-out varies from run to run: 10 kills and 2 head shots on the
    // highest level pay 500 to 580 in steps of 20. The same battle on an older level pays 80 less
    // at both ends.
    std::set<int> pays;
    int unlocked_after;
  };
  const Case cases[] = {
      {"highest unlocked level", 4, 4, 10, 10, 2, true, {500, 520, 540, 560, 580}, 5},
      {"older level: no bonus", 2, 4, 10, 10, 2, true, {420, 440, 460, 480, 500}, 4},
      {"last level the scene defines", 5, 5, 5, 0, 0, true, {90}, 5},
      {"a session level beyond them plays and pays as the last", 15, 5, 5, 0, 0, true, {90}, 5},
      {"defeat", 4, 4, 10, 10, 2, false, {0}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from 10 coins shows that the pay-out is added to the balance and does not replace
    // it; the 10 is taken off again below.
    preset("total_coins", 10);
    preset("levels_unlocked", c.unlocked);
    launch(c.level, 0, c.levels_defined);
    AI* soldier = add_soldier();
    // The counters come after launch(), which resets the session.
    set_counters(c.kills, c.head_shots);
    hud_->game_is_ended(c.won);
    step();
    const int paid = profile().get_int("total_coins", 0) - 10;
    EXPECT_TRUE(c.pays.count(paid)) << paid;
    EXPECT_EQ(profile().get_int("levels_unlocked", 0), c.unlocked_after);
    // A session level of 15 in a scene with 5 levels has been brought down to 5 by the time the
    // battle ends.
    EXPECT_LE(battle_session().level_no, c.levels_defined);
    EXPECT_TRUE(GameManager::instance->GameEndedStopShooting);
    EXPECT_FALSE(shown("HUD/InGame/GamePlay"));
    if (c.won) {
      // The HUD's total_coins is what this battle paid, not the balance in the Profile.
      EXPECT_EQ(hud_->total_coins, paid);
      EXPECT_TRUE(shown("HUD/Results/Campaign"));
      EXPECT_FALSE(shown("HUD/Results/Tdm"));
      EXPECT_EQ(text("HUD/Results/Campaign/Coins"), std::to_string(paid));
      EXPECT_EQ(text("HUD/Results/Campaign/Kills"), std::to_string(c.kills));
      EXPECT_EQ(text("HUD/Results/Campaign/HeadShots"), std::to_string(c.head_shots));
      // A victory leaves the soldier as it was. A defeat takes away its leave to attack and also
      // disables its brain and its gun.
      EXPECT_TRUE(soldier->IsAllowToAttack);
    } else {
      EXPECT_FALSE(soldier->IsAllowToAttack);
      EXPECT_FALSE(soldier->enabled());
      EXPECT_FALSE(soldier->object().get_component<NPCAttack>()->enabled());
      EXPECT_TRUE(shown("HUD/Fade"));
      // The fade is up at once, but the defeat page comes about 2 s later: not yet after 1.9 s,
      // there after 0.15 s more.
      step_seconds(1.9f);
      EXPECT_FALSE(shown("HUD/Defeat"));
      step_seconds(0.15f);
      EXPECT_TRUE(shown("HUD/Defeat"));
      EXPECT_FALSE(shown("HUD/Results"));
      tap("HUD/Defeat/Buy");
      EXPECT_TRUE(shown("HUD/Store"));
      // The store is told that it was opened from the defeat page, which it has replaced on
      // screen.
      EXPECT_EQ(store_->prev_panel, "Defeat");
      EXPECT_FALSE(shown("HUD/Defeat"));
    }
    step_seconds(1.f);
    // Mode is 0 in play, 1 in the pause and 2 once the battle is over, whether won or lost.
    EXPECT_EQ(hud_->Mode, 2);
  }
}

TEST_F(BattleHud, SurvivalRecordPaysItsBonusAndUnlocksNothing) {
  preset("survivalMode", 1);
  preset("survivalHighScore", 47);
  preset("levels_unlocked", 3);
  launch(3);
  // 50 kills beat the stored record of 47.
  set_counters(50, 0);
  hud_->game_is_ended(true);
  step();
  EXPECT_EQ(profile().get_int("survivalHighScore", 0), 50);
  EXPECT_EQ(profile().get_int("allowTimeOffset", 0), 1);
  // Level 3 is the highest unlocked one, so the same victory in the campaign would have unlocked
  // level 4.
  EXPECT_EQ(profile().get_int("levels_unlocked", 0), 3);
  const int paid = profile().get_int("total_coins", 0);
  // (50 x 20..24 + 10..29) doubled
  EXPECT_GE(paid, (50 * 20 + 10) * 2);
  EXPECT_LE(paid, (50 * 24 + 29) * 2);
  EXPECT_EQ(paid % 2, 0);
}

TEST_F(BattleHud, VictoriesRaiseRunningLevelAndEverySixthTheArmour) {
  struct Case {
    int running;  // 0: absent
    // Whole tenths keep the table in integers: 1000 stands for an armour of 100.0. Reaching
    // running level 6 turns 100 into 110 and level 12 turns 110 into 121, a tenth more each time.
    int armour_tenths;
    int running_after, armour_after_tenths;
  };
  for (const Case& c : {Case{0, 0, 2, 0}, Case{5, 1000, 6, 1100}, Case{11, 1100, 12, 1210},
                        Case{6, 1100, 7, 1100}}) {
    // A 0 writes nothing, so the key is really absent and the first victory gives 2. That case has
    // to stay first, because later ones leave both keys in the shared Profile.
    if (c.running) preset("RunningLevel", c.running);
    launch();
    // Written after launch(), because preset() takes integers only.
    if (c.armour_tenths) profile().set_float("PlayerArmour", c.armour_tenths / 10.f);
    hud_->game_is_ended(true);
    step();
    EXPECT_EQ(profile().get_int("RunningLevel", 0), c.running_after);
    if (c.armour_after_tenths)
      EXPECT_NEAR(profile().get_float("PlayerArmour", 0.f), c.armour_after_tenths / 10.f, 1e-3);
    else
      EXPECT_FALSE(profile().has_key("PlayerArmour"));
  }
  launch();  // a defeat is no victory
  hud_->game_is_ended(false);
  step();
  // The 7 is what the last case of the table left in the Profile.
  EXPECT_EQ(profile().get_int("RunningLevel", 0), 7);
}

TEST_F(BattleHud, TeamDeathmatchScoreboardSplitsTheSidesRealKills) {
  struct Case {
    const char* name;
    bool won;
    int side_kills, player_kills, side_deaths;
    // The side's deaths shared among its four members, adding up to the total: 3 + 2 + 1 + 1 = 7
    // and 20 + 10 + 5 + 5 = 40.
    std::vector<int> deaths;
  };
  const Case cases[] = {
      {"victory", true, 40, 0, 7, {3, 2, 1, 1}},
      {"defeat", false, 25, 10, 40, {20, 10, 5, 5}},
      {"few kills", true, 4, 1, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    launch(1, 1);
    battle_session().soldier_killed = c.side_kills;
    battle_session().SoldiersKilledByPlayerTDM = c.player_kills;
    battle_session().player_killed = c.side_deaths;
    hud_->game_is_ended(c.won);
    // The results page is still away after 2.7 s and must be there 0.1 s later.
    step_seconds(2.7f);
    EXPECT_FALSE(shown("HUD/Results"));
    step_seconds(0.1f);
    ASSERT_TRUE(shown("HUD/Results/Tdm/CharShow"));
    EXPECT_FALSE(shown("HUD/Results/Campaign"));
    EXPECT_FALSE(shown("HUD/Results/Tdm/AfterCharShow"));
    const std::string board = "HUD/Results/Tdm/AfterCharShow/";
    EXPECT_EQ(text(board + "Kills0"), std::to_string(c.player_kills));
    // How the companions' kills are split is not fixed, so the test checks only their sum, a lower
    // bound and that both pages show the same shares.
    int companions = 0;
    for (int i = 1; i < 4; ++i) {
      const int share = std::stoi(text(board + "Kills" + std::to_string(i)));
      EXPECT_EQ(text("HUD/Results/Tdm/CharShow/Kills" + std::to_string(i)), std::to_string(share));
      // With more than 5 kills to share, each companion gets at least one, as with 40 - 0 = 40. In
      // the last case 4 - 1 = 3 are left, and a share may be 0.
      EXPECT_GE(share, c.side_kills - c.player_kills > 5 ? 1 : 0);
      companions += share;
    }
    EXPECT_EQ(companions, c.side_kills - c.player_kills);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(text(board + "Deaths" + std::to_string(i)), std::to_string(c.deaths[i])) << i;
    EXPECT_EQ(text(board + "SideKills"), std::to_string(c.side_kills));
    EXPECT_EQ(text(board + "SideDeaths"), std::to_string(c.side_deaths));
    EXPECT_EQ(shown("HUD/Results/Tdm/CharShow/VictoryCaption"), c.won);
    EXPECT_EQ(shown("HUD/Results/Tdm/CharShow/DefeatCaption"), !c.won);
    // The board's numbers were read above while it was still hidden; Continue only brings it on
    // screen.
    tap("HUD/Results/Tdm/CharShow/Continue");
    EXPECT_TRUE(shown("HUD/Results/Tdm/AfterCharShow"));
    EXPECT_EQ(shown("HUD/Results/Tdm/AfterCharShow/VictoryCaption"), c.won);
    EXPECT_EQ(shown("HUD/Results/Tdm/AfterCharShow/DefeatCaption"), !c.won);
  }
}

TEST_F(BattleHud, EveryEndReportedTwiceActsOnceAndWritesPlayingFirstTimeEachTime) {
  const std::pair<bool, bool> cases[] = {{true, false}, {false, true}, {true, true}};
  for (auto [first, second] : cases) {
    // The cases share one Profile, so the level unlocked by an earlier victory is taken back here.
    preset("levels_unlocked", 2);
    launch(2);
    set_counters(3, 0);
    profile().set_int("Playing_first_time", 1);
    // The first report comes as a message by name and the second as a direct call, so both ways in
    // must meet the same guard.
    hud_->object().send_message("game_is_ended", first);
    EXPECT_EQ(profile().get_int("Playing_first_time", -1), 0);
    step();
    const int coins = profile().get_int("total_coins", 0);
    const int unlocked = profile().get_int("levels_unlocked", 0);
    // Put back to 1 so that the 0 read after the second report can only come from that report.
    profile().set_int("Playing_first_time", 1);
    hud_->game_is_ended(second);
    EXPECT_EQ(profile().get_int("Playing_first_time", -1), 0);
    // Long enough for a late defeat page, which takes about 2 s, to appear if the second report
    // had been acted on.
    step_seconds(3.f);
    EXPECT_EQ(hud_->game_status, first);
    EXPECT_EQ(profile().get_int("total_coins", 0), coins);
    EXPECT_EQ(profile().get_int("levels_unlocked", 0), unlocked);
    // The first report alone counts: a victory on level 2 unlocks 3, and a second victory does not
    // make it 4.
    EXPECT_EQ(profile().get_int("levels_unlocked", 0), first ? 3 : 2);
    EXPECT_EQ(shown("HUD/Results"), first);
    EXPECT_EQ(shown("HUD/Defeat"), !first);
  }
}

TEST_F(BattleHud, ExtraPayOutsArePaidOncePerWonBattle) {
  // The doubled pay-out after a video: only after a victory, once.
  for (bool won : {true, false}) {
    preset("levels_unlocked", 5);
    launch(2);
    set_counters(10, 0);
    hud_->game_is_ended(won);
    step();
    const int before = profile().get_int("total_coins", 0);
    // Read before the reward, because the reward changes the amount shown.
    const int shown_coins = hud_->total_coins;
    hud_->reward_video_add_coins();
    hud_->reward_video_add_coins();
    // Two calls add the battle's pay-out once more, not twice, and after a defeat they add
    // nothing.
    EXPECT_EQ(profile().get_int("total_coins", 0), before + (won ? shown_coins : 0)) << won;
    EXPECT_EQ(shown("HUD/Doubled"), won);
    if (won) {
      EXPECT_EQ(text("HUD/Doubled/Coins"), std::to_string(shown_coins * 2));
      EXPECT_EQ(text("HUD/Results/Campaign/Coins"), std::to_string(shown_coins * 2));
    }
  }

  // The share bonus: never without a share bridge, nor when its plugin could not be had;
  // once when the share sheet really got the share.
  launch(2);
  hud_->game_is_ended(true);
  step();
  const int before = profile().get_int("total_coins", 0);
  at("HUD/ShareUs").set_active(true);
  tap("HUD/ShareUs/Share");
  EXPECT_EQ(profile().get_int("total_coins", 0), before);
  // The thank-you page appears even when nothing was paid, so the balance is what tells whether
  // the share counted.
  EXPECT_TRUE(shown("HUD/ShareAdded"));
  tap("HUD/ShareAdded/Ok");

  ShareBridge& sheet = *world().service<ShareBridge>();
  // Must come before the Share component is added, since that asks for the plugin as it starts.
  sheet.set_plugin_available(false);
  world().create_object("Share").add_component<::Share>();
  step();  // the bridge asks for the plugin once, when it starts
  at("HUD/ShareUs").set_active(true);
  tap("HUD/ShareUs/Share");
  tap("HUD/ShareAdded/Ok");
  EXPECT_EQ(profile().get_int("total_coins", 0), before);
  EXPECT_TRUE(sheet.calls().empty());

  ::Share::reset_session();
  sheet.set_plugin_available(true);
  // A new component is needed after the reset, because the first one has already asked and been
  // refused.
  world().create_object("Share").add_component<::Share>();
  step();
  const int shown_before = hud_->total_coins;
  for (int i = 0; i < 2; ++i) {
    at("HUD/ShareUs").set_active(true);
    tap("HUD/ShareUs/Share");
    tap("HUD/ShareAdded/Ok");
  }
  // Both shares reach the sheet, but only the first pays the 100 coins.
  EXPECT_EQ(sheet.calls().size(), 2u);
  EXPECT_EQ(profile().get_int("total_coins", 0), before + 100);
  EXPECT_EQ(hud_->total_coins, shown_before + 100);
  EXPECT_EQ(text("HUD/Results/Campaign/Coins"), std::to_string(shown_before + 100));
  EXPECT_EQ(profile().get_int("share_us_propmt", 0), 1);
}

// The results page's rate-or-more-games button opens the rating page until the player says
// no to rating, then the publisher's other games, at once in the same battle. The rate pop-up
// opens the rating page and remembers it; closing it does neither.
TEST_F(BattleHud, RateOrMoreGamesFollowsTheAnswerAndTheRatePopUpRemembersARating) {
  // The stored answer, or the one given to the question the results page asks first.
  struct Case {
    int stored;          // "yes_no_rate_us"
    const char* answer;  // the question's button, when it is asked
    bool more_games;
  };
  for (const Case c :
       {Case{1, nullptr, false}, Case{0, nullptr, true}, Case{-1, "HUD/WantToRate/Yes", false},
        Case{-1, "HUD/WantToRate/No", true}}) {
    SCOPED_TRACE(c.answer ? c.answer : std::to_string(c.stored));
    preset("yes_no_rate_us", c.stored);
    // Level 3 is divisible by three, so a player who would rate also gets the pop-up.
    launch(3);
    links::rate_us_link = "market://details?id=com.zorvex.robots";
    links::more_games_link = "market://search?q=pub:zorvex";
    hud_->game_is_ended(true);
    step();
    EXPECT_EQ(shown("HUD/WantToRate"), c.answer != nullptr);
    if (c.answer) tap(c.answer);
    // A player who would rate is asked on every third level: put the pop-up away.
    if (shown("HUD/RateUs")) tap("HUD/RateUs/Close");
    // The button wears the more-games picture exactly when it opens the other games.
    EXPECT_EQ(at("HUD/Results/Campaign/RateOrMore").get_component<Image>()->sprite.name,
              c.more_games ? "button_more_games" : "button_rate_us");
    // Each launch makes a new engine and with it a new device, so the list holds only what this
    // case opened.
    const Device& device = *world().service<Device>();
    tap("HUD/Results/Campaign/RateOrMore");
    // Stops here on an empty list, since back() needs at least one entry.
    ASSERT_FALSE(device.opened_urls().empty());
    EXPECT_EQ(device.opened_urls().back(),
              c.more_games ? links::more_games_link : links::rate_us_link);
  }

  launch(3);
  links::rate_us_link = "market://details?id=com.zorvex.robots";
  const Device& device = *world().service<Device>();
  at("HUD/RateUs").set_active(true);
  tap("HUD/RateUs/Close");
  EXPECT_FALSE(shown("HUD/RateUs"));
  EXPECT_TRUE(device.opened_urls().empty());
  // The cases above put the pop-up away with Close, so no rating has been stored in the shared
  // Profile so far.
  EXPECT_EQ(profile().get_int("rate_us_pressed", 0), 0);
  at("HUD/RateUs").set_active(true);
  tap("HUD/RateUs/Rate");
  EXPECT_FALSE(shown("HUD/RateUs"));
  // Exactly one address in the list: Close opened nothing and Rate opened the page once.
  EXPECT_THAT(device.opened_urls(), ::testing::ElementsAre(links::rate_us_link));
  EXPECT_EQ(profile().get_int("rate_us_pressed", 0), 1);
}

// ---- The battle scene -----------------------------------------------------------------------

TEST_F(BattleHud, InTheBattleSceneStartRunsTheBattleAndPauseHoldsItsSoldiers) {
  // launch() is not used, because this scene brings its own HUD, spawner and soldiers. Members
  // such as hud_ and waves_ therefore stay null here, and the test goes by paths and by
  // EnemyWaveSystem::instance.
  EngineOptions o;
  o.profile_path = dir_ / "profile.db";
  engine_ = std::make_unique<Engine>(o);
  ASSERT_TRUE(engine_->scenes().load_now("1"));
  step();
  EXPECT_EQ(world().time().time_scale(), 0.f);
  EXPECT_TRUE(shown("HUD/StartPanel"));
  tap("HUD/StartPanel/Start");
  EXPECT_FALSE(shown("HUD/StartPanel"));
  EXPECT_EQ(world().time().time_scale(), 1.f);
  step(10);

  EnemyWaveSystem* waves = EnemyWaveSystem::instance.get();
  ASSERT_NE(waves, nullptr);
  std::vector<AI*> soldiers;
  for (auto& s : waves->EnemySpawned)
    if (s)
      if (AI* ai = s->get_component_in_children<AI>(true)) soldiers.push_back(ai);
  // Without at least one soldier the loops below would pass without checking anything.
  ASSERT_FALSE(soldiers.empty());
  for (AI* ai : soldiers) EXPECT_TRUE(ai->IsAllowToAttack);

  tap("HUD/InGame/GamePlay/PauseButton");
  EXPECT_EQ(world().time().time_scale(), 0.f);
  // The same soldiers are followed through the pause and the resume, so the pointers gathered
  // above must outlive both.
  for (AI* ai : soldiers) EXPECT_FALSE(ai->IsAllowToAttack);
  tap("HUD/PausePanel/Resume");
  EXPECT_EQ(world().time().time_scale(), 1.f);
  for (AI* ai : soldiers) EXPECT_TRUE(ai->IsAllowToAttack);
}

}  // namespace
}  // namespace zx
