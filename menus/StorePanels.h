#pragma once

#include <vector>

#include "platform/scene/describe.h"

// The pages of the item store, one shown at a time, turned forwards and backwards in a ring.
class StorePanels : public zx::Component {
  ZX_COMPONENT(StorePanels)
 public:
  int count = 0;
  std::vector<zx::Ref<zx::Object>> panels;

  void set(int num);
  void add();
  void sub();
};
