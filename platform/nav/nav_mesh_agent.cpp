/*
 * Keeps a scene object and its Detour crowd agent in step. Joining the crowd yields an index,
 * which is -1 outside it; requests record a destination and ask the crowd for a route.
 * before_crowd_step picks up moves made by gameplay and handles the last stretch, and
 * after_crowd_step copies the agent's position to the transform. The crowd steers along the route
 * until final_approach_ is set; from then on the agent sets its own braking velocity toward
 * route_end_, and arrive ends the trip.
 */
#include "platform/nav/nav_mesh_agent.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <recastnavigation/DetourCrowd.h>

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/nav/nav_service.h"

namespace zx {

namespace {

// Closer than this to its stopping point, an agent has arrived and is set down exactly.
constexpr float kArriveTolerance = 0.01f;
// The transform drifting further than this from where the agent put it means gameplay
// moved the object itself.
constexpr float kFollowTolerance = 1e-3f;
// Slower than this, a walker keeps its heading rather than turning to noise.
constexpr float kTurnMinSpeed = 0.1f;
constexpr int kRouteCorners = 32;

glm::vec3 vec(const float* v) {
  return {v[0], v[1], v[2]};
}
glm::vec3 flat(glm::vec3 v) {
  return {v.x, 0.f, v.z};
}

// The target is accepted but the crowd has no full route for it yet.
bool routing(unsigned char target_state) {
  return target_state == DT_CROWDAGENT_TARGET_REQUESTING ||
         target_state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         target_state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

}  // namespace

void NavMeshAgent::describe(Describe<NavMeshAgent>& d) {
  d.field("speed", &NavMeshAgent::speed)
      .field("acceleration", &NavMeshAgent::acceleration)
      .field("angular_speed", &NavMeshAgent::angular_speed)
      .field("stopping_distance", &NavMeshAgent::stopping_distance)
      .field("radius", &NavMeshAgent::radius)
      .field("height", &NavMeshAgent::height)
      .field("base_offset", &NavMeshAgent::base_offset)
      .field("update_rotation", &NavMeshAgent::update_rotation)
      .field("avoidance_quality", &NavMeshAgent::avoidance_quality)
      .op("go_to", &NavMeshAgent::go_to)
      .op("stop", &NavMeshAgent::stop)
      .op("resume", &NavMeshAgent::resume)
      .op("reset_path", &NavMeshAgent::reset_path);
}

NavService* NavMeshAgent::nav() const {
  return world().service<NavService>();
}
bool NavMeshAgent::in_crowd() const {
  return crowd_index_ >= 0;
}

void NavMeshAgent::on_enable() {
  if (NavService* s = nav())
    s->attach(*this);
  else
    world().log().once(LogLevel::Warning, "navigation: NavMeshAgent without a navigation service");
}

void NavMeshAgent::on_disable() {
  if (NavService* s = nav()) s->detach(*this);
}

// ---- Crowd membership ---------------------------------------------------------------------

void NavMeshAgent::join_crowd(NavService& nav) {
  if (in_crowd()) return;
  sent_flags_ = 0xff;  // forces the parameters out on the first step
  // The object sits base_offset above the mesh, while the crowd works with the point on it: an
  // object at height 1.5 with an offset of 1 asks for 0.5.
  const glm::vec3 here = transform().position() - kUp * base_offset;
  dtCrowdAgentParams p{};
  p.radius = std::max(radius, 0.01f);
  p.height = std::max(height, 0.01f);
  // Only the size is filled in here; sync_params sends the rest, and it needs the index this call
  // returns.
  crowd_index_ = nav.crowd()->addAgent(&here.x, &p);
  if (crowd_index_ < 0) {
    world().log().once(LogLevel::Warning, "navigation: the crowd is full");
    return;
  }
  sync_params(nav);
  const dtCrowdAgent* ag = nav.crowd()->getAgent(crowd_index_);
  // With no mesh nearby the agent still gets a slot, but in the invalid state. The object then
  // stays where it is, and recording its position keeps follow_object from rejoining on every
  // step.
  if (ag->state == DT_CROWDAGENT_STATE_INVALID)
    placed_at_ = transform().position();
  else
    place_object(vec(ag->npos));
}

void NavMeshAgent::leave_crowd(NavService& nav) {
  // Without a crowd there is nothing to remove from, but the local state is cleared all the same.
  if (in_crowd() && nav.crowd()) nav.crowd()->removeAgent(crowd_index_);
  forget_crowd();
}

// Leaves stopped_ alone, so an agent stopped before it rejoins stays stopped.
void NavMeshAgent::forget_crowd() {
  crowd_index_ = -1;
  has_destination_ = false;
  final_approach_ = false;
  rest_remaining_ = 0.f;
}

void NavMeshAgent::sync_params(NavService& nav) {
  const int quality = std::clamp(avoidance_quality, 0, 4);
  unsigned char flags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
  // Avoidance shies from walls ahead, so an end beside a wall would never be reached; the
  // last straight run needs none, the crowd still keeps agents from overlapping.
  if (quality > 0 && !final_approach_) flags |= DT_CROWD_OBSTACLE_AVOIDANCE;
  const float values[4] = {std::max(radius, 0.01f), std::max(height, 0.01f),
                           std::max(acceleration, 0.f), std::max(speed, 0.f)};
  // Spares the crowd an update when nothing changed. The flags above never add up to 0xff, so the
  // first call after joining always sends.
  if (flags == sent_flags_ && std::equal(values, values + 4, sent_params_)) return;
  dtCrowdAgentParams p{};
  p.radius = values[0];
  p.height = values[1];
  p.maxAcceleration = values[2];
  p.maxSpeed = values[3];
  p.collisionQueryRange = p.radius * 12.f;
  p.pathOptimizationRange = p.radius * 30.f;
  p.separationWeight = 0.f;
  p.updateFlags = flags;
  // Quality 0 turns avoidance off; 1 to 4 select the crowd's avoidance setups 0 to 3.
  p.obstacleAvoidanceType = static_cast<unsigned char>(std::max(quality - 1, 0));
  p.queryFilterType = 0;
  nav.crowd()->updateAgentParameters(crowd_index_, &p);
  sent_flags_ = flags;
  std::copy(values, values + 4, sent_params_);
}

// ---- Requests -----------------------------------------------------------------------------

bool NavMeshAgent::set_destination(const glm::vec3& target) {
  NavService* s = nav();
  if (!s || !in_crowd() || !is_on_nav_mesh()) return false;
  const auto p = s->mesh()->nearest(target, s->settings().search_extents);
  // A target with no mesh in reach also drops the destination the agent had.
  if (!p) {
    reset_path();
    status_ = NavPathStatus::Invalid;
    return false;
  }
  destination_ = p->position;
  destination_poly_ = p->poly;
  has_destination_ = true;
  final_approach_ = false;
  // A stopped agent only remembers the destination and its straight-line distance; resume asks for
  // the route.
  if (stopped_)
    rest_remaining_ = glm::distance(next_position(), destination_);
  else
    request_route(*s);
  // request_route clears the flag when the crowd refuses the target, so a refusal returns false.
  return has_destination_;
}

bool NavMeshAgent::go_to(Ref<Object> target) {
  return target && set_destination(target->transform().position());
}

void NavMeshAgent::request_route(NavService& nav) {
  final_approach_ = false;
  if (!nav.crowd()->requestMoveTarget(crowd_index_, destination_poly_, &destination_.x)) {
    has_destination_ = false;
    status_ = NavPathStatus::Invalid;
  }
}

void NavMeshAgent::stop() {
  if (stopped_) return;
  // Must be read before stopped_ is set, because remaining_distance then just returns
  // rest_remaining_. It would be infinite while a route is pending, so the straight line stands
  // in.
  if (has_destination_ && in_crowd())
    rest_remaining_ =
        path_pending() ? glm::distance(next_position(), destination_) : remaining_distance();
  stopped_ = true;
  final_approach_ = false;
  if (NavService* s = nav(); s && in_crowd()) halt(*s);
}

void NavMeshAgent::resume() {
  if (!stopped_) return;
  stopped_ = false;
  // halt dropped the crowd's target, so the route has to be requested anew.
  if (NavService* s = nav(); s && has_destination_ && in_crowd()) request_route(*s);
}

void NavMeshAgent::reset_path() {
  // stopped_ is untouched: after a stop, a new destination still waits for resume.
  has_destination_ = false;
  final_approach_ = false;
  rest_remaining_ = 0.f;
  if (NavService* s = nav(); s && in_crowd()) halt(*s);
}

bool NavMeshAgent::warp(const glm::vec3& position) {
  NavService* s = nav();
  if (!s || !in_crowd()) return false;
  // Searches the same box the crowd uses to place agents. Nothing has changed yet, so a miss
  // leaves the agent and its trip as they were.
  const auto p = s->mesh()->nearest(position, vec(s->crowd()->getQueryHalfExtents()));
  if (!p) return false;
  s->crowd()->removeAgent(crowd_index_);
  // join_crowd returns at once while the index is set, and it takes the position from the
  // transform, so both are updated before the call.
  crowd_index_ = -1;
  transform().set_position(p->position + kUp * base_offset);
  join_crowd(*s);
  has_destination_ = false;
  final_approach_ = false;
  rest_remaining_ = 0.f;
  return is_on_nav_mesh();
}

void NavMeshAgent::halt(NavService& nav) {
  // Resetting the target does not clear the current velocity; without the loop below the agent
  // would coast on.
  nav.crowd()->resetMoveTarget(crowd_index_);
  dtCrowdAgent* ag = nav.crowd()->getEditableAgent(crowd_index_);
  for (float* v : {ag->vel, ag->nvel, ag->dvel}) v[0] = v[1] = v[2] = 0.f;
}

// ---- Frame steps --------------------------------------------------------------------------

void NavMeshAgent::before_crowd_step(NavService& nav, float dt) {
  // Comes first because it may rejoin the crowd under another index, or fail to.
  follow_object(nav);
  if (!in_crowd()) return;
  const dtCrowdAgent* ag = nav.crowd()->getAgent(crowd_index_);
  // after_crowd_step needs the start of the move to see whether the stopping point was crossed.
  step_start_ = vec(ag->npos);
  // Runs before sync_params, since it can set final_approach_, which decides the avoidance flag.
  if (has_destination_ && !stopped_ && ag->state == DT_CROWDAGENT_STATE_WALKING) approach(nav, dt);
  sync_params(nav);
}

void NavMeshAgent::follow_object(NavService& nav) {
  const glm::vec3 here = transform().position();
  if (glm::distance(here, placed_at_) <= kFollowTolerance) return;
  // Gameplay moved the object (a spawn point, a knock-back): the agent goes along and keeps
  // its destination.
  const bool had_destination = has_destination_;
  const glm::vec3 destination = destination_;
  const NavPolyRef poly = destination_poly_;
  leave_crowd(nav);
  join_crowd(nav);
  // Leaving the crowd cleared has_destination_; it is restored only if the new place is on the
  // mesh.
  if (!had_destination || !is_on_nav_mesh()) return;
  destination_ = destination;
  destination_poly_ = poly;
  has_destination_ = true;
  if (!stopped_) request_route(nav);
}

void NavMeshAgent::approach(NavService& nav, float dt) {
  dtCrowd& crowd = *nav.crowd();
  dtCrowdAgent* ag = crowd.getEditableAgent(crowd_index_);
  if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED) {
    status_ = NavPathStatus::Invalid;
    reset_path();
    return;
  }
  const glm::vec3 pos = vec(ag->npos);
  const float now = glm::length(vec(ag->vel));
  // Braking distance plus one frame of travel: speed 4, acceleration 8 and a step of 0.02 give 1 +
  // 0.08 = 1.08.
  const float brake = now * now / (2.f * std::max(acceleration, 1e-3f)) + now * dt;

