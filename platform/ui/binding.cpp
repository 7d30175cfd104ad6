/*
 * Turns a binding from content into calls of named operations on an object's components. Reading
 * checks the JSON shape first, then leaves the object paths to the reader's resolve step, whose
 * callback runs check_binding and sets the target when it finds no problem. A refused binding
 * therefore keeps a null target, which run_bindings skips. At run time components and arguments
 * are matched again, because the target's components may have changed since loading.
 */
#include "platform/ui/binding.h"

#include "platform/core/world.h"

namespace zx {

namespace {

// The one key must be "object" and hold text, so {"object": "a", "x": 1} is not taken as a
// reference.
bool is_object_argument(const Json& a) {
  return a.is_object() && a.size() == 1 && a.contains("object") && a["object"].is_string();
}

std::string describe_param(const std::string& param) {
  return param.empty() ? "no argument" : "an argument of type " + param;
}

// A missing argument passes whatever the parameter, since run_bindings puts the control's value in
// its place. Has to agree with argument_for, or a binding accepted at load would fail when run.
bool fits(const std::string& param, const Json& argument) {
  if (argument.is_null()) return true;
  if (is_object_argument(argument)) return param == "object";
  Arg unused;
  return !param.empty() && arg_from_json(param, argument, unused);
}

// The argument a component receives; false when it does not fit its parameter.
bool argument_for(const Binding& b, const std::string& param, const Arg& value, Arg& out) {
  if (b.argument.is_null()) return out = value, true;
  // out is written even on a mismatch, so the caller may use it only when the result is true.
  if (is_object_argument(b.argument)) return out = b.argument_object, param == "object";
  return !param.empty() && arg_from_json(param, b.argument, out);
}

}  // namespace

void FieldCodec<Binding>::read(const Json& j, Binding& v, FieldReader& r) {
  // An early return leaves this empty binding, not half of a new one.
  v = {};
  if (!j.is_object()) {
    r.error(detail::type_error("a binding {\"target\", \"operation\", \"argument\"}", j));
    return;
  }
  bool ok = true;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    const Json& value = it.value();
    r.push(k);
    if (k == "target" || k == "operation") {
      if (!value.is_string() || value.get<std::string>().empty()) {
        r.error(detail::type_error(k == "target" ? "an object path" : "an operation name", value));
        ok = false;
      }
    } else if (k == "argument") {
      if ((value.is_object() && !is_object_argument(value)) || value.is_array()) {
        r.error(detail::type_error("a number, bool, text or {\"object\": path}", value));
        ok = false;
      }
    } else {
      r.error("unknown field of a binding");
      ok = false;
    }
    r.pop();
  }
  for (const char* required : {"target", "operation"})
    if (!j.contains(required)) {
      r.error(std::string("a binding needs a \"") + required + "\"");
      ok = false;
    }
  // Mistakes do not stop the loop above, so one load reports all the bad fields of a binding.
  if (!ok) return;

  v.operation = j["operation"].get<std::string>();
  v.argument = j.value("argument", Json());
  Binding* self = &v;  // the list is sized before its elements are read: addresses hold
  if (is_object_argument(v.argument)) {
    r.push("argument");
    r.resolve(v.argument["object"].get<std::string>(), [self](Object& o) {
      self->argument_object = o.ref();
      return std::string();
    });
    r.pop();
  }
  // check_binding looks at the JSON argument alone, so this does not depend on argument_object
  // being resolved first.
  r.resolve(j["target"].get<std::string>(), [self](Object& o) {
    std::string problem = check_binding(o, self->operation, self->argument);
    if (problem.empty()) self->target = o.ref();
    return problem;
  });
}

Json FieldCodec<Binding>::write(const Binding& v) {
  Json j = {{"target", v.target ? Json(v.target->path()) : Json()}, {"operation", v.operation}};
  if (!v.argument.is_null()) j["argument"] = v.argument;
  return j;
}

std::string check_binding(Object& target, const std::string& operation, const Json& argument) {
  bool found = false;
  for (auto& c : target.components()) {
    if (c->destroyed()) continue;
    const OperationDesc* op = c->type().find_operation(operation);
    if (!op) continue;
    found = true;
    // One component that cannot take the argument refuses the binding, even if another could.
    if (!fits(op->param, argument))
      return "argument " + argument.dump() + " does not fit " + c->type().name + "." + operation +
             ", which takes " + describe_param(op->param);
  }
  if (!found) return "no component of '" + target.path() + "' has an operation '" + operation + "'";
  return {};
}

void run_bindings(const std::vector<Binding>& bindings, const Arg& value) {
  // A copy: an operation may change the list or destroy its owner.
  const std::vector<Binding> list = bindings;
  for (const Binding& b : list) {
    Object* target = b.target.get();
    if (!target) continue;
    // Gathered before the first call, as an operation may add or destroy components; each
    // reference is tested again before its own call.
    std::vector<Ref<Component>> receivers;
    for (auto& c : target->components())
      if (!c->destroyed() && c->type().find_operation(b.operation)) receivers.push_back(c->ref());
    if (receivers.empty()) {
      target->world().log().once(LogLevel::Error, "binding: no component of '" + target->path() +
                                                      "' has an operation '" + b.operation + "'");
      continue;
    }
    for (const Ref<Component>& r : receivers) {
      if (!r) continue;
      Arg arg;
      // The operation was found when the receiver was gathered, so its description is read without
      // a null test. A misfit skips this receiver and the others still run.
      if (!argument_for(b, r->type().find_operation(b.operation)->param, value, arg)) {
        r->world().log().once(LogLevel::Error, "binding: argument " + b.argument.dump() +
                                                   " does not fit " + r->type().name + "." +
                                                   b.operation);
        continue;
      }
      call_operation(*r, b.operation, arg);
    }
  }
}

}  // namespace zx
