/*
 * Places the soldiers of a battle on the level's points and decides, as they fall, what comes
 * next. Soldiers are made in spawn_at, which enters them in EnemySpawned and gives them a
 * reference back to this system. EnemyDiedNew and EnemyLeftBattle lower TotalEnemiesSpawned and
 * hand over to carry_on, which by battle mode replaces the soldier, refills the field, starts the
 * next wave or sets the victory. WaveSpawned is the index of the next wave to place, and
 * battle_session() carries the level number, the kills and the victory flag.
 */
#include "enemies/EnemyWaveSystem.h"

#include <algorithm>
#include <climits>
#include <string>

#include "audio/voice_line.h"
#include "enemies/AI.h"
#include "enemies/CharacterDamage.h"
#include "enemies/DroidHealth.h"
#include "enemies/WaypointGroup.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene_manager.h"
#include "player/WeaponEffects.h"
#include "state/battle_mode.h"
#include "state/battle_session.h"

// Set in awake, so the system that woke last is the one held here.
zx::Ref<EnemyWaveSystem> EnemyWaveSystem::instance;

namespace {

// Drops references whose object is gone, so callers can use each returned point without a null
// test.
std::vector<zx::Ref<zx::Object>> alive(const std::vector<zx::Ref<zx::Object>>& points) {
  std::vector<zx::Ref<zx::Object>> out;
  for (const auto& p : points)
    if (p) out.push_back(p);
  return out;
}

// Looks on the object itself first, then among its children; null when neither has an AI, so
// callers test the result.
AI* ai_of(zx::Object& soldier) {
  if (AI* ai = soldier.get_component<AI>()) return ai;
  return soldier.get_component_in_children<AI>(true);
}

bool is_dead(const zx::Ref<zx::Object>& soldier) {
  if (!soldier) return true;
  CharacterDamage* health = soldier->get_component_in_children<CharacterDamage>(true);
  // A soldier without a CharacterDamage counts as living; exactly 0 hit points counts as dead.
  return health && health->hitPoints <= 0.f;
}

// A route is free while no living soldier walks it; a point without a route is always free.
bool route_free(zx::Object& point) {
  // The target is set in refill_survival. A route nobody has walked yet has a null target, which
  // is_dead takes as dead, so it is free.
  WaypointGroup* route = point.get_component_in_children<WaypointGroup>(true);
  return !route || is_dead(route->target);
}

}  // namespace

