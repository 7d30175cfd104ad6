#include "menus/LevelSelectionScroll.h"

#include <algorithm>
#include <cmath>

#include "menus/level_selection_locking.h"
#include "menus/mission_sel_locking.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/ui/rect_transform.h"

void LevelSelectionScroll::describe(zx::Describe<LevelSelectionScroll>& d) {
  using L = LevelSelectionScroll;
  d.field("Scroll_Type", &L::Scroll_Type)
      .field("frames", &L::frames)
      .field("Com1", &L::Com1)
      .field("panel", &L::panel)
      .field("OriginalPos_PanelObj", &L::OriginalPos_PanelObj)
      .field("Levels_Unlocked", &L::Levels_Unlocked)
      .field("UnLocked_Level", &L::UnLocked_Level)
      .field("start", &L::start)
      .field("distance", &L::distance)
      .field("InitalPos", &L::InitalPos)
      .field("DestPos", &L::DestPos)
      .field("time_Fac", &L::time_Fac)
      .op("StartDrag", &L::StartDrag);
}

zx::RectTransform* LevelSelectionScroll::strip() const {
  return panel ? panel->get_component<zx::RectTransform>() : nullptr;
}

// The strip's position is its anchored position; its own layout places it.
void LevelSelectionScroll::place(const glm::vec3& p) {
  if (zx::RectTransform* rt = strip()) rt->anchored_position = glm::vec2(p);
}

void LevelSelectionScroll::on_enable() {
  start = false;
  start_routine(StartScrolling());
}

void LevelSelectionScroll::on_disable() {
  start = false;
  if (slid_) place(OriginalPos_PanelObj);
  slid_ = false;
}

zx::Routine LevelSelectionScroll::StartScrolling() {
  co_await zx::next_frame();
  zx::RectTransform* rt = strip();
  if (!rt) co_return;
  // No frames to slide over: the strip lands at once.
  time_Fac = frames > 0.f ? 1.f / frames : 1.f;
  OriginalPos_PanelObj = glm::vec3(rt->anchored_position, 0.f);
  slid_ = true;
  Levels_Unlocked.clear();
  for (const zx::Transform* t = panel->transform().parent(); t; t = t->parent())
    if (auto* holder = t->object().get_component<level_selection_locking>()) {
      Levels_Unlocked = holder->unlocked_levels;
      break;
    }
  const int a = mission_sel_locking::progress(world());
  UnLocked_Level = a > mission_sel_locking::levels_in_mission ? 1 : a;
  // A progress beyond the strip's buttons slides to its last one.
  UnLocked_Level = std::min(UnLocked_Level, static_cast<int>(Levels_Unlocked.size()) - 1);
  if (UnLocked_Level < 1 || !Levels_Unlocked[UnLocked_Level] || !Com1) co_return;
  const zx::UiSpace space = zx::ui_space_of(*panel);
  const glm::vec2 from = zx::ui_space_of(*Com1).screen_rect().center();
  const glm::vec2 to = zx::ui_space_of(*Levels_Unlocked[UnLocked_Level]).screen_rect().center();
  const glm::vec2 scale = glm::max(glm::abs(space.scale), glm::vec2(1e-6f));
  distance = std::abs(strip::along((to - from) / scale, Scroll_Type));
  InitalPos = OriginalPos_PanelObj;
  DestPos = InitalPos;
  if (Scroll_Type == selectType::HORIZONTAL)
    DestPos.x -= distance;
  else
    DestPos.y += distance;
  start = true;
}

// One step a frame; the slide ends once its factor has passed 1.
void LevelSelectionScroll::update() {
  if (!start) return;
  // A little slack, so that the sum of the steps rounding above 1 does not cut the last one.
  if (time_Fac > 1.f + 1e-4f) {
    start = false;
    return;
  }
  place(glm::mix(InitalPos, DestPos, std::clamp(time_Fac, 0.f, 1.f)));
  time_Fac += frames > 0.f ? 1.f / frames : 1.f;
}
