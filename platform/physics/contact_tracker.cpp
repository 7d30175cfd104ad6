/*
 * Turns each step's list of touching pairs into exit, enter and stay events by merging it with the
 * previous sorted list, and runs the resulting callbacks on components. Delivery takes side a and
 * then side b, and within a side the collider's object and then its body's. Since a called
 * component may disable or destroy things, the references and the tracker's current set are
 * checked again before each call.
 */
#include "platform/physics/contact_tracker.h"

#include <algorithm>

#include "platform/core/object.h"
#include "platform/physics/rigidbody.h"

namespace zx {

std::vector<ContactTracker::Event> ContactTracker::update(std::vector<Touch> now) {
  // Sorting by key and then by distance puts the deepest point first in each run, and unique()
  // keeps the first: distances 0.01 and -0.03 keep -0.03.
  std::sort(now.begin(), now.end(), [](const Touch& x, const Touch& y) {
    return x.key != y.key ? x.key < y.key : x.distance < y.distance;
  });
  now.erase(std::unique(now.begin(), now.end(),
                        [](const Touch& x, const Touch& y) { return x.key == y.key; }),
            now.end());

  std::vector<Event> exits, enters, stays;
  size_t i = 0, j = 0;
  // Both lists are sorted with one touch per key, so the smaller front key is missing from the
  // other list. Old {1, 3} against new {3, 5} yields exit 1, stay 3, enter 5.
  while (i < current_.size() || j < now.size()) {
    if (j == now.size() || (i < current_.size() && current_[i].key < now[j].key)) {
      exits.push_back({Change::Exit, current_[i++]});
    } else if (i == current_.size() || now[j].key < current_[i].key) {
      enters.push_back({Change::Enter, now[j++]});
    } else {
      // A stay carries this step's contact point; an exit has only the last known one.
      stays.push_back({Change::Stay, now[j++]});
      ++i;
    }
  }
  current_ = std::move(now);
  exits.insert(exits.end(), enters.begin(), enters.end());
  exits.insert(exits.end(), stays.begin(), stays.end());
  return exits;
}

std::vector<ContactTracker::Touch> ContactTracker::forget(uint64_t id) {
  std::vector<Touch> gone;
  // Erasing keeps the order of the rest, which touching() needs for its binary search.
  std::erase_if(current_, [&](const Touch& t) {
    if (t.key.a != id && t.key.b != id) return false;
    gone.push_back(t);
    return true;
  });
  return gone;
}

PhysicsCallback::Side callback_side(const Ref<Collider>& c, const Ref<Rigidbody>& body) {
  PhysicsCallback::Side s;
  s.collider = c;
  s.body = body;
  if (c) s.object = c->object().ref();
  // Left empty when the body sits on the collider's own object, so that object is not called
  // twice.
  if (body && &body->object() != &c->object()) s.holder = body->object().ref();
  return s;
}

bool ContactTracker::touching(const Key& key) const {
  return std::binary_search(current_.begin(), current_.end(), Touch{key},
                            [](const Touch& x, const Touch& y) { return x.key < y.key; });
}

namespace {

using Kind = PhysicsCallback::Kind;

void call(Component& c, Kind kind, Collider& other, const Collision& data) {
  switch (kind) {
    case Kind::TriggerEnter:
      c.on_trigger_enter(other);
      break;
    case Kind::TriggerStay:
      c.on_trigger_stay(other);
      break;
    case Kind::TriggerExit:
      c.on_trigger_exit(other);
      break;
    case Kind::CollisionEnter:
      c.on_collision_enter(data);
      break;
  }
}

void deliver(const PhysicsCallback& cb, bool side_a, const ContactTracker& tracker) {
  const PhysicsCallback::Side& self = side_a ? cb.a : cb.b;
  const PhysicsCallback::Side& other = side_a ? cb.b : cb.a;
  if (!self.deliver) return;
  // An exit may reach a side whose collider is already gone; enters and stays need both.
  auto current = [&] {
    return other.collider &&
           (cb.kind == Kind::TriggerExit || (self.collider && tracker.touching(cb.key)));
  };
  for (const Ref<Object>* target : {&self.object, &self.holder}) {
    if (!*target || !current()) continue;
    // Components may be added or removed by the calls.
    std::vector<Ref<Component>> components;
    for (const auto& c : (*target)->components()) components.push_back(c->ref());
    for (const Ref<Component>& c : components) {
      if (!current() || !c || !c->active_and_enabled()) continue;
      Collision data = self.data;
      data.other = other.collider.get();
      data.other_body = other.body.get();
      call(*c, cb.kind, *other.collider, data);
    }
  }
}

}  // namespace

void dispatch_callbacks(const std::vector<PhysicsCallback>& callbacks,
                        const ContactTracker& tracker) {
  for (const PhysicsCallback& cb : callbacks) {
    deliver(cb, true, tracker);
    deliver(cb, false, tracker);
  }
}

}  // namespace zx
