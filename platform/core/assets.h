#pragma once

#include <string>

namespace zx {

// A named reference to a file under the content folder. Resolution (reading the file)
// belongs to the service that uses the asset; the content check verifies the file exists.
template <class Kind>
struct AssetRef {
  std::string name;

  bool empty() const { return name.empty(); }
  explicit operator bool() const { return !name.empty(); }
  bool operator==(const AssetRef&) const = default;

  static constexpr const char* folder() { return Kind::folder; }
  static constexpr const char* extension() { return Kind::extension; }
  static constexpr const char* kind() { return Kind::kind; }
};

struct TemplateKind {
  static constexpr const char* folder = "templates";
  static constexpr const char* extension = ".json";
  static constexpr const char* kind = "template";
};
struct ClipKind {
  static constexpr const char* folder = "clips";
  static constexpr const char* extension = ".wav";
  static constexpr const char* kind = "clip";
};
struct SpriteKind {
  static constexpr const char* folder = "sprites";
  static constexpr const char* extension = ".png";
  static constexpr const char* kind = "sprite";
};

using TemplateRef = AssetRef<TemplateKind>;
using ClipRef = AssetRef<ClipKind>;
using SpriteRef = AssetRef<SpriteKind>;

}  // namespace zx
