#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/material.h"
#include "platform/scene/describe.h"

namespace zx {

enum class MeshKind { Box, Sphere, Capsule, Cylinder, Plane, Asset };

// Draws a primitive or a mesh asset with its materials. Materials are shared until this
// renderer asks for its own: material() copies the slot on first access, so changing it
// leaves every other renderer alone, while shared_material() changes all that share it.
class MeshRenderer final : public Component {
  ZX_COMPONENT(MeshRenderer)
 public:
  struct Bounds {
    glm::vec3 min{0.f};
    glm::vec3 max{0.f};
    glm::vec3 center() const { return (min + max) * 0.5f; }
    glm::vec3 closest_point(const glm::vec3& p) const { return glm::clamp(p, min, max); }
  };

  // "box", "sphere", "capsule", "cylinder", "plane", the name of a mesh asset, or a model
  // file, "models/NAME.glb", drawn with its own materials: a single slot here replaces them
  // all, several replace them by index where set.
  std::string mesh = "box";
  // One mesh of a model file, by node name, drawn at this object; empty: the whole model.
  std::string node;
  // Full extents of the primitive in the object's space (a mesh asset's extents, for culling);
  // a plane lies in x/z.
  glm::vec3 size{1.f};
  // Where those extents are centred, in the object's space: a model standing on its origin.
  glm::vec3 center{0.f};
  bool skinned = false;  // deformed by an animated skeleton

  MeshKind mesh_kind() const;
  // World-space box around the transformed mesh.
  Bounds world_bounds() const;

  size_t material_count() const { return materials_.size(); }
  // The slot's material as this renderer's own copy, made on first access.
  Material& material(size_t slot = 0);
  // The slot's material as it is shared; an empty slot gets a default material.
  Material& shared_material(size_t slot = 0);
  const std::shared_ptr<Material>& shared_material_ptr(size_t slot = 0);
  void set_shared_material(std::shared_ptr<Material> material, size_t slot = 0);
  void set_shared_materials(std::vector<std::shared_ptr<Material>> materials);
  // Every slot, for a drawer; a null slot draws with a default material.
  const std::vector<std::shared_ptr<Material>>& materials() const { return materials_; }

  // The flash overlay: a colour every surface this renderer draws is blended toward by the
  // colour's alpha, whatever its materials, so a model of several materials can flash without
  // losing them. Without one, a material's own "_DamageColor" property is its overlay.
  const std::optional<Color>& overlay() const { return overlay_; }
  void set_overlay(const Color& c) { overlay_ = c; }
  void clear_overlay() { overlay_.reset(); }
  // What a drawer lays over a surface drawn with `material` (null: the default material);
  // alpha 0 for nothing.
  Color overlay_for(const Material* material) const;

 private:
  std::shared_ptr<Material>& slot_ref(size_t slot);

  std::vector<std::shared_ptr<Material>> materials_;
  std::vector<bool> own_;  // per slot: this renderer's copy
  std::optional<Color> overlay_;
};

// Gives every renderer under `root` (itself included) one new copy of the first renderer's
// first material in every slot, so the whole hierarchy changes together without touching
// other objects. Returns the copy, or null when there is no renderer.
std::shared_ptr<Material> share_material_copy(Object& root, bool include_inactive = true);

}  // namespace zx
