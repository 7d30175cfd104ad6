#pragma once

#include <vector>

#include "platform/scene/describe.h"

// Shows and hides other objects when its own is shown, and (if asked) the reverse when hidden.
class ObjectsEnablingOrDisabling : public zx::Component {
  ZX_COMPONENT(ObjectsEnablingOrDisabling)
 public:
  zx::Ref<zx::Object> EnableWithThis;
  zx::Ref<zx::Object> DisableWithThis;
  std::vector<zx::Ref<zx::Object>> EnableWithThisMultiple;
  std::vector<zx::Ref<zx::Object>> DisableWithThisMultiple;
  bool NeedOnDisable = false;

  void on_enable() override { apply(true); }
  void on_disable() override {
    if (NeedOnDisable) apply(false);
  }

 private:
  void apply(bool forward);
};
