#pragma once

// Component descriptions: each component declares its fields and bindable operations once,
// beside its declaration. The same description drives scene loading, messages and delayed
// calls by name, button bindings and the script driver.
//
//   class Spinner : public zx::Component {
//     ZX_COMPONENT(Spinner)
//    public:
//     float speed = 90;
//     void spin(float degrees);
//   };
//   void Spinner::describe(zx::Describe<Spinner>& d) {
//     d.field("speed", &Spinner::speed).op("spin", &Spinner::spin);
//   }

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/arg.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace zx {

using Json = nlohmann::json;
class Log;

// Where field values come from: a scene file, a driver command. Errors are reported with
// the reader's current path.
class FieldReader {
 public:
  virtual ~FieldReader() = default;
  virtual void error(std::string_view what) = 0;
  virtual void push(std::string_view segment) = 0;
  virtual void pop() = 0;
  // Resolves an object path, now or once every object of the load exists. The callback
  // returns an error text, or an empty string when it could assign.
  virtual void resolve(const std::string& path, std::function<std::string(Object&)> assign) = 0;
  // Records an asset reference so that a checker can verify the file exists.
  virtual void asset(std::string_view /*kind*/, std::string_view /*folder*/,
                     std::string_view /*extension*/, const std::string& /*name*/) {}
};

struct FieldDesc {
  std::string name;
  std::string kind;
  std::function<void(void* self, const Json& value, FieldReader& reader)> read;
  std::function<Json(const void* self)> write;
};

struct OperationDesc {
  std::string name;
  std::string param;  // "" for none, or int, float, bool, text, object, clip
  // False when the argument cannot be turned into the parameter's type.
  std::function<bool(Component& self, const Arg& arg)> call;
};

// Converts an argument to a parameter type; text converts strictly to numbers and flags.
bool arg_to(const Arg& arg, int& out);
bool arg_to(const Arg& arg, float& out);
bool arg_to(const Arg& arg, bool& out);
bool arg_to(const Arg& arg, std::string& out);
bool arg_to(const Arg& arg, Ref<Object>& out);
bool arg_to(const Arg& arg, ClipRef& out);
// Builds an argument of the parameter kind from a JSON value (button bindings, driver).
bool arg_from_json(std::string_view param, const Json& value, Arg& out);

template <class T> struct ParamKind;
template <> struct ParamKind<int> { static constexpr const char* name = "int"; };
template <> struct ParamKind<float> { static constexpr const char* name = "float"; };
template <> struct ParamKind<bool> { static constexpr const char* name = "bool"; };
template <> struct ParamKind<std::string> { static constexpr const char* name = "text"; };
template <> struct ParamKind<Ref<Object>> { static constexpr const char* name = "object"; };
template <> struct ParamKind<ClipRef> { static constexpr const char* name = "clip"; };

// ---- Field codecs -------------------------------------------------------------------------

template <class T, class = void>
struct FieldCodec;

namespace detail {
template <class T, class = void>
struct is_record : std::false_type {};
template <class T>
struct is_record<T, std::void_t<decltype(T::describe_record)>> : std::true_type {};
template <class T>
struct is_ref : std::false_type {};
template <class T>
struct is_ref<Ref<T>> : std::true_type {};
std::string type_error(std::string_view expected, const Json& got);
}  // namespace detail

template <>
struct FieldCodec<int> {
  static std::string kind() { return "int"; }
  static void read(const Json& j, int& v, FieldReader& r) {
    if (j.is_number_integer() && j.get<long long>() >= std::numeric_limits<int>::min() &&
        j.get<long long>() <= std::numeric_limits<int>::max())
      v = j.get<int>();
    else
      r.error(detail::type_error("an int", j));
  }
  static Json write(const int& v) { return v; }
};

template <>
struct FieldCodec<float> {
  static std::string kind() { return "float"; }
  static void read(const Json& j, float& v, FieldReader& r) {
    if (j.is_number() && std::isfinite(j.get<double>()))
      v = j.get<float>();
    else
      r.error(detail::type_error("a float", j));
  }
  static Json write(const float& v) { return v; }
};

template <>
struct FieldCodec<double> {
  static std::string kind() { return "float"; }
  static void read(const Json& j, double& v, FieldReader& r) {
    if (j.is_number() && std::isfinite(j.get<double>()))
      v = j.get<double>();
    else
      r.error(detail::type_error("a float", j));
  }
  static Json write(const double& v) { return v; }
};

template <>
struct FieldCodec<bool> {
  static std::string kind() { return "bool"; }
  static void read(const Json& j, bool& v, FieldReader& r) {
    if (j.is_boolean())
      v = j.get<bool>();
    else
      r.error(detail::type_error("a bool", j));
  }
  static Json write(const bool& v) { return v; }
};

template <>
struct FieldCodec<std::string> {
  static std::string kind() { return "text"; }
  static void read(const Json& j, std::string& v, FieldReader& r) {
    if (j.is_string())
      v = j.get<std::string>();
    else
      r.error(detail::type_error("a text", j));
  }
  static Json write(const std::string& v) { return v; }
};

namespace detail {
bool read_floats(const Json& j, float* out, size_t n, FieldReader& r, std::string_view what);
}

template <glm::length_t N>
struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
  using V = glm::vec<N, float, glm::defaultp>;
  static std::string kind() { return "vec" + std::to_string(N); }
  static void read(const Json& j, V& v, FieldReader& r) {
    V tmp;
    if (detail::read_floats(j, &tmp[0], N, r, kind())) v = tmp;
  }
  static Json write(const V& v) {
    Json a = Json::array();
    for (glm::length_t i = 0; i < N; ++i) a.push_back(v[i]);
    return a;
  }
};

