#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/animator_graph.h"
#include "platform/core/world.h"

namespace zx {

class Animator;
class ClipAnimation;
class Skeleton;
class BoneAttachment;

// Advances every enabled Animator and ClipAnimation once a frame, after the update hooks,
// and keeps the animator graphs read from content/animators/. After the late-update hooks it
// poses every enabled Skeleton, then moves the BoneAttachments onto their bones.
//
//   world.add_service<zx::Animation>(world, content_dir);
class Animation : public Service {
 public:
  Animation(World& world, std::filesystem::path content_dir);
  ~Animation() override;

  // The graph of that name, read once; nullptr (its problems logged once) when the file is
  // missing or bad.
  const AnimatorGraph* graph(const std::string& name);
  const std::filesystem::path& content_dir() const { return content_dir_; }

  void update(float dt) override;
  void late_update(float dt) override;

 private:
  friend class Animator;
  friend class ClipAnimation;
  friend class Skeleton;
  friend class BoneAttachment;

  void attach(Animator& a);
  void detach(Animator& a);
  void attach(ClipAnimation& c);
  void detach(ClipAnimation& c);
  void attach(Skeleton& s);
  void detach(Skeleton& s);
  void attach(BoneAttachment& b);
  void detach(BoneAttachment& b);

  // Enabled players in the order they were enabled; a detached one leaves an empty handle
  // until the end of the frame, so a message sent during a frame can disable any of them.
  template <class T>
  struct Players {
    std::vector<Ref<T>> list;
    void add(T& c);
    void remove(T& c);
  };

  World& world_;
  std::filesystem::path content_dir_;
  std::map<std::string, std::unique_ptr<AnimatorGraph>, std::less<>> graphs_;
  Players<Animator> animators_;
  Players<ClipAnimation> clips_;
  Players<Skeleton> skeletons_;
  Players<BoneAttachment> attachments_;
};

}  // namespace zx
