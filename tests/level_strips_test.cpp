// The scroll helpers of long strips of level buttons: the one-time slide to the current level,
// the scroll to the centre marker, and the keepers that hold a let-go strip within its ends.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/engine.h"
#include "app/registration.h"
#include "menus/LevelSelectionScroll.h"
#include "menus/ScrollRectSnap_CS.h"
#include "menus/ScrollRectSnap_vertical.h"
#include "menus/levelSelection_Scroll.h"
#include "menus/level_selection_locking.h"
#include "platform/core/world.h"
#include "platform/physics/box_collider_2d.h"
#include "platform/storage/profile_store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "tests/game_test_support.h"

namespace zx {
namespace {

constexpr int kButtons = 10;
constexpr float kSpacing = 200.f;

// A canvas at scale 1 holding a strip of ten buttons 200 units apart, along x or y, and a
// marker at the canvas centre; the holder sits above the strip.
class LevelStrips : public ::testing::Test {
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
  World& world() { return engine_->world(); }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) engine_->step();
  }

  Object& ui(const std::string& name, Object& parent, glm::vec2 at) {
    Object& o = world().create_object(name, &parent.transform());
    auto* rt = o.add_component<RectTransform>();
    rt->anchored_position = at;
    rt->size_delta = {120.f, 80.f};
    return o;
  }
  // Built switched off, so the helper under test is set up before it first runs.
  void build(selectType axis, int levels_unlocked) {
    engine_->profile().set_int("levels_unlocked", levels_unlocked);
    buttons_.clear();
    root_ = &world().create_object("Canvas");
    root_->set_active(false);
    root_->add_component<Canvas>();
    root_->add_component<RectTransform>()->set_anchors({0.f, 0.f}, {1.f, 1.f});
    root_->get_component<RectTransform>()->size_delta = {0.f, 0.f};
    Object& holder = ui("Holder", *root_, {0.f, 0.f});
    holder.get_component<RectTransform>()->size_delta = {0.f, 0.f};
    holder.get_component<RectTransform>()->set_anchors({0.f, 0.f}, {1.f, 1.f});
    locking_ = holder.add_component<level_selection_locking>();
    strip_ = &ui("Strip", holder, {0.f, 0.f});
    marker_ = &ui("Marker", *root_, {0.f, 0.f});
    marker_->add_component<BoxCollider2D>();
    locking_->unlocked_levels.push_back({});  // slot 0 stays empty
    for (int i = 1; i <= kButtons; ++i) {
      const float d = kSpacing * static_cast<float>(i - 1);
      Object& b = ui("Level " + std::to_string(i), *strip_,
                     axis == selectType::HORIZONTAL ? glm::vec2(d, 0.f) : glm::vec2(0.f, -d));
      b.add_component<BoxCollider2D>()->size = {1.2f, 0.8f};
      buttons_.push_back(b.ref());
      locking_->unlocked_levels.push_back(b.ref());
    }
  }
  glm::vec2 strip_at() { return strip_->get_component<RectTransform>()->anchored_position; }
  bool has_collider(int level) {
    return buttons_[level - 1]->get_component<BoxCollider2D>() != nullptr;
  }

  test::TempFolder dir_{"level_strips_"};
  std::unique_ptr<Engine> engine_;
  Object* root_ = nullptr;
  Object* strip_ = nullptr;
  Object* marker_ = nullptr;
  level_selection_locking* locking_ = nullptr;
  std::vector<Ref<Object>> buttons_;
};

