/*
 * Emits, moves and expires the particles of one effect on the CPU. Each update() with a positive
 * time step runs simulate(), which ages what exists, drops the dead and then emits new particles
 * by rate and burst. Two flags steer it: playing_ allows emission, and finishing_ makes update()
 * call finish() once the list is empty. A system without loop has both set while its last
 * particles die out.
 */
#include "platform/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"

namespace zx {

namespace {
constexpr glm::vec3 kGravity{0.f, -9.81f, 0.f};
}

void ParticleSystem::describe(Describe<ParticleSystem>& d) {
  d.field("loop", &ParticleSystem::loop)
      .field("duration", &ParticleSystem::duration)
      .field("start_lifetime", &ParticleSystem::start_lifetime)
      .field("emission_rate", &ParticleSystem::emission_rate)
      .field("burst", &ParticleSystem::burst)
      .field("max_particles", &ParticleSystem::max_particles)
      .field("start_color", &ParticleSystem::start_color)
      .field("start_size", &ParticleSystem::start_size)
      .field("start_speed", &ParticleSystem::start_speed)
      .field("cone_angle", &ParticleSystem::cone_angle)
      .field("gravity_modifier", &ParticleSystem::gravity_modifier)
      .field("play_on_awake", &ParticleSystem::play_on_awake)
      .field("stop_action", &ParticleSystem::stop_action)
      .op("play", &ParticleSystem::play)
      .op("stop", &ParticleSystem::stop)
      .op("clear", &ParticleSystem::clear);
}

// Clearing finishing_ cancels a pending stop action when an effect is restarted while its old
// particles still fly; those particles stay. The first cycle's burst leaves here, later ones in
// simulate().
void ParticleSystem::play() {
  if (playing_) return;
  playing_ = true;
  finishing_ = false;
  cycle_time_ = 0.f;
  emit_carry_ = 0.f;
  emit(burst);
}

void ParticleSystem::stop() {
  if (!playing_) return;
  playing_ = false;
  finishing_ = true;
}

void ParticleSystem::clear() {
  particles_.clear();
}

void ParticleSystem::on_enable() {
  if (play_on_awake) play();
}

void ParticleSystem::on_disable() {
  // A pooled effect that comes back on starts afresh; switching off is not finishing.
  playing_ = false;
  finishing_ = false;
  particles_.clear();
}

void ParticleSystem::update() {
  const float dt = world().time().delta_time();
  // Paused time also holds back the stop action, even when no particle is left.
  if (dt <= 0.f) return;
  simulate(dt);
  if (finishing_ && particles_.empty()) finish();
}

void ParticleSystem::simulate(float dt) {
  const glm::vec3 gravity = kGravity * gravity_modifier;
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
  }
  // Erasing before emission frees room under max_particles in the same frame. New particles are
  // first moved on the next update.
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (!playing_) return;

  if (loop) {
    cycle_time_ += dt;
    if (duration > 0.f) {
      // A long frame may span several cycles: with duration 0.5 and a step of 1.2 from zero, two
      // bursts go out and 0.2 remains. The check above keeps a zero duration from looping forever.
      while (cycle_time_ >= duration) {
        cycle_time_ -= duration;
        emit(burst);
      }
    }
  } else if (cycle_time_ < duration) {
    // Only the part of the frame inside the cycle emits.
    const float emitting = std::min(dt, duration - cycle_time_);
    cycle_time_ += dt;
    dt = emitting;
  } else {
    // Reached when the cycle is over, or at once when duration is zero and only the burst was
    // wanted.
    finishing_ = true;
    return;
  }
  // At 10 per second and steps of 0.016 each frame owes 0.16, so the seventh emits one particle
  // and carries 0.12 on.
  emit_carry_ += std::max(emission_rate, 0.f) * dt;
  const int count = static_cast<int>(emit_carry_);
  emit_carry_ -= static_cast<float>(count);
  emit(count);
  if (!loop && cycle_time_ >= duration) finishing_ = true;
}

void ParticleSystem::emit(int count) {
  // Negative when max_particles was lowered below the live count; then nothing is emitted.
  // Particles cut off here are not made up later.
  const int room = std::max(max_particles, 0) - static_cast<int>(particles_.size());
  count = std::min(count, room);
  if (count <= 0) return;
  const glm::vec3 origin = transform().position();
  for (int i = 0; i < count; ++i) {
    Particle p;
    p.position = origin;
    p.velocity = draw_direction() * start_speed;
    p.lifetime = start_lifetime;
    p.size = start_size;
    p.color = start_color;
    particles_.push_back(p);
  }
}

glm::vec3 ParticleSystem::draw_direction() {
  // Uniform over the cone's cap: cos of the angle off the forward is uniform.
  Random& random = world().cosmetic_random();  // sparks and smoke never steer a battle
  const float max_angle = glm::radians(std::clamp(cone_angle, 0.f, 180.f));
  const float cos_theta = random.range(std::cos(max_angle), 1.f);
  // The max keeps rounding from putting a negative number under the root.
  const float sin_theta = std::sqrt(std::max(0.f, 1.f - cos_theta * cos_theta));
  const float phi = random.range(0.f, glm::two_pi<float>());
  const glm::vec3 local(sin_theta * std::cos(phi), sin_theta * std::sin(phi), cos_theta);
  return transform().rotation() * local;
}

void ParticleSystem::finish() {
  // Reset before the action, so it runs once and a later play() is not ignored as already running.
  finishing_ = false;
  playing_ = false;
  switch (stop_action) {
    case StopAction::None:
      break;
    case StopAction::Disable:
      object().set_active(false);
      break;
    case StopAction::Destroy:
      world().destroy(object());
      break;
  }
}

}  // namespace zx