  if (!final_approach_) {
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) return;
    // The crowd keeps a few corners ahead; they tell how far the end is once it is among them.
    float ahead = 0.f;
    glm::vec3 prev = pos;
    bool end_seen = ag->ncorners == 0;  // the crowd drops corners closer than a centimetre
    for (int i = 0; i < ag->ncorners; ++i) {
      ahead += glm::distance(prev, vec(&ag->cornerVerts[i * 3]));
      prev = vec(&ag->cornerVerts[i * 3]);
      if (ag->cornerFlags[i] & DT_STRAIGHTPATH_END) end_seen = true;
    }
    if (!end_seen && ahead <= stopping_distance) {
      ahead = route_length(nav);
      end_seen = true;
    }
    if (!end_seen) return;
    // With no corner left, the corridor's own target serves as the end.
    route_end_ = ag->ncorners > 0 ? prev : vec(ag->corridor.getTarget());
    // Already close enough along the route, so the agent stops where it stands and is not snapped.
    if (ahead <= stopping_distance) {
      rest_remaining_ = ahead;
      arrive(nav, false);
      return;
    }
    // Only a straight run to the end can be braked exactly.
    if (ag->ncorners > 1) return;
    // With a radius of 0.5 and a brake of 1.08, the final run starts 1.08 before the stopping
    // point.
    if (glm::length(flat(route_end_ - pos)) - stopping_distance > std::max(2.f * radius, brake))
      return;
    final_approach_ = true;
  }

