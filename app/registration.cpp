#include "app/registration.h"

#include "platform/scene/describe.h"

namespace zx {

void register_all_components() {
  [[maybe_unused]] Registry& r = registry();
}

}  // namespace zx
