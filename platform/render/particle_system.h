#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/core/math.h"
#include "platform/scene/describe.h"

namespace zx {

// What a particle system does to its object once it has stopped and its last particle died.
enum class StopAction { None, Disable, Destroy };  // in content: 0, 1, 2

// Emits points from its object's position into a cone around its forward and moves them in
// world space with the scaled frame time (a time scale of 0 freezes them). Draws come from
// the world's seeded generator, so a seed replays the same effect.
class ParticleSystem final : public Component {
  ZX_COMPONENT(ParticleSystem)
 public:
  struct Particle {
    glm::vec3 position{0.f};
    glm::vec3 velocity{0.f};
    float age = 0.f;
    float lifetime = 1.f;
    float size = 1.f;
    Color color = Color::white();
  };

  bool loop = true;
  float duration = 5.f;        // seconds of emission per cycle
  float start_lifetime = 5.f;  // seconds
  float emission_rate = 10.f;  // particles per second
  int burst = 0;               // particles emitted at once when each cycle begins
  int max_particles = 1000;
  Color start_color = Color::white();
  float start_size = 1.f;
  float start_speed = 5.f;
  float cone_angle = 25.f;  // degrees off the forward; 180 emits all around
  float gravity_modifier = 0.f;
  bool play_on_awake = true;  // plays whenever the object comes on
  StopAction stop_action = StopAction::None;

  // Starts emitting; a running system carries on as it is.
  void play();
  // Stops emitting; the particles already out live their lifetime.
  void stop();
  // Removes every particle at once.
  void clear();

  // From play() until stop() or, without loop, until the last particle of the cycle died.
  bool is_playing() const { return playing_; }
  bool is_emitting() const { return playing_ && (loop || cycle_time_ < duration); }
  // Playing or particles left.
  bool is_alive() const { return playing_ || !particles_.empty(); }

  const std::vector<Particle>& particles() const { return particles_; }
  size_t particle_count() const { return particles_.size(); }

  void on_enable() override;
  void on_disable() override;
  void update() override;

 private:
  void simulate(float dt);
  void emit(int count);
  glm::vec3 draw_direction();
  void finish();

  std::vector<Particle> particles_;
  float cycle_time_ = 0.f;
  float emit_carry_ = 0.f;  // fraction of a particle owed by the rate
  bool playing_ = false;
  bool finishing_ = false;  // stopped or run out: the stop action waits for the last particle
};

}  // namespace zx