  // Brake so the agent stops on its stopping point instead of creeping toward it.
  const glm::vec3 to = flat(route_end_ - pos);
  const float dist = glm::length(to);
  const float left = dist - stopping_distance;
  if (left <= kArriveTolerance) {
    arrive(nav, true);
    return;
  }
  // The limit is wider than the one that starts the final run, 3.08 against 1.08 in the same
  // example, so the agent does not flip between the two.
  if (left > 4.f * radius + brake) {  // pushed well away: route again
    request_route(nav);
    return;
  }
  // The root is the highest speed that can still brake in the distance left: acceleration 8 and
  // 0.25 left give 2. The last term keeps one frame from overshooting.
  const float v = std::min(
      {std::max(speed, 0.f), std::sqrt(2.f * std::max(acceleration, 0.f) * left), left / dt});
  const glm::vec3 vel = to / dist * v;
  // Puts the crowd agent in velocity mode, where its corners are no longer refreshed; that is why
  // route_end_ was kept.
  crowd.requestMoveVelocity(crowd_index_, &vel.x);
}

void NavMeshAgent::after_crowd_step(NavService& nav, float dt) {
  const dtCrowdAgent* ag = nav.crowd()->getAgent(crowd_index_);
  if (ag->state == DT_CROWDAGENT_STATE_INVALID) return;
  if (has_destination_ && !stopped_) {
    if (final_approach_) {
      // Crossing the stopping point within the frame counts as reaching it.
      const glm::vec3 to = flat(route_end_ - step_start_);
      const float len = glm::length(to);
      const glm::vec3 stop_at =
          len > 1e-6f ? route_end_ - to / len * stopping_distance : route_end_;
      const glm::vec3 pos = vec(ag->npos);
      // The product turns negative once the agent is past the point: from 0 with the stop at 1, a
      // position of 1.2 gives 1 * -0.2.
      if (glm::dot(flat(stop_at - step_start_), flat(stop_at - pos)) <= 0.f ||
          glm::length(flat(stop_at - pos)) <= kArriveTolerance)
        arrive(nav, true);
    } else if (ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
      // A corridor that ends in another polygon stops short of the destination.
      status_ = ag->corridor.getLastPoly() == destination_poly_ ? NavPathStatus::Complete
                                                                : NavPathStatus::Partial;
    }
  }
  // Follows arrive, so a snapped position reaches the object in the same step.
  place_object(vec(nav.crowd()->getAgent(crowd_index_)->npos));
  if (update_rotation) turn(dt);
}

