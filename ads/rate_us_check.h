#pragma once

#include "platform/core/assets.h"
#include "platform/scene/describe.h"
#include "platform/ui/image.h"

// The rate-or-more-games button: opens the store's rating page, or the publisher's other
// games for a player who said no to rating (and then shows the more-games picture).
class rate_us_check : public zx::Component {
  ZX_COMPONENT(rate_us_check)
 public:
  zx::Ref<zx::Image> icon;
  zx::SpriteRef more_Games;

  void on_enable() override;
  void start() override;

  void Do_Rate_Us_Things();
  void call_listner();
};
