/*
 * Shows the level buttons one page at a time, reusing the same slots for every page. CurrentPanel
 * works out the page count and opens the page holding the player's progress; CheckLoackUnlock then
 * writes level numbers and locks into the slots. The next and previous buttons and a sideways
 * swipe all end in turn_to, which refills the slots and plays the turning animation. CurrentPanel
 * has to run first, since the others rely on the counts it sets, and on_enable sees to that.
 */
#include "menus/level_next_controller.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "menus/LevelUnlockedHandler.h"
#include "menus/main_menu_1.h"
#include "menus/mission_sel_locking.h"
#include "platform/anim/animator.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"

void level_next_controller::describe(zx::Describe<level_next_controller>& d) {
  using L = level_next_controller;
  d.field("level_no", &L::level_no)
      .field("count", &L::count)
      .field("TotalPanels", &L::TotalPanels)
      .field("LevelsInPanel", &L::LevelsInPanel)
      .field("panel_no", &L::panel_no)
      .field("LastMousePos", &L::LastMousePos)
      .field("PanelToOpen", &L::PanelToOpen)
      .field("unlocked_levels", &L::unlocked_levels)
      .field("locked_levels", &L::locked_levels)
      .field("firstPressPos", &L::firstPressPos)
      .field("secondPressPos", &L::secondPressPos)
      .field("currentSwipe", &L::currentSwipe)
      .op("CurrentPanel", &L::CurrentPanel)
      .op("CheckLoackUnlock", &L::CheckLoackUnlock)
      .op("next_btn_click", &L::next_btn_click)
      .op("pre_btn_click", &L::pre_btn_click);
}

namespace {
// Ignores empty references, so a page may lack some buttons or locks.
void show(const zx::Ref<zx::Object>& o, bool on) {
  if (o) o->set_active(on);
}

void fire(const zx::Ref<zx::Object>& page, const char* trigger) {
  if (!page) return;
  if (auto* animator = page->get_component<zx::Animator>()) animator->set_trigger(trigger);
}
}  // namespace

void level_next_controller::CurrentPanel() {
  // Slot 0 is not a level, so a list of 11 entries holds 10 levels.
  LevelsInPanel = static_cast<int>(unlocked_levels.size()) - 1;
  // A page without slots has nothing to show, and no page count to divide by.
  if (LevelsInPanel <= 0) {
    TotalPanels = 0;
    return;
  }
  // At least one page, even when a page holds more levels than a mission.
  TotalPanels = std::max(1, mission_sel_locking::levels_in_mission / LevelsInPanel);
  show(PanelToOpen, false);
  level_no = mission_sel_locking::progress(world());
  // With 10 levels a page, level 10 gives 1.0 and page 1, while level 11 gives 1.1 and is rounded
  // up to page 2.
  panel_no = static_cast<float>(level_no) / static_cast<float>(LevelsInPanel);
  int page = panel_no <= 1.f ? 1 : static_cast<int>(std::ceil(panel_no));
  // Progress beyond the last page opens the first: with 4 pages of 10, level 41 works out as page
  // 5 and becomes 1.
  if (page > TotalPanels) page = 1;
  count = page;
  CheckLoackUnlock(count);
  fire(PanelToOpen, "next");
}

void level_next_controller::CheckLoackUnlock(int PanelNo) {
  // Progress is read afresh on each fill and narrowed to the chosen mission, so it need not equal
  // level_no.
  const int c = mission_sel_locking::highest_in_mission(mission_sel_locking::progress(world()),
                                                        main_menu_1::mission_no);
  for (int i = 1; i <= LevelsInPanel && i < static_cast<int>(unlocked_levels.size()); ++i) {
    // Slot 3 of page 2, with 10 levels a page, stands for level 13.
    const int d = (PanelNo - 1) * LevelsInPanel + i;
    const zx::Ref<zx::Object>& button = unlocked_levels[i];
    // A lock list shorter than the button list yields an empty reference, which show skips.
    const zx::Ref<zx::Object> lock =
        i < static_cast<int>(locked_levels.size()) ? locked_levels[i] : zx::Ref<zx::Object>();
    if (c < d) {
      show(button, false);
      show(lock, true);
      continue;
    }
    if (button) {
      if (auto* level = button->get_component<LevelUnlockedHandler>()) {
        // The number must be renewed on every fill, because main_menu_1 starts the level it finds
        // in MyLevel when the button is pressed.
        level->MyLevel = d;
        if (level->MyText) level->MyText->text = std::to_string(d);
      }
      // The scale is set in both cases, since the slot may have held the highest level on the page
      // before.
      const float scale = d == c ? 1.f : 0.6f;
      button->transform().set_local_scale(glm::vec3(scale, scale, 1.f));
    }
    show(button, true);
    show(lock, false);
  }
  show(PanelToOpen, true);
}

// Hides the page, refills it, which also shows it again, and only then fires the trigger on its
// animator. Does nothing while there are no pages.
void level_next_controller::turn_to(int page, const char* trigger) {
  if (TotalPanels <= 0) return;
  count = page;
  show(PanelToOpen, false);
  CheckLoackUnlock(count);
  fire(PanelToOpen, trigger);
  if (zx::Camera* cam = zx::Camera::main(world())) cam->object().send_message("Click");
}

void level_next_controller::next_btn_click() {
  // Wraps round: from page 4 of 4 the next one is page 1.
  turn_to(count >= TotalPanels ? 1 : count + 1, "next");
}

void level_next_controller::pre_btn_click() {
  turn_to(count <= 1 ? TotalPanels : count - 1, "pre");
}

// Only the first finger down swipes; others lifting meanwhile turn nothing.
void level_next_controller::on_pointer_down(const zx::PointerEvent& e) {
  // A finger is already being followed; -1 means none is.
  if (swipe_finger_ >= 0) return;
  swipe_finger_ = e.finger_id;
  firstPressPos = e.position;
}

void level_next_controller::on_pointer_up(const zx::PointerEvent& e) {
  if (e.finger_id != swipe_finger_) return;
  // Freed before the swipe is judged, so the next finger down can start a new one.
  swipe_finger_ = -1;
  secondPressPos = e.position;
  swipe();
}

void level_next_controller::swipe() {
  const glm::vec2 moved = secondPressPos - firstPressPos;
  // A finger lifted where it went down has no direction.
  if (glm::length(moved) <= 0.f) {
    currentSwipe = glm::vec2(0.f);
    return;
  }
  currentSwipe = glm::normalize(moved);
  // On a direction of length 1, half of it upright means 30 degrees or more off the horizontal,
  // which is no sideways swipe. A move of (30, 10) has y near 0.32 and turns the page; (30, 20)
  // has about 0.55 and does not.
  if (currentSwipe.y <= -0.5f || currentSwipe.y >= 0.5f) return;
  // Dragging to the right pulls the previous page in, as with a sheet of paper.
  if (currentSwipe.x > 0.f)
    pre_btn_click();
  else if (currentSwipe.x < 0.f)
    next_btn_click();
}
