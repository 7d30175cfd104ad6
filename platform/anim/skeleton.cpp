/*
 * Turns an animator's playback into bone matrices in two phases. evaluate() copies the inputs
 * (layers, aim turn, object matrix, fallen bodies), and pose_now() later samples the clips,
 * applies the aim and multiplies the matrices down the tree. Readers such as bone_matrix() go
 * through settle(), which runs pose_now() only while stale_ is set. Limbs that follow their bones
 * force it inside evaluate(). bind() has to succeed before either phase, since both index into the
 * loaded model.
 */
#include "platform/anim/skeleton.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/anim/animation.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/render/mesh_renderer.h"

namespace zx {

namespace {

// The position and rotation of a matrix, without its scale (bones and bodies are never
// sheared, so normalising the axes is enough).
glm::mat4 rigid(const glm::mat4& m) {
  glm::mat4 r(1.f);
  for (int c = 0; c < 3; ++c) {
    const glm::vec3 axis(m[c]);
    const float l = glm::length(axis);
    // A column scaled to nothing has no direction to normalise, so the identity's axis stands in
    // and no division by zero spreads through the matrix.
    r[c] = glm::vec4(l > 1e-12f ? axis / l : glm::vec3(glm::mat4(1.f)[c]), 0.f);
  }
  r[3] = m[3];
  return r;
}

const std::vector<glm::mat4> kNoSkin;

}  // namespace

void Skeleton::describe(Describe<Skeleton>& d) {
  d.field("model", &Skeleton::model)
      .field("animator", &Skeleton::animator)
      .field("ragdoll_bones", &Skeleton::ragdoll_bones)
      .field("ragdoll_bodies", &Skeleton::ragdoll_bodies)
      .field("aim", &Skeleton::aim)
      .field("aim_bones", &Skeleton::aim_bones);
}

void Skeleton::warn(const std::string& what) const {
  world().log().once(LogLevel::Warning, "Skeleton on '" + object().path() + "': " + what);
}

const Model* Skeleton::model_asset() const {
  return const_cast<Skeleton*>(this)->bind() ? model_.get() : nullptr;
}

// True when a model is loaded. The work is done only when the name changes, including a change of
// the renderer's mesh. A failed name is kept in bound_ too, so it is not loaded again every frame.
// Edits to the aim or ragdoll lists take effect only at the next rebind.
bool Skeleton::bind() {
  // Looked up once: searching the components every frame costs more than the pose.
  if (model.empty() && !renderer_)
    if (MeshRenderer* r = object().get_component<MeshRenderer>()) renderer_ = ref_to(*r);
  static const std::string none;
  const std::string& name = !model.empty() ? model : renderer_ ? renderer_->mesh : none;
  if (name == bound_) return model_ != nullptr;
  bound_ = name;
  model_ = nullptr;
  // A pose taken for the model before is no pose of this one.
  layers_.clear();
  // Cleared before the load can fail: a later settle() must not reach pose_now(), which
  // dereferences model_.
  resample_ = stale_ = false;
  clips_.clear();
  limbs_.clear();
  Animation* service = world().service<Animation>();
  if (!service) {
    warn("no animation service");
    return false;
  }
  std::string error;
  model_ = load_model(service->content_dir(), name, error);
  if (!model_) {
    world().log().once(LogLevel::Error, "Skeleton on '" + object().path() + "': " + error);
    return false;
  }
  rest_ = rest_pose(*model_);
  // Bones read before the first evaluate() give the rest pose. The limb offsets below also rely on
  // matrices_ holding it.
  pose_ = layered_ = rest_;
  model_matrices(*model_, pose_, matrices_);
  skins_.assign(model_->skins.size(), {});
  skins_stale_ = true;
  aimed_.clear();
  for (const std::string& b : aim_bones) {
    const int bone = model_->find_node(b);
    if (bone >= 0)
      aimed_.push_back(bone);
    else
      warn("no bone '" + b + "' in " + name);
  }
  // Each limb keeps where the template put it against its bone in the rest pose.
  if (ragdoll_bones.size() != ragdoll_bodies.size())
    warn("ragdoll_bones and ragdoll_bodies differ in length; the shorter is used");
  const glm::mat4 world_matrix = transform().local_to_world();
  for (size_t i = 0; i < std::min(ragdoll_bones.size(), ragdoll_bodies.size()); ++i) {
    Limb limb;
    limb.bone = model_->find_node(ragdoll_bones[i]);
    limb.body = ragdoll_bodies[i];
    if (limb.bone < 0) {
      warn("no bone '" + ragdoll_bones[i] + "' in " + name);
      continue;
    }
    if (!limb.body) continue;
    // Both places are taken without scale, so the offset is a pure move and turn. With no
    // rotation, a bone at x = 2 and a body at x = 2.5 give an offset of +0.5 in x.
    limb.offset = glm::inverse(rigid(world_matrix * matrices_[limb.bone])) *
                  rigid(limb.body->transform().local_to_world());
    limbs_.push_back(limb);
  }
  return true;
}

int Skeleton::bone(std::string_view name) const {
  const Model* m = model_asset();
  return m ? m->find_node(name) : -1;
}

// model_asset() comes first because it may rebind and replace matrices_; settle() then works out a
// pending pose. A bad index, such as the -1 from bone(), gives the identity, so bone_to_world()
// then returns the object's own matrix.
glm::mat4 Skeleton::bone_matrix(int b) const {
  if (!model_asset() || b < 0 || static_cast<size_t>(b) >= matrices_.size()) return glm::mat4(1.f);
  settle();
  return matrices_[b];
}

glm::mat4 Skeleton::bone_to_world(int b) const {
  return transform().local_to_world() * bone_matrix(b);
}

glm::vec3 Skeleton::bone_position(int b) const {
  return glm::vec3(bone_to_world(b)[3]);
}

glm::quat Skeleton::bone_rotation(int b) const {
  return glm::quat_cast(rigid(bone_to_world(b)));
}

const std::vector<glm::mat4>& Skeleton::skin_matrices(int skin) const {
  if (!model_asset() || skin < 0 || static_cast<size_t>(skin) >= skins_.size()) return kNoSkin;
  // Only a drawer asks: headless runs never pay for them.
  settle();
  // All skins are worked out together, once per pose; apply_limbs_and_matrices() raises the flag
  // again.
  if (skins_stale_) {
    for (size_t s = 0; s < model_->skins.size(); ++s)
      zx::skin_matrices(model_->skins[s], matrices_, skins_[s]);
    skins_stale_ = false;
  }
  return skins_[skin];
}

// Cached by the state's address. A missing clip is stored as -1, so the search by name runs once
// per state until the next bind().
int Skeleton::clip_for(const AnimatorState& state) {
  auto it = clips_.find(&state);
  if (it != clips_.end()) return it->second;
  const std::string& name = state.clip.empty() ? state.name : state.clip;
  const int clip = model_->find_clip(name);
  if (clip < 0) warn(bound_ + " has no clip '" + name + "'");
  clips_.emplace(&state, clip);
  return clip;
}

// Maps state time to clip time through the fraction of a pass. With a state length of 2 and a clip
// of 1.2 s, 5 s is 2.5 passes: a loop keeps 0.5 and gives 0.6 s, while a state that does not loop
// stops at 1.2 s.
float Skeleton::clip_time(const AnimatorState& state, double seconds, const ModelClip& clip) const {
  double pass = seconds / state.length;
  if (state.loop)
    pass -= std::floor(pass);
  else
    pass = std::min(pass, 1.0);
  return static_cast<float>(std::max(pass, 0.0) * clip.duration);
}

void Skeleton::take_inputs() {
  Animator* a = animator.get();
  if (!a) {
    if (!found_animator_)
      if (Animator* up = object().get_component_in_parent<Animator>())
        found_animator_ = ref_to(*up);
    a = found_animator_.get();
  }
  // A disabled animator (a ragdoll's, say) leaves the pose where it was: the layers it last
  // played stay.
  if (a && a->active_and_enabled() && a->graph()) {
    const int n = a->layer_count();
    // Without a first layer the others blend over the last pose, so that one is sampled
    // before these replace its layers.
    if (resample_ && (n == 0 || !a->playback(0).state)) {
      // If nothing read the bones since the last frame, layers_ is still unsampled. Dropping it
      // would make the result depend on whether someone happened to read.
      pose_layers();
      resample_ = false;
    }
    layers_.resize(static_cast<size_t>(n));
    for (int layer = 0; layer < n; ++layer) layers_[layer] = a->playback(layer);
    resample_ = true;
  }
  aims_ = aim && !aimed_.empty();
  if (aims_) aim_turn_ = aim->transform().local_rotation();
  world_ = transform().local_to_world();
  limb_leads_.assign(limbs_.size(), 0);
  limb_world_.resize(limbs_.size());
  for (size_t i = 0; i < limbs_.size(); ++i) {
    const Limb& l = limbs_[i];
    // The body's matrix is copied now, so physics moving it afterwards does not change a pose read
    // later. Other living bodies, kinematic or disabled, are left to place_limbs().
    if (l.body && !l.body->is_kinematic() && l.body->active_and_enabled()) {
      limb_leads_[i] = 1;
      limb_world_[i] = l.body->transform().local_to_world();
    }
  }
  stale_ = true;
}

void Skeleton::pose_layers() {
  for (size_t layer = 0; layer < layers_.size(); ++layer) {
    const Animator::Playback& p = layers_[layer];
    if (!p.state) continue;
    // The first layer starts from the rest pose; others from what is below them.
    const Pose& base = layer == 0 ? rest_ : layered_;
    auto sample = [&](const AnimatorState& state, double seconds, Pose& out) {
      // Starting from the base means nodes the clip does not animate equal what lies below, so
      // blending the layer in leaves them as they were.
      out = base;
      const int clip = clip_for(state);
      if (clip >= 0) {
        const ModelClip& c = model_->clips[clip];
        sample_clip(c, clip_time(state, seconds, c), out);
      }
    };
    sample(*p.state, p.time, scratch_a_);
    if (p.next) {
      sample(*p.next, p.next_time, scratch_b_);
      // The same pose is input and output here and in the layer blend below, so blend_poses() has
      // to allow that.
      blend_poses(scratch_a_, scratch_b_, p.progress, scratch_a_);
    }
    if (layer == 0)
      layered_.swap(scratch_a_);
    else
      blend_poses(layered_, scratch_a_, p.weight, layered_);
  }
}

void Skeleton::apply_aim() {
  if (!aims_) return;
  // Multiplying on the left turns the bone about its parent's axes, after the clip's own rotation.
  for (int b : aimed_) pose_[b].rotation = glm::normalize(aim_turn_ * pose_[b].rotation);
}

void Skeleton::apply_limbs_and_matrices() {
  const glm::mat4& world_matrix = world_;
  const glm::mat4 to_local = glm::inverse(world_matrix);
  matrices_.resize(model_->nodes.size());
  std::vector<const Limb*>& by_bone = led_;
  by_bone.assign(model_->nodes.size(), nullptr);
  for (size_t i = 0; i < limbs_.size(); ++i)
    if (limb_leads_[i]) by_bone[limbs_[i].bone] = &limbs_[i];
  // The order must list parents before children. A fallen limb's matrix is replaced before its
  // children are reached, which is how they follow it.
  for (int n : model_->order) {
    const int parent = model_->nodes[n].parent;
    const glm::mat4 local = pose_[n].matrix();
    matrices_[n] = parent >= 0 ? matrices_[parent] * local : local;
    if (const Limb* l = by_bone[n]) {
      // The bone takes the body's place, keeping its own scale.
      const glm::mat4 bone_world = world_matrix * matrices_[n];
      const glm::mat4 bone_rigid = rigid(bone_world);
      // What remains of the bone's matrix once its position and rotation are taken out: its scale.
      const glm::mat4 scale = glm::inverse(bone_rigid) * bone_world;
      // Undoes the offset taken in bind(): with an offset of +0.5 in x and no rotation, a body
      // fallen to x = 7 puts the bone at 6.5. The result goes back into the object's space, like
      // the other entries.
      matrices_[n] = to_local * rigid(limb_world_[static_cast<size_t>(l - limbs_.data())]) *
                     glm::inverse(l->offset) * scale;
    }
  }
  skins_stale_ = true;
}

bool Skeleton::places_limbs() const {
  for (size_t i = 0; i < limbs_.size(); ++i)
    if (limbs_[i].body && !limb_leads_[i]) return true;
  return false;
}

// Needs the matrices of this moment, so evaluate() runs pose_now() first.
void Skeleton::place_limbs() {
  // Limbs usually share one parent: its inverse is worked out once, not once per limb.
  const Transform* parent = nullptr;
  glm::mat4 parent_inverse(1.f);
  for (size_t i = 0; i < limbs_.size(); ++i) {
    const Limb& l = limbs_[i];
    if (!l.body || limb_leads_[i]) continue;
    Transform& t = l.body->transform();
    // Null means both "none looked at yet" and "body without a parent", so it always enters here;
    // a body without a parent then gets the identity.
    if (t.parent() != parent || !parent) {
      parent = t.parent();
      parent_inverse = parent ? glm::inverse(parent->local_to_world()) : glm::mat4(1.f);
    }
    const glm::mat4 local = parent_inverse * (world_ * matrices_[l.bone]) * l.offset;
    const glm::mat4 axes = rigid(local);
    // Only position and rotation are written; the body keeps its own scale.
    t.set_local_position(glm::vec3(local[3]));
    t.set_local_rotation(glm::normalize(glm::quat_cast(glm::mat3(axes))));
  }
}

void Skeleton::pose_now() {
  stale_ = false;
  if (resample_) {
    pose_layers();
    resample_ = false;
  }
  // Copied afresh each time, so the aim turn does not add up over frames. With the animator
  // disabled, layered_ stays as it was while aim and fallen limbs still apply.
  pose_ = layered_;
  apply_aim();
  apply_limbs_and_matrices();
}

void Skeleton::evaluate() {
  if (!bind()) return;
  take_inputs();
  if (places_limbs()) {
    pose_now();
    place_limbs();
  }
}

void Skeleton::on_enable() {
  if (Animation* service = world().service<Animation>())
    service->attach(*this);
  else
    warn("no animation service");
}

void Skeleton::on_disable() {
  // Whatever reads the bones later sees the pose this skeleton last took.
  settle();
  if (Animation* service = world().service<Animation>()) service->detach(*this);
}

}  // namespace zx