// Rotations are written as Euler angles in degrees.
template <>
struct FieldCodec<glm::quat> {
  static std::string kind() { return "rotation"; }
  static void read(const Json& j, glm::quat& v, FieldReader& r) {
    glm::vec3 e;
    if (detail::read_floats(j, &e[0], 3, r, kind())) v = from_euler(e);
  }
  static Json write(const glm::quat& v) { return FieldCodec<glm::vec3>::write(to_euler(v)); }
};

template <>
struct FieldCodec<Color> {
  static std::string kind() { return "color"; }
  static void read(const Json& j, Color& v, FieldReader& r);
  static Json write(const Color& v) { return Json::array({v.r, v.g, v.b, v.a}); }
};

template <>
struct FieldCodec<LayerMask> {
  static std::string kind() { return "layer_mask"; }
  static void read(const Json& j, LayerMask& v, FieldReader& r);
  static Json write(const LayerMask& v);
};

// Free-form data, such as a button binding's argument, checked by its user.
template <>
struct FieldCodec<Json> {
  static std::string kind() { return "any"; }
  static void read(const Json& j, Json& v, FieldReader&) { v = j; }
  static Json write(const Json& v) { return v; }
};

template <class K>
struct FieldCodec<AssetRef<K>> {
  static std::string kind() { return K::kind; }
  static void read(const Json& j, AssetRef<K>& v, FieldReader& r) {
    if (j.is_null()) {
      v = {};
    } else if (j.is_string()) {
      v.name = j.get<std::string>();
      if (!v.name.empty()) r.asset(K::kind, K::folder, K::extension, v.name);
    } else {
      r.error(detail::type_error(std::string("a ") + K::kind + " name", j));
    }
  }
  static Json write(const AssetRef<K>& v) { return v.name.empty() ? Json() : Json(v.name); }
};

template <>
struct FieldCodec<Ref<Object>> {
  static std::string kind() { return "object"; }
  static void read(const Json& j, Ref<Object>& v, FieldReader& r) {
    if (j.is_null()) {
      v = {};
    } else if (j.is_string()) {
      Ref<Object>* target = &v;
      r.resolve(j.get<std::string>(), [target](Object& o) {
        *target = o.ref();
        return std::string();
      });
    } else {
      r.error(detail::type_error("an object path", j));
    }
  }
  static Json write(const Ref<Object>& v) { return v ? Json(v->path()) : Json(); }
};

template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static std::string kind() { return "component"; }
  static void read(const Json& j, Ref<T>& v, FieldReader& r) {
    if (j.is_null()) {
      v = {};
    } else if (j.is_string()) {
      Ref<T>* target = &v;
      r.resolve(j.get<std::string>(), [target](Object& o) {
        T* c = o.get_component<T>();
        if (!c) return "object '" + o.path() + "' has no component of the field's type";
        *target = ref_to(*c);
        return std::string();
      });
    } else {
      r.error(detail::type_error("an object path", j));
    }
  }
  static Json write(const Ref<T>& v) { return v ? Json(v->object().path()) : Json(); }
};

