// The developer's selection scenes: each with the selection pages and the overlay whose
// buttons bring the weapon page back and load the scenes directly; the second has the plain
// self-drawn store, opened from its store page and drawn from the sprites.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/engine.h"
#include "app/registration.h"
#include "menus/store1.h"
#include "platform/core/world.h"
#include "platform/gui/gui.h"
#include "platform/input/input.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/profile_store.h"
#include "platform/ui/ui_events.h"
#include "tests/game_test_support.h"

namespace zx {
namespace {

class DeveloperScenes : public ::testing::Test {
 protected:
  void SetUp() override {
    register_all_components();
    EngineOptions o;
    o.profile_path = dir_ / "profile.db";
    engine_ = std::make_unique<Engine>(o);
  }
  void TearDown() override {
    engine_.reset();
    test::reset_game_session();
  }
  void load(const char* scene) {
    ASSERT_TRUE(engine_->scenes().load_now(scene));
    step(2);
  }

  World& world() { return engine_->world(); }
  ProfileStore& profile() { return engine_->profile(); }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine_->step();
  }
  const Gui& gui() { return *world().service<Gui>(); }
  // What the last frame drew with this text, or with this style name.
  std::vector<Gui::Command> drawn(const std::string& what) {
    std::vector<Gui::Command> out;
    for (const auto& c : gui().frame())
      if (c.text == what || c.style.name == what) out.push_back(c);
    return out;
  }
  // A finger down and up on what was drawn, as a thumb would.
  void gui_tap(const std::string& what) {
    const auto found = drawn(what);
    ASSERT_EQ(found.size(), 1u) << what;
    const glm::vec4 r = found.front().rect;
    const float x = r.x + r.z / 2, y = gui().screen_size().y - (r.y + r.w / 2);
    Input* input = world().service<Input>();
    input->touch_begin(1, x, y);
    step();
    input->touch_end(1, x, y);
    step(2);
  }
  void tap(const std::string& path) {
    Object* o = world().find(path);
    ASSERT_NE(o, nullptr) << path << " is not showing";
    const TapResult r = world().service<UiEvents>()->tap(*o);
    ASSERT_TRUE(r.ok) << path << ": " << r.error;
    step();
  }
  bool shown(const std::string& path) { return world().find(path) != nullptr; }
  int count(const char* key) { return profile().get_int(key, -1); }

  test::TempFolder dir_{"developer_scenes_"};
  std::unique_ptr<Engine> engine_;
};

TEST_F(DeveloperScenes, TheOverlayBringsTheWeaponPageBackAndLoadsEitherScene) {
  load("weapon_selection");
  EXPECT_EQ(world().scenes().active_scene(), "weapon_selection");
  ASSERT_TRUE(shown("Canvas/Weapon_Selection"));
  // Its back button leads to a level page this scene has not: the overlay brings it back.
  tap("Canvas/Weapon_Selection/Buttons/Back");
  EXPECT_FALSE(shown("Canvas/Weapon_Selection"));
  gui_tap("select_weapon_selection");
  EXPECT_TRUE(shown("Canvas/Weapon_Selection"));
  // The weapon page's next button leads to the robot page, as in the menu.
  tap("Canvas/Weapon_Selection/Buttons/Next");
  EXPECT_TRUE(shown("Canvas/Character_Selection"));

  gui_tap("next scene");
  EXPECT_EQ(world().scenes().active_scene(), "test_weapon_selection");
  step();
  EXPECT_TRUE(shown("Canvas/Character_Selection"));
  EXPECT_FALSE(shown("Canvas/Weapon_Selection"));
  gui_tap("load_prev scene");
  EXPECT_EQ(world().scenes().active_scene(), "weapon_selection");
}

TEST_F(DeveloperScenes, ThePlainStoreOpensFromTheStorePageAndSellsWithItsPictures) {
  profile().set_int("total_coins", 900);
  load("test_weapon_selection");
  const store1& screen = *world().find("StoreScreen")->get_component<store1>();
  tap("Canvas/Character_Selection/Buttons/Store");
  tap("Canvas/store_panel/AllOffers");
  step();
  ASSERT_TRUE(screen.is_store_selected);
  EXPECT_EQ(world().time().time_scale(), 0.f);
  struct Picture {
    const char* style;
    const char* sprite;
  };
  for (const Picture p :
       {Picture{"store background", "bg_menu"}, Picture{"medic 2", "store_offer_medkit"},
        Picture{"air 0", "store_offer_air_strike"}, Picture{"back", "store_button"},
        Picture{"play", "store_button_play"}}) {
    const auto found = drawn(p.style);
    ASSERT_EQ(found.size(), 1u) << p.style;
    EXPECT_EQ(found.front().style.image.name, p.sprite) << p.style;
  }
  const int kits = count("medic_pack_count");
  gui_tap("medic 1");
  EXPECT_EQ(count("total_coins"), 100);
  EXPECT_EQ(count("medic_pack_count"), kits + 3);
  gui_tap("air 0");
  EXPECT_EQ(count("total_coins"), 100);
  ASSERT_EQ(drawn("prompt").size(), 1u);
  EXPECT_EQ(drawn("prompt").front().style.image.name, "store_prompt");
  gui_tap("ok");
  gui_tap("back");
  EXPECT_FALSE(screen.is_store_selected);
  EXPECT_EQ(world().time().time_scale(), 1.f);
  EXPECT_TRUE(shown("Canvas/store_panel"));
}

}  // namespace
}  // namespace zx
