/*
 * Gathers the enabled cameras, renderers, lines, particle systems and lights of a world for a
 * drawer, and culls renderers against a camera. The overloads that fill a caller's vector do the
 * work; those returning a vector suit occasional calls. The lists hold plain pointers to
 * components the world keeps, so they should be gathered anew rather than stored.
 */
#include "platform/render/render.h"

#include <algorithm>
#include <type_traits>

#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"

namespace zx {

namespace {

// By exact type: the drawer asks for these lists every frame, and a cast over every
// component of the battle costs more than the look-up itself. Final classes keep that exact.
template <class T>
void enabled_of(const World& world, std::vector<T*>& out) {
  // The look-up goes by exact type, so objects of a derived class would be missed without notice.
  static_assert(std::is_final_v<T>);
  // Clearing keeps the capacity, so a vector reused every frame soon stops allocating.
  out.clear();
  for (Component* c : world.find_components(T::static_type()))
    if (c->enabled()) out.push_back(static_cast<T*>(c));
}

template <class T>
std::vector<T*> enabled_of(const World& world) {
  std::vector<T*> out;
  enabled_of(world, out);
  return out;
}

// True when the box lies wholly outside one of the six planes of the clip volume.
bool outside_frustum(const glm::mat4& view_projection, const MeshRenderer::Bounds& b) {
  // glm stores columns; after the transpose t[i] is row i of the matrix, which yields clip
  // coordinate i as a dot product.
  const glm::mat4 t = glm::transpose(view_projection);
  // A point is inside when x, y and z each lie between -w and w, so every plane is the w row plus
  // or minus another row.
  const glm::vec4 planes[6] = {t[3] + t[0], t[3] - t[0], t[3] + t[1],
                               t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  for (const glm::vec4& plane : planes) {
    // The corner farthest along the plane's normal.
    const glm::vec3 far_corner(plane.x >= 0.f ? b.max.x : b.min.x,
                               plane.y >= 0.f ? b.max.y : b.min.y,
                               plane.z >= 0.f ? b.max.z : b.min.z);
    // If even this corner is behind the plane, the whole box is. For plane (1, 0, 0, 1) and a box
    // from x = -3 to -2, the corner gives -2 + 1 = -1: outside. Only the sign counts, so the
    // planes need no normalizing. A box near a frustum edge can pass without being visible, which
    // costs a draw but loses nothing.
    if (glm::dot(glm::vec3(plane), far_corner) + plane.w < 0.f) return true;
  }
  return false;
}

}  // namespace

const Screen& screen_of(const World& world) {
  // Static, because the function returns a reference that must outlive the call when the world has
  // no Render service.
  static const Screen headless_default;
  const Render* render = world.service<Render>();
  return render ? render->screen() : headless_default;
}

Camera* Render::main_camera() const {
  return Camera::main(world_);
}

std::vector<Camera*> Render::cameras() const {
  std::vector<Camera*> out;
  cameras(out);
  return out;
}
void Render::cameras(std::vector<Camera*>& out) const {
  enabled_of(world_, out);
  // Lower depth comes first; the stable sort keeps cameras of equal depth in gathered order from
  // frame to frame.
  std::stable_sort(out.begin(), out.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
}

std::vector<MeshRenderer*> Render::renderers() const {
  return enabled_of<MeshRenderer>(world_);
}
std::vector<LineRenderer*> Render::lines() const {
  return enabled_of<LineRenderer>(world_);
}
std::vector<ParticleSystem*> Render::particle_systems() const {
  return enabled_of<ParticleSystem>(world_);
}
std::vector<Light*> Render::lights() const {
  return enabled_of<Light>(world_);
}
void Render::renderers(std::vector<MeshRenderer*>& out) const {
  enabled_of(world_, out);
}
void Render::lines(std::vector<LineRenderer*>& out) const {
  enabled_of(world_, out);
}
void Render::particle_systems(std::vector<ParticleSystem*>& out) const {
  enabled_of(world_, out);
}
void Render::lights(std::vector<Light*>& out) const {
  enabled_of(world_, out);
}

bool Render::sees(const Camera& camera, const MeshRenderer& renderer) {
  return sees(camera, camera.view_projection_matrix(), renderer);
}

bool Render::sees(const Camera& camera, const glm::mat4& view_projection,
                  const MeshRenderer& renderer) {
  const int layer = renderer.object().layer();
  if (!camera.culling_mask.contains(layer)) return false;
  const MeshRenderer::Bounds bounds = renderer.world_bounds();
  const glm::vec3 eye = camera.transform().position();
  // Measured to the box's closest point, not its centre, so a large object stays while any part of
  // the box is in range.
  if (glm::length(bounds.closest_point(eye) - eye) > camera.cull_distance(layer)) return false;
  return !outside_frustum(view_projection, bounds);
}

std::vector<MeshRenderer*> Render::visible_renderers(const Camera& camera) const {
  std::vector<MeshRenderer*> out;
  visible_renderers(camera, out);
  return out;
}

void Render::visible_renderers(const Camera& camera, std::vector<MeshRenderer*>& out) const {
  // Computed once here and shared by every test in the list.
  const glm::mat4 view_projection = camera.view_projection_matrix();
  renderers(out);
  std::erase_if(out, [&](const MeshRenderer* r) { return !sees(camera, view_projection, *r); });
}

}  // namespace zx
