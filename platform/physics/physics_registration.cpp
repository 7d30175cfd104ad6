/*
 * Adds the physics component types to a registry and installs the checker that validates physics
 * content files.
 */
#include "platform/physics/physics_registration.h"

#include "platform/physics/box_collider.h"
#include "platform/physics/box_collider_2d.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/cone_twist_joint.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/layer_matrix.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/scene/content_check.h"

namespace zx {

void register_physics_components(Registry& r) {
  r.add<BoxCollider>();
  r.add<SphereCollider>();
  r.add<CapsuleCollider>();
  r.add<MeshCollider>();
  r.add<Rigidbody>();
  r.add<HingeJoint>();
  r.add<ConeTwistJoint>();
  r.add<BoxCollider2D>();
  // The checker captures nothing, so it does not depend on this call's registry or locals. It
  // accepts a single file name, LayerMatrix::kFile, whose contents the parser checks; other labels
  // add a problem to the list instead of stopping the check.
  add_content_checker("physics", [](const std::filesystem::path&, const std::string& label,
                                    const Json& file, std::vector<ContentProblem>& out) {
    if (label == LayerMatrix::kFile)
      LayerMatrix::parse(file, label, out);
    else
      out.push_back(
          {label, "", "not a physics file (only " + std::string(LayerMatrix::kFile) + " is)"});
  });
}

}  // namespace zx
