#pragma once

#include <string>
#include <vector>

#include "platform/scene/describe.h"

namespace zx {

// A designer's "when this happens, run that": an operation, by name, on every component of
// the target object that has one. In content:
//   {"target": "Canvas/Dialog", "operation": "show", "argument": 3}
// The argument is optional; an object argument is written {"object": "path"}. A binding
// whose target has no component with the operation, or whose argument does not fit the
// operation's parameter, is refused when the content loads and stays inert.
struct Binding {
  Ref<Object> target;
  std::string operation;
  Json argument;                // null: none (value bindings pass the control's value)
  Ref<Object> argument_object;  // the resolved {"object": path}
};

template <>
struct FieldCodec<Binding> {
  static std::string kind() { return "binding"; }
  static void read(const Json& j, Binding& v, FieldReader& r);
  static Json write(const Binding& v);
};

// Why the object cannot take the binding, or an empty text when it can.
std::string check_binding(Object& target, const std::string& operation, const Json& argument);

// Runs each binding in turn. `value` stands in for a missing argument: a slider's value, a
// toggle's state, or nothing. A binding whose target is gone is skipped.
void run_bindings(const std::vector<Binding>& bindings, const Arg& value = {});

}  // namespace zx
