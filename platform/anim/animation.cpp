/*
 * Keeps handle lists of the enabled players and walks them in two passes a frame. Skeletons are
 * evaluated before attachments follow, so the bones already have their new pose. Detaching empties
 * a handle in place and the sweep at the end of a pass drops it, so indexes hold while players
 * come and go.
 */
#include "platform/anim/animation.h"

#include <algorithm>

#include "platform/anim/animator.h"
#include "platform/anim/bone_attachment.h"
#include "platform/anim/clip_animation.h"
#include "platform/anim/skeleton.h"

namespace zx {

template <class T>
void Animation::Players<T>::add(T& c) {
  for (const Ref<T>& r : list)
    if (r.get() == &c) return;
  list.push_back(ref_to(c));
}

template <class T>
void Animation::Players<T>::remove(T& c) {
  // The slot is emptied, not erased: erasing would shift later players under a running loop and
  // skip one.
  for (Ref<T>& r : list)
    if (r.get() == &c) r.reset();
}

Animation::Animation(World& world, std::filesystem::path content_dir)
    : world_(world), content_dir_(std::move(content_dir)) {}

Animation::~Animation() = default;

const AnimatorGraph* Animation::graph(const std::string& name) {
  auto it = graphs_.find(name);
  if (it == graphs_.end()) {
    std::vector<ContentProblem> problems;
    auto g = AnimatorGraph::load(content_dir_, name, problems);
    for (const ContentProblem& p : problems) world_.log().error(p.text());
    // A failed load is stored as nullptr, so the next request finds an entry and doesn't read the
    // file again. Animators keep the raw pointer, which stays good because entries aren't erased
    // or replaced.
    it = graphs_.emplace(name, g ? std::make_unique<AnimatorGraph>(std::move(*g)) : nullptr).first;
  }
  return it->second.get();
}

void Animation::attach(Animator& a) {
  animators_.add(a);
}
void Animation::detach(Animator& a) {
  animators_.remove(a);
}
void Animation::attach(ClipAnimation& c) {
  clips_.add(c);
}
void Animation::detach(ClipAnimation& c) {
  clips_.remove(c);
}

void Animation::attach(Skeleton& s) {
  skeletons_.add(s);
}
void Animation::detach(Skeleton& s) {
  skeletons_.remove(s);
}
void Animation::attach(BoneAttachment& b) {
  attachments_.add(b);
}
void Animation::detach(BoneAttachment& b) {
  attachments_.remove(b);
}

void Animation::late_update(float) {
  // The count is taken first and the list is indexed, since an attach during the loop may
  // reallocate it.
  for (size_t i = 0, n = skeletons_.list.size(); i < n; ++i)
    if (Skeleton* s = skeletons_.list[i].get()) s->evaluate();
  for (size_t i = 0, n = attachments_.list.size(); i < n; ++i)
    if (BoneAttachment* b = attachments_.list[i].get()) b->follow();
  std::erase_if(skeletons_.list, [](const Ref<Skeleton>& r) { return !r; });
  std::erase_if(attachments_.list, [](const Ref<BoneAttachment>& r) { return !r; });
}

void Animation::update(float dt) {
  const float unscaled = world_.time().unscaled_delta_time();
  // Players enabled during this pass start on the next frame.
  for (size_t i = 0, n = animators_.list.size(); i < n; ++i)
    if (Animator* a = animators_.list[i].get()) a->advance(a->unscaled ? unscaled : dt);
  for (size_t i = 0, n = clips_.list.size(); i < n; ++i)
    if (ClipAnimation* c = clips_.list[i].get()) c->advance(c->unscaled ? unscaled : dt);
  std::erase_if(animators_.list, [](const Ref<Animator>& r) { return !r; });
  std::erase_if(clips_.list, [](const Ref<ClipAnimation>& r) { return !r; });
}

}  // namespace zx