// A handle to a component through an interface it implements; the object at the path must
// carry such a component.
template <class I>
struct FieldCodec<Ref<I>,
                  std::enable_if_t<std::is_polymorphic_v<I> && !std::is_base_of_v<Component, I>>> {
  static std::string kind() { return "component"; }
  static void read(const Json& j, Ref<I>& v, FieldReader& r) {
    if (j.is_null()) {
      v = {};
    } else if (j.is_string()) {
      Ref<I>* target = &v;
      r.resolve(j.get<std::string>(), [target](Object& o) {
        Ref<I> found = o.get_interface<I>();
        if (!found) return "object '" + o.path() + "' has no component of the field's type";
        *target = found;
        return std::string();
      });
    } else {
      r.error(detail::type_error("an object path", j));
    }
  }
  static Json write(const Ref<I>& v) {
    const auto* c = dynamic_cast<const Component*>(v.get());
    return c ? Json(c->object().path()) : Json();
  }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static std::string kind() { return "enum"; }
  static void read(const Json& j, E& v, FieldReader& r) {
    if (j.is_number_integer())
      v = static_cast<E>(j.get<int>());
    else
      r.error(detail::type_error("an enum number", j));
  }
  static Json write(const E& v) { return static_cast<int>(v); }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static std::string kind() { return "array of " + FieldCodec<T>::kind(); }
  static void read(const Json& j, std::vector<T>& v, FieldReader& r) {
    if (!j.is_array()) {
      r.error(detail::type_error("an array", j));
      return;
    }
    // Sized before reading, so element addresses stay put for references resolved later.
    v.clear();
    v.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      r.push("[" + std::to_string(i) + "]");
      FieldCodec<T>::read(j[i], v[i], r);
      r.pop();
    }
  }
  static Json write(const std::vector<T>& v) {
    Json a = Json::array();
    for (const T& e : v) a.push_back(FieldCodec<T>::write(e));
    return a;
  }
};

template <>
struct FieldCodec<std::vector<bool>> {
  static std::string kind() { return "array of bool"; }
  static void read(const Json& j, std::vector<bool>& v, FieldReader& r);
  static Json write(const std::vector<bool>& v) {
    Json a = Json::array();
    for (bool e : v) a.push_back(e);
    return a;
  }
};

// ---- Descriptions -------------------------------------------------------------------------

template <class T>
class Describe;

// Fields of a plain record (a table row such as a wave): `static void describe_record(
// zx::Describe<Waves>& d)` on the record type.
template <class R>
const std::vector<FieldDesc>& record_fields();

namespace detail {
const FieldDesc* find_field(const std::vector<FieldDesc>& fields, std::string_view name);
void read_record(const std::vector<FieldDesc>& fields, void* self, const Json& j, FieldReader& r);
Json write_record(const std::vector<FieldDesc>& fields, const void* self);
}  // namespace detail

template <class R>
struct FieldCodec<R, std::enable_if_t<detail::is_record<R>::value>> {
  static std::string kind() { return "record"; }
  static void read(const Json& j, R& v, FieldReader& r) {
    detail::read_record(record_fields<R>(), &v, j, r);
  }
  static Json write(const R& v) { return detail::write_record(record_fields<R>(), &v); }
};

class ComponentType {
 public:
  std::string name;
  std::function<std::unique_ptr<Component>()> create;
  std::function<void*(Component&)> self;  // the component as its own class, for the fields
  std::vector<FieldDesc> fields;
  std::vector<OperationDesc> operations;
  std::vector<FieldDesc> statics;  // class-wide fields; `read`/`write` ignore their self

  const FieldDesc* find_field(std::string_view n) const { return detail::find_field(fields, n); }
  const FieldDesc* find_static(std::string_view n) const { return detail::find_field(statics, n); }
  const OperationDesc* find_operation(std::string_view n) const;

  void read_field(Component& c, const FieldDesc& f, const Json& j, FieldReader& r) const {
    f.read(self(c), j, r);
  }
  Json write_field(Component& c, const FieldDesc& f) const { return f.write(self(c)); }
};

template <class T>
class Describe {
 public:
  explicit Describe(std::vector<FieldDesc>& fields, std::vector<OperationDesc>* ops = nullptr,
                    std::vector<FieldDesc>* statics = nullptr)
      : fields_(fields), ops_(ops), statics_(statics) {}

  template <class F>
  Describe& field(const char* name, F T::*member) {
    fields_.push_back(FieldDesc{
        name, FieldCodec<F>::kind(),
        [member](void* self, const Json& j, FieldReader& r) {
          FieldCodec<F>::read(j, static_cast<T*>(self)->*member, r);
        },
        [member](const void* self) {
          return FieldCodec<F>::write(static_cast<const T*>(self)->*member);
        }});
    return *this;
  }

