#pragma once

#include <vector>

#include "platform/ui/binding.h"
#include "platform/ui/selectable.h"

namespace zx {

// Runs its on_click bindings when tapped: the finger went down and lifted over it.
class Button : public Selectable {
  ZX_COMPONENT(Button)
 public:
  std::vector<Binding> on_click;

 protected:
  void clicked() override { run_bindings(on_click); }
};

}  // namespace zx
