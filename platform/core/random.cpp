#include "platform/core/random.h"

namespace zx {

namespace {
uint64_t splitmix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
uint64_t rotl(uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}
}  // namespace

void Random::set_seed(uint64_t seed) {
  for (auto& s : state_) s = splitmix(seed);
}

// xoshiro256**
uint64_t Random::next() {
  const uint64_t result = rotl(state_[1] * 5, 7) * 9;
  const uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = rotl(state_[3], 45);
  return result;
}

int Random::range(int lo, int hi) {
  if (hi <= lo) return lo;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo);
  // Rejection keeps every value equally likely.
  const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t r;
  do r = next();
  while (r >= limit);
  return static_cast<int>(lo + static_cast<int64_t>(r % span));
}

float Random::range(float lo, float hi) {
  // 24 random bits over [0, 2^24] inclusive, so both bounds can come out.
  const double u = static_cast<double>(next() % ((1u << 24) + 1)) / static_cast<double>(1u << 24);
  return static_cast<float>(lo + (static_cast<double>(hi) - lo) * u);
}

glm::vec3 Random::inside_unit_sphere() {
  for (;;) {
    // One draw a statement: the order of a call's arguments is up to the compiler, and a
    // seeded run must play alike whichever built it (last axis first, as recorded runs did).
    const float z = range(-1.f, 1.f);
    const float y = range(-1.f, 1.f);
    const float x = range(-1.f, 1.f);
    const glm::vec3 p(x, y, z);
    if (glm::dot(p, p) <= 1.f) return p;
  }
}

glm::vec2 Random::inside_unit_circle() {
  for (;;) {
    const float y = range(-1.f, 1.f);  // one draw a statement, as above
    const float x = range(-1.f, 1.f);
    const glm::vec2 p(x, y);
    if (glm::dot(p, p) <= 1.f) return p;
  }
}

}  // namespace zx
