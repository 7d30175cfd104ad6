/*
 * Stores a material's named properties in three sorted maps and converts materials to and from
 * JSON. The getters and setters go through find_or and put, and so does loading, which collects
 * the properties in local maps and then sets them on a new material. Problems in the JSON go to
 * the FieldReader and reading carries on with the next key.
 */
#include "platform/render/material.h"

namespace zx {

namespace {

template <class Map, class V>
V find_or(const Map& map, std::string_view key, const V& fallback) {
  // The maps compare with std::less<>, so a string_view is looked up without building a string.
  auto it = map.find(key);
  return it == map.end() ? fallback : it->second;
}

template <class Map, class V>
void put(Map& map, std::string_view key, const V& value) {
  auto it = map.find(key);
  // Only a property that is new to the map needs a string of its own as key.
  if (it == map.end())
    map.emplace(std::string(key), value);
  else
    it->second = value;
}

// Reads {"property": value, ...} into a property map.
template <class Map>
void read_properties(const Json& j, Map& out, FieldReader& r) {
  if (!j.is_object()) {
    r.error(detail::type_error("an object of properties", j));
    return;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    r.push(it.key());
    // Starts from a default, because the value is stored below even if the codec reports an error.
    typename Map::mapped_type value{};
    FieldCodec<typename Map::mapped_type>::read(it.value(), value, r);
    put(out, it.key(), value);
    r.pop();
  }
}

template <class Map>
Json write_properties(const Map& map) {
  Json o = Json::object();
  for (const auto& [key, value] : map) o[key] = FieldCodec<typename Map::mapped_type>::write(value);
  return o;
}

}  // namespace

Color Material::color(std::string_view property) const {
  return find_or(colors_, property, Color::white());
}
void Material::set_color(std::string_view property, const Color& c) {
  put(colors_, property, c);
}
bool Material::has_color(std::string_view property) const {
  return colors_.find(property) != colors_.end();
}

float Material::get_float(std::string_view property) const {
  return find_or(floats_, property, 0.f);
}
void Material::set_float(std::string_view property, float value) {
  put(floats_, property, value);
}
bool Material::has_float(std::string_view property) const {
  return floats_.find(property) != floats_.end();
}

glm::vec2 Material::texture_scale(std::string_view property) const {
  return find_or(texture_scales_, property, glm::vec2(1.f));
}
void Material::set_texture_scale(std::string_view property, const glm::vec2& scale) {
  put(texture_scales_, property, scale);
}

void FieldCodec<Material>::read(const Json& j, Material& v, FieldReader& r) {
  if (!j.is_object()) {
    r.error(detail::type_error("a material (an object)", j));
    return;
  }
  // Filled apart from v and moved in at the end: fields the JSON leaves out go back to their
  // defaults instead of keeping what v held.
  Material m;
  Material::Colors colors;
  Material::Floats floats;
  Material::Scales scales;
  for (auto it = j.begin(); it != j.end(); ++it) {
    r.push(it.key());
    if (it.key() == "name")
      FieldCodec<std::string>::read(it.value(), m.name, r);
    else if (it.key() == "texture")
      FieldCodec<std::string>::read(it.value(), m.texture, r);
    else if (it.key() == "colors")
      read_properties(it.value(), colors, r);
    else if (it.key() == "floats")
      read_properties(it.value(), floats, r);
    else if (it.key() == "texture_scales")
      read_properties(it.value(), scales, r);
    else
      r.error("unknown field");
    r.pop();
  }
  for (const auto& [k, c] : colors) m.set_color(k, c);
  for (const auto& [k, f] : floats) m.set_float(k, f);
  for (const auto& [k, s] : scales) m.set_texture_scale(k, s);
  v = std::move(m);
}

Json FieldCodec<Material>::write(const Material& v) {
  Json o = Json::object();
  // These five keys are the ones read accepts. A key added here must be added there too, or it is
  // reported as unknown.
  o["name"] = v.name;
  o["texture"] = v.texture;
  o["colors"] = write_properties(v.colors());
  o["floats"] = write_properties(v.floats());
  o["texture_scales"] = write_properties(v.texture_scales());
  return o;
}

void FieldCodec<std::shared_ptr<Material>>::read(const Json& j, std::shared_ptr<Material>& v,
                                                 FieldReader& r) {
  if (j.is_null()) {
    v.reset();
    return;
  }
  // A new object each time, so other holders of the old pointer keep their material unchanged.
  auto m = std::make_shared<Material>();
  FieldCodec<Material>::read(j, *m, r);
  v = std::move(m);
}

}  // namespace zx
