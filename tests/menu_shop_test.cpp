// The menu's weapon and robot pages, their upgrade rows and the item store, on the real menu
// scene with real taps: browsing, buying, equipping, upgrading, and the way into the battle
// with what was bought.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/autoplay_store.h"
#include "app/engine.h"
#include "app/registration.h"
#include "battle/GameManager.h"
#include "menus/weapon_selection.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/profile_store.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_events.h"
#include "player/PlayerWeapons.h"
#include "state/battle_session.h"
#include "state/game_data.h"
#include "tests/game_test_support.h"
#include "tests/menu_test_support.h"

namespace zx {
namespace {

// Hears what the buttons send to the main camera.
class SoundProbe : public Component {
  ZX_COMPONENT(SoundProbe)
 public:
  std::vector<std::string> heard;
  void Click() { heard.push_back("Click"); }
  void play_buy_sound() { heard.push_back("play_buy_sound"); }
  void play_back_sound() { heard.push_back("play_back_sound"); }
  void LastClick() { heard.push_back("LastClick"); }
};
void SoundProbe::describe(Describe<SoundProbe>& d) {
  d.op("Click", &SoundProbe::Click)
      .op("play_buy_sound", &SoundProbe::play_buy_sound)
      .op("play_back_sound", &SoundProbe::play_back_sound)
      .op("LastClick", &SoundProbe::LastClick);
}

constexpr const char* kWeapons = "Canvas/Weapon_Selection";
constexpr const char* kRobots = "Canvas/Character_Selection";
constexpr const char* kStore = "Canvas/store_panel";

class MenuShop : public ::testing::Test {
 protected:
  void SetUp() override { register_all_components(); }
  void TearDown() override {
    engine_.reset();
    test::reset_game_session();
  }

  // The menu on a profile prepared as a player's would be.
  void open(const std::function<void(ProfileStore&)>& prepare = {}) {
    ASSERT_NO_FATAL_FAILURE(test::open_menu_scene(
        engine_, dir_ / ("profile" + std::to_string(++launches_) + ".db"), {.prepare = prepare}));
    Camera* cam = Camera::main(world());
    ASSERT_NE(cam, nullptr);
    sounds_ = cam->object().add_component<SoundProbe>();
  }
  // The hub's buttons lead to the pages; here a page is brought up as they do it.
  void show_page(const char* page) {
    world().find("Canvas/MainPage", true)->set_active(false);
    world().find(page, true)->set_active(true);
    step();
  }

  World& world() { return engine_->world(); }
  ProfileStore& profile() { return engine_->profile(); }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine_->step();
  }
  void tap(const std::string& path) {
    Object* o = world().find(path);
    ASSERT_NE(o, nullptr) << path << " is not showing";
    const TapResult r = world().service<UiEvents>()->tap(*o);
    ASSERT_TRUE(r.ok) << path << ": " << r.error;
    step();
  }
  bool shown(const std::string& path) { return world().find(path) != nullptr; }
  std::string text(const std::string& path) {
    Object* o = world().find(path, true);
    const Text* t = o ? o->get_component<Text>() : nullptr;
    return t ? t->text : "<no text at " + path + ">";
  }
  float fill(const std::string& path) {
    return world().find(path, true)->get_component<Image>()->fill_amount();
  }
  int coins() { return profile().get_int("total_coins", -1); }
  // Which of the numbered views below `parent` show, as their numbers.
  std::vector<int> showing(const std::string& parent, const std::string& prefix, int count) {
    std::vector<int> out;
    for (int n = 1; n <= count; ++n)
      if (shown(parent + "/" + prefix + " " + std::to_string(n))) out.push_back(n);
    return out;
  }
  std::vector<int> weapons_showing() {
    return showing(std::string(kWeapons) + "/Models", "Weapon", 3);
  }

