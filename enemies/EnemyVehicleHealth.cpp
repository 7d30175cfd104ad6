/*
 * Takes damage for a vehicle and turns it into a wreck once its hit points run out. start finds
 * the wave system and, for a vehicle with riders, collects them; ApplyDamage then calls Blast
 * once, which does the closing work and destroys the object last.
 */
#include "enemies/EnemyVehicleHealth.h"

#include "enemies/CharacterDamage.h"
#include "enemies/EnemyWaveSystem.h"
#include "enemies/NPCRegistry.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/scene/scene_manager.h"
#include "state/battle_mode.h"
#include "state/battle_outcomes.h"

void EnemyVehicleHealth::describe(zx::Describe<EnemyVehicleHealth>& d) {
  d.field("destroyedObj", &EnemyVehicleHealth::destroyedObj)
      .field("EnemyPlayer_NotTurret", &EnemyVehicleHealth::EnemyPlayer_NotTurret)
      .field("hitPoints", &EnemyVehicleHealth::hitPoints)
      .field("smoke_part", &EnemyVehicleHealth::smoke_part)
      .field("ChildAI", &EnemyVehicleHealth::ChildAI)
      .field("waveSystem", &EnemyVehicleHealth::waveSystem)
      .op("ApplyDamage", &EnemyVehicleHealth::ApplyDamage);
}

void EnemyVehicleHealth::start() {
  if (zx::Object* tagged = world().find_with_tag("wavesystem"))
    if (auto* waves = tagged->get_component<EnemyWaveSystem>()) waveSystem = zx::ref_to(*waves);
  // The riders found among the children replace whatever ChildAI held; without the flag the list
  // is left alone and Blast does not read it.
  if (EnemyPlayer_NotTurret) {
    ChildAI.clear();
    for (CharacterDamage* rider : object().get_components_in_children<CharacterDamage>(true))
      ChildAI.push_back(zx::ref_to(*rider));
  }
}

void EnemyVehicleHealth::ApplyDamage(float damage) {
  // A wreck already stands in for it: a second blast would leave a second wreck and end the
  // battle twice.
  if (blasted_) return;
  hitPoints -= damage;
  // With 500 hit points, 300 damage leaves 200 and no smoke yet; with the default 100 any hit
  // starts it.
  if (hitPoints < kSmokeBelow && smoke_part) smoke_part->set_active(true);
  if (hitPoints <= 0.f) Blast();
}

void EnemyVehicleHealth::Blast() {
  // Set before the calls below, so damage that arrives during the blast is already turned away.
  blasted_ = true;
  if (zx::Camera* cam = zx::Camera::main(world())) cam->object().send_message("VehicleBlast");
  if (destroyedObj && world().has_scenes())
    world().scenes().instantiate(destroyedObj, transform().position(),
                                 transform().local_rotation());
  if (EnemyPlayer_NotTurret)
    if (NPCRegistry* registry = NPCRegistry::scene_registry(world()))
      for (const zx::Ref<CharacterDamage>& rider : ChildAI)
        if (rider && rider->AIComponent) registry->UnregisterNPC(rider->AIComponent);
  // The vehicle stays in the world until destroy, so with its old tag the search for "vehicle"
  // below could find this very object and the last one would never win the battle.
  object().set_tag("Untagged");
  // Only a campaign is won by clearing the field; survival and team battles have their own
  // ends.
  if (battle_mode(world()) == BattleMode::Campaign && waveSystem &&
      waveSystem->TotalEnemiesSpawned <= 0 && !world().find_with_tag("vehicle"))
    if (zx::Ref<BattleOutcomes> controller = battle_controller()) controller->battle_won();
  world().destroy(object());
}
