/*
 * Adds the rendering component types to a registry and installs a check named "models" for content
 * validation. check_content runs that check on the objects built from each scene and template, so
 * registration has to come first. For each mesh renderer that names a mesh file, the check reports
 * a file that cannot be resolved, a model that fails to load or a node the model lacks.
 */
#include "platform/render/render_registration.h"

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/render/atmosphere.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/model.h"
#include "platform/render/particle_system.h"
#include "platform/scene/content_check.h"
#include "platform/scene/scene_file.h"

namespace zx {

// A second call on the same registry duplicates nothing: Registry::add skips a type it holds, and
// the checker replaces the one stored under its name.
void register_render_components(Registry& r) {
  r.add<Camera>();
  r.add<MeshRenderer>();
  r.add<LineRenderer>();
  r.add<ParticleSystem>();
  r.add<Light>();
  r.add<Atmosphere>();
  // Model files are read as a drawer would: a damaged one is a content error, not a crash.
  add_built_checker(
      "models", [](const std::filesystem::path& dir, const std::string& label,
                   const std::vector<Object*>& built, std::vector<ContentProblem>& out) {
        for (Object* o : built)
          for (const MeshRenderer* m : o->get_components<MeshRenderer>()) {
            const std::string where = m->object().path() + "/MeshRenderer/mesh";
            if (m->mesh_kind() != MeshKind::Asset || m->mesh.empty()) continue;
            if (!is_model_name(m->mesh)) {
              // A mesh file name the drawer would refuse to open.
              std::string why;
              if (!resolve_content_file(dir, "meshes", m->mesh, ".obj", &why))
                out.push_back({label, where, "mesh '" + m->mesh + "': " + why});
              continue;
            }
            std::string error;
            const auto model = load_model(dir, m->mesh, error);
            if (!model)
              out.push_back({label, where, error});
            else if (!m->node.empty() && model->find_node(m->node) < 0)
              out.push_back({label, where, m->mesh + " has no node '" + m->node + "'"});
          }
      });
}

}  // namespace zx
