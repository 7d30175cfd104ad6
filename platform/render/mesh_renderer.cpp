/*
 * Works out a renderer's bounds and manages who owns its materials. Access to a single slot goes
 * through slot_ref, which grows the lists and fills an empty slot; own_ then tells material()
 * whether the slot must be copied before it is changed. Setting shared materials clears those
 * flags, so the next material() call copies again.
 */
#include "platform/render/mesh_renderer.h"

#include <limits>

#include "platform/core/object.h"
#include "platform/core/transform.h"

namespace zx {

void MeshRenderer::describe(Describe<MeshRenderer>& d) {
  d.field("mesh", &MeshRenderer::mesh)
      .field("node", &MeshRenderer::node)
      .field("size", &MeshRenderer::size)
      .field("center", &MeshRenderer::center)
      .field("skinned", &MeshRenderer::skinned)
      .field("materials", &MeshRenderer::materials_);
}

MeshKind MeshRenderer::mesh_kind() const {
  if (mesh == "box") return MeshKind::Box;
  if (mesh == "sphere") return MeshKind::Sphere;
  if (mesh == "capsule") return MeshKind::Capsule;
  if (mesh == "cylinder") return MeshKind::Cylinder;
  if (mesh == "plane") return MeshKind::Plane;
  // Any name that is not a primitive counts as an asset, a misspelt one included.
  return MeshKind::Asset;
}

MeshRenderer::Bounds MeshRenderer::world_bounds() const {
  glm::vec3 half = size * 0.5f;
  if (mesh_kind() == MeshKind::Plane) half.y = 0.f;
  const glm::mat4 m = transform().local_to_world();
  // Starts inside out, so the first corner replaces both ends.
  Bounds b{glm::vec3(std::numeric_limits<float>::max()),
           glm::vec3(std::numeric_limits<float>::lowest())};
  // The bits of i pick the signs: 5 is +x, -y, +z. All eight corners are needed because a rotation
  // can make any of them the extreme.
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 corner =
        center + glm::vec3((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                           (i & 4) ? half.z : -half.z);
    const glm::vec3 p(m * glm::vec4(corner, 1.f));
    b.min = glm::min(b.min, p);
    b.max = glm::max(b.max, p);
  }
  return b;
}

std::shared_ptr<Material>& MeshRenderer::slot_ref(size_t slot) {
  if (slot >= materials_.size()) materials_.resize(slot + 1);
  // describe exposes materials_ but not own_, so own_ can be the shorter one. Slots it lacks count
  // as shared.
  if (own_.size() < materials_.size()) own_.resize(materials_.size(), false);
  if (!materials_[slot]) {
    materials_[slot] = std::make_shared<Material>();
    own_[slot] = true;  // nobody else can hold a material made just now
  }
  return materials_[slot];
}

Material& MeshRenderer::material(size_t slot) {
  std::shared_ptr<Material>& m = slot_ref(slot);
  if (!own_[slot]) {
    // m refers to the slot itself, so this puts the copy in place.
    m = std::make_shared<Material>(*m);
    own_[slot] = true;
  }
  return *m;
}

Material& MeshRenderer::shared_material(size_t slot) {
  return *slot_ref(slot);
}

const std::shared_ptr<Material>& MeshRenderer::shared_material_ptr(size_t slot) {
  return slot_ref(slot);
}

void MeshRenderer::set_shared_material(std::shared_ptr<Material> material, size_t slot) {
  slot_ref(slot) = std::move(material);
  // The caller may still hold this pointer, so it counts as shared.
  own_[slot] = false;
}

void MeshRenderer::set_shared_materials(std::vector<std::shared_ptr<Material>> materials) {
  materials_ = std::move(materials);
  own_.assign(materials_.size(), false);
}

Color MeshRenderer::overlay_for(const Material* material) const {
  if (overlay_) return *overlay_;
  if (material && material->has_color("_DamageColor")) return material->color("_DamageColor");
  return Color::clear();
}

std::shared_ptr<Material> share_material_copy(Object& root, bool include_inactive) {
  const std::vector<MeshRenderer*> renderers =
      root.get_components_in_children<MeshRenderer>(include_inactive);
  if (renderers.empty()) return nullptr;
  auto copy = std::make_shared<Material>(renderers.front()->shared_material());
  for (MeshRenderer* r : renderers) {
    // A renderer without slots gets one, so it takes part too.
    std::vector<std::shared_ptr<Material>> slots(std::max<size_t>(r->material_count(), 1), copy);
    r->set_shared_materials(std::move(slots));
  }
  return copy;
}

}  // namespace zx
