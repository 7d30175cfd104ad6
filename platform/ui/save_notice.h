#pragma once

#include "platform/core/ref.h"
#include "platform/scene/describe.h"

namespace zx {

// Shows `notice` while the profile store cannot save (a full disk, a read-only file) and
// hides it once saving works again, so a player always learns that progress is at risk.
// Sits on an object that stays active; the notice is usually a child of it.
class SaveNotice : public Component {
  ZX_COMPONENT(SaveNotice)
 public:
  Ref<Object> notice;

  void start() override { update(); }
  void update() override;
};

}  // namespace zx
