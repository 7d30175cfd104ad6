#pragma once

#include "menus/ScrollRectSnap_CS.h"

// The same keeper for a strip that runs vertically.
class ScrollRectSnap_vertical : public ScrollRectSnap_CS {
  ZX_COMPONENT(ScrollRectSnap_vertical)

 protected:
  selectType axis() const override { return selectType::VERTICAL; }
  float factor() const override;
};
