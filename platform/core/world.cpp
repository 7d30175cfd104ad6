/*
 * Owns the objects of a world and drives their components through each frame. A component is
 * listed by type and by frame hook when added, is woken and enabled once its object is active, and
 * gets its start() from a queue. step() runs starts, fixed steps, updates, delayed calls, routines
 * and late updates in that order. Destroying only marks anchors as dead; the memory goes in
 * free_dead() at the end of the step, so raw pointers held in the lists stay readable until then
 * and destroyed() tells which to skip.
 */
#include "platform/core/world.h"

#include <algorithm>
#include <utility>

#include "platform/scene/describe.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/profile_store.h"

namespace zx {

namespace {
// Slack for rounding, so that a call due at the current time is not put off by a frame.
constexpr double kTimeEpsilon = 1e-6;
// Bounds the catch-up work after a long frame.
constexpr int kMaxFixedStepsPerFrame = 8;
}  // namespace

World::World(uint64_t seed) : random_(seed) {}

World::~World() {
  // Tear down in a defined order: routines first (their frames may hold handles), then the
  // objects with their components, then the services they used.
  scheduler_.clear();
  // The anchors go dead before anything is deleted, so a destructor that checks one does not take
  // a neighbour for living.
  for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) (*it)->anchor_->alive = false;
  for (auto& o : objects_)
    for (auto& c : o->components_) c->anchor_->alive = false;
  tagged_.clear();
  objects_.clear();
  scenes_.reset();
  service_slots_.clear();
  services_.clear();
}

size_t World::next_service_slot() {
  // The counter is static, so a number is given out once per process, whichever world asks.
  static size_t next = 0;
  return next++;
}

void World::set_scenes(std::unique_ptr<SceneManager> scenes) { scenes_ = std::move(scenes); }

// ---- Creation and activation --------------------------------------------------------------

Object& World::make_object(std::string name, Transform* parent, bool loading) {
  objects_.push_back(std::make_unique<Object>(*this, std::move(name)));
  Object& o = *objects_.back();
  // Serials rise in order of creation, and the tag lists are sorted by them.
  o.serial_ = objects_made_++;
  o.in_loading_ = loading;
  // Listed as a root even when it has a parent: set_parent() detaches it first, which takes it off
  // this list.
  roots_.push_back(&o);
  if (parent) {
    o.transform_.set_parent(parent, false);
  } else {
    // Set directly, as no component exists yet to be brought up. A loading object stays inactive
    // until activate_loaded().
    o.active_in_scene_ = !loading;
  }
  return o;
}

Object& World::create_object(std::string name, Transform* parent) {
  return make_object(std::move(name), parent, false);
}

Object& World::create_loading_object(std::string name, Transform* parent) {
  return make_object(std::move(name), parent, true);
}

// The list should have parents before children: a child takes its state from its parent, and a
// loaded parent stays inactive until its own turn.
void World::activate_loaded(const std::vector<Object*>& objects) {
  // Refs and not pointers, because an awake() below may destroy objects later in the list.
  std::vector<Ref<Object>> refs;
  refs.reserve(objects.size());
  for (Object* o : objects) refs.push_back(o->ref());
  // The flags are cleared for the whole batch first, so the first awake() can already look up the
  // other objects.
  for (Object* o : objects) o->in_loading_ = false;
  for (auto& r : refs) {
    if (!r) continue;
    Object& o = *r;
    Transform* p = o.transform_.parent();
    o.active_in_scene_ = o.active_self_ && (!p || p->object().active_in_scene_);
    if (!o.active_in_scene_) continue;
    // The size is read anew each time because awake() may add components; the loop also stops if a
    // hook switches the object off.
    for (size_t i = 0; i < o.components_.size() && o.active_in_scene_; ++i)
      bring_up(*o.components_[i]);
  }
}

void World::component_added(Component& c) {
  components_.push_back(&c);
  TypeIndex& of_type = by_type_[&c.type()];
  of_type.list.push_back(&c);
  ++of_type.added;
  ++components_added_;
  // The hooks are asked for once, here, and decide which per-frame lists the component joins.
  const unsigned hooks = c.frame_hooks();
  for (FrameHook h : {kHookUpdate, kHookLateUpdate, kHookFixedUpdate})
    if (hooks & h) hooked(h).push_back(&c);
  // Comes last, so awake() finds the component already registered.
  if (c.object_->active_in_scene_) bring_up(c);
}

