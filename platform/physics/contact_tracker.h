#pragma once

// Which collider pairs touch from one physics step to the next, and the callbacks that
// follow from the changes. Internal to the physics service.

#include <compare>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/ref.h"
#include "platform/physics/collider.h"

namespace zx {

class Rigidbody;

class ContactTracker {
 public:
  // A touching pair, by collider id (a < b); a trigger pair has a trigger on either side.
  struct Key {
    uint64_t a = 0, b = 0;
    bool trigger = false;
    auto operator<=>(const Key&) const = default;
  };
  struct Touch {
    Key key;
    glm::vec3 point{0.f};
    glm::vec3 normal_toward_a{0.f, 1.f, 0.f};
    float distance = 0.f;
  };
  enum class Change { Enter, Stay, Exit };
  struct Event {
    Change change;
    Touch touch;
  };

  // Replaces the touching set with `now` (any order, repeats keep the deepest point) and
  // returns exits, then enters, then stays, each in key order.
  std::vector<Event> update(std::vector<Touch> now);
  // Forgets every pair of the collider and returns them.
  std::vector<Touch> forget(uint64_t id);
  bool touching(const Key& key) const;

 private:
  std::vector<Touch> current_;  // sorted by key, one per key
};

// One callback to run on both sides of a pair.
struct PhysicsCallback {
  enum class Kind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter };
  struct Side {
    Ref<Collider> collider;
    Ref<Rigidbody> body;
    Ref<Object> object;  // receivers: the collider's object...
    Ref<Object> holder;  // ...and its body's, when that is another one
    Collision data;      // contact data; `other` is filled in when called
    bool deliver = true;
  };
  Kind kind = Kind::TriggerEnter;
  ContactTracker::Key key;
  Side a, b;
};
PhysicsCallback::Side callback_side(const Ref<Collider>& c, const Ref<Rigidbody>& body);

// Runs the callbacks on the enabled components of each side's receivers. Every call is
// re-checked first: a receiver may destroy or disable anything, and a pair that stopped
// touching meanwhile gets no more enter or stay calls.
void dispatch_callbacks(const std::vector<PhysicsCallback>& callbacks,
                        const ContactTracker& tracker);

}  // namespace zx