void NavMeshAgent::arrive(NavService& nav, bool snap) {
  dtCrowdAgent* ag = nav.crowd()->getEditableAgent(crowd_index_);
  if (snap) {
    const glm::vec3 pos = vec(ag->npos);
    const glm::vec3 to = flat(route_end_ - pos);
    const float len = glm::length(to);
    // With the route end at x 10, the agent at 8.9 and a stopping distance of 1, this is x 9.
    const glm::vec3 at = len > 1e-6f ? route_end_ - to / len * stopping_distance : route_end_;
    const NavMesh& mesh = *nav.mesh();
    // Moves along the mesh surface and may be held back by its edge, so the position reached is
    // read back from the corridor.
    ag->corridor.movePosition(&at.x, &mesh.query(), &mesh.filter());
    const float* p = ag->corridor.getPos();
    std::copy(p, p + 3, ag->npos);
    rest_remaining_ = std::min(glm::length(flat(route_end_ - vec(ag->npos))), stopping_distance);
  }
  halt(nav);
  has_destination_ = false;
  final_approach_ = false;
}

void NavMeshAgent::place_object(const glm::vec3& on_mesh) {
  transform().set_position(on_mesh + kUp * base_offset);
  // Read back from the transform, so that rounding there is not taken for a move by gameplay.
  placed_at_ = transform().position();
}