  test::TempFolder dir_{"menu_shop_"};
  std::unique_ptr<Engine> engine_;
  SoundProbe* sounds_ = nullptr;
  int launches_ = 0;
};

TEST_F(MenuShop, TheWeaponPageShowsTheEquippedWeaponAndBrowsesInARing) {
  struct Case {
    int stored;  // 0: nothing stored yet
    int shows;
  };
  for (const Case c : {Case{0, 1}, Case{3, 3}, Case{9, 1}, Case{-2, 1}}) {
    SCOPED_TRACE(c.stored);
    open([&](ProfileStore& p) {
      if (c.stored) p.set_int("weapon_sel_1", c.stored);
    });
    show_page(kWeapons);
    EXPECT_EQ(weapons_showing(), std::vector<int>{c.shows});
  }
  // A fresh profile: weapon 1 is unlocked and weapon 2 shows its lock.
  open();
  show_page(kWeapons);
  EXPECT_TRUE(shown(std::string(kWeapons) + "/Models/Weapon 1/Unlocked/Equipped"));
  EXPECT_FALSE(shown(std::string(kWeapons) + "/Models/Weapon 1/Locked"));
  EXPECT_EQ(profile().get_int("weapons_unlocked_1", -1), 1);
  const std::string next = std::string(kWeapons) + "/Buttons/NextWeapon";
  const std::string prev = std::string(kWeapons) + "/Buttons/Prev";
  tap(next);
  EXPECT_EQ(weapons_showing(), std::vector<int>{2});
  EXPECT_TRUE(shown(std::string(kWeapons) + "/Models/Weapon 2/Locked/Buy"));
  EXPECT_EQ(profile().get_int("weapons_unlocked_2", -1), 0);
  tap(next);
  tap(next);
  EXPECT_EQ(weapons_showing(), std::vector<int>{1});
  tap(prev);
  EXPECT_EQ(weapons_showing(), std::vector<int>{3});
  EXPECT_EQ(sounds_->heard, std::vector<std::string>(4, "Click"));
  // A number past the last weapon starts again at 1.
  world().find(kWeapons)->get_component<weapon_selection>()->next_weapon_btn_click(7);
  EXPECT_EQ(weapons_showing(), std::vector<int>{1});
}

TEST_F(MenuShop, BuyingAWeaponTakesItsPriceOnlyWhenTheCoinsSuffice) {
  const std::string buy = std::string(kWeapons) + "/Models/Weapon 2/Locked/Buy";
  for (int balance : {500, 299}) {
    SCOPED_TRACE(balance);
    open([&](ProfileStore& p) { p.set_int("total_coins", balance); });
    show_page(kWeapons);
    EXPECT_EQ(text(std::string(kWeapons) + "/Coins/Value"), std::to_string(balance));
    tap(std::string(kWeapons) + "/Buttons/NextWeapon");
    EXPECT_EQ(text(buy + "/Price"), "300");
    tap(buy);
    const bool bought = balance >= 300;
    EXPECT_EQ(coins(), bought ? 200 : balance);
    EXPECT_EQ(profile().get_int("weapons_unlocked_2", -1), bought ? 1 : 0);
    EXPECT_EQ(profile().get_int("weapon_sel_1", -1), bought ? 2 : 1);
    EXPECT_EQ(profile().get_int("MyWeapon", -1), bought ? 2 : 1);
    EXPECT_EQ(shown(std::string(kWeapons) + "/Models/Weapon 2/Unlocked/Equipped"), bought);
    EXPECT_EQ(shown(std::string(kWeapons) + "/NotEnough"), !bought);
    EXPECT_EQ(text(std::string(kWeapons) + "/Coins/Value"), std::to_string(coins()));
    EXPECT_EQ(sounds_->heard.back(), bought ? "play_buy_sound" : "Click");
  }
}

// A label a designer got wrong is never charged: its button stops taking taps.
TEST_F(MenuShop, APriceLabelThatIsNoPlainNumberDisablesItsBuyButton) {
  for (const char* label : {"3OO", "-300", " 300", "300.0", "", "99999999999"}) {
    SCOPED_TRACE(label);
    open([](ProfileStore& p) { p.set_int("total_coins", 500); });
    show_page(kWeapons);
    tap(std::string(kWeapons) + "/Buttons/NextWeapon");
    const std::string buy = std::string(kWeapons) + "/Models/Weapon 2/Locked/Buy";
    world().find(buy + "/Price")->get_component<Text>()->text = label;
    tap(buy);
    EXPECT_EQ(coins(), 500);
    EXPECT_EQ(profile().get_int("weapons_unlocked_2", -1), 0);
    EXPECT_FALSE(world().find(buy)->get_component<Button>()->can_press());
  }
}

// The bought weapon goes through the robot page into the battle and is the one in hand; the
// robot's number does not replace it.
TEST_F(MenuShop, ABoughtWeaponAndRobotAreTheOnesTheNextBattleUses) {
  open([](ProfileStore& p) {
    p.set_int("total_coins", 1200);
    p.set_int("survivalMode", 1);
  });
  battle_session().ModeNum = 1;
  show_page(kWeapons);
  tap(std::string(kWeapons) + "/Buttons/Prev");
  tap(std::string(kWeapons) + "/Models/Weapon 3/Locked/Buy");
  tap(std::string(kWeapons) + "/Buttons/Next");
  EXPECT_FALSE(shown(kWeapons));
  ASSERT_TRUE(shown(kRobots));
  EXPECT_TRUE(shown(std::string(kRobots) + "/Models/Robot 1"));
  tap(std::string(kRobots) + "/Buttons/NextRobot");
  tap(std::string(kRobots) + "/Models/Robot 2/Locked/Buy");
  EXPECT_EQ(coins(), 1200 - 600 - 500);
  EXPECT_EQ(profile().get_int("characters_unlocked_2", -1), 1);
  EXPECT_EQ(profile().get_int("character_sel_1", -1), 2);
  tap(std::string(kRobots) + "/Buttons/Next");
  EXPECT_EQ(profile().get_int("ThirPersonCharacters", -1), 2);
  EXPECT_EQ(profile().get_int("weapon_sel_1", -1), 3);
  EXPECT_EQ(profile().get_int("MyWeapon", -1), 3);
  EXPECT_EQ(profile().get_int("survivalMode", -1), 0);
  EXPECT_EQ(battle_session().ModeNum, 0);
  EXPECT_TRUE(shown("Canvas/LoadingPanel"));
  EXPECT_EQ(sounds_->heard.back(), "LastClick");
  for (int i = 0; i < 1200 && world().scenes().active_scene() != "1"; ++i) step();
  ASSERT_EQ(world().scenes().active_scene(), "1");
  step(2);
  tap("HUD/StartPanel/Start");
  step(3);
  auto* weapons = world().find_object_of_type<PlayerWeapons>();
  ASSERT_NE(weapons, nullptr);
  EXPECT_EQ(weapons->currentWeaponEquiped, 3);
  EXPECT_TRUE(world().find("Rocket Launcher")) << "the rocket launcher is not in hand";
  EXPECT_FALSE(world().find("Assault Rifle"));
  EXPECT_TRUE(world().find("Robot Titan")) << "the robot bought is not the one spawned";
}

TEST_F(MenuShop, TheRobotPagesPickerMarksTheShownRobot) {
  open([](ProfileStore& p) { p.set_int("characters_unlocked_2", 1); });
  show_page(kRobots);
  const std::string picks = std::string(kRobots) + "/Buttons/Picks/Pick ";
  auto picked = [&](int n) {
    Object* b = world().find(picks + std::to_string(n));
    return std::pair{b->transform().local_scale().x, b->get_component<Button>()->interactable};
  };
  EXPECT_EQ(picked(1), std::pair(1.2f, false));
  EXPECT_EQ(picked(2), std::pair(0.8f, true));
  tap(picks + "2");
  EXPECT_EQ(showing(std::string(kRobots) + "/Models", "Robot", 2), std::vector<int>{2});
  EXPECT_EQ(picked(1), std::pair(0.8f, true));
  EXPECT_EQ(picked(2), std::pair(1.2f, false));
  tap(std::string(kRobots) + "/Buttons/Prev");
  EXPECT_EQ(picked(1), std::pair(1.2f, false));
  tap(picks + "2");
  // Equipping writes the robot the battle spawns.
  tap(std::string(kRobots) + "/Models/Robot 2/Unlocked/Equip");
  EXPECT_EQ(profile().get_int("ThirPersonCharacters", -1), 2);
  EXPECT_TRUE(shown(std::string(kRobots) + "/Models/Robot 2/Unlocked/Equipped"));
}

// The stats page's row: 400 for level 2, then 900 for level 3, then nothing more to buy.
TEST_F(MenuShop, AnUpgradeRowSellsOneLevelAtATimeUpToTheTop) {
  open([](ProfileStore& p) { p.set_int("total_coins", 500); });
  show_page(kWeapons);
  tap(std::string(kWeapons) + "/Models/Weapon 1/Unlocked/Upgrade");
  EXPECT_FALSE(shown(std::string(kWeapons) + "/Buttons"));
  const std::string row = std::string(kWeapons) + "/Upgrade/Weapon 1/clipsize";
  ASSERT_TRUE(shown(row));
  EXPECT_EQ(profile().get_int("weapon_1_clipsize", -1), 1);
  EXPECT_EQ(text(row + "/Price"), "400");
  EXPECT_FLOAT_EQ(fill(row + "/Bar/Fill"), 0.2f);
  tap(row + "/Upgrade");
  EXPECT_EQ(profile().get_int("weapon_1_clipsize", -1), 2);
  EXPECT_EQ(coins(), 100);
  EXPECT_EQ(text(row + "/Price"), "900");
  EXPECT_EQ(text(std::string(kWeapons) + "/Upgrade/Coins/Value"), "100");
  tap(row + "/Upgrade");
  EXPECT_EQ(profile().get_int("weapon_1_clipsize", -1), 2);
  EXPECT_EQ(coins(), 100);
  EXPECT_TRUE(shown(std::string(kWeapons) + "/NotEnough"));
  tap(std::string(kWeapons) + "/NotEnough/Ok");
  tap(std::string(kWeapons) + "/Upgrade/Back");
  EXPECT_TRUE(shown(std::string(kWeapons) + "/Buttons"));

  open([](ProfileStore& p) { p.set_int("weapon_1_clipsize", 3); });
  show_page(kWeapons);
  tap(std::string(kWeapons) + "/Models/Weapon 1/Unlocked/Upgrade");
  EXPECT_EQ(text(row + "/Price"), "UPGRADED");
  EXPECT_FALSE(shown(row + "/Upgrade"));
  EXPECT_FLOAT_EQ(fill(row + "/Bar/Fill"), 0.6f);
}

// The stats overview: each bar shows its level, and the game data takes each stat's level.
TEST_F(MenuShop, TheWeaponStatsPageFillsEachBarByItsLevel) {
  open([](ProfileStore& p) {
    p.set_int("weapon_1_clipsize", 2);
    p.set_int("weapon_1_damage", 3);
    p.set_int("weapon_1_stability", 5);
  });
  show_page(kWeapons);
  tap(std::string(kWeapons) + "/Buttons/Stats");
  EXPECT_FALSE(shown(kWeapons));
  const std::string view = "Canvas/Weapon_Upgrade_panel/Weapon 1/";
  EXPECT_FLOAT_EQ(fill(view + "clipsize/Bar/Fill"), 0.4f);
  EXPECT_FLOAT_EQ(fill(view + "damage/Bar/Fill"), 0.6f);
  EXPECT_FLOAT_EQ(fill(view + "stability/Bar/Fill"), 1.f);
  const game_data& data = game_data::Instance(world());
  EXPECT_EQ(std::vector<int>({data.ist_clip_size, data.ist_damage, data.zoom}),
            std::vector<int>({2, 3, 5}));
  tap("Canvas/Weapon_Upgrade_panel/Back");
  EXPECT_FALSE(shown("Canvas/Weapon_Upgrade_panel"));
  EXPECT_TRUE(shown(kWeapons));
}

TEST_F(MenuShop, AMedicOfferSellsItsKitsWhenTheCoinsSufficeElseTheCoinsPanelOpens) {
  const std::string medic = std::string(kStore) + "/Pages/Medic";
  for (int balance : {400, 300}) {
    SCOPED_TRACE(balance);
    open([&](ProfileStore& p) {
      p.set_int("total_coins", balance);
      p.set_int("medic_pack_count", 2);
    });
    show_page(kWeapons);
    tap(std::string(kWeapons) + "/Buttons/Store");
    ASSERT_TRUE(shown(medic));
    EXPECT_EQ(showing(medic, "Offer", 3), std::vector<int>{1});
    tap(medic + "/NextOffer");
    EXPECT_EQ(text(medic + "/Offer 2/Caption"), "3 MEDICAL KITS");
    EXPECT_EQ(text(medic + "/Offer 2/Buy/Price"), "325");
    tap(medic + "/Offer 2/Buy");
    const bool bought = balance >= 325;
    EXPECT_EQ(coins(), bought ? 75 : balance);
    EXPECT_EQ(profile().get_int("medic_pack_count", -1), bought ? 5 : 2);
    EXPECT_EQ(text(std::string(kStore) + "/Medic/Value"), bought ? "5" : "2");
    EXPECT_EQ(text(std::string(kStore) + "/Coins/Value"), std::to_string(coins()));
    EXPECT_EQ(sounds_->heard.back(), bought ? "play_buy_sound" : "Click");
    EXPECT_EQ(shown("Canvas/nec_panel"), !bought);
    if (!bought) {
      tap("Canvas/nec_panel/Ok");
      EXPECT_FALSE(shown("Canvas/nec_panel"));
      EXPECT_TRUE(shown(medic + "/Offer 2/Buy"));
    }
  }
}

TEST_F(MenuShop, ArmourIsBoughtForTheNextBattleAndChargedAgainWhenBoughtAgain) {
  open([](ProfileStore& p) { p.set_int("total_coins", 700); });
  show_page(kWeapons);
  tap(std::string(kWeapons) + "/Buttons/Store");
  tap(std::string(kStore) + "/PrevPage");
  const std::string buy = std::string(kStore) + "/Pages/Armour/Offer/Buy";
  EXPECT_EQ(text(buy + "/Price"), "325");
  tap(buy);
  EXPECT_EQ(coins(), 375);
  EXPECT_EQ(profile().get_int("armour_selected", -9), 0);
  EXPECT_EQ(profile().get_int("armour_equipped", -9), 1);
  tap(buy);
  EXPECT_EQ(coins(), 50);
  tap(buy);
  EXPECT_EQ(coins(), 50);
  EXPECT_TRUE(shown("Canvas/nec_panel"));
}

// Offers and pages turn in rings as long as their lists.
TEST_F(MenuShop, OffersAndStorePagesWrapAtBothEnds) {
  open();
  show_page(kWeapons);
  tap(std::string(kWeapons) + "/Buttons/Store");
  const std::string pages = std::string(kStore) + "/Pages";
  auto page = [&] {
    std::vector<std::string> out;
    for (const char* p : {"Medic", "AirStrike", "Armour"})
      if (shown(pages + "/" + p)) out.push_back(p);
    return out;
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(page(), Names{"Medic"});
  tap(std::string(kStore) + "/PrevPage");
  EXPECT_EQ(page(), Names{"Armour"});
  tap(std::string(kStore) + "/NextPage");
  EXPECT_EQ(page(), Names{"Medic"});
  tap(std::string(kStore) + "/NextPage");
  EXPECT_EQ(page(), Names{"AirStrike"});
  struct Turn {
    const char* offers;
    const char* button;
    int shows;
  };
  // Medic offers from offer 1 backwards, then air-strike offers round from the last.
  tap(std::string(kStore) + "/PrevPage");
  for (const Turn t : {Turn{"Medic", "PrevOffer", 3}, Turn{"Medic", "NextOffer", 1},
                       Turn{"Medic", "NextOffer", 2}}) {
    tap(pages + "/" + t.offers + "/" + t.button);
    EXPECT_EQ(showing(pages + "/" + t.offers, "Offer", 3), std::vector<int>{t.shows}) << t.button;
  }
  tap(std::string(kStore) + "/NextPage");
  for (const Turn t : {Turn{"AirStrike", "PrevOffer", 3}, Turn{"AirStrike", "NextOffer", 1},
                       Turn{"AirStrike", "PrevOffer", 3}, Turn{"AirStrike", "PrevOffer", 2}}) {
    tap(pages + "/" + t.offers + "/" + t.button);
    EXPECT_EQ(showing(pages + "/" + t.offers, "Offer", 3), std::vector<int>{t.shows}) << t.button;
  }
}

// The store goes back to the page it was told to return to, and without one simply closes
// over the page beneath.
TEST_F(MenuShop, TheStoresBackButtonReturnsToThePageItWasOpenedFrom) {
  open();
  show_page(kWeapons);
  tap(std::string(kWeapons) + "/Buttons/Store");
  tap(std::string(kStore) + "/Back");
  EXPECT_FALSE(shown(kStore));
  EXPECT_TRUE(shown(kWeapons));
  EXPECT_EQ(sounds_->heard.back(), "play_back_sound");
  // Opened from the level choice, which the opener puts away.
  world().find(kWeapons)->set_active(false);
  world().find("Canvas/LevelSelection", true)->set_active(true);
  Object& store = *world().find(kStore, true);
  store.set_active(true);
  store.send_message("set_prev_panel", world().find("Canvas/LevelSelection")->ref());
  world().find("Canvas/LevelSelection")->set_active(false);
  step();
  tap(std::string(kStore) + "/Back");
  EXPECT_FALSE(shown(kStore));
  EXPECT_TRUE(shown("Canvas/LevelSelection"));
}

// The battle's store: it holds the battle while it shows, what it sells reaches the HUD's
// item buttons, and after a lost battle its play button replays the level.
TEST_F(MenuShop, TheBattlesStorePausesTheBattleAndSellsToItsItemButtons) {
  engine_.reset();
  test::reset_game_session();
  EngineOptions o;
  o.profile_path = dir_ / "battle.db";
  engine_ = std::make_unique<Engine>(o);
  profile().set_int("total_coins", 300);
  profile().set_int("medic_pack_count", 0);
  ASSERT_TRUE(engine_->scenes().load_now("1"));
  step();
  tap("HUD/StartPanel/Start");
  step();
  ASSERT_EQ(world().time().time_scale(), 1.f);
  tap("HUD/InGame/GamePlay/MedicKit");
  ASSERT_TRUE(shown("HUD/Store/Pages/Medic"));
  EXPECT_EQ(world().time().time_scale(), 0.f);
  const double held = world().time().time();
  step(30);
  EXPECT_EQ(world().time().time(), held);
  tap("HUD/Store/Pages/Medic/Offer 1/Buy");
  EXPECT_EQ(coins(), 50);
  EXPECT_EQ(profile().get_int("medic_pack_count", -1), 1);
  tap("HUD/Store/Back");
  EXPECT_EQ(world().time().time_scale(), 1.f);
  EXPECT_EQ(text("HUD/InGame/GamePlay/MedicKit/Count"), "1");

  GameManager::instance->game_lost_called();
  for (int i = 0; i < 240; ++i) step();
  tap("HUD/Defeat/Buy");
  EXPECT_FALSE(shown("HUD/Defeat"));
  EXPECT_EQ(world().time().time_scale(), 0.f);
  tap("HUD/Store/Play");
  EXPECT_FALSE(shown("HUD/Store"));
  EXPECT_TRUE(shown("HUD/Loading"));
  const Ref<Object> hud = world().find("HUD")->ref();
  for (int i = 0; i < 1200 && hud; ++i) step();
  EXPECT_FALSE(hud) << "the level was not loaded again";
  EXPECT_EQ(world().scenes().active_scene(), "1");
}

// The bot's shopping between battles goes through the stats page with taps, one upgrade a
// visit, the cheapest its coins pay for.
TEST_F(MenuShop, TheBotBuysTheCheapestUpgradeItsCoinsPayFor) {
  open([](ProfileStore& p) { p.set_int("total_coins", 1000); });
  show_page(kWeapons);
  struct Buy {
    const char* stat;  // nullptr: nothing affordable
    int price, level, coins_after;
  };
  for (const Buy b :
       {Buy{"stability", 300, 2, 700}, Buy{"clipsize", 400, 2, 300}, Buy{nullptr, 0, 0, 300}}) {
    SCOPED_TRACE(b.stat ? b.stat : "nothing");
    const std::optional<UpgradeBought> bought = buy_cheapest_upgrade(world());
    step();
    ASSERT_EQ(bought.has_value(), b.stat != nullptr);
    if (bought) {
      EXPECT_EQ(bought->weapon, 1);
      EXPECT_EQ(bought->stat, b.stat);
      EXPECT_EQ(bought->price, b.price);
      EXPECT_EQ(bought->level, b.level);
      EXPECT_EQ(profile().get_int(std::string("weapon_1_") + b.stat, -1), b.level);
    }
    EXPECT_EQ(coins(), b.coins_after);
    // Back on the weapon page, ready to go on.
    EXPECT_TRUE(shown(std::string(kWeapons) + "/Buttons/Next"));
    EXPECT_FALSE(shown(std::string(kWeapons) + "/Upgrade"));
  }
  // No weapon page, no shopping.
  world().find(kWeapons)->set_active(false);
  profile().set_int("total_coins", 5000);
  EXPECT_FALSE(buy_cheapest_upgrade(world()));
  EXPECT_EQ(coins(), 5000);
}

// With more weapons owned the bot goes round them all with the page's arrow and buys the
// cheapest row of any (counting from the weapon shown), never one of a locked weapon, and
// leaves the page on the weapon it showed.
TEST_F(MenuShop, TheBotBuysTheCheapestUpgradeOfAnyWeaponItOwns) {
  open([](ProfileStore& p) {
    p.set_int("total_coins", 1500);
    p.set_int("weapons_unlocked_3", 1);
    p.set_int("weapon_sel_1", 3);
    p.set_int("weapon_1_stability", 2);
  });
  show_page(kWeapons);
  ASSERT_EQ(weapons_showing(), std::vector<int>{3});
  struct Buy {
    int weapon;  // 0: nothing affordable
    const char* stat;
    int price, coins_after;
  };
  for (const Buy b : {Buy{1, "clipsize", 400, 1100}, Buy{1, "damage", 400, 700},
                      Buy{3, "stability", 500, 200}, Buy{0, "", 0, 200}}) {
    SCOPED_TRACE(b.stat);
    const std::optional<UpgradeBought> bought = buy_cheapest_upgrade(world());
    step();
    ASSERT_EQ(bought.has_value(), b.weapon != 0);
    if (bought) {
      EXPECT_EQ(bought->weapon, b.weapon);
      EXPECT_EQ(bought->stat, b.stat);
      EXPECT_EQ(bought->price, b.price);
      EXPECT_EQ(bought->level, 2);
    }
    EXPECT_EQ(coins(), b.coins_after);
    EXPECT_EQ(weapons_showing(), std::vector<int>{3});
    EXPECT_FALSE(shown(std::string(kWeapons) + "/Upgrade"));
  }
  // Weapon 2's stability (400) was the cheapest row of all, but it is not owned.
  EXPECT_LE(profile().get_int("weapon_2_stability", 1), 1);
  EXPECT_EQ(profile().get_int("weapon_sel_1", -1), 3);
}

// The bot's step between battles, from the level page the results lead back to: the hub, the
// weapon page, one upgrade, and back to the level page, one tap a frame.
TEST_F(MenuShop, TheBotsStepBetweenBattlesShopsFromTheLevelPageAndReturnsThere) {
  open([](ProfileStore& p) { p.set_int("total_coins", 1000); });
  show_page("Canvas/LevelSelection");
  AutoplaySettings settings;
  settings.buy_upgrades = true;
  Autoplay bot(world(), profile(), settings);
  std::vector<std::string> pages;
  bool done = false;
  for (int i = 0; i < 10 && !done; ++i) {
    done = shop_between_battles(bot);
    step();
    for (const char* page : {kWeapons, "Canvas/MainPage", "Canvas/LevelSelection"})
      if (shown(page) && (pages.empty() || pages.back() != page)) pages.push_back(page);
  }
  ASSERT_TRUE(done);
  EXPECT_EQ(pages,
            (std::vector<std::string>{"Canvas/MainPage", kWeapons, "Canvas/LevelSelection"}));
  EXPECT_EQ(coins(), 700);
  EXPECT_EQ(profile().get_int("weapon_1_stability", -1), 2);
  EXPECT_EQ(bot.report().upgrades_bought, std::optional<int>(1));
  EXPECT_NE(bot.report().text().find("upgrades_bought: 1\n"), std::string::npos);
}

// The reward panel covers the page that shows and brings it back. (The gift crate opens in
// the coins panel's coin gift: tests/ads_flow_test.cpp.)
TEST_F(MenuShop, TheRewardPanelReturnsToThePageItCovered) {
  open([](ProfileStore& p) { p.set_int("total_coins", 40); });
  show_page("Canvas/LevelSelection");
  world().find("Canvas/reward_panel", true)->set_active(true);  // a rewarded video's doing
  step();
  EXPECT_FALSE(shown("Canvas/LevelSelection"));
  EXPECT_EQ(text("Canvas/reward_panel/Coins/Value"), "40");
  tap("Canvas/reward_panel/Ok");
  EXPECT_FALSE(shown("Canvas/reward_panel"));
  EXPECT_TRUE(shown("Canvas/LevelSelection"));
}

}  // namespace
}  // namespace zx