void EnemyWaveSystem::describe(zx::Describe<EnemyWaveSystem>& d) {
  d.static_field("instance", &instance)
      .field("EnemyToSpawn", &EnemyWaveSystem::EnemyToSpawn)
      .field("SniperEnemy", &EnemyWaveSystem::SniperEnemy)
      .field("EnemyToSpawnTdm", &EnemyWaveSystem::EnemyToSpawnTdm)
      .field("MachineToSpawn", &EnemyWaveSystem::MachineToSpawn)
      .field("MachinesFromLevel", &EnemyWaveSystem::MachinesFromLevel)
      .field("VehicleToSpawn", &EnemyWaveSystem::VehicleToSpawn)
      .field("VehiclesFromLevel", &EnemyWaveSystem::VehiclesFromLevel)
      .field("StarterScript", &EnemyWaveSystem::StarterScript)
      .field("GameManagerScript", &EnemyWaveSystem::GameManagerScript)
      .field("InGameGuiScript", &EnemyWaveSystem::InGameGuiScript)
      .field("EnemiesInThisLevel", &EnemyWaveSystem::EnemiesInThisLevel)
      .field("MinDistEnemiesFromPlayer", &EnemyWaveSystem::MinDistEnemiesFromPlayer)
      .field("MaxDistEnemiesFromPlayer", &EnemyWaveSystem::MaxDistEnemiesFromPlayer)
      .field("MyLevels", &EnemyWaveSystem::MyLevels)
      .field("Player", &EnemyWaveSystem::Player)
      .field("KillWithKnifeTut", &EnemyWaveSystem::KillWithKnifeTut)
      .field("WeaponSwitchAssaultTut", &EnemyWaveSystem::WeaponSwitchAssaultTut)
      .field("WeaponSwitchSniperTut", &EnemyWaveSystem::WeaponSwitchSniperTut)
      .field("WeaponSwitchButton", &EnemyWaveSystem::WeaponSwitchButton)
      .field("FireButton", &EnemyWaveSystem::FireButton)
      .field("JoyStick", &EnemyWaveSystem::JoyStick)
      .field("VocalAudio", &EnemyWaveSystem::VocalAudio)
      .field("DeadSound", &EnemyWaveSystem::DeadSound)
      .field("FirstPoint", &EnemyWaveSystem::FirstPoint)
      .field("WeaponEffectScript", &EnemyWaveSystem::WeaponEffectScript)
      .field("ExploisionSource", &EnemyWaveSystem::ExploisionSource)
      .field("ExploisionSound", &EnemyWaveSystem::ExploisionSound)
      .field("TotalEnemiesSpawned", &EnemyWaveSystem::TotalEnemiesSpawned)
      .field("WaveSpawned", &EnemyWaveSystem::WaveSpawned)
      .field("EnemySpawned", &EnemyWaveSystem::EnemySpawned)
      .op("CheckDistanceAndSpawnEnemyNew", &EnemyWaveSystem::CheckDistanceAndSpawnEnemyNew)
      .op("SpawnEnemyNewTdm", &EnemyWaveSystem::SpawnEnemyNewTdm)
      .op("MakeEneiesAllowAttack", &EnemyWaveSystem::MakeEneiesAllowAttack)
      .op("StartAllEnemies", &EnemyWaveSystem::StartAllEnemies)
      .op("StopAllEnemies", &EnemyWaveSystem::StopAllEnemies)
      .op("StartAllEnemiesHuntPlayer", &EnemyWaveSystem::StartAllEnemiesHuntPlayer)
      .op("MakeAllEnemies", &EnemyWaveSystem::MakeAllEnemies)
      .op("OffForSniperSwitch", &EnemyWaveSystem::OffForSniperSwitch)
      .op("AllowAirStrike", &EnemyWaveSystem::AllowAirStrike)
      .op("CheckDistanceAndSpawnEnemy", &EnemyWaveSystem::CheckDistanceAndSpawnEnemy)
      .op("EnemyDied", &EnemyWaveSystem::EnemyDied)
      .op("EnemyDiedNew", &EnemyWaveSystem::EnemyDiedNew)
      .op("ScopePressed", &EnemyWaveSystem::ScopePressed);
}

// --- look-ups ---

const LevelLayout* EnemyWaveSystem::starter() const {
  // A layout set on the component goes before the one of the running battle. Both may be null, so
  // callers test the result.
  if (StarterScript) return StarterScript.get();
  return battle_level().get();
}

bool EnemyWaveSystem::battle_over() {
  return battle_ended();
}

int EnemyWaveSystem::last_level() const {
  // INT_MAX stands for "no table seen": empty tables are left out of the minimum. With sizes 11,
  // 11 and 9 the limit is 9 and the last level is 8.
  int limit = INT_MAX;
  for (size_t n :
       {MyLevels.size(), MinDistEnemiesFromPlayer.size(), MaxDistEnemiesFromPlayer.size()})
    if (n > 0) limit = std::min(limit, static_cast<int>(n));
  return limit == INT_MAX ? 0 : limit - 1;
}

int EnemyWaveSystem::level_index() {
  const int last = last_level();
  int level = std::max(battle_session().level_no, 0);
  // With a last level of 8, level_no 12 plays level 8. Without MyLevels there is no clamp and the
  // number passes through, so readers of the tables still check its range. The warning is given
  // once per component, as this runs many times in a battle.
  if (!MyLevels.empty() && level > last) {
    if (!warned_level_)
      world().log().warning("level " + std::to_string(level) +
                            " is beyond the level tables; playing level " + std::to_string(last));
    warned_level_ = true;
    level = last;
  }
  return level;
}

const std::vector<Waves>* EnemyWaveSystem::waves_of_level() {
  const int level = level_index();
  // After the clamp this holds only when MyLevels is empty. The pointer returned below leads into
  // MyLevels and lasts only while that vector is unchanged.
  if (level >= static_cast<int>(MyLevels.size())) return nullptr;
  return &MyLevels[level].NumOfWaves;
}

int EnemyWaveSystem::wave_count() {
  // Without a table the count is 0, so the tests of WaveSpawned against it hold at once and the
  // battle is taken as out of waves.
  const std::vector<Waves>* waves = waves_of_level();
  return waves ? static_cast<int>(waves->size()) : 0;
}

