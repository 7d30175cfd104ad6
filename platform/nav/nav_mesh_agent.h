#pragma once

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/nav/nav_types.h"
#include "platform/scene/describe.h"

namespace zx {

class NavService;

// Walks its object over the navigation mesh as one agent of the navigation service's crowd.
// The service moves the object after the frame's update hooks, keeping it on the mesh
// surface. Disabling the component takes the agent out of the crowd.
class NavMeshAgent : public Component {
  ZX_COMPONENT(NavMeshAgent)
 public:
  float speed = 3.5f;
  float acceleration = 8.f;
  float angular_speed = 360.f;  // degrees per second
  float stopping_distance = 0.f;
  float radius = 0.4f;
  float height = 1.8f;
  float base_offset = 0.f;  // the object's origin above the mesh surface
  // Off for walkers that turn themselves (soldiers aim while they walk).
  bool update_rotation = true;
  // 0: walks through other agents' paths; 1..4: ever finer avoidance, ever dearer.
  int avoidance_quality = 2;

  // Heads for the mesh point nearest `target`. False when the agent is not on a mesh or
  // nothing of the mesh lies near the target.
  bool set_destination(const glm::vec3& target);
  // The same, toward an object's position (bindable).
  bool go_to(Ref<Object> target);
  // Where the agent is heading: the mesh point chosen for the last destination.
  const glm::vec3& destination() const { return destination_; }

  // Halts at once, keeping the destination; resume walks on toward it.
  void stop();
  void resume();
  bool is_stopped() const { return stopped_; }
  // Forgets the destination.
  void reset_path();
  // Moves straight to the mesh point nearest `position`, without a route. False (and the
  // agent stays) when no mesh lies near.
  bool warp(const glm::vec3& position);

  // Along the route; infinite while the route is being computed, and what was left when
  // the agent arrived or stopped. Arrival is remaining_distance() <= stopping_distance.
  float remaining_distance() const;
  bool path_pending() const;
  // Of the route last computed: Partial when the destination cannot be reached and the
  // route ends as near as it gets.
  NavPathStatus path_status() const { return status_; }
  bool has_path() const;
  bool is_on_nav_mesh() const;

  glm::vec3 velocity() const;
  // What the agent steers for this frame, after avoiding others.
  glm::vec3 desired_velocity() const;
  // The agent's simulated position on the mesh.
  glm::vec3 next_position() const;
  // The next corner of the route.
  glm::vec3 steering_target() const;

  void on_enable() override;
  void on_disable() override;

 private:
  friend class NavService;

  // Service side: joining and leaving the crowd, and the two halves of a crowd step.
  void join_crowd(NavService& nav);
  void leave_crowd(NavService& nav);
  void forget_crowd();
  void before_crowd_step(NavService& nav, float dt);
  void after_crowd_step(NavService& nav, float dt);

  NavService* nav() const;
  bool in_crowd() const;
  void request_route(NavService& nav);
  void sync_params(NavService& nav);
  void follow_object(NavService& nav);
  void approach(NavService& nav, float dt);
  void arrive(NavService& nav, bool snap);
  void halt(NavService& nav);
  void place_object(const glm::vec3& on_mesh);
  void turn(float dt);
  float route_length(NavService& nav) const;

  int crowd_index_ = -1;
  bool has_destination_ = false;
  bool stopped_ = false;
  // Within braking reach of the route's end: the agent brakes to stop exactly on it.
  bool final_approach_ = false;
  NavPathStatus status_ = NavPathStatus::Complete;
  NavPolyRef destination_poly_ = 0;
  glm::vec3 destination_{0.f};
  glm::vec3 route_end_{0.f};
  glm::vec3 step_start_{0.f};
  glm::vec3 placed_at_{0.f};  // the mesh position last given to the transform
  float rest_remaining_ = 0.f;
  unsigned char sent_flags_ = 0;
  float sent_params_[4] = {-1.f, -1.f, -1.f, -1.f};
};

}  // namespace zx
