// The self-drawn store screens: drawn from a 1280 x 800 layout scaled to the screen, holding
// the game still while they show, selling with a tap inside a scaled button.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/engine.h"
#include "app/registration.h"
#include "menus/store.h"
#include "menus/store1.h"
#include "platform/core/world.h"
#include "platform/gui/gui.h"
#include "platform/input/input.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/profile_store.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_events.h"
#include "tests/game_test_support.h"

namespace zx {
namespace {

// Hears the screen's own messages to the battle HUD.
class HudProbe : public Component {
  ZX_COMPONENT(HudProbe)
 public:
  int plays = 0;
  int refreshes = 0;
  void start_play() { ++plays; }
  void refresh_values() { ++refreshes; }
};
void HudProbe::describe(Describe<HudProbe>& d) {
  d.op("start_play", &HudProbe::start_play).op("refresh_values", &HudProbe::refresh_values);
}

GuiStyle named(const std::string& name) {
  GuiStyle s;
  s.name = name;
  return s;
}

class SelfDrawnStore : public ::testing::Test {
 protected:
  void SetUp() override {
    register_all_components();
    EngineOptions o;
    o.profile_path = dir_ / ("profile" + std::to_string(++launches_) + ".db");
    engine_ = std::make_unique<Engine>(o);
  }
  void TearDown() override {
    engine_.reset();
    test::reset_game_session();
  }

  // A screen on an object of its own, laid out as a designer would.
  template <class S>
  S& make(int coins, glm::vec2 screen) {
    engine_->profile().set_int("total_coins", coins);
    world().service<UiEvents>()->set_screen_size(screen);
    Object& o = world().create_object("Store");
    probe_ = o.add_component<HudProbe>();
    S& s = *o.add_component<S>();
    s.store_bgR = {0, 0, 1280, 800};
    s.total_coins_labelR = {540, 20, 200, 60};
    s.play_btnR = {1060, 680, 200, 100};
    s.back_btnR = {20, 680, 200, 100};
    s.play_btn = named("play");
    s.back_btn = named("back");
    for (int i = 0; i < 3; ++i) {
      s.medi_pack_screen_btn.push_back(named("medic " + std::to_string(i)));
      s.medi_pack_screen_btnR.push_back({100.f + 300.f * i, 200, 200, 100});
      s.air_strike_screen_btn.push_back(named("air " + std::to_string(i)));
      s.air_strike_screen_btnR.push_back({100.f + 300.f * i, 400, 200, 100});
    }
    s.armour_btn = named("armour");
    s.armour_btnR = {1000, 300, 200, 100};
    s.not_coin_bgR = {340, 200, 600, 400};
    s.ok_btn = named("ok");
    s.ok_btnR = {540, 480, 200, 80};
    s.skin.custom_styles.resize(19);
    for (size_t i = 0; i < s.skin.custom_styles.size(); ++i)
      s.skin.custom_styles[i].name = "custom " + std::to_string(i);
    step();
    return s;
  }
  World& world() { return engine_->world(); }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine_->step();
  }
  const Gui& gui() { return *world().service<Gui>(); }
  // The last frame's commands drawn with this style name.
  std::vector<Gui::Command> drawn(const std::string& style) {
    std::vector<Gui::Command> out;
    for (const auto& c : gui().frame())
      if (c.style.name == style) out.push_back(c);
    return out;
  }
  // A finger down and up at the centre of what was drawn with this style, then a frame.
  void tap(const std::string& style) {
    const auto found = drawn(style);
    ASSERT_EQ(found.size(), 1u) << style;
    const glm::vec4 r = found.front().rect;
    const float x = r.x + r.z / 2, y = gui().screen_size().y - (r.y + r.w / 2);
    Input* input = world().service<Input>();
    input->touch_begin(1, x, y);
    step();
    input->touch_end(1, x, y);
    step();
    step();  // what the tap changed shows in the frame after it
  }
  int profile(const char* key) { return engine_->profile().get_int(key, -99); }