// --- spawning ---

std::vector<zx::Ref<zx::Object>> EnemyWaveSystem::points_in_band(
    const std::vector<zx::Ref<zx::Object>>& points, const glm::vec3& around, int level) {
  // A table too short for the level gives 0, which as a lower bound lets every distance pass and
  // as an upper bound means no limit.
  auto at = [level](const std::vector<float>& v) {
    return level < static_cast<int>(v.size()) ? v[level] : 0.f;
  };
  const float lo = at(MinDistEnemiesFromPlayer);
  const float hi = at(MaxDistEnemiesFromPlayer);
  std::vector<zx::Ref<zx::Object>> kept;
  for (const auto& p : points) {
    if (!p) continue;
    const float d = glm::distance(p->transform().position(), around);
    // Both bounds are inclusive: with 10 and 40, points at 10 and at 40 are kept and one at 41 is
    // dropped; with 10 and 0 the one at 41 stays.
    if (d >= lo && (hi == 0.f || d <= hi)) kept.push_back(p);
  }
  return kept;
}

std::vector<zx::Ref<zx::Object>> EnemyWaveSystem::draw_distinct(
    const std::vector<zx::Ref<zx::Object>>& kept, int count) {
  if (count <= 0) return {};
  // No random number is used here, so the battle's random sequence does not move on when all
  // points are taken.
  if (static_cast<int>(kept.size()) <= count) return kept;
  std::vector<zx::Ref<zx::Object>> pool = kept, drawn;
  // Each drawn point leaves the pool, so none comes twice. For 3 of 5 points the index is drawn
  // from 0 to 4, then 0 to 3, then 0 to 2; the pool started larger than count and cannot run dry.
  while (static_cast<int>(drawn.size()) < count) {
    const int i = world().random().range(0, static_cast<int>(pool.size()));
    drawn.push_back(pool[i]);
    pool.erase(pool.begin() + i);
  }
  return drawn;
}

const zx::TemplateRef* EnemyWaveSystem::random_enemy() {
  if (EnemyToSpawn.empty()) {
    world().log().once(zx::LogLevel::Warning, "the wave system has no soldier templates");
    return nullptr;
  }
  // The pointer leads into EnemyToSpawn, so it must be used before that list changes. The upper
  // bound of range is exclusive, which keeps the index inside the list.
  return &EnemyToSpawn[world().random().range(0, static_cast<int>(EnemyToSpawn.size()))];
}

const zx::TemplateRef* EnemyWaveSystem::random_of(const std::vector<zx::TemplateRef>& from) {
  if (from.empty()) return nullptr;
  return &from[world().random().range(0, static_cast<int>(from.size()))];
}

bool EnemyWaveSystem::campaign_from(int fromLevel) {
  // Compares the clamped level: with level tables that end at 8, a fromLevel of 10 is never
  // reached.
  return fromLevel > 0 && battle_mode(world()) == BattleMode::Campaign &&
         level_index() >= fromLevel;
}

bool EnemyWaveSystem::has_room(const zx::Object& point) const {
  auto* physics = world().service<zx::Physics>();
  // Without a physics service nothing can be tested, and the point counts as having room.
  if (!physics) return true;
  const glm::vec3 above = point.transform().position() + glm::vec3(0.f, kRoomHeight, 0.f);
  // The sphere's lowest point is 1.6 - 1.4 = 0.2 above the spawn point, so flat ground does not
  // touch it. Triggers are ignored because they do not block anything.
  return physics
      ->overlap_sphere(above, kRoomRadius, zx::LayerMask::everything(), zx::QueryTriggers::Ignore)
      .empty();
}

// On a point of the band that no soldier of the wave took and with room for it; none, no
// vehicle.
void EnemyWaveSystem::place_vehicle() {
  const zx::TemplateRef* tpl = random_of(VehicleToSpawn);
  if (!tpl) return;
  for (const zx::Ref<zx::Object>& p : SlectedPoints) {
    if (!p || std::find(FilteredPoints.begin(), FilteredPoints.end(), p) != FilteredPoints.end() ||
        !has_room(*p))
      continue;
    // Made directly and not through spawn_at: it stays out of EnemySpawned, and so out of the
    // count that holds the wave back.
    world().scenes().instantiate(*tpl, p->transform().position(), p->transform().rotation());
    return;
  }
}