void World::bring_up(Component& c) {
  if (c.destroyed()) return;
  if (!c.awoken_) {
    // Set before the call, so a nested bring_up() does not wake it twice. Disabled components are
    // woken too; only on_enable() depends on enabled_.
    c.awoken_ = true;
    c.awake();
    if (c.destroyed() || !c.object_->active_in_scene_) return;
  }
  if (c.enabled_ && !c.live_) {
    c.live_ = true;
    c.on_enable();
    // start() runs once in a component's life, so neither a started nor an already queued one is
    // queued again.
    if (!c.started_ && !c.start_queued_ && !c.destroyed()) {
      c.start_queued_ = true;
      pending_start_.push_back(&c);
    }
  }
}

void World::bring_down(Component& c) {
  // live_ pairs the hooks: on_disable() runs only after an on_enable(), and once for each.
  if (!c.live_) return;
  c.live_ = false;
  c.on_disable();
}

void World::component_enabled_changed(Component& c) {
  // On an inactive object only the flag counts for now; bring_up() reads it when the object
  // becomes active.
  if (!c.object_->active_in_scene_) return;
  if (c.enabled_)
    bring_up(c);
  else
    bring_down(c);
}

void World::activation_changed(Object& o) { refresh_activation(o); }

void World::refresh_activation(Object& o) {
  if (o.in_loading_ || o.destroyed()) return;
  Transform* p = o.transform_.parent();
  // An object switched on under an inactive parent stays inactive until the parent changes and
  // this walk reaches it.
  const bool now = o.active_self_ && (!p || p->object().active_in_scene_);
  if (now != o.active_in_scene_) {
    o.active_in_scene_ = now;
    if (now) {
      for (size_t i = 0; i < o.components_.size() && o.active_in_scene_; ++i)
        bring_up(*o.components_[i]);
    } else {
      object_went_inactive(o);
    }
  }
  // Children copy: hooks may re-parent.
  const std::vector<Transform*> children = o.transform_.children();
  // Children come after their parent because they read the state just set on it.
  for (Transform* c : children) refresh_activation(c->object());
}

void World::object_went_inactive(Object& o) {
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    bring_down(c);
    // Routines and delayed calls end with the object's activity and are not restored later.
    // Disabling a single component, by contrast, goes through bring_down() alone and leaves them
    // running.
    scheduler_.stop_owner(c);
    cancel_invoke(c, {});
  }
}

void World::root_added(Object& o) {
  if (std::find(roots_.begin(), roots_.end(), &o) == roots_.end()) roots_.push_back(&o);
}

void World::root_removed(Object& o) {
  roots_.erase(std::remove(roots_.begin(), roots_.end(), &o), roots_.end());
}

// ---- Destruction --------------------------------------------------------------------------

void World::destroy(Object& o, float delay) {
  if (o.destroyed()) return;
  if (delay > 0.f) {
    // The due time is in scaled time, so a time scale of 0 holds the destruction back. The anchor
    // is kept in case the object dies sooner.
    delayed_destroys_.push_back({o.anchor(), &o, nullptr, time_.time() + delay});
    return;
  }
  destroy_now(o);
}

void World::destroy(Component& c, float delay) {
  if (c.destroyed()) return;
  if (delay > 0.f) {
    delayed_destroys_.push_back({c.anchor(), nullptr, &c, time_.time() + delay});
    return;
  }
  destroy_now(c);
}

void World::destroy_now(Component& c) {
  if (c.destroyed()) return;
  bring_down(c);
  scheduler_.stop_owner(c);
  cancel_invoke(c, {});
  // A component that was never woken gets no on_destroy(). The anchor goes dead only afterwards,
  // so the hook still sees a living component.
  if (c.awoken_) c.on_destroy();
  c.anchor_->alive = false;
  has_dead_ = true;
}

void World::destroy_now(Object& o) {
  if (o.destroyed()) return;
  // The tree is gathered before any hook runs, as hooks may rearrange the hierarchy.
  std::vector<Object*> tree;
  o.visit_tree(true, [&](Object& x) {
    tree.push_back(&x);
    return true;
  });
  // Two passes: the whole tree is disabled and its routines stopped before the first on_destroy(),
  // so no on_disable() meets a part that this call has already killed.
  for (Object* x : tree) {
    for (size_t i = 0; i < x->components_.size(); ++i) {
      Component& c = *x->components_[i];
      bring_down(c);
      scheduler_.stop_owner(c);
      cancel_invoke(c, {});
    }
  }
  for (Object* x : tree) {
    for (size_t i = 0; i < x->components_.size(); ++i) {
      Component& c = *x->components_[i];
      // The component may have been destroyed on its own earlier and had its hook then.
      if (c.awoken_ && !c.destroyed()) c.on_destroy();
      c.anchor_->alive = false;
    }
    x->anchor_->alive = false;
    x->active_in_scene_ = false;
  }
  // Only the top is cut loose; the objects below keep their links and are freed along with it.
  o.transform_.detach();
  has_dead_ = true;
}

