#pragma once

#include <string>
#include <variant>

#include "platform/core/assets.h"
#include "platform/core/ref.h"

namespace zx {

class Object;

// The argument of a message, delayed call or button binding.
using Arg = std::variant<std::monostate, int, float, bool, std::string, Ref<Object>, ClipRef>;

// Text form for logs and driver errors.
std::string describe_arg(const Arg& arg);

}  // namespace zx