zx::Object* EnemyWaveSystem::spawn_at(const zx::TemplateRef& tpl, const zx::Object& point) {
  // An unset template, such as a level without SniperEnemy, gives no soldier and no entry in the
  // count.
  if (tpl.empty()) return nullptr;
  // glm's constructor takes w first, so this is the identity rotation; the point's own rotation is
  // not used.
  zx::Object* soldier = world().scenes().instantiate(tpl, point.transform().position(),
                                                     glm::quat(1.f, 0.f, 0.f, 0.f));
  if (!soldier) return nullptr;
  EnemySpawned.push_back(soldier->ref());
  // Its death is counted here.
  for (CharacterDamage* health : soldier->get_components_in_children<CharacterDamage>(true))
    health->WaveSystemScript = zx::ref_to(*this);
  // A droid's soldier health has left its hierarchy already, when the droid was created.
  for (DroidHealth* droid : soldier->get_components_in_children<DroidHealth>(true))
    if (droid->_char) droid->_char->WaveSystemScript = zx::ref_to(*this);
  return soldier;
}

int EnemyWaveSystem::spawn_distance_wave(const glm::vec3& around) {
  // The count at the end is the size of EnemySpawned, so soldiers of the last wave must be out of
  // it before new ones are added.
  SlectedPoints.clear();
  FilteredPoints.clear();
  EnemySpawned.clear();
  const std::vector<Waves>* waves = waves_of_level();
  const LevelLayout* st = starter();
  // A wave index past the end, or no level or layout, places nobody; the caller takes 0 as a wave
  // that is done.
  if (!waves || WaveSpawned >= static_cast<int>(waves->size()) || !st) return 0;
  const Waves& wave = (*waves)[WaveSpawned];

  SlectedPoints = points_in_band(st->spawning_points(), around, level_index());
  if (SlectedPoints.empty() && wave.NumOfEnemiesInWave > 0) {
    // Better a soldier too near or too far than a battle that never goes on.
    SlectedPoints = alive(st->spawning_points());
    world().log().once(zx::LogLevel::Warning,
                       SlectedPoints.empty()
                           ? "no spawning points: the wave is skipped"
                           : "no spawning point in the level's distance band: using them all");
  }
  FilteredPoints = draw_distinct(SlectedPoints, wave.NumOfEnemiesInWave);
  // A droid has no navigation agent to walk it out of cover it was placed in: it takes the
  // first point with room around it, and without one the wave is all soldiers.
  size_t machineAt = FilteredPoints.size();
  // machineAt equal to the size means no machine, as no index reaches it; the same test stops the
  // loop at the first point with room.
  if (campaign_from(MachinesFromLevel) && !MachineToSpawn.empty())
    for (size_t i = 0; i < FilteredPoints.size() && machineAt == FilteredPoints.size(); ++i)
      if (FilteredPoints[i] && has_room(*FilteredPoints[i])) machineAt = i;
  for (size_t i = 0; i < FilteredPoints.size(); ++i) {
    // A null template leaves this point empty and the wave one soldier smaller.
    const zx::TemplateRef* tpl = i == machineAt ? random_of(MachineToSpawn) : random_enemy();
    if (tpl) spawn_at(*tpl, *FilteredPoints[i]);
  }
  // Must come before the snipers: place_vehicle reads the soldiers' points from SlectedPoints and
  // FilteredPoints, which the sniper part overwrites.
  if (WaveSpawned == 0 && campaign_from(VehiclesFromLevel)) place_vehicle();

  if (st->snipers_allowed() && wave.NumOfSniperEnemies > 0) {
    // Sniper points are not held to the distance band.
    SlectedPoints = alive(st->sniper_points());
    FilteredPoints = draw_distinct(SlectedPoints, wave.NumOfSniperEnemies);
    for (const auto& p : FilteredPoints) spawn_at(SniperEnemy, *p);
  }
  // Counts the soldiers really made, not those asked for: with 8 wanted and 5 points it is 5, so
  // the wave can still be finished.
  TotalEnemiesSpawned = static_cast<int>(EnemySpawned.size());
  return TotalEnemiesSpawned;
}

