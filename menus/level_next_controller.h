#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/describe.h"
#include "platform/ui/pointer_handler.h"

// The level pages: a page of level buttons, of which only those up to the player's progress
// can be pressed and the highest is drawn larger; the other slots show a lock. The pages turn
// with the next and previous buttons and with a sideways swipe of the first finger across
// the object carrying this. Slot 0 of both lists stays empty.
class level_next_controller : public zx::Component, public zx::PointerHandler {
  ZX_COMPONENT(level_next_controller)
 public:
  int level_no = 0;
  int count = 1;
  int TotalPanels = 0;
  int LevelsInPanel = 0;
  float panel_no = 0.f;
  glm::vec3 LastMousePos{0.f};
  zx::Ref<zx::Object> PanelToOpen;
  std::vector<zx::Ref<zx::Object>> unlocked_levels;
  std::vector<zx::Ref<zx::Object>> locked_levels;
  glm::vec2 firstPressPos{0.f};
  glm::vec2 secondPressPos{0.f};
  glm::vec2 currentSwipe{0.f};

  void on_enable() override { CurrentPanel(); }
  void on_disable() override { swipe_finger_ = -1; }

  void CurrentPanel();
  void CheckLoackUnlock(int PanelNo);
  void next_btn_click();
  void pre_btn_click();

  void on_pointer_down(const zx::PointerEvent& e) override;
  void on_pointer_up(const zx::PointerEvent& e) override;

 private:
  void turn_to(int page, const char* trigger);
  void swipe();
  int swipe_finger_ = -1;
};
