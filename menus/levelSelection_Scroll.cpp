/*
 * Slides a strip of level buttons towards its far end and stops when the current level's button
 * meets the centre marker. on_enable resets the strip, picks the current button and strips the
 * earlier buttons of their colliders; update moves the panel and watches for arrival; on_disable
 * puts the colliders back for the next showing. The current button's collider doubles as the sign
 * that the strip has not arrived yet.
 */
#include "menus/levelSelection_Scroll.h"

#include <algorithm>

#include "menus/mission_sel_locking.h"
#include "platform/core/world.h"
#include "platform/ui/rect_transform.h"

void levelSelection_Scroll::describe(zx::Describe<levelSelection_Scroll>& d) {
  using L = levelSelection_Scroll;
  d.field("Scroll_Type", &L::Scroll_Type)
      .field("mid_coll", &L::mid_coll)
      .field("unlocked", &L::unlocked)
      .field("panel", &L::panel)
      .field("bttn", &L::bttn)
      .field("center", &L::center)
      .field("dragging", &L::dragging)
      .field("unlocked_level_number", &L::unlocked_level_number)
      .field("coll_size_x", &L::coll_size_x)
      .field("coll_size_y", &L::coll_size_y)
      .field("speed", &L::speed)
      .field("start", &L::start)
      .op("StartDrag", &L::StartDrag)
      .op("EndDrag", &L::EndDrag);
}

namespace {
// Distance between two screen rectangles along the axis where they are furthest apart, negative
// when they overlap. If x spans 0 to 10 and 12 to 20 while y overlaps, the gap is 2 pixels, or 1
// canvas unit at scale 2. The floor on the scale avoids a division by zero.
float gap(const zx::Object& a, const zx::Object& b, glm::vec2 scale) {
  const zx::Rect ra = zx::ui_space_of(a).screen_rect(), rb = zx::ui_space_of(b).screen_rect();
  const glm::vec2 apart =
      glm::max(ra.min - rb.max, rb.min - ra.max) / glm::max(glm::abs(scale), glm::vec2(1e-6f));
  return std::max(apart.x, apart.y);
}
}  // namespace

// Null when the level has no slot, the slot is empty or its collider is already gone, so callers
// must check.
zx::BoxCollider2D* levelSelection_Scroll::current_collider() const {
  if (unlocked_level_number < 1 || unlocked_level_number >= static_cast<int>(unlocked.size()))
    return nullptr;
  const zx::Ref<zx::Object>& button = unlocked[unlocked_level_number];
  return button ? button->get_component<zx::BoxCollider2D>() : nullptr;
}

void levelSelection_Scroll::on_enable() {
  speed = 0.2f;
  if (panel) panel->anchored_position = glm::vec2(0.f);
  start = true;
  // The strip holds buttons for so many levels; a progress beyond them scrolls to the last.
  unlocked_level_number =
      std::min(mission_sel_locking::progress(world()), static_cast<int>(unlocked.size()) - 1);
  // The size is remembered here because on_disable needs it once the collider has been destroyed.
  if (const zx::BoxCollider2D* c = current_collider()) {
    coll_size_x = c->size.x;
    coll_size_y = c->size.y;
  }
  // The current button is left out: with level 5, only buttons 1 to 4 lose their colliders.
  for (int i = 1; i < unlocked_level_number; ++i)
    if (unlocked[i])
      if (auto* c = unlocked[i]->get_component<zx::BoxCollider2D>()) world().destroy(*c);
}

void levelSelection_Scroll::on_disable() {
  // Restored colliders all take the size measured on the current button. Without them, the next
  // on_enable could find no collider on its current button, and arrival would go unnoticed.
  for (size_t i = 1; i < unlocked.size(); ++i) {
    zx::Object* button = unlocked[i].get();
    if (!button || button->get_component<zx::BoxCollider2D>()) continue;
    button->add_component<zx::BoxCollider2D>()->size = glm::vec2(coll_size_x, coll_size_y);
  }
}

// Each condition once a frame: the strip takes one step, never a loop of them.
void levelSelection_Scroll::update() {
  if (!panel) return;
  // Worked out before the arrival check, so the speed set there takes effect from the next frame.
  const float factor = strip::move_factor(world(), speed);
  if (zx::BoxCollider2D* c = current_collider(); c && mid_coll) {
    const glm::vec2 scale = zx::ui_space_of(panel->object()).scale;
    if (gap(c->object(), mid_coll->object(), scale) < kArrived) {
      // Clearing start ends the travel, and destroying the collider keeps this branch from running
      // again until the strip is next enabled.
      start = false;
      speed = 10.f;
      world().destroy(*c);
    }
  }
  // The travel aims at the last button, not the current one: with that button at 1200 the panel
  // heads for -1200, and arrival cuts the journey short.
  float last = 0.f;
  if (start && !bttn.empty() && strip::anchored(bttn.back(), Scroll_Type, last))
    strip::move_toward(*panel, Scroll_Type, -last, factor);
  if (!dragging) strip::keep_within_ends(*panel, bttn, Scroll_Type, factor);
}