void EnemyWaveSystem::CheckDistanceAndSpawnEnemyNew(zx::Ref<zx::Object> PrPlayerSpawnedPoint) {
  // The distance band is measured from the given point, else from Player, else from the world's
  // origin.
  glm::vec3 around(0.f);
  if (PrPlayerSpawnedPoint)
    around = PrPlayerSpawnedPoint->transform().position();
  else if (Player)
    around = Player->transform().position();
  // Goes on to the next wave until one places somebody. WaveSpawned grows on each pass, so the
  // loop ends at wave_count() even when all waves are empty.
  for (;;) {
    const int placed = spawn_distance_wave(around);
    // The first wave waits for the start button; later ones join the fight at once, and are
    // announced (the battle's start has its own line).
    if (WaveSpawned > 0) {
      MakeEneiesAllowAttack();
      if (placed > 0) say_voice_line(world(), "play_wave_sound");
    }
    // Raised only now, because the test above needs the index of the wave just placed.
    WaveSpawned += 1;
    if (placed > 0) return;
    // A wave with nobody to fight counts as done.
    if (WaveSpawned >= wave_count()) {
      // Out of waves: a campaign is won, while survival goes on with refills. Team deathmatch does
      // neither.
      if (battle_mode(world()) == BattleMode::Campaign)
        battle_session().victory = true;
      else if (battle_mode(world()) == BattleMode::Survival)
        refill_survival();
      return;
    }
  }
}

void EnemyWaveSystem::CheckDistanceAndSpawnEnemy(zx::Ref<zx::Object> PrPlayerSpawnedPoint) {
  const LevelLayout* st = starter();
  if (!st || !PrPlayerSpawnedPoint) return;
  const int level = level_index();
  const int size =
      level < static_cast<int>(EnemiesInThisLevel.size()) ? EnemiesInThisLevel[level] : 0;
  // Unlike spawn_distance_wave this has no fallback: an empty band places nobody. It also clears
  // nothing, so the new soldiers and points are added to those already listed.
  SlectedPoints =
      points_in_band(st->spawning_points(), PrPlayerSpawnedPoint->transform().position(), level);
  const auto points = draw_distinct(SlectedPoints, size);
  FilteredPoints.insert(FilteredPoints.end(), points.begin(), points.end());
  for (const auto& p : points)
    if (const zx::TemplateRef* tpl = random_enemy()) spawn_at(*tpl, *p);
  TotalEnemiesSpawned = static_cast<int>(EnemySpawned.size());
}

void EnemyWaveSystem::SpawnEnemyNewTdm() {
  const LevelLayout* st = starter();
  if (!st) return;
  std::vector<zx::Ref<zx::Object>> pool = alive(st->enemy_points_tdm());
  // Takes one random point out of the pool, so no two regular soldiers of this call start on the
  // same one. An empty pool makes it do nothing.
  auto take_regular = [&] {
    if (pool.empty()) return;
    const int i = world().random().range(0, static_cast<int>(pool.size()));
    FilteredPoints.push_back(pool[i]);
    spawn_at(EnemyToSpawnTdm, *pool[i]);
    pool.erase(pool.begin() + i);
  };
  take_regular();
  // The side is meant to be four strong: 1 + 3 regulars, or 1 + 2 regulars and a sniper.
  int more = 3;
  if (st->snipers_allowed()) {
    const auto snipers = alive(st->sniper_points_tdm());
    if (!snipers.empty())
      spawn_at(SniperEnemy, *snipers[world().random().range(0, static_cast<int>(snipers.size()))]);
    more = 2;
  }
  for (int i = 0; i < more; ++i) take_regular();
  // An empty pool alone is no shortage: with exactly 4 points for 4 regulars it ends empty and
  // FilteredPoints holds 4, so no warning is given.
  if (pool.empty() && FilteredPoints.size() < static_cast<size_t>(more + 1))
    world().log().once(zx::LogLevel::Warning, "too few enemy points for team deathmatch");
  TotalEnemiesSpawned = static_cast<int>(EnemySpawned.size());
}

void EnemyWaveSystem::spawn_tdm_replacement(bool sniper) {
  const LevelLayout* st = starter();
  if (!st) return;
  // Draws from all living points, whether or not a soldier stands there. TotalEnemiesSpawned is
  // not raised, as carry_on returns before reading it in this mode.
  const auto points = alive(sniper ? st->sniper_points_tdm() : st->enemy_points_tdm());
  if (points.empty()) return;
  const auto& point = points[world().random().range(0, static_cast<int>(points.size()))];
  zx::Object* soldier = spawn_at(sniper ? SniperEnemy : EnemyToSpawnTdm, *point);
  if (!soldier) return;
  // A sniper keeps the damage and blink settings of its template.
  if (!sniper) {
    if (CharacterDamage* health = soldier->get_component_in_children<CharacterDamage>(true)) {
      health->CanGetDamage = false;
      health->CanBlink = true;
    }
  }
  // The battle is already running, so a replacement gets its leave to attack here instead of
  // waiting for the start.
  if (AI* ai = ai_of(*soldier)) {
    ai->huntPlayer = true;
    ai->IsAllowToAttack = true;
  }
}

