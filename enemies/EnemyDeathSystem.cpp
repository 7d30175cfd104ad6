#include "enemies/EnemyDeathSystem.h"

#include "platform/audio/audio.h"
#include "platform/core/world.h"
#include "platform/scene/scene_manager.h"

void EnemyDeathSystem::describe(zx::Describe<EnemyDeathSystem>& d) {
  d.field("deathSound", &EnemyDeathSystem::deathSound)
      .field("deathVolume", &EnemyDeathSystem::deathVolume)
      .field("bloodEffect", &EnemyDeathSystem::bloodEffect)
      .op("PlaySound", &EnemyDeathSystem::PlaySound);
}

void EnemyDeathSystem::PlaySound() {
  const glm::vec3 at = transform().position();
  if (deathSound)
    if (auto* audio = world().service<zx::Audio>())
      audio->play_clip_at_point(deathSound, at, deathVolume);
  if (bloodEffect && world().has_scenes())
    world().scenes().instantiate(bloodEffect, at, transform().rotation());
}
