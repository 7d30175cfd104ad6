#pragma once

#include <vector>

#include "menus/strip_motion.h"
#include "platform/physics/box_collider_2d.h"
#include "platform/scene/describe.h"

// Scrolls a strip of level buttons (by level number, slot 0 empty) until the highest unlocked
// level's button reaches the centre marker, then keeps the strip within its ends whenever
// no finger drags it. Only the current level's button keeps its collider while it travels.
class levelSelection_Scroll : public zx::Component {
  ZX_COMPONENT(levelSelection_Scroll)
 public:
  selectType Scroll_Type = selectType::HORIZONTAL;
  zx::Ref<zx::BoxCollider2D> mid_coll;
  std::vector<zx::Ref<zx::Object>> unlocked;
  zx::Ref<zx::RectTransform> panel;
  std::vector<zx::Ref<zx::Object>> bttn;
  zx::Ref<zx::RectTransform> center;
  bool dragging = false;
  int unlocked_level_number = 0;
  float coll_size_x = 0.f;
  float coll_size_y = 0.f;
  float speed = 0.2f;
  bool start = false;

  void on_enable() override;
  void on_disable() override;
  void update() override;

  void StartDrag() { dragging = true; }
  void EndDrag() { dragging = false; }

  // The gap between the current level's button and the centre marker on the screen, in the
  // strip's canvas units; below 0.2 it has arrived.
  static constexpr float kArrived = 0.2f;

 private:
  zx::BoxCollider2D* current_collider() const;
};
