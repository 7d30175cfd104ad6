// The fair bot's fight: it knows only what a player could. It sees the enemies inside its
// camera's view cone that a ray from the camera reaches, hears soldiers' shots within its
// hearing range as a direction to turn to, remembers where it last saw someone and goes
// there, reads its own health and ammunition off the HUD, reacts after a delay, turns at a
// limited rate and aims with an error that shrinks while it holds its aim. Its random draws
// come from its own generator, never from the world's.

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "app/autoplay.h"
#include "enemies/AI.h"
#include "enemies/CharacterDamage.h"
#include "enemies/DroidHealth.h"
#include "enemies/EnemyVehicleHealth.h"
#include "enemies/NPCAttack.h"
#include "enemies/NPCRegistry.h"
#include "enemies/NPCSpawner.h"
#include "enemies/WaypointGroup.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/nav/nav_service.h"
#include "player/FPSPlayer.h"
#include "player/InputControl.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"
#include "state/battle_outcomes.h"
#include "state/level_layout.h"

namespace zx {

namespace {

constexpr float kEyeHeight = 1.25f;
constexpr float kMedicHealth = 0.4f;
// A target lost for longer than this is met afresh: the reaction runs again.
constexpr double kLostAfter = 1.0;
// Seconds between two draws of the aim's wobble.
constexpr double kWobbleEvery = 0.5;
// Seconds a target may be chased without a kill before another is preferred, and for how long.
constexpr double kChaseFor = 20.0;
// Exploring: how far the bot wanders, how long it keeps one goal, how far its look sweeps.
constexpr float kWanderRadius = 30.f;
constexpr double kExploreFor = 12.0;
constexpr float kScanDegrees = 40.f;
constexpr double kSwitchWaitFair = 1.0;

float flat_length(const glm::vec3& v) {
  return std::sqrt(v.x * v.x + v.z * v.z);
}

bool alive(const Object& o) {
  if (o.destroyed() || !o.active_in_scene()) return false;
  if (const AI* ai = o.get_component<AI>()) {
    const CharacterDamage* h = ai->CharacterDamageComponent.get();
    return !h || (!h->dead && h->hitPoints > 0.f);
  }
  if (const DroidHealth* d = o.get_component<DroidHealth>()) return !d->dead && d->health > 0.f;
  if (const EnemyVehicleHealth* v = o.get_component<EnemyVehicleHealth>())
    return v->hitPoints > 0.f;
  return true;
}

}  // namespace

void Autoplay::count_battle_stats() {
  FPSPlayer* p = FPSPlayer::instance.get();
  if (!p) return;
  int shots = 0, hits = 0;
  if (const PlayerWeapons* weapons = p->PlayerWeaponsComponent.get()) {
    for (int i = 0; i < static_cast<int>(weapons->weaponOrder.size()); ++i) {
      if (const WeaponBehavior* w = weapons->weapon_at(i)) {
        shots += w->shotsFired;
        hits += w->hits;
      }
    }
  }
  // Counted by the change since the last frame: a weapon swapped out takes its count along.
  if (seen_shots_ >= 0) {
    stat_shots_ += std::max(0, shots - seen_shots_);
    stat_hits_ += std::max(0, hits - seen_hits_);
  }
  seen_shots_ = shots;
  seen_hits_ = hits;
  if (seen_damage_ >= 0.f) {
    stat_damage_ += std::max(0.f, p->damageTaken - seen_damage_);
    stat_deaths_ += std::max(0, p->timesDestroyed - seen_destroyed_);
  }
  seen_damage_ = p->damageTaken;
  seen_destroyed_ = p->timesDestroyed;
}

// A soldier's gun that has fired since the last frame, within hearing range, gives the bot a
// direction to turn to; never where the soldier stands.
void Autoplay::hear_shots(const glm::vec3& me) {
  NPCRegistry* registry = lookups_.npc_registry();
  if (!registry) return;
  const AutoplaySkillFigures& k = autoplay_skill_figures(settings_.skill);
  std::erase_if(guns_heard_, [](const Heard& h) { return !h.gun; });
  for (const Ref<AI>& ref : registry->Npcs) {
    const AI* ai = ref.get();
    if (!ai || !NPCRegistry::IsHostile(ai->factionNum, 1)) continue;
    NPCAttack* gun = ai->NPCAttackComponent.get();
    if (!gun) continue;
    auto it = std::find_if(guns_heard_.begin(), guns_heard_.end(),
                           [&](const Heard& h) { return h.gun.get() == gun; });
    if (it == guns_heard_.end()) {
      guns_heard_.push_back({ref_to(*gun), gun->shotsFired});
      continue;
    }
    const bool fired = gun->shotsFired > it->shots;
    it->shots = gun->shotsFired;
    if (!fired) continue;
    glm::vec3 to = ai->object().transform().position() - me;
    to.y = 0.f;
    const float d = flat_length(to);
    if (d > k.hearing_range || d < 1e-3f) continue;
    heard_from_ = to / d;
    heard_at_ = world_.time().time();
    // Somewhere that way, no further than a shot's sound tells: where to go and look.
    heard_goal_ = me + *heard_from_ * std::min(d, 20.f);
  }
}

// Where the bot's hand puts the crosshair when it means `point`: off by an error that halves
// with every aim_settle seconds held, wobbling to a new side now and then.
glm::vec3 Autoplay::aim_error_point(const glm::vec3& eye, const glm::vec3& point, double held) {
  const AutoplaySkillFigures& k = autoplay_skill_figures(settings_.skill);
  const double now = world_.time().time();
  if (now - aim_error_drawn_at_ >= kWobbleEvery) {
    // Anywhere within the error's circle, evenly.
    const float a = random_.range(0.f, 6.2831853f);
    const float r = std::sqrt(random_.value());
    aim_error_dir_ = glm::vec2(std::cos(a), std::sin(a)) * r;
    aim_error_drawn_at_ = now;
  }
  const float error = autoplay_aim_error(k, held);
  const glm::vec3 to = point - eye;
  const float d = glm::length(to);
  if (d < 1e-3f || error <= 0.f) return point;
  const glm::vec3 dir = to / d;
  glm::vec3 side = glm::cross(kUp, dir);
  if (glm::length(side) < 1e-3f) side = glm::vec3(1.f, 0.f, 0.f);
  side = glm::normalize(side);
  const glm::vec3 up = glm::cross(dir, side);
  const float off = std::tan(glm::radians(error)) * d;
  return point + (side * aim_error_dir_.x + up * aim_error_dir_.y) * off;
}

// Somewhere to look for enemies: the spot longest unvisited of those where soldiers come into
// the level and walk their rounds (a player learns the map), else a point nearby.
std::optional<glm::vec3> Autoplay::exploration_goal(const glm::vec3& me) {
  if (!explore_spots_read_) {
    explore_spots_read_ = true;
    auto add = [&](const glm::vec3& at) {
      // A little apart from each other, and in an order of the bot's own.
      for (const Spot& s : explore_spots_)
        if (flat_length(s.at - at) < 6.f) return;
      explore_spots_.push_back({at, -1e9 + random_.value()});
    };
    for (const NPCSpawner* s : world_.find_objects_of_type<NPCSpawner>(true))
      add(s->object().transform().position());
    // The wave's spawning points too: a droid there sleeps out of sight until someone comes
    // near enough to wake it.
    if (const Ref<LevelLayout> layout = battle_level())
      for (const Ref<Object>& point : layout->spawning_points())
        if (const Object* o = point.get()) add(o->transform().position());
    for (const WaypointGroup* g : world_.find_objects_of_type<WaypointGroup>(true))
      for (const Ref<Object>& w : g->wayPoints)
        if (const Object* o = w.get()) add(o->transform().position());
  }
  auto* nav = world_.service<NavService>();
  const bool mesh = nav && nav->has_mesh();
  explore_spot_ = -1;
  for (int i = 0; i < static_cast<int>(explore_spots_.size()); ++i) {
    const Spot& s = explore_spots_[static_cast<size_t>(i)];
    if (flat_length(s.at - me) < 6.f) continue;
    if (explore_spot_ < 0 || s.visited < explore_spots_[static_cast<size_t>(explore_spot_)].visited)
      explore_spot_ = i;
  }
  if (explore_spot_ >= 0) {
    const glm::vec3 spot = explore_spots_[static_cast<size_t>(explore_spot_)].at;
    if (!mesh) return spot;
    if (auto on = nav->sample_position(spot, 6.f)) return *on;
    explore_spots_[static_cast<size_t>(explore_spot_)].visited = world_.time().time();
    explore_spot_ = -1;
  }
  if (!mesh) return std::nullopt;
  for (int tries = 0; tries < 8; ++tries) {
    const float a = random_.range(0.f, 6.2831853f);
    const float r = random_.range(8.f, kWanderRadius);
    const glm::vec3 probe = me + glm::vec3(std::sin(a) * r, 0.f, std::cos(a) * r);
    if (auto on = nav->sample_position(probe, 4.f)) return *on;
  }
  return std::nullopt;
}

void Autoplay::fair_fight(FPSPlayer& p, const glm::vec3& eye, const glm::vec3& forward,
                          const glm::vec3& sight) {
  const AutoplaySkillFigures& k = autoplay_skill_figures(settings_.skill);
  const double now = world_.time().time();
  const float max_turn = k.turn_rate * world_.time().delta_time();
  const glm::vec3 me = p.transform().position();
  const Object* camera = lookups_.main_camera();
  const glm::vec3 look = camera ? camera->transform().forward() : forward;
  const float cone = std::cos(glm::radians(std::clamp(k.field_of_view, 1.f, 360.f) * 0.5f));

  hear_shots(me);

  // What the screen shows: in the view cone, and the first thing a ray from the camera meets.
  std::vector<Enemy> enemies = look_for_enemies(sight);
  Enemy* seen = nullptr;
  for (Enemy& e : enemies) {
    const glm::vec3 to = e.chest - sight;
    const float d = glm::length(to);
    if (d > 1e-3f && glm::dot(to / d, look) < cone) continue;
    e.looked = true;
    e.visible = sees(sight, e);
    if (!e.visible) continue;
    auto it = std::find_if(sightings_.begin(), sightings_.end(),
                           [&](const Sighting& s) { return s.enemy == e.object; });
    if (it == sightings_.end()) {
      sightings_.push_back({e.object, e.chest, now, now});
    } else {
      if (now - it->last_seen > kLostAfter) it->first_seen = now;
      it->chest = e.chest;
      it->last_seen = now;
    }
    const bool chased_too_long =
        std::any_of(given_up_.begin(), given_up_.end(),
                    [&](const auto& g) { return g.enemy == e.object && now < g.until; });
    if (!seen && !chased_too_long) seen = &e;
  }
  if (!seen) {
    for (Enemy& e : enemies)
      if (e.visible) {
        seen = &e;  // only those chased too long are in sight: fight them all the same
        break;
      }
  }
  // Forgotten, or known gone: killed, or found not to be where it was last seen.
  std::erase_if(sightings_, [&](const Sighting& s) {
    const Object* o = s.enemy.get();
    return !o || !alive(*o) || now - s.last_seen > k.memory;
  });
  std::optional<Sighting> remembered;
  if (!seen) {
    for (const Sighting& s : sightings_)
      if (!remembered || s.last_seen > remembered->last_seen) remembered = s;
  }
  const bool heard = heard_from_ && now - heard_at_ <= k.memory;
  // A shot heard since the last sighting is the newer news.
  if (remembered && heard && heard_at_ > remembered->last_seen) remembered.reset();

  const Ref<Object> chosen = seen ? seen->object : Ref<Object>();
  if (chosen != target_) {
    engaged_since_ = now;
    aim_held_since_ = now;
  }
  target_ = chosen;
  if (target_ && now - engaged_since_ > kChaseFor) {
    std::erase_if(given_up_, [&](const GivenUp& g) { return now >= g.until || !g.enemy; });
    given_up_.push_back({target_, now + kChaseFor * 0.75});
    engaged_since_ = now;
  }

  const bool melee = melee_in_hand();
  // A blade reaches nobody at range: take a gun while one has rounds.
  if (melee && seen && seen->distance > 3.f && now - switched_at_ > kSwitchWaitFair &&
      gun_with_rounds()) {
    intent_.selectNextPress = true;
    switched_at_ = now;
  }

  // Where to walk, and where to look on the way.
  glm::vec3 goal = me;
  glm::vec3 look_at = eye + forward * 10.f;
  bool scan = false;
  if (seen) {
    explore_to_.reset();
  } else if (remembered) {
    goal = approach(me, remembered->chest, remembered->chest - glm::vec3(0.f, kEyeHeight, 0.f));
    look_at = remembered->chest;
    explore_to_.reset();
    // Got there and nobody: forget it.
    if (flat_length(goal - me) < 2.f) {
      const Ref<Object> gone = remembered->enemy;
      std::erase_if(sightings_, [&](const Sighting& s) { return s.enemy == gone; });
    }
  } else if (heard) {
    // Turn to the shot first; nothing in view that way, go and look.
    look_at = eye + *heard_from_ * 10.f;
    explore_to_.reset();
    if (glm::dot(glm::normalize(glm::vec3(look.x, 0.f, look.z) + glm::vec3(1e-4f)), *heard_from_) >
        std::cos(glm::radians(25.f)))
      goal = heard_goal_;
  } else if (now < look_round_until_) {
    // Standing, turning one way round.
    look_at = eye + glm::vec3(look.z, 0.f, -look.x) * 10.f;
  } else {
    const bool arrived = explore_to_ && flat_length(*explore_to_ - me) < 2.5f;
    if (!explore_to_ || arrived || now - explore_since_ > kExploreFor) {
      if (explore_to_ && explore_spot_ >= 0)
        explore_spots_[static_cast<size_t>(explore_spot_)].visited = now;
      if (arrived) look_round_until_ = now + 360.0 / std::max(k.turn_rate, 1.f);
      explore_to_ = exploration_goal(me);
      explore_since_ = now;
    }
    if (explore_to_ && now >= look_round_until_) goal = *explore_to_;
    scan = true;
  }

  const glm::vec3 step_to = flat_length(goal - me) > 0.5f ? next_corner(me, goal) : goal;
  if (!seen && !remembered && !heard && now >= look_round_until_) {
    // Look where it walks, sweeping from side to side.
    glm::vec3 ahead = step_to - me;
    ahead.y = 0.f;
    if (flat_length(ahead) > 0.5f) {
      const float sweep =
          scan ? glm::radians(kScanDegrees) * std::sin(static_cast<float>(now) * 1.3f) : 0.f;
      const glm::vec3 dir = glm::normalize(ahead);
      const glm::vec3 turned(dir.x * std::cos(sweep) + dir.z * std::sin(sweep), 0.f,
                             -dir.x * std::sin(sweep) + dir.z * std::cos(sweep));
      look_at = eye + turned * 10.f;
    }
  }

  float error = 180.f;
  bool aimed = false;
  if (seen) {
    const glm::vec3 point = aim_error_point(eye, seen->chest, now - aim_held_since_);
    aim_at(intent_, eye, forward, point, error, max_turn);
    float tolerance =
        std::max(1.f, glm::degrees(std::atan2(0.22f, std::max(seen->distance, 0.1f))));
    if (const WeaponBehavior* w = weapon_in_hand(); w && w->IsMelee())
      tolerance = seen->distance <= w->meleeRange + 0.6f ? 15.f : 0.f;
    const auto it = std::find_if(sightings_.begin(), sightings_.end(),
                                 [&](const Sighting& s) { return s.enemy == seen->object; });
    const bool reacted = it != sightings_.end() && now - it->first_seen >= k.reaction;
    aimed = reacted && error <= tolerance;
  } else {
    aim_at(intent_, eye, forward, look_at, error, max_turn);
  }

  const float health = p.maximumHitPoints > 0.f ? p.hitPoints / p.maximumHitPoints : 1.f;
  if (health < kMedicHealth) use_medical_kit();
  handle_weapon(intent_, aimed, seen != nullptr);

  const WeaponBehavior* w = weapon_in_hand();
  const bool reloading = w && w->reloading;
  const bool threatened = seen || remembered.has_value();
  const bool want_cover =
      threatened && (health < k.cover_health || (reloading && k.cover_to_reload));
  glm::vec3 to = step_to;
  if (want_cover) {
    const glm::vec3 threat = seen ? seen->chest : remembered->chest;
    if (now - cover_at_ > 1.0) {
      cover_ = find_cover(me, threat);
      cover_at_ = now;
    }
    if (cover_) to = flat_length(*cover_ - me) > 0.5f ? next_corner(me, *cover_) : *cover_;
  } else {
    cover_.reset();
    if (seen) {
      const glm::vec3 g = choose_destination(seen, seen, false);
      to = flat_length(g - me) > 0.5f ? next_corner(me, g) : g;
    }
  }
  walk(intent_, to, seen != nullptr && !cover_ && !melee);
  if (InputControl* in = input()) apply_intent(*in);
}

}  // namespace zx
