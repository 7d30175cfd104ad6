#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "platform/audio/audio_source.h"
#include "platform/scene/describe.h"
#include "state/battle_outcomes.h"
#include "state/level_layout.h"
#include "state/records.h"

class WeaponEffects;

// The enemy spawner of a battle scene: spawns the waves and keeps the kill book.
class EnemyWaveSystem : public zx::Component {
  ZX_COMPONENT(EnemyWaveSystem)
 public:
  static zx::Ref<EnemyWaveSystem> instance;

  void awake() override { instance = zx::ref_to(*this); }

  std::vector<zx::TemplateRef> EnemyToSpawn;
  zx::TemplateRef SniperEnemy;
  zx::TemplateRef EnemyToSpawnTdm;
  // From level MachinesFromLevel on (0: never) one soldier of each campaign wave is a droid or
  // drone of MachineToSpawn, counted as a soldier; from VehiclesFromLevel on the first wave
  // also brings a vehicle of VehicleToSpawn, which holds no wave back.
  std::vector<zx::TemplateRef> MachineToSpawn;
  int MachinesFromLevel = 0;
  std::vector<zx::TemplateRef> VehicleToSpawn;
  int VehiclesFromLevel = 0;
  zx::Ref<LevelLayout> StarterScript;
  // Where the battle controller and the HUD sit; their answerers hear the outcomes.
  zx::Ref<zx::Object> GameManagerScript;
  zx::Ref<zx::Object> InGameGuiScript;
  std::vector<int> EnemiesInThisLevel;
  std::vector<float> MinDistEnemiesFromPlayer;
  std::vector<float> MaxDistEnemiesFromPlayer;  // 0: no upper limit
  std::vector<LEVELS> MyLevels;
  zx::Ref<zx::Object> Player;
  zx::Ref<zx::Object> KillWithKnifeTut;
  zx::Ref<zx::Object> WeaponSwitchAssaultTut;
  zx::Ref<zx::Object> WeaponSwitchSniperTut;
  zx::Ref<zx::Object> WeaponSwitchButton;
  zx::Ref<zx::Object> FireButton;
  zx::Ref<zx::Object> JoyStick;
  zx::Ref<zx::AudioSource> VocalAudio;
  zx::ClipRef DeadSound;
  zx::ClipRef FirstPoint;
  zx::Ref<WeaponEffects> WeaponEffectScript;
  zx::Ref<zx::AudioSource> ExploisionSource;
  zx::ClipRef ExploisionSound;

  int TotalEnemiesSpawned = 0;  // soldiers of the current wave still alive
  int WaveSpawned = 0;
  std::vector<zx::Ref<zx::Object>> EnemySpawned;
  std::vector<zx::Ref<zx::Object>> SlectedPoints;
  std::vector<zx::Ref<zx::Object>> FilteredPoints;

  void CheckDistanceAndSpawnEnemyNew(zx::Ref<zx::Object> PrPlayerSpawnedPoint);
  void SpawnEnemyNewTdm();
  void MakeEneiesAllowAttack();
  void StartAllEnemies();
  void StopAllEnemies();
  void StartAllEnemiesHuntPlayer();
  std::vector<zx::Ref<zx::Object>> GiveAttackingEnemies() const;
  void MakeAllEnemies(bool status);
  void OffForSniperSwitch();
  void AllowAirStrike();
  // The older single-wave spawn and its death count.
  void CheckDistanceAndSpawnEnemy(zx::Ref<zx::Object> PrPlayerSpawnedPoint);
  void EnemyDied();

  // Called by the soldier kit at each counted death and each air-strike kill, and by the
  // sights the first time the player zooms. Virtual so tests can record the calls.
  virtual void EnemyDiedNew(bool isSniperEnemy);
  // The last level every level table defines (slot 0 stays empty), or 0 without tables.
  int last_level() const;

  // A soldier of this system left the battle without a fight: it no longer holds its wave
  // back, and no kill is counted.
  void EnemyLeftBattle(zx::Object& soldier, bool isSniperEnemy);
  virtual void ExplosionEffect(glm::vec3 position);
  virtual void ScopePressed();

 private:
  // The level whose tables apply: level_no, clamped to what every table defines.
  int level_index();
  const std::vector<Waves>* waves_of_level();
  int wave_count();
  const LevelLayout* starter() const;
  template <class F>
  void tell(F&& f) {
    peers_.tell(GameManagerScript, InGameGuiScript, f);
  }
  static bool battle_over();

  // One distance-filtered wave; returns the soldiers placed.
  int spawn_distance_wave(const glm::vec3& around);
  // Points of `points` in the level's distance band around `around`.
  std::vector<zx::Ref<zx::Object>> points_in_band(const std::vector<zx::Ref<zx::Object>>& points,
                                                  const glm::vec3& around, int level);
  // Up to `count` distinct points drawn from `kept` (all of them, in order, when too few).
  std::vector<zx::Ref<zx::Object>> draw_distinct(const std::vector<zx::Ref<zx::Object>>& kept,
                                                 int count);
  zx::Object* spawn_at(const zx::TemplateRef& tpl, const zx::Object& point);
  const zx::TemplateRef* random_enemy();
  // A random template of `from`; null when it is empty.
  const zx::TemplateRef* random_of(const std::vector<zx::TemplateRef>& from);
  // The campaign level reached `fromLevel` (0: never).
  bool campaign_from(int fromLevel);
  void place_vehicle();
  // Nothing solid within kRoomRadius of the point kRoomHeight above it (the ground is below).
  bool has_room(const zx::Object& point) const;
  static constexpr float kRoomHeight = 1.6f;
  static constexpr float kRoomRadius = 1.4f;
  void spawn_tdm_replacement(bool sniper);
  void refill_survival();
  // After a soldier is gone: replace it, refill, or go on to the next wave or the victory.
  void carry_on(bool isSniperEnemy);
  void play_vocal(const zx::ClipRef& clip);

  bool warned_level_ = false;
  BattlePeers peers_;
};
