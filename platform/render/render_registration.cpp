#include "platform/render/render_registration.h"

#include "platform/render/atmosphere.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"

namespace zx {

void register_render_components(Registry& r) {
  r.add<Camera>();
  r.add<MeshRenderer>();
  r.add<LineRenderer>();
  r.add<ParticleSystem>();
  r.add<Light>();
  r.add<Atmosphere>();
}

}  // namespace zx
