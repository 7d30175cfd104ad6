#pragma once

#include <string_view>

namespace zx {
class ProfileStore;
}

// A stored setting brought into its range; a value that is not a number reads as `fallback`.
float read_setting(const zx::ProfileStore& p, std::string_view key, float lo, float hi,
                   float fallback);