  test::TempFolder dir_{"self_drawn_store_"};
  std::unique_ptr<Engine> engine_;
  HudProbe* probe_ = nullptr;
  int launches_ = 0;
};

TEST_F(SelfDrawnStore, EveryRectangleIsScaledFromTheLayoutToTheScreen) {
  struct Case {
    glm::vec2 screen;
    glm::vec2 scale;
  };
  for (const Case c : {Case{{1920, 1200}, {1.5f, 1.5f}}, Case{{1280, 800}, {1, 1}},
                       Case{{2560, 1080}, {2, 1.35f}}}) {
    SCOPED_TRACE(c.screen.x);
    engine_.reset();
    SetUp();
    store& s = make<store>(0, c.screen);
    s.is_store_selected = true;
    step();
    const auto medic = drawn("medic 1");
    ASSERT_EQ(medic.size(), 1u);
    const glm::vec4 want{400 * c.scale.x, 200 * c.scale.y, 200 * c.scale.x, 100 * c.scale.y};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(medic.front().rect[k], want[k], 1e-3) << k;
    // The offer's price is drawn over it in custom style 11, the coins in style 8, the
    // armour's price in style 18.
    const auto prices = drawn("custom 11");
    ASSERT_EQ(prices.size(), 6u);
    EXPECT_EQ(prices[1].text, "325");
    EXPECT_EQ(prices[1].rect, medic.front().rect);
    ASSERT_EQ(drawn("custom 8").size(), 1u);
    EXPECT_EQ(drawn("custom 18").front().text, "325");
    // The background covers the whole screen.
    EXPECT_EQ(gui().frame().front().rect, glm::vec4(0, 0, c.screen.x, c.screen.y));
  }
}

TEST_F(SelfDrawnStore, AShowingHoldsTheGameAndATapInsideAScaledOfferBuysIt) {
  store& s = make<store>(400, {1920, 1200});
  EXPECT_EQ(profile("medic_pack_count"), 2);
  EXPECT_EQ(profile("air_strike_count"), 4);
  EXPECT_EQ(profile("armour_selected"), -1);
  s.is_store_selected = true;
  step();
  EXPECT_EQ(world().time().time_scale(), 0.f);
  tap("medic 1");
  EXPECT_EQ(profile("total_coins"), 75);
  EXPECT_EQ(profile("medic_pack_count"), 5);
  EXPECT_EQ(drawn("custom 8").front().text, "75");
  // Too few coins: the prompt, and nothing written, until its OK.
  tap("air 2");
  EXPECT_EQ(profile("total_coins"), 75);
  EXPECT_EQ(profile("air_strike_count"), 4);
  EXPECT_TRUE(s.show_not_enough_propmt);
  EXPECT_TRUE(drawn("medic 1").empty());
  tap("ok");
  EXPECT_FALSE(s.show_not_enough_propmt);
  tap("back");
  EXPECT_FALSE(s.is_store_selected);
  EXPECT_EQ(world().time().time_scale(), 1.f);
  step();
  EXPECT_TRUE(gui().frame().empty());
  // The next showing holds the game again; play starts the battle.
  s.is_store_selected = true;
  step();
  EXPECT_EQ(world().time().time_scale(), 0.f);
  tap("play");
  EXPECT_EQ(probe_->plays, 1);
  EXPECT_EQ(world().time().time_scale(), 1.f);
}

TEST_F(SelfDrawnStore, ArmourIsBoughtOnlyOnTheScreenThatSellsItAndInBattleTheHudHears) {
  store& s = make<store>(400, {1280, 800});
  s.is_game_play = true;
  s.is_store_selected = true;
  step();
  EXPECT_TRUE(drawn("play").empty());
  tap("armour");
  EXPECT_EQ(profile("total_coins"), 75);
  EXPECT_EQ(profile("armour_selected"), 0);
  EXPECT_EQ(profile("armour_equipped"), 1);
  EXPECT_EQ(s.armour_type_euiped, 0);
  EXPECT_GE(probe_->refreshes, 1);

  engine_.reset();
  SetUp();
  store1& plain = make<store1>(600, {1280, 800});
  EXPECT_EQ(profile("medic_pack_count"), 1);
  EXPECT_EQ(profile("air_strike_count"), 1);
  plain.is_store_selected = true;
  step();
  EXPECT_TRUE(drawn("armour").empty());
  EXPECT_EQ(drawn("custom 11")[0].text, "500");
  tap("air 0");
  EXPECT_EQ(profile("total_coins"), 100);
  EXPECT_EQ(profile("air_strike_count"), 2);
}

// The menu's own store screen over the hub: its taps do not reach the buttons below it.
TEST_F(SelfDrawnStore, TheScreenTakesTheTapsThatLandOnIt) {
  engine_->profile().set_int("language_selected", 1);
  engine_->profile().set_int("total_coins", 400);
  ASSERT_TRUE(engine_->scenes().load_now("main_menu"));
  step(2);
  Object* play = world().find("Canvas/MainPage/Play");
  ASSERT_NE(play, nullptr);
  EXPECT_TRUE(world().service<UiEvents>()->tap(*play).ok);
  world().find("Canvas/LevelSelection")->set_active(false);
  world().find("Canvas/MainPage", true)->set_active(true);
  world().find("StoreScreen")->get_component<store>()->select_store();
  step();
  const TapResult covered = world().service<UiEvents>()->tap(*play);
  EXPECT_FALSE(covered.ok);
  EXPECT_NE(covered.error.find("immediate-mode screen"), std::string::npos) << covered.error;
  // A finger on the screen's back button closes the screen and leaves the hub as it was.
  tap("back");
  EXPECT_FALSE(world().find("StoreScreen")->get_component<store>()->is_store_selected);
  EXPECT_TRUE(world().find("Canvas/MainPage"));
  EXPECT_FALSE(world().find("Canvas/LevelSelection"));
}

// The store page's all-offers button opens the menu's own screen over it; the screen's back
// button closes it, and the page below takes taps again.
TEST_F(SelfDrawnStore, TheStorePageOpensTheMenusScreenAndItsBackButtonClosesIt) {
  engine_->profile().set_int("language_selected", 1);
  engine_->profile().set_int("total_coins", 400);
  ASSERT_TRUE(engine_->scenes().load_now("main_menu"));
  step(2);
  auto press = [&](const char* path) {
    Object* o = world().find(path);
    ASSERT_NE(o, nullptr) << path;
    const TapResult r = world().service<UiEvents>()->tap(*o);
    ASSERT_TRUE(r.ok) << path << ": " << r.error;
    step();
  };
  const store& screen = *world().find("StoreScreen")->get_component<store>();
  press("Canvas/MainPage/Store");
  press("Canvas/store_panel/AllOffers");
  step();
  EXPECT_TRUE(screen.is_store_selected);
  EXPECT_EQ(world().time().time_scale(), 0.f);
  ASSERT_EQ(drawn("medic 1").size(), 1u);
  tap("medic 1");
  EXPECT_EQ(profile("total_coins"), 75);
  EXPECT_EQ(profile("medic_pack_count"), 5);
  EXPECT_FALSE(world().service<UiEvents>()->tap(*world().find("Canvas/store_panel/Back")).ok);
  tap("back");
  EXPECT_FALSE(screen.is_store_selected);
  EXPECT_EQ(world().time().time_scale(), 1.f);
  EXPECT_TRUE(gui().frame().empty());
  // The page shows what the screen sold, and its own back button leads home.
  EXPECT_EQ(world().find("Canvas/store_panel/Medic/Value")->get_component<Text>()->text, "5");
  press("Canvas/store_panel/Back");
  EXPECT_TRUE(world().find("Canvas/MainPage"));
  EXPECT_FALSE(world().find("Canvas/store_panel"));
}

}  // namespace
}  // namespace zx
