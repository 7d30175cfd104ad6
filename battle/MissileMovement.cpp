#include "battle/MissileMovement.h"

#include <glm/geometric.hpp>

#include "enemies/CharacterDamage.h"
#include "enemies/DroidHealth.h"
#include "enemies/EnemyVehicleHealth.h"
#include "platform/core/world.h"

void MissileMovement::describe(zx::Describe<MissileMovement>& d) {
  d.field("MyDestObj", &MissileMovement::MyDestObj)
      .field("LostTargetLifetime", &MissileMovement::LostTargetLifetime);
}

void MissileMovement::update() {
  if (removed_) return;
  const float dt = world().time().delta_time();
  zx::Object* target = MyDestObj.get();
  if (!target) {
    // Stops where it is; left alone it would hang in the air for the rest of the battle.
    lost_for_ += dt;
    if (lost_for_ >= LostTargetLifetime) remove();
    return;
  }
  zx::Transform& t = transform();
  const glm::vec3 pos = t.position();
  const glm::vec3 goal = target->transform().position();
  const glm::vec3 to = goal - pos;
  const float dist = glm::length(to);
  const float step = kSpeed * dt;
  // Within one frame's step it has arrived: a fixed step seldom lands exactly on the target.
  if (dist <= step) {
    t.set_position(goal);
    strike(*target);
    remove();
    return;
  }
  t.set_position(pos + to / dist * step);
}

void MissileMovement::strike(zx::Object& target) {
  if (auto* vehicle = target.get_component<EnemyVehicleHealth>())
    vehicle->ApplyDamage(kStrikeDamage);
  if (auto* droid = target.get_component<DroidHealth>()) {
    // A droid already dead has had its kill counted; a late missile must not count it again.
    if (droid->CurrentHealth() > 0.f) {
      if (CharacterDamage* linked = droid->_char.get(); linked && !linked->deathCounted)
        linked->CallDeath();
      droid->OnDamage(DamageInfo(kStrikeDamage, DamageType::Explosion));
    }
  }
  if (auto* soldier = target.get_component<CharacterDamage>()) soldier->DieWithAirStrike();
}

void MissileMovement::remove() {
  removed_ = true;
  world().destroy(object());
}