void NavMeshAgent::turn(float dt) {
  // Height is dropped so that walking a slope does not tilt the object.
  const glm::vec3 v = flat(velocity());
  if (glm::length(v) < kTurnMinSpeed) return;
  const glm::quat now = transform().rotation();
  transform().set_rotation(
      rotate_towards(now, look_rotation(v, kUp, now), std::max(angular_speed, 0.f) * dt));
}

// ---- Reading the state --------------------------------------------------------------------

float NavMeshAgent::route_length(NavService& nav) const {
  dtCrowdAgent* ag = nav.crowd()->getEditableAgent(crowd_index_);
  float verts[kRouteCorners * 3];
  unsigned char flags[kRouteCorners];
  dtPolyRef polys[kRouteCorners];
  const NavMesh& mesh = *nav.mesh();
  const int n =
      ag->corridor.findCorners(verts, flags, polys, kRouteCorners, &mesh.query(), &mesh.filter());
  float total = 0.f;
  // The corners do not include where the agent stands, so the sum starts there.
  glm::vec3 prev = vec(ag->npos);
  for (int i = 0; i < n; ++i) {
    total += glm::distance(prev, vec(&verts[i * 3]));
    prev = vec(&verts[i * 3]);
  }
  // Past the corners looked at, the rest counts as a straight line: a lower bound.
  if (n == 0 || !(flags[n - 1] & DT_STRAIGHTPATH_END))
    total += glm::distance(prev, vec(ag->corridor.getTarget()));
  return total;
}

// Gives the stored rest when the agent is not travelling, infinity while the route is pending, the
// flat distance to the end on the final run, and otherwise the length of the route.
float NavMeshAgent::remaining_distance() const {
  if (!has_destination_ || stopped_ || !in_crowd()) return rest_remaining_;
  if (path_pending()) return std::numeric_limits<float>::infinity();
  NavService* s = nav();
  if (!s || !s->crowd()) return rest_remaining_;
  if (final_approach_) return glm::length(flat(route_end_ - next_position()));
  return route_length(*s);
}

bool NavMeshAgent::path_pending() const {
  if (!has_destination_ || stopped_ || !in_crowd()) return false;
  NavService* s = nav();
  return s && s->crowd() && routing(s->crowd()->getAgent(crowd_index_)->targetState);
}

bool NavMeshAgent::has_path() const {
  // Also true for a stopped agent that keeps a destination, since path_pending is false then.
  return has_destination_ && !path_pending();
}

// Being in the crowd is not enough: an agent added away from the mesh holds a slot in the invalid
// state.
bool NavMeshAgent::is_on_nav_mesh() const {
  if (!in_crowd()) return false;
  NavService* s = nav();
  return s && s->crowd() &&
         s->crowd()->getAgent(crowd_index_)->state != DT_CROWDAGENT_STATE_INVALID;
}

namespace {
// Null outside the crowd, which the readers below turn into a fallback value.
const dtCrowdAgent* crowd_agent(const NavService* s, int index) {
  return s && s->crowd() && index >= 0 ? s->crowd()->getAgent(index) : nullptr;
}
}  // namespace

glm::vec3 NavMeshAgent::velocity() const {
  const dtCrowdAgent* ag = crowd_agent(nav(), crowd_index_);
  return ag ? vec(ag->vel) : glm::vec3(0.f);
}

glm::vec3 NavMeshAgent::desired_velocity() const {
  const dtCrowdAgent* ag = crowd_agent(nav(), crowd_index_);
  // nvel is the velocity after avoidance, before the acceleration limit is applied.
  return ag ? vec(ag->nvel) : glm::vec3(0.f);
}

glm::vec3 NavMeshAgent::next_position() const {
  const dtCrowdAgent* ag = crowd_agent(nav(), crowd_index_);
  // Outside the crowd the mesh point is worked out from the transform, undoing base_offset.
  return ag ? vec(ag->npos) : transform().position() - kUp * base_offset;
}

glm::vec3 NavMeshAgent::steering_target() const {
  const dtCrowdAgent* ag = crowd_agent(nav(), crowd_index_);
  if (!ag) return next_position();
  // The crowd's corners are stale during the final run, so the end itself is returned.
  if (final_approach_) return route_end_;
  if (has_destination_ && ag->ncorners > 0) return vec(ag->cornerVerts);
  // With nowhere to go the agent's own position is returned, which makes the offset to the target
  // zero.
  return vec(ag->npos);
}

}  // namespace zx
