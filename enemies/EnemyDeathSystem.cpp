#include "enemies/EnemyDeathSystem.h"

#include "platform/core/world.h"
#include "platform/scene/scene_manager.h"

void EnemyDeathSystem::describe(zx::Describe<EnemyDeathSystem>& d) {
  d.field("spineBone", &EnemyDeathSystem::spineBone)
      .field("DieClips", &EnemyDeathSystem::DieClips)
      .field("AS", &EnemyDeathSystem::AS)
      .field("ps", &EnemyDeathSystem::ps)
      .op("PlaySound", &EnemyDeathSystem::PlaySound)
      .op("particleSpawn", &EnemyDeathSystem::particleSpawn);
}

void EnemyDeathSystem::start() {
  if (auto* own = object().get_component<zx::AudioSource>()) AS = zx::ref_to(*own);
  // Which cry is only a sound: it must not shift a seeded battle.
  if (AS && !DieClips.empty())
    AS->clip = DieClips[world().cosmetic_random().range(0, static_cast<int>(DieClips.size()))];
}

void EnemyDeathSystem::PlaySound() {
  invoke("particleSpawn", kBloodDelay);
  if (AS && !DieClips.empty()) AS->play();
}

void EnemyDeathSystem::particleSpawn() {
  if (!ps || !world().has_scenes()) return;
  zx::Transform* bone = spineBone ? &spineBone->transform() : &transform();
  zx::Object* blood =
      world().scenes().instantiate(ps, bone->position(), glm::quat(1.f, 0.f, 0.f, 0.f), bone);
  if (!blood) return;
  // Under the fallen body, on the ground the soldier stood on, and gone with the body.
  zx::Transform& t = blood->transform();
  t.set_parent(&transform());
  glm::vec3 at = t.position();
  at.y = transform().position().y;
  t.set_position(at);
}