void World::make_persistent(Object& o) {
  // The mark goes on the root because destroy_scene_objects() checks roots only, so the whole tree
  // is kept.
  Transform* root = o.transform_.root();
  root->object().persistent_ = true;
}

void World::destroy_scene_objects() {
  // A copy, because destroy_now() takes each root out of roots_.
  const std::vector<Object*> roots = roots_;
  for (Object* r : roots)
    if (!r->persistent_ && !r->destroyed()) destroy_now(*r);
  // The queue is rebuilt from scratch, with the flags reset to match, so nothing that was just
  // destroyed remains in it.
  pending_start_.clear();
  for (auto& o : objects_)
    for (auto& c : o->components_) c->start_queued_ = false;
  // Re-queue persistent components that have not started yet.
  for (Component* c : components_)
    if (c && !c->destroyed() && c->live_ && !c->started_) {
      c->start_queued_ = true;
      pending_start_.push_back(c);
    }
}

void World::notify_scene_unloading() {
  for (auto& s : services_) s->scene_unloading();
}

void World::notify_scene_loaded() {
  ++scenes_loaded_;
  for (auto& s : services_) s->scene_loaded();
}

// ---- Look-ups -----------------------------------------------------------------------------

bool World::visible(const Component& c, bool include_inactive) const {
  if (c.destroyed()) return false;
  // Even with include_inactive, objects still loading stay hidden.
  return include_inactive ? !c.object_->in_loading_ : c.object_->active_in_scene_;
}

// Expects o.tag_ to hold the new tag already. Each list stays sorted by serial: into serials 3 and
// 8, a 5 goes between them.
void World::tag_changed(Object& o, const std::string& old_tag) {
  const auto by_serial = [](const Object* a, const Object* b) { return a->serial_ < b->serial_; };
  if (indexed_tag(old_tag))
    if (auto it = tagged_.find(old_tag); it != tagged_.end()) {
      std::vector<Object*>& list = it->second;
      auto at = std::lower_bound(list.begin(), list.end(), &o, by_serial);
      if (at != list.end() && *at == &o) list.erase(at);
    }
  if (indexed_tag(o.tag_)) {
    std::vector<Object*>& list = tagged_[o.tag_];
    list.insert(std::lower_bound(list.begin(), list.end(), &o, by_serial), &o);
  }
}

Object* World::find_with_tag(std::string_view tag) const {
  // Indexed tags use their own list, others a scan of all objects. Both run in order of creation,
  // so the oldest active match wins either way.
  if (indexed_tag(tag)) {
    const auto it = tagged_.find(tag);
    if (it == tagged_.end()) return nullptr;
    for (Object* o : it->second)
      if (o->active_in_scene_ && !o->destroyed()) return o;
    return nullptr;
  }
  for (auto& o : objects_)
    if (o->active_in_scene_ && !o->destroyed() && o->tag_ == tag) return o.get();
  return nullptr;
}

std::vector<Object*> World::find_all_with_tag(std::string_view tag) const {
  std::vector<Object*> out;
  if (indexed_tag(tag)) {
    if (const auto it = tagged_.find(tag); it != tagged_.end())
      for (Object* o : it->second)
        if (o->active_in_scene_ && !o->destroyed()) out.push_back(o);
    return out;
  }
  for (auto& o : objects_)
    if (o->active_in_scene_ && !o->destroyed() && o->tag_ == tag) out.push_back(o.get());
  return out;
}

Object* World::find(std::string_view name, bool include_inactive) const {
  auto ok = [&](const Object& o) {
    return !o.destroyed() && !o.in_loading_ && (include_inactive || o.active_in_scene_);
  };
  const size_t slash = name.find('/');
  if (slash != std::string_view::npos) {
    const std::string_view head = name.substr(0, slash);
    // With a slash the first part must name a root. If the rest is not found below it, the next
    // root of that name is tried.
    for (Object* r : roots_) {
      if (r->name_ != head || !ok(*r)) continue;
      if (Object* found = r->find_child(name.substr(slash + 1)); found && ok(*found)) return found;
    }
    return nullptr;
  }
  // Without a slash an object at any depth matches, the oldest first.
  for (auto& o : objects_)
    if (ok(*o) && o->name_ == name) return o.get();
  return nullptr;
}

