#pragma once

#include <vector>

#include "platform/ui/binding.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

namespace zx {

// An on/off switch that flips when tapped. Its graphic (a check mark) shows while it is on;
// on_value_changed bindings without an argument receive the new state.
class Toggle : public Selectable {
  ZX_COMPONENT(Toggle)
 public:
  bool is_on = true;
  Ref<Graphic> graphic;
  std::vector<Binding> on_value_changed;

  void set_is_on(bool on);
  void awake() override { show(); }

 protected:
  void clicked() override { set_is_on(!is_on); }

 private:
  void show();
};

}  // namespace zx
