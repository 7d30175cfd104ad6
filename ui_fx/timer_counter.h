#pragma once

#include "platform/scene/describe.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

// A countdown in real time with a draining bar; hides its object when it runs out.
class timer_counter : public zx::Component {
  ZX_COMPONENT(timer_counter)
 public:
  float total_time = 5.f;
  zx::Ref<zx::Text> counter_text;

  void on_enable() override;
  void update() override;
  void on_disable() override { restore(); }
  void on_destroy() override { restore(); }

 private:
  void restore();
  float max_time_ = 5.f;
  double end_ = 0.0;
  bool armed_ = false;
};
