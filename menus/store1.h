#pragma once

#include "menus/self_drawn_store.h"

// The plain self-drawn store: medical kits and air strikes for 500, 800 and 1000 coins.
class store1 : public self_drawn_store {
  ZX_COMPONENT(store1)
 public:
  store1() : self_drawn_store({false, 1, 1, false}, {500, 800, 1000}) {}
};
