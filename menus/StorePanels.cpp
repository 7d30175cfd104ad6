/*
 * Shows one page of a list and switches the others off; stepping past either end wraps round, and
 * both steps go through set.
 */
#include "menus/StorePanels.h"

#include "menus/shop.h"

void StorePanels::describe(zx::Describe<StorePanels>& d) {
  d.field("count", &StorePanels::count)
      .field("panels", &StorePanels::panels)
      .op("set", &StorePanels::set)
      .op("add", &StorePanels::add)
      .op("sub", &StorePanels::sub);
}

// A number outside the list hides every page.
void StorePanels::set(int num) {
  count = num;
  for (size_t i = 0; i < panels.size(); ++i)
    shop::set_active(panels[i], static_cast<int>(i) == count);
}

void StorePanels::add() {
  shop::sound(world(), "Click");
  const int pages = static_cast<int>(panels.size());
  set(count + 1 >= pages ? 0 : count + 1);
}

void StorePanels::sub() {
  shop::sound(world(), "Click");
  // From page 0 of 3 this goes to 2; with an empty list, max turns -1 into 0.
  const int pages = static_cast<int>(panels.size());
  set(count - 1 < 0 ? std::max(pages - 1, 0) : count - 1);
}
