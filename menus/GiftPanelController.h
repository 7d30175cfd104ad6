#pragma once

#include "platform/scene/describe.h"

// The gift crate panel: the crate shows, and after `time` seconds it opens.
class GiftPanelController : public zx::Component {
  ZX_COMPONENT(GiftPanelController)
 public:
  zx::Ref<zx::Object> Crate;
  float time = 0.f;

  void on_enable() override;
  void OpenCrate();
};
