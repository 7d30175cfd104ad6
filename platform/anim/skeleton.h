#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/anim/animator.h"
#include "platform/anim/pose.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/model.h"
#include "platform/scene/describe.h"

namespace zx {

// Poses a model's node tree (its bones) every frame from an Animator: each layer plays the
// model's clip named by its state (the state's "clip", else its own name), cross-fading as the
// graph's transitions fade, and layers above the first blend over it by their weight. The
// Animation service evaluates it after the late-update hooks, headless as well as in a window,
// so gameplay, physics and the skinned drawer all read the same bones.
//
// Evaluating takes what the pose is made from (the animator's playback, the aim, where the
// object and its fallen limbs stand) but works the bones out only when something reads them:
// headless, most skeletons are never read. The pose read later is the one of that moment, as
// if it had been worked out then. Limbs that follow their bones are hit boxes the physics
// step reads every frame, so a skeleton with such limbs is posed at once.
//
// A clip's time follows the state's normalised time: one pass of the state is one pass of the
// clip, so the graph's event times line up with the clip's keys whatever their lengths.
//
// Ragdoll: `ragdoll_bones[i]` is driven by `ragdoll_bodies[i]`. While a body is kinematic it
// follows its bone (keeping where it sat against the bone in the rest pose); once it is
// dynamic the bone follows the body, and the bones below it follow along. So the limbs fall
// from the pose of the moment and the drawn skeleton goes with them.
class Skeleton : public Component {
  ZX_COMPONENT(Skeleton)
 public:
  // "models/NAME.glb"; empty: the mesh of this object's MeshRenderer.
  std::string model;
  // The animator that poses it; empty: the nearest one on this object or above it. Without
  // one the rest pose stays.
  Ref<Animator> animator;
  std::vector<std::string> ragdoll_bones;
  std::vector<Ref<Rigidbody>> ragdoll_bodies;
  // Bones turned further by an object's own rotation, on top of the clips: arms that aim
  // with an object pitched by the camera. The rotation is taken as in the model's space.
  Ref<Object> aim;
  std::vector<std::string> aim_bones;

  // The model in use; null while its file is missing or bad.
  const Model* model_asset() const;
  // Node index by name, -1 for none.
  int bone(std::string_view name) const;
  // The bone's matrix in this object's space, and in the world.
  glm::mat4 bone_matrix(int bone) const;
  glm::mat4 bone_to_world(int bone) const;
  glm::vec3 bone_position(int bone) const;
  glm::quat bone_rotation(int bone) const;
  const Pose& pose() const {
    settle();
    return pose_;
  }
  // The skin's joint matrices in this object's space, for the drawer; empty for no such skin.
  const std::vector<glm::mat4>& skin_matrices(int skin) const;

  // Takes the pose of this moment; the Animation service calls it once a frame.
  void evaluate();

  void on_enable() override;
  void on_disable() override;

 private:
  struct Limb {
    int bone = -1;
    Ref<Rigidbody> body;
    glm::mat4 offset{1.f};  // the body against the bone, rigid
  };

  bool bind();
  void take_inputs();
  void settle() const {
    if (stale_) const_cast<Skeleton*>(this)->pose_now();
  }
  void pose_now();
  void pose_layers();
  void apply_aim();
  void apply_limbs_and_matrices();
  bool places_limbs() const;
  void place_limbs();
  int clip_for(const AnimatorState& state);
  float clip_time(const AnimatorState& state, double seconds, const ModelClip& clip) const;
  void warn(const std::string& what) const;

  std::string bound_;
  Ref<MeshRenderer> renderer_;    // whose mesh names the model, when `model` is empty
  Ref<Animator> found_animator_;  // the nearest animator, when `animator` is empty
  std::shared_ptr<const Model> model_;
  Pose rest_, layered_, pose_, scratch_a_, scratch_b_;  // layered_: the clips, before aim
  std::vector<glm::mat4> matrices_;
  mutable std::vector<std::vector<glm::mat4>> skins_;
  mutable bool skins_stale_ = true;
  std::vector<const Limb*> led_;  // per bone: the fallen limb it follows
  std::vector<Limb> limbs_;
  std::map<const AnimatorState*, int> clips_;  // -1: the model has no such clip
  std::vector<int> aimed_;                     // bone indices of aim_bones

  // What the pending pose is made from, as it was at the last evaluate().
  std::vector<Animator::Playback> layers_;  // the last frame the animator ran
  bool resample_ = false;                   // layers_ not sampled yet
  bool aims_ = false;
  glm::quat aim_turn_{1.f, 0.f, 0.f, 0.f};
  glm::mat4 world_{1.f};
  std::vector<glm::mat4> limb_world_;  // per limb: its body in the world, while it leads
  std::vector<char> limb_leads_;       // per limb: fallen, so its bone follows the body
  bool stale_ = false;                 // pose_ and matrices_ wait for pose_now()
};

}  // namespace zx