  // A field behind the component's accessors, for components that must hear of every change.
  template <class G, class S>
  Describe& field(const char* name, G (T::*get)() const, void (T::*set)(S)) {
    using F = std::decay_t<G>;
    fields_.push_back(FieldDesc{name, FieldCodec<F>::kind(),
                                [get, set](void* self, const Json& j, FieldReader& r) {
                                  T& t = *static_cast<T*>(self);
                                  F v = (t.*get)();
                                  FieldCodec<F>::read(j, v, r);
                                  (t.*set)(v);
                                },
                                [get](const void* self) {
                                  return FieldCodec<F>::write(
                                      (static_cast<const T*>(self)->*get)());
                                }});
    return *this;
  }

  // A class-wide field, readable and writable by the driver.
  template <class F>
  Describe& static_field(const char* name, F* address) {
    statics_->push_back(FieldDesc{
        name, FieldCodec<F>::kind(),
        [address](void*, const Json& j, FieldReader& r) { FieldCodec<F>::read(j, *address, r); },
        [address](const void*) { return FieldCodec<F>::write(*address); }});
    return *this;
  }

  // A bindable operation with no argument or one of int, float, bool, text, object, clip.
  // An operation returning a Routine starts it as one of the component's routines.
  template <class Ret>
  Describe& op(const char* name, Ret (T::*fn)()) {
    ops_->push_back(OperationDesc{name, "", [fn](Component& c, const Arg&) {
                                    run(static_cast<T&>(c), [&] { return (static_cast<T&>(c).*fn)(); });
                                    return true;
                                  }});
    return *this;
  }
  template <class Ret, class A>
  Describe& op(const char* name, Ret (T::*fn)(A)) {
    using P = std::decay_t<A>;
    ops_->push_back(OperationDesc{
        name, ParamKind<P>::name, [fn](Component& c, const Arg& arg) {
          P value{};
          if (!std::holds_alternative<std::monostate>(arg) && !arg_to(arg, value)) return false;
          run(static_cast<T&>(c), [&] { return (static_cast<T&>(c).*fn)(value); });
          return true;
        }});
    return *this;
  }

 private:
  template <class Call>
  static void run(T& self, Call&& call) {
    if constexpr (std::is_same_v<decltype(call()), Routine>)
      self.start_routine(call());
    else
      call();
  }

  std::vector<FieldDesc>& fields_;
  std::vector<OperationDesc>* ops_;
  std::vector<FieldDesc>* statics_;
};

template <class R>
const std::vector<FieldDesc>& record_fields() {
  static const std::vector<FieldDesc> fields = [] {
    std::vector<FieldDesc> f;
    Describe<R> d(f);
    R::describe_record(d);
    return f;
  }();
  return fields;
}

template <class T>
const ComponentType& type_of(const char* name) {
  static const ComponentType type = [name] {
    ComponentType t;
    t.name = name;
    t.create = [] { return std::unique_ptr<Component>(new T()); };
    t.self = [](Component& c) -> void* { return static_cast<T*>(&c); };
    Describe<T> d(t.fields, &t.operations, &t.statics);
    T::describe(d);
    return t;
  }();
  return type;
}

// Calls an operation by name on one component; false when it has none of that name or the
// argument does not fit (logged).
bool call_operation(Component& c, std::string_view name, const Arg& arg);

// The process-wide list of component types by name, filled by explicit registration calls.
class Registry {
 public:
  void add(const ComponentType& type);
  template <class T>
  void add() {
    add(T::static_type());
  }
  const ComponentType* find(std::string_view name) const;
  const std::vector<const ComponentType*>& all() const { return types_; }

 private:
  std::vector<const ComponentType*> types_;
};
Registry& registry();

}  // namespace zx

#define ZX_COMPONENT_NAMED(Class, Name)                                                     \
 public:                                                                                    \
  static const ::zx::ComponentType& static_type() { return ::zx::type_of<Class>(Name); }   \
  const ::zx::ComponentType& component_type() const override { return static_type(); }    \
  unsigned frame_hooks() const override {                                                   \
    using Base = void (::zx::Component::*)();                                               \
    return (std::is_same_v<decltype(&Class::update), Base> ? 0u : ::zx::kHookUpdate) |      \
           (std::is_same_v<decltype(&Class::late_update), Base> ? 0u : ::zx::kHookLateUpdate) | \
           (std::is_same_v<decltype(&Class::fixed_update), Base> ? 0u : ::zx::kHookFixedUpdate); \
  }                                                                                         \
  static void describe(::zx::Describe<Class>& d);                                           \
                                                                                            \
 private:

#define ZX_COMPONENT(Class) ZX_COMPONENT_NAMED(Class, #Class)
