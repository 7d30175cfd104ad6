#pragma once

#include "platform/scene/describe.h"

// Marks enemies placed outside the playing field; it does nothing itself.
class DieEnemyOutOfEnv : public zx::Component {
  ZX_COMPONENT(DieEnemyOutOfEnv)
};
