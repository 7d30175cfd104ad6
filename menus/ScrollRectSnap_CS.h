#pragma once

#include <vector>

#include "menus/strip_motion.h"
#include "platform/scene/describe.h"

// Keeps a dragged strip of buttons within its first and last buttons once the finger lets
// go, and records each button's distance to the centre. This one runs horizontally.
class ScrollRectSnap_CS : public zx::Component {
  ZX_COMPONENT(ScrollRectSnap_CS)
 public:
  zx::Ref<zx::RectTransform> panel;
  std::vector<zx::Ref<zx::Object>> bttn;
  zx::Ref<zx::RectTransform> center;
  std::vector<float> distance;
  std::vector<float> distReposition;
  bool dragging = false;
  int bttnDistance = 0;
  int minButtonNum = 0;
  int bttnLength = 0;

  void start() override;
  void update() override;

  void StartDrag() { dragging = true; }
  void EndDrag() { dragging = false; }

 protected:
  virtual selectType axis() const { return selectType::HORIZONTAL; }
  virtual float factor() const;
};

// The fields and operations of a keeper, for the class and the ones built on it.
template <class T>
void describe_scroll_snap(zx::Describe<T>& d) {
  using B = ScrollRectSnap_CS;
  d.field("panel", static_cast<zx::Ref<zx::RectTransform> T::*>(&B::panel))
      .field("bttn", static_cast<std::vector<zx::Ref<zx::Object>> T::*>(&B::bttn))
      .field("center", static_cast<zx::Ref<zx::RectTransform> T::*>(&B::center))
      .field("distance", static_cast<std::vector<float> T::*>(&B::distance))
      .field("distReposition", static_cast<std::vector<float> T::*>(&B::distReposition))
      .field("dragging", static_cast<bool T::*>(&B::dragging))
      .field("bttnDistance", static_cast<int T::*>(&B::bttnDistance))
      .field("minButtonNum", static_cast<int T::*>(&B::minButtonNum))
      .field("bttnLength", static_cast<int T::*>(&B::bttnLength))
      .op("StartDrag", static_cast<void (T::*)()>(&B::StartDrag))
      .op("EndDrag", static_cast<void (T::*)()>(&B::EndDrag));
}
