#pragma once

#include <vector>

#include "platform/scene/describe.h"

// Shows its objects when told.
class ScifiCrate : public zx::Component {
  ZX_COMPONENT(ScifiCrate)
 public:
  std::vector<zx::Ref<zx::Object>> objs;

  void OnThem();
};
