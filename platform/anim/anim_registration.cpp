/*
 * Makes four animation components known to the registry and adds a check on built scenes. For each
 * Skeleton the check loads its model, then compares the ragdoll lists with it. Every finding goes
 * into the caller's problem list with the object's path, so one run reports them all.
 */
#include "platform/anim/anim_registration.h"

#include "platform/anim/animator.h"
#include "platform/anim/bone_attachment.h"
#include "platform/anim/clip_animation.h"
#include "platform/anim/skeleton.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/content_check.h"

namespace zx {

void register_anim_components(Registry& r) {
  r.add<Animator>();
  r.add<ClipAnimation>();
  r.add<Skeleton>();
  r.add<BoneAttachment>();
  add_built_checker(
      "skeletons", [](const std::filesystem::path& dir, const std::string& label,
                      const std::vector<Object*>& built, std::vector<ContentProblem>& out) {
        for (Object* o : built)
          for (const Skeleton* s : o->get_components<Skeleton>()) {
            // An empty model name falls back to the mesh of the renderer on the same object, and
            // messages then quote that name.
            std::string name = s->model;
            if (name.empty())
              if (const MeshRenderer* r = s->object().get_component<MeshRenderer>()) name = r->mesh;
            const std::string where = s->object().path() + "/Skeleton";
            std::string error;
            const auto model = load_model(dir, name, error);
            if (!model) {
              out.push_back({label, where + "/model", error});
              // Bone names can't be looked up without a model, so a failed load yields one problem
              // and the next skeleton is tried.
              continue;
            }
            for (size_t i = 0; i < s->ragdoll_bones.size(); ++i)
              if (model->find_node(s->ragdoll_bones[i]) < 0)
                out.push_back({label, where + "/ragdoll_bones[" + std::to_string(i) + "]",
                               name + " has no bone '" + s->ragdoll_bones[i] + "'"});
            if (s->ragdoll_bones.size() != s->ragdoll_bodies.size())
              out.push_back({label, where, "ragdoll_bones and ragdoll_bodies differ in length"});
          }
      });
}

}  // namespace zx
