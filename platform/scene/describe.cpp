/*
 * Converts between JSON, operation arguments and C++ values, and finds component types, fields and
 * operations by name. For a call by name, arg_from_json can build the Arg, call_operation finds
 * the operation, and its stored callable unpacks the Arg through arg_to. Field loading takes
 * another path: a codec reads JSON straight into a member and reports trouble to the FieldReader,
 * whose pushed segments say where. The registry is one process-wide list without locking.
 */
#include "platform/scene/describe.h"

#include <algorithm>
#include <charconv>

#include "platform/core/world.h"

namespace zx {

namespace {

// The whole text must be the number: "12x", " 12" and "+12" are refused, as is a value too big for
// an int. On failure `out` may already be written, since "12x" stores 12 before the end check.
bool parse_int(std::string_view s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}

// from_chars also accepts "inf" and "nan", so the finite test is what keeps them out.
bool parse_float(std::string_view s, float& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && !s.empty() && std::isfinite(out);
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Keeps types apart in messages: a float 2 prints as 2.0 beside an int 2, and text comes out
// quoted and escaped.
std::string describe_arg(const Arg& arg) {
  struct V {
    std::string operator()(std::monostate) const { return "(none)"; }
    std::string operator()(int v) const { return std::to_string(v); }
    std::string operator()(float v) const { return Json(v).dump(); }
    std::string operator()(bool v) const { return v ? "true" : "false"; }
    std::string operator()(const std::string& v) const { return Json(v).dump(); }
    std::string operator()(const Ref<Object>& v) const { return v ? v->path() : "(no object)"; }
    std::string operator()(const ClipRef& v) const { return "clip " + v.name; }
  };
  return std::visit(V{}, arg);
}

bool arg_to(const Arg& arg, int& out) {
  if (auto* i = std::get_if<int>(&arg)) return out = *i, true;
  if (auto* b = std::get_if<bool>(&arg)) return out = *b ? 1 : 0, true;
  if (auto* f = std::get_if<float>(&arg)) {
    // Whole floats only: 3.0 gives 3, 3.5 is refused. NaN fails the first test because it differs
    // from itself; infinity fails the second. The 2e9 limit lies below the largest int, so the
    // cast cannot overflow.
    if (std::floor(*f) != *f || std::fabs(*f) > 2e9f) return false;
    return out = static_cast<int>(*f), true;
  }
  if (auto* s = std::get_if<std::string>(&arg)) return parse_int(*s, out);
  return false;
}

bool arg_to(const Arg& arg, float& out) {
  if (auto* f = std::get_if<float>(&arg)) return out = *f, true;
  if (auto* i = std::get_if<int>(&arg)) return out = static_cast<float>(*i), true;
  if (auto* s = std::get_if<std::string>(&arg)) return parse_float(*s, out);
  return false;
}

bool arg_to(const Arg& arg, bool& out) {
  if (auto* b = std::get_if<bool>(&arg)) return out = *b, true;
  if (auto* i = std::get_if<int>(&arg)) return out = *i != 0, true;
  if (auto* s = std::get_if<std::string>(&arg)) {
    // Just these four spellings count as flags; "True" or "yes" does not convert.
    if (*s == "true" || *s == "1") return out = true, true;
    if (*s == "false" || *s == "0") return out = false, true;
  }
  return false;
}

bool arg_to(const Arg& arg, std::string& out) {
  if (auto* s = std::get_if<std::string>(&arg)) return out = *s, true;
  return false;
}

bool arg_to(const Arg& arg, Ref<Object>& out) {
  if (auto* o = std::get_if<Ref<Object>>(&arg)) return out = *o, true;
  return false;
}

bool arg_to(const Arg& arg, ClipRef& out) {
  if (auto* c = std::get_if<ClipRef>(&arg)) return out = *c, true;
  // Text becomes a clip reference by name alone; nothing here looks the clip up.
  if (auto* s = std::get_if<std::string>(&arg)) return out = ClipRef{*s}, true;
  return false;
}

// Null gives the empty argument for every parameter kind, and an operation with a parameter then
// receives that type's default value. Whole numbers fit "float", but 2.5 does not fit "int". The
// "object" kind has no form here besides null.
bool arg_from_json(std::string_view param, const Json& v, Arg& out) {
  if (v.is_null()) return out = std::monostate{}, true;
  if (param == "int" && v.is_number_integer()) return out = v.get<int>(), true;
  if (param == "int" && v.is_boolean()) return out = v.get<bool>() ? 1 : 0, true;
  if (param == "float" && v.is_number()) return out = v.get<float>(), true;
  if (param == "bool" && v.is_boolean()) return out = v.get<bool>(), true;
  if (param == "bool" && v.is_number_integer()) return out = v.get<int>() != 0, true;
  if ((param == "text" || param == "clip") && v.is_string()) {
    if (param == "clip") return out = ClipRef{v.get<std::string>()}, true;
    return out = v.get<std::string>(), true;
  }
  return false;
}

namespace detail {

std::string type_error(std::string_view expected, const Json& got) {
  return "expected " + std::string(expected) + ", found " + got.dump();
}

// All elements are checked before the first write, so a wrong length or a non-number leaves `out`
// untouched.
bool read_floats(const Json& j, float* out, size_t n, FieldReader& r, std::string_view what) {
  if (!j.is_array() || j.size() != n ||
      !std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_number(); })) {
    r.error(type_error(std::string(what) + " ([" + std::to_string(n) + " numbers])", j));
    return false;
  }
  for (size_t i = 0; i < n; ++i) out[i] = j[i].get<float>();
  return true;
}

const FieldDesc* find_field(const std::vector<FieldDesc>& fields, std::string_view name) {
  for (auto& f : fields)
    if (f.name == name) return &f;
  return nullptr;
}

// Walks the keys of the JSON, not the fields, so a field the JSON leaves out keeps its value. An
// unknown key is reported and the rest are still read. Each push needs its pop, or later errors
// would name the wrong path.
void read_record(const std::vector<FieldDesc>& fields, void* self, const Json& j, FieldReader& r) {
  if (!j.is_object()) {
    r.error(type_error("a record (an object of fields)", j));
    return;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    r.push(it.key());
    if (const FieldDesc* f = find_field(fields, it.key()))
      f->read(self, it.value(), r);
    else
      r.error("unknown field");
    r.pop();
  }
}

Json write_record(const std::vector<FieldDesc>& fields, const void* self) {
  Json o = Json::object();
  for (auto& f : fields) o[f.name] = f.write(self);
  return o;
}

}  // namespace detail

void FieldCodec<Color>::read(const Json& j, Color& v, FieldReader& r) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      float c[4] = {1, 1, 1, 1};
      bool ok = true;
      // Seven characters give three rounds and leave alpha at 1; nine give four. In "#ff8000" the
      // pair "80" is 8 * 16 + 0 = 128, stored as 128 / 255, about 0.5. A bad digit falls through
      // to the error at the end, with `v` unchanged.
      for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
        const int hi = hex_digit(s[1 + i * 2]), lo = hex_digit(s[2 + i * 2]);
        ok = ok && hi >= 0 && lo >= 0;
        c[i] = static_cast<float>(hi * 16 + lo) / 255.f;
      }
      if (ok) {
        v = {c[0], c[1], c[2], c[3]};
        return;
      }
    }
  } else if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    float c[4] = {1, 1, 1, 1};
    if (detail::read_floats(j, c, j.size(), r, "color")) v = {c[0], c[1], c[2], c[3]};
    // read_floats has already reported any bad element, so returning here avoids a second error.
    return;
  }
  r.error(detail::type_error("a color ([r, g, b(, a)] or \"#rrggbb(aa)\")", j));
}