void EnemyWaveSystem::refill_survival() {
  const LevelLayout* st = starter();
  if (!st) return;
  std::vector<zx::Ref<zx::Object>> pool;
  for (const auto& p : st->spawning_points())
    if (p && route_free(*p)) pool.push_back(p);
  // The upper bound is exclusive: 2 or 3 soldiers.
  const int wanted = world().random().range(2, 4);
  int placed = 0;
  while (placed < wanted && !pool.empty()) {
    const int i = world().random().range(0, static_cast<int>(pool.size()));
    // Copied out, because the erase below removes the pool's own entry. The point goes before the
    // spawn is tried, so a failed spawn still shrinks the pool and the loop must end.
    zx::Ref<zx::Object> point = pool[i];
    pool.erase(pool.begin() + i);
    const zx::TemplateRef* tpl = random_enemy();
    zx::Object* soldier = tpl ? spawn_at(*tpl, *point) : nullptr;
    if (!soldier) continue;
    WaypointGroup* route = point->get_component_in_children<WaypointGroup>(true);
    if (AI* ai = ai_of(*soldier)) {
      if (route) ai->waypointGroup = zx::ref_to(*route);
      ai->runSpeed = 6.f;
      ai->runAnimSpeed = 1.f;
      ai->IsAllowToAttack = true;
      ai->huntPlayer = true;
    }
    // Marks the route as taken: route_free refuses it to later refills until this soldier is dead
    // or gone.
    if (route) route->target = soldier->ref();
    ++placed;
  }
  if (placed < wanted)
    world().log().once(zx::LogLevel::Warning, "too few free routes for survival");
  // EnemySpawned is not cleared here and may still hold earlier soldiers, so its size would be too
  // high. Setting the count instead of adding is right because a refill only comes when nobody is
  // left.
  TotalEnemiesSpawned = placed;
}

// --- deaths ---

void EnemyWaveSystem::play_vocal(const zx::ClipRef& clip) {
  if (VocalAudio && clip) VocalAudio->play_one_shot(clip);
}

void EnemyWaveSystem::EnemyDiedNew(bool isSniperEnemy) {
  // Lowered before carry_on, which reads it to see whether the wave is finished.
  TotalEnemiesSpawned -= 1;
  battle_session().soldier_killed += 1;
  if (battle_mode(world()) == BattleMode::TeamDeathmatch) {
    play_vocal(DeadSound);
    // Sent after soldier_killed has gone up, so listeners that read the session find the new
    // score.
    tell([](BattleOutcomes& o) { o.scores_changed(); });
    if (battle_session().soldier_killed == 1) play_vocal(FirstPoint);
    // The return keeps carry_on from sending a replacement into a battle that has just been won.
    if (battle_session().soldier_killed >= battle_session().EnemiesTdm) {
      tell([](BattleOutcomes& o) { o.battle_won(); });
      return;
    }
  }
  carry_on(isSniperEnemy);
}

void EnemyWaveSystem::EnemyLeftBattle(zx::Object& soldier, bool isSniperEnemy) {
  const auto before = EnemySpawned.size();
  std::erase_if(EnemySpawned, [&](const zx::Ref<zx::Object>& o) { return o.get() == &soldier; });
  // A soldier not in the list changes nothing, so reporting the same departure twice cannot lower
  // the count twice.
  if (EnemySpawned.size() == before) return;
  TotalEnemiesSpawned -= 1;
  carry_on(isSniperEnemy);
}

