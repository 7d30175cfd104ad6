#pragma once

#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/core/assets.h"
#include "platform/scene/describe.h"

// A soldier's death effects: one of its death cries, and a pool of blood under its spine once
// the body has fallen.
class EnemyDeathSystem : public zx::Component {
  ZX_COMPONENT(EnemyDeathSystem)
 public:
  // The body needs this long to fall before the blood shows under it.
  static constexpr float kBloodDelay = 1.5f;

  zx::Ref<zx::Object> spineBone;
  std::vector<zx::ClipRef> DieClips;
  zx::Ref<zx::AudioSource> AS;
  zx::TemplateRef ps;

  void start() override;
  void PlaySound();
  void particleSpawn();
};
