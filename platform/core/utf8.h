#pragma once

#include <string>
#include <string_view>

namespace zx {

// Whether `text` is well-formed UTF-8: no stray continuation bytes, no overlong forms, no
// surrogates, nothing above U+10FFFF. Text from outside (scripts, stored values) is checked
// before it reaches code that assumes UTF-8.
bool is_valid_utf8(std::string_view text);

}  // namespace zx