void EnemyWaveSystem::carry_on(bool isSniperEnemy) {
  // A death after the end must not bring new soldiers or another wave.
  if (battle_over()) return;
  const BattleMode mode = battle_mode(world());
  if (mode == BattleMode::TeamDeathmatch) {
    spawn_tdm_replacement(isSniperEnemy);
    return;
  }
  // One living soldier, sniper or not, holds back the next wave and the survival refill.
  if (TotalEnemiesSpawned > 0) return;
  if (mode == BattleMode::Survival) {
    refill_survival();
  } else if (WaveSpawned >= wave_count()) {
    // Only the flag is set here; battle_won is not called, unlike in team deathmatch.
    battle_session().victory = true;
  } else {
    // Passing Player measures the next wave's distance band from where the player stands now.
    CheckDistanceAndSpawnEnemyNew(Player);
  }
}

void EnemyWaveSystem::EnemyDied() {
  TotalEnemiesSpawned -= 1;
  battle_session().soldier_killed += 1;
  // The single-wave count has no next wave to look for: the last death wins the battle directly.
  if (TotalEnemiesSpawned <= 0) tell([](BattleOutcomes& o) { o.battle_won(); });
}

// --- switches ---

void EnemyWaveSystem::MakeEneiesAllowAttack() {
  for (const auto& s : EnemySpawned)
    if (s)
      if (AI* ai = ai_of(*s)) ai->IsAllowToAttack = true;
}

void EnemyWaveSystem::StartAllEnemies() {
  // Releases a first wave, which was placed without leave to attack; later waves get the same call
  // as they spawn.
  MakeEneiesAllowAttack();
}

void EnemyWaveSystem::StopAllEnemies() {
  for (const auto& s : EnemySpawned)
    if (s)
      if (AI* ai = ai_of(*s)) ai->IsAllowToAttack = false;
}

void EnemyWaveSystem::StartAllEnemiesHuntPlayer() {
  const size_t n = EnemySpawned.size();
  // Sends the first half of the list, rounded up: of 5 soldiers, indices 0, 1 and 2 give 0, 0.2
  // and 0.4 and hunt. Entries that are gone still count in n. With an empty list the loop does not
  // run, so nothing is divided by 0.
  for (size_t i = 0; i < n; ++i)
    if (static_cast<float>(i) / static_cast<float>(n) < 0.5f && EnemySpawned[i])
      if (AI* ai = ai_of(*EnemySpawned[i])) ai->huntPlayer = true;
}

std::vector<zx::Ref<zx::Object>> EnemyWaveSystem::GiveAttackingEnemies() const {
  std::vector<zx::Ref<zx::Object>> out;
  for (const auto& s : EnemySpawned)
    if (s)
      if (AI* ai = ai_of(*s); ai && ai->AmAttacking) out.push_back(s);
  return out;
}

void EnemyWaveSystem::MakeAllEnemies(bool status) {
  // Dead soldiers are passed over, so a call with true cannot switch a body back on.
  for (const auto& s : EnemySpawned)
    if (s && !is_dead(s)) s->set_active(status);
}

void EnemyWaveSystem::OffForSniperSwitch() {
  // Tolerates unset references, so a scene need not have all of these controls and hints.
  auto set = [](const zx::Ref<zx::Object>& o, bool on) {
    if (o) o->set_active(on);
  };
  set(WeaponSwitchButton, true);
  set(FireButton, false);
  set(KillWithKnifeTut, false);
  set(WeaponSwitchAssaultTut, false);
  set(WeaponSwitchSniperTut, true);
  set(JoyStick, false);
}

void EnemyWaveSystem::ScopePressed() {
  if (const LevelLayout* st = starter())
    if (zx::Object* hint = st->zoom_tutorial()) hint->set_active(false);
  // Brings back the knife hint that OffForSniperSwitch hid.
  if (KillWithKnifeTut) KillWithKnifeTut->set_active(true);
}

void EnemyWaveSystem::ExplosionEffect(glm::vec3 position) {
  // The component's own reference goes first, then the shared instance; with neither, the sound
  // and the timer below still run.
  WeaponEffects* fx = WeaponEffectScript ? WeaponEffectScript.get() : WeaponEffects::instance.get();
  if (fx) fx->ExplosionEffect(position);
  if (ExploisionSource && ExploisionSound) ExploisionSource->play_one_shot(ExploisionSound);
  // Started whether or not an effect or sound played, since AllowAirStrike is what reports the
  // strike as over. The name must match the one given in describe.
  invoke("AllowAirStrike", 4.5f);
}

void EnemyWaveSystem::AllowAirStrike() {
  tell([](BattleOutcomes& o) { o.air_strike_over(); });
}