std::vector<Component*> World::find_components(const ComponentType& type,
                                               bool include_inactive) const {
  std::vector<Component*> out;
  // Types are told apart by the address of their descriptor; the overload by name has to scan all
  // components instead.
  const auto kept = by_type_.find(&type);
  if (kept == by_type_.end()) return out;
  for (Component* c : kept->second.list)
    if (visible(*c, include_inactive)) out.push_back(c);
  return out;
}

std::vector<Component*> World::find_components(std::string_view type_name,
                                               bool include_inactive) const {
  std::vector<Component*> out;
  for (Component* c : components_)
    if (c && c->type().name == type_name && visible(*c, include_inactive)) out.push_back(c);
  return out;
}

int World::send_message_to(std::string_view type_name, std::string_view message, const Arg& arg,
                           int limit) {
  int ran = 0;
  // A copy: a receiver may add components.
  for (Component* c : find_components(type_name)) {
    if (ran >= limit) break;
    // Only calls that ran count towards the limit, so a component without the operation uses none
    // of it.
    if (!c->destroyed() && c->type().find_operation(message) && call_operation(*c, message, arg))
      ++ran;
  }
  return ran;
}

// ---- Delayed calls ------------------------------------------------------------------------

void World::invoke(Component& c, std::string_view operation, float delay, float rate) {
  if (c.destroyed()) return;
  // Checked when scheduling, so a wrong name is logged at its source and not when the call falls
  // due.
  if (!c.type().find_operation(operation)) {
    log_.error(c.type().name + " has no operation '" + std::string(operation) + "' to invoke");
    return;
  }
  // A negative rate means a single call, zero or more a repeating one. A negative delay counts as
  // none.
  invokes_.push_back(
      {&c, c.anchor(), std::string(operation), time_.time() + std::max(0.f, delay), rate});
}

void World::cancel_invoke(const Component& c, std::string_view operation) {
  std::erase_if(invokes_, [&](const Invoke& i) {
    return i.component == &c && (operation.empty() || i.operation == operation);
  });
}

bool World::is_invoking(const Component& c, std::string_view operation) const {
  return std::any_of(invokes_.begin(), invokes_.end(), [&](const Invoke& i) {
    return i.component == &c && i.anchor->alive && (operation.empty() || i.operation == operation);
  });
}

void World::run_invokes() {
  // Due calls are taken out first: a call may schedule or cancel others.
  std::vector<Invoke> due;
  for (auto it = invokes_.begin(); it != invokes_.end();) {
    if (!it->anchor->alive) {
      it = invokes_.erase(it);
    } else if (it->due <= time_.time() + kTimeEpsilon) {
      due.push_back(*it);
      if (it->rate >= 0.f) {
        // The next time builds on the due time, not on now, so late frames cause no drift: due at
        // 1.00 with rate 0.25 and run at 1.02, it is next due at 1.25. The minimum keeps a rate of
        // 0 moving forward.
        it->due += std::max(it->rate, 1e-4f);
        ++it;
      } else {
        it = invokes_.erase(it);
      }
    } else {
      ++it;
    }
  }
  // Calls with equal due times keep the order in which they were scheduled.
  std::stable_sort(due.begin(), due.end(),
                   [](const Invoke& a, const Invoke& b) { return a.due < b.due; });
  for (auto& i : due)
    if (i.anchor->alive) call_operation(*i.component, i.operation, {});
}

// ---- The frame ----------------------------------------------------------------------------

void World::run_starts() {
  // Indexed, so components queued by a start() are started in this same pass.
  for (size_t i = 0; i < pending_start_.size(); ++i) {
    Component* c = pending_start_[i];
    c->start_queued_ = false;
    // One that was disabled before its start is dropped here; with its queue flag cleared,
    // bring_up() can queue it again.
    if (c->destroyed() || c->started_ || !c->live_) continue;
    c->started_ = true;
    c->start();
  }
  pending_start_.clear();
}

std::vector<Component*>& World::hooked(FrameHook hook) {
  return const_cast<std::vector<Component*>&>(std::as_const(*this).hooked(hook));
}