TEST_F(LevelStrips, OneTimeSlideBringsTheCurrentLevelToTheMarkerInItsFrames) {
  struct Case {
    const char* name;
    selectType axis;
    int levels_unlocked;
    float frames;
    glm::vec2 end;
    int frames_moving;
  };
  const Case cases[] = {
      {"level 4, across", selectType::HORIZONTAL, 4, 20.f, {-600.f, 0.f}, 20},
      {"level 4, down the strip", selectType::VERTICAL, 4, 20.f, {0.f, 600.f}, 20},
      {"beyond the strip's buttons", selectType::HORIZONTAL, 40, 10.f, {-1800.f, 0.f}, 10},
      {"beyond the mission", selectType::HORIZONTAL, 600, 10.f, {0.f, 0.f}, 0},
      {"no frames to slide over", selectType::HORIZONTAL, 3, 0.f, {-400.f, 0.f}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    build(c.axis, c.levels_unlocked);
    auto* slide = strip_->add_component<LevelSelectionScroll>();
    slide->Scroll_Type = c.axis;
    slide->frames = c.frames;
    slide->Com1 = marker_->ref();
    slide->panel = strip_->ref();
    root_->set_active(true);
    step();  // the slide waits a frame before it measures
    int moving = 0;
    glm::vec2 last = strip_at();
    for (int i = 0; i < 40; ++i) {
      step();
      if (strip_at() != last) ++moving;
      last = strip_at();
      ASSERT_TRUE(std::isfinite(last.x) && std::isfinite(last.y));
    }
    EXPECT_EQ(moving, c.frames_moving);
    EXPECT_NEAR(last.x, c.end.x, 1e-3f);
    EXPECT_NEAR(last.y, c.end.y, 1e-3f);
    EXPECT_FALSE(slide->start);
    // Switched off, the strip is back where it began.
    root_->set_active(false);
    EXPECT_EQ(strip_at(), glm::vec2(0.f));
  }
}

TEST_F(LevelStrips, ADragStopsTheSlide) {
  build(selectType::HORIZONTAL, 6);
  auto* slide = strip_->add_component<LevelSelectionScroll>();
  slide->Com1 = marker_->ref();
  slide->panel = strip_->ref();
  root_->set_active(true);
  step(6);
  slide->StartDrag();
  const glm::vec2 held = strip_at();
  EXPECT_LT(held.x, 0.f);
  step(30);
  EXPECT_EQ(strip_at(), held);
}

TEST_F(LevelStrips, ScrollToTheCurrentLevelStopsAtTheMarkerAndGivesTheCollidersBack) {
  build(selectType::HORIZONTAL, 5);
  auto* scroll = root_->add_component<levelSelection_Scroll>();
  scroll->mid_coll = ref_to(*marker_->get_component<BoxCollider2D>());
  scroll->unlocked = locking_->unlocked_levels;
  scroll->panel = ref_to(*strip_->get_component<RectTransform>());
  scroll->bttn = buttons_;
  root_->set_active(true);
  step();
  // Only the current level's button keeps its collider while the strip travels.
  for (int level = 1; level <= kButtons; ++level)
    EXPECT_EQ(has_collider(level), level >= 5) << level;
  float before = strip_at().x;
  int frames = 0;
  for (; frames < 600 && scroll->start; ++frames) {
    step();
    EXPECT_LE(strip_at().x, before) << "frame " << frames;  // one way, toward the last button
    before = strip_at().x;
  }
  ASSERT_FALSE(scroll->start) << "never reached the marker";
  // Stopped with the current level's button at the marker; its collider is given up.
  const float button_x = ui_space_of(*buttons_[4]).screen_rect().center().x;
  const float marker_x = ui_space_of(*marker_).screen_rect().center().x;
  EXPECT_LT(std::abs(button_x - marker_x), 120.f + 1.f);
  step();
  EXPECT_FALSE(has_collider(5));
  EXPECT_EQ(scroll->speed, 10.f);

  root_->set_active(false);
  for (int level = 1; level <= kButtons; ++level) {
    ASSERT_TRUE(has_collider(level)) << level;
    EXPECT_EQ(buttons_[level - 1]->get_component<BoxCollider2D>()->size, glm::vec2(1.2f, 0.8f));
  }
}

// Let go beyond either end, a strip comes back within its first and last buttons; while a
// finger drags it, it stays where it is put.
TEST_F(LevelStrips, KeepersHoldALetGoStripWithinItsEnds) {
  struct Case {
    const char* name;
    selectType axis;
    glm::vec2 put;
    glm::vec2 back_to;
  };
  const Case cases[] = {
      {"across, before the first", selectType::HORIZONTAL, {300.f, 0.f}, {0.f, 0.f}},
      {"across, past the last", selectType::HORIZONTAL, {-2500.f, 0.f}, {-1800.f, 0.f}},
      {"down, before the first", selectType::VERTICAL, {0.f, -300.f}, {0.f, 0.f}},
      {"down, past the last", selectType::VERTICAL, {0.f, 2500.f}, {0.f, 1800.f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    build(c.axis, 1);
    ScrollRectSnap_CS* keeper = c.axis == selectType::HORIZONTAL
                                    ? root_->add_component<ScrollRectSnap_CS>()
                                    : root_->add_component<ScrollRectSnap_vertical>();
    keeper->panel = ref_to(*strip_->get_component<RectTransform>());
    keeper->bttn = buttons_;
    keeper->center = ref_to(*marker_->get_component<RectTransform>());
    root_->set_active(true);
    step();
    strip_->get_component<RectTransform>()->anchored_position = c.put;
    keeper->StartDrag();
    step(30);
    EXPECT_EQ(strip_at(), c.put);
    keeper->EndDrag();
    step(300);
    EXPECT_NEAR(strip_at().x, c.back_to.x, 1.f);
    EXPECT_NEAR(strip_at().y, c.back_to.y, 1.f);
    ASSERT_EQ(keeper->distance.size(), static_cast<size_t>(kButtons));
    // The first button sits at the centre when the strip is at its start.
    if (c.back_to == glm::vec2(0.f)) {
      EXPECT_NEAR(keeper->distance[0], 0.f, 1.f);
      EXPECT_NEAR(keeper->distance[3], 3.f * kSpacing, 1.f);
    }
  }
}

}  // namespace
}  // namespace zx