void FieldCodec<LayerMask>::read(const Json& j, LayerMask& v, FieldReader& r) {
  if (j.is_string() && j.get<std::string>() == "everything") {
    v = LayerMask::everything();
    return;
  }
  if (j.is_array()) {
    // Collected aside, so a bad entry leaves the field's old mask in place. [0, 3] sets bits 1 and
    // 8, making 9; a repeated layer changes nothing.
    LayerMask m = LayerMask::nothing();
    for (auto& e : j) {
      if (!e.is_number_integer() || e.get<int>() < 0 || e.get<int>() > 31) {
        r.error(detail::type_error("a layer number 0..31", e));
        return;
      }
      m.bits |= 1u << e.get<int>();
    }
    v = m;
    return;
  }
  r.error(detail::type_error("a list of layers or \"everything\"", j));
}

Json FieldCodec<LayerMask>::write(const LayerMask& v) {
  // The full mask is written as the word that read accepts; an empty mask becomes [], which reads
  // back as nothing.
  if (v == LayerMask::everything()) return "everything";
  Json a = Json::array();
  for (int i = 0; i < 32; ++i)
    if (v.contains(i)) a.push_back(i);
  return a;
}

// std::vector<bool> hands out proxies instead of bool references, so the general array codec
// cannot read into its elements. Here one wrong element rejects the whole array and keeps the old
// value.
void FieldCodec<std::vector<bool>>::read(const Json& j, std::vector<bool>& v, FieldReader& r) {
  if (!j.is_array()) {
    r.error(detail::type_error("an array", j));
    return;
  }
  std::vector<bool> out;
  for (auto& e : j) {
    if (!e.is_boolean()) {
      r.error(detail::type_error("a bool", e));
      return;
    }
    out.push_back(e.get<bool>());
  }
  v = std::move(out);
}

const OperationDesc* ComponentType::find_operation(std::string_view n) const {
  for (auto& o : operations)
    if (o.name == n) return &o;
  return nullptr;
}

// An unknown name returns false without a log entry, so a caller can try other components; an
// argument that does not fit is logged as well.
bool call_operation(Component& c, std::string_view name, const Arg& arg) {
  const OperationDesc* op = c.type().find_operation(name);
  if (!op) return false;
  if (op->call(c, arg)) return true;
  c.world().log().error(c.type().name + "." + std::string(name) + ": argument " +
                        describe_arg(arg) + " does not fit " + op->param);
  return false;
}

// Compares addresses, not names, and stores the pointer, so a type must outlive the registry.
// Those from type_of are function statics, one for each class.
void Registry::add(const ComponentType& type) {
  if (std::find(types_.begin(), types_.end(), &type) == types_.end()) types_.push_back(&type);
}

// If two types share a name, the one registered first is found.
const ComponentType* Registry::find(std::string_view name) const {
  for (auto* t : types_)
    if (t->name == name) return t;
  return nullptr;
}

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace zx