const std::vector<Component*>& World::hooked(FrameHook hook) const {
  switch (hook) {
    case kHookLateUpdate:
      return late_update_hooked_;
    case kHookFixedUpdate:
      return fixed_update_hooked_;
    default:
      return update_hooked_;
  }
}

// Components added while a hook runs wait for the next frame's call, as before.
void World::run_hook(FrameHook which, void (Component::*hook)()) {
  const std::vector<Component*>& list = hooked(which);
  const size_t n = list.size();
  // An index and not an iterator, because a hook may add components and move the list's storage.
  // Nothing is removed during the pass, so the old size stays in range.
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (c && c->live_ && c->started_ && !c->destroyed()) (c->*hook)();
  }
}

void World::run_delayed_destroys() {
  std::vector<DelayedDestroy> due;
  // Due entries are taken out first, as on_destroy() may schedule further ones.
  std::erase_if(delayed_destroys_, [&](const DelayedDestroy& d) {
    if (!d.anchor->alive) return true;
    if (d.due > time_.time() + kTimeEpsilon) return false;
    due.push_back(d);
    return true;
  });
  for (auto& d : due) {
    // An earlier entry may have taken this one with it, such as a parent due in the same frame.
    if (!d.anchor->alive) continue;
    if (d.object)
      destroy_now(*d.object);
    else
      destroy_now(*d.component);
  }
}

void World::free_dead() {
  if (!has_dead_) return;
  has_dead_ = false;
  // The lists of raw pointers are purged first, since they ask each component whether it is dead;
  // only then may the owning containers release the memory.
  std::erase_if(pending_start_, [](Component* c) { return c->destroyed(); });
  std::erase_if(components_, [](Component* c) { return c->destroyed(); });
  for (auto& [type, index] : by_type_)
    std::erase_if(index.list, [](Component* c) { return c->destroyed(); });
  for (FrameHook h : {kHookUpdate, kHookLateUpdate, kHookFixedUpdate})
    std::erase_if(hooked(h), [](Component* c) { return c->destroyed(); });
  for (auto& o : objects_) {
    if (o->destroyed()) continue;
    std::erase_if(o->components_, [](const auto& c) { return c->destroyed(); });
  }
  std::erase_if(roots_, [](Object* o) { return o->destroyed(); });
  for (auto& [tag, list] : tagged_) std::erase_if(list, [](Object* o) { return o->destroyed(); });
  std::erase_if(objects_, [](const auto& o) { return o->destroyed(); });
}

void World::step(float unscaled_dt) {
  // The frame's profile writes are committed together when it ends.
  const ProfileStore::Batch profile_writes(profile_);
  // Without a clock, realtime is the sum of the steps, so a run with fixed steps repeats exactly
  // in this respect.
  const double realtime = clock_ ? clock_() : time_.realtime_since_startup() + unscaled_dt;
  time_.begin_frame(unscaled_dt, realtime);
  run_starts();

  fixed_accumulator_ += time_.delta_time();
  const float fixed = time_.fixed_delta_time();
  // Cuts the scaled frame time into fixed steps and carries the rest over: 0.05 s with a step of
  // 0.02 gives two steps and leaves 0.01. A 0.25 s frame stops at eight steps, and the remaining
  // 0.09 is dropped below.
  for (int steps = 0; fixed_accumulator_ + 1e-6f >= fixed && steps < kMaxFixedStepsPerFrame;
       ++steps) {
    time_.set_inside_fixed_step(true);
    run_hook(kHookFixedUpdate, &Component::fixed_update);
    // Services step after the components, so they work with what fixed_update() has just set.
    for (auto& s : services_) s->fixed_step(fixed);
    time_.set_inside_fixed_step(false);
    fixed_accumulator_ -= fixed;
  }
  if (fixed_accumulator_ > fixed) fixed_accumulator_ = 0.f;  // fell behind: drop the rest

  run_hook(kHookUpdate, &Component::update);
  for (auto& s : services_) s->update(time_.delta_time());
  // Delayed calls and routines run between the updates and the late updates, so late_update() sees
  // what they changed.
  run_invokes();
  scheduler_.run_frame();
  run_hook(kHookLateUpdate, &Component::late_update);
  for (auto& s : services_) s->late_update(time_.delta_time());

  run_delayed_destroys();
  if (scenes_) scenes_->end_frame();
  // Stays last: the loops above hold raw pointers, and whatever end_frame() destroys is freed in
  // the same frame.
  free_dead();
}

}  // namespace zx
