#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "platform/core/math.h"
#include "platform/scene/describe.h"

namespace zx {

// How a surface is drawn: a main texture and named colour, number and texture-scale
// properties ("_Color", "_TintColor", "_EmissionColor", "_MainTex"...). "_DamageColor" is the
// flash overlay: the drawn surface is blended toward its colour by its alpha. Renderers hold
// materials through shared pointers, so several renderers can draw with the same one.
class Material {
 public:
  Material() = default;
  explicit Material(std::string material_name) : name(std::move(material_name)) {}

  std::string name;
  std::string texture;  // main texture; empty draws untextured

  // Unset colours read white, unset numbers 0 and unset texture scales (1, 1): what a
  // drawer uses when a material leaves a property out.
  Color color(std::string_view property = "_Color") const;
  void set_color(std::string_view property, const Color& c);
  void set_color(const Color& c) { set_color("_Color", c); }
  bool has_color(std::string_view property) const;

  float get_float(std::string_view property) const;
  void set_float(std::string_view property, float value);
  bool has_float(std::string_view property) const;

  glm::vec2 texture_scale(std::string_view property = "_MainTex") const;
  void set_texture_scale(std::string_view property, const glm::vec2& scale);
  void set_texture_scale(const glm::vec2& scale) { set_texture_scale("_MainTex", scale); }

  using Colors = std::map<std::string, Color, std::less<>>;
  using Floats = std::map<std::string, float, std::less<>>;
  using Scales = std::map<std::string, glm::vec2, std::less<>>;
  const Colors& colors() const { return colors_; }
  const Floats& floats() const { return floats_; }
  const Scales& texture_scales() const { return texture_scales_; }

  bool operator==(const Material&) const = default;

 private:
  Colors colors_;
  Floats floats_;
  Scales texture_scales_;
};

// In content a material is an object:
//   {"name": "robot", "texture": "robot_diffuse", "colors": {"_Color": "#ff8000"},
//    "floats": {"_Glossiness": 0.4}, "texture_scales": {"_MainTex": [2, 2]}}
template <>
struct FieldCodec<Material> {
  static std::string kind() { return "material"; }
  static void read(const Json& j, Material& v, FieldReader& r);
  static Json write(const Material& v);
};

// A renderer's material slot: read as a new material of its own, null for an empty slot.
template <>
struct FieldCodec<std::shared_ptr<Material>> {
  static std::string kind() { return "material"; }
  static void read(const Json& j, std::shared_ptr<Material>& v, FieldReader& r);
  static Json write(const std::shared_ptr<Material>& v) {
    return v ? FieldCodec<Material>::write(*v) : Json();
  }
};

}  // namespace zx
