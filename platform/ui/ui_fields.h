#pragma once

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/scene/describe.h"

namespace zx {

// A float kept within 0..1 however it is written: code, content or the driver.
class UnitInterval {
 public:
  UnitInterval(float v = 0.f) { set(v); }
  float get() const { return v_; }
  // Not-a-number leaves the value as it was.
  void set(float v) {
    if (!std::isnan(v)) v_ = std::clamp(v, 0.f, 1.f);
  }

 private:
  float v_ = 0.f;
};

template <>
struct FieldCodec<UnitInterval> {
  static std::string kind() { return "float"; }
  static void read(const Json& j, UnitInterval& v, FieldReader& r) {
    float f = v.get();
    FieldCodec<float>::read(j, f, r);
    v.set(f);
  }
  static Json write(const UnitInterval& v) { return v.get(); }
};

// An enum written as its number in content, refused outside 0..Count-1.
template <class E, int Count>
struct BoundedEnumCodec {
  static std::string kind() { return "enum"; }
  static void read(const Json& j, E& v, FieldReader& r) {
    if (j.is_number_integer() && j.get<long long>() >= 0 && j.get<long long>() < Count)
      v = static_cast<E>(j.get<int>());
    else
      r.error(detail::type_error("an enum number 0.." + std::to_string(Count - 1), j));
  }
  static Json write(const E& v) { return static_cast<int>(v); }
};

}  // namespace zx
