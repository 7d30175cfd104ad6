#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "menus/strip_motion.h"
#include "platform/scene/describe.h"

// Slides a strip of level buttons once, over `frames` frames, so that the highest unlocked
// level comes to the reference point `Com1`. A drag stops the slide; switching the strip off
// puts it back where it was.
class LevelSelectionScroll : public zx::Component {
  ZX_COMPONENT(LevelSelectionScroll)
 public:
  selectType Scroll_Type = selectType::HORIZONTAL;
  float frames = 20.f;
  zx::Ref<zx::Object> Com1;
  zx::Ref<zx::Object> panel;
  glm::vec3 OriginalPos_PanelObj{0.f};
  std::vector<zx::Ref<zx::Object>> Levels_Unlocked;
  int UnLocked_Level = 0;
  bool start = false;
  float distance = 0.f;
  glm::vec3 InitalPos{0.f};
  glm::vec3 DestPos{0.f};
  float time_Fac = 0.1f;

  void on_enable() override;
  void on_disable() override;
  void update() override;

  void StartDrag() { start = false; }

 private:
  zx::Routine StartScrolling();
  void place(const glm::vec3& p);
  zx::RectTransform* strip() const;
  bool slid_ = false;
};
