/*
 * Registers just the shared store fields; the constructor sets the prices.
 */
#include "menus/store1.h"

void store1::describe(zx::Describe<store1>& d) {
  describe_common(d);
}
