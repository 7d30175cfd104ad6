#include "platform/core/routine.h"

#include <algorithm>
#include <exception>

#include "platform/core/component.h"
#include "platform/core/time.h"

namespace zx {

namespace {
constexpr double kTimeEpsilon = 1e-6;
}

void Routine::promise_type::unhandled_exception() { std::terminate(); }

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = o.handle_;
    o.handle_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

bool Routine::ChildAwaiter::await_suspend(Handle parent) {
  return parent.promise().scheduler->adopt_child(parent, child) != 0;
}

void WaitAwaiter::await_suspend(Routine::Handle h) {
  h.promise().scheduler->suspend(h, std::move(spec));
}

WaitAwaiter wait_seconds(float seconds) {
  WaitSpec s;
  s.kind = WaitSpec::Kind::Scaled;
  s.until = seconds;
  return {std::move(s)};
}

WaitAwaiter wait_real_seconds(float seconds) {
  WaitSpec s;
  s.kind = WaitSpec::Kind::Real;
  s.until = seconds;
  return {std::move(s)};
}

WaitAwaiter next_frame() { return {WaitSpec{}}; }

WaitAwaiter wait_until(std::function<bool()> condition) {
  WaitSpec s;
  s.kind = WaitSpec::Kind::Until;
  s.condition = std::move(condition);
  return {std::move(s)};
}

Scheduler::~Scheduler() { clear(); }

void Scheduler::clear() {
  for (auto& t : tasks_)
    if (t->handle) t->handle.destroy();
  tasks_.clear();
  index_.clear();
}

Scheduler::Task* Scheduler::find(uint64_t id) {
  auto it = index_.find(id);
  return it == index_.end() ? nullptr : it->second;
}

const Scheduler::Task* Scheduler::find(uint64_t id) const {
  auto it = index_.find(id);
  return it == index_.end() ? nullptr : it->second;
}

Scheduler::Task& Scheduler::add(Task task) {
  tasks_.push_back(std::make_unique<Task>(std::move(task)));
  Task* t = tasks_.back().get();
  index_[t->id] = t;
  return *t;
}

RoutineId Scheduler::start(Component& owner, Routine routine) {
  Routine::Handle h = routine.release();
  if (!h) return {};
  const uint64_t id = next_id_++;
  h.promise().scheduler = this;
  h.promise().id = id;
  add(Task{id, &owner, owner.anchor(), h});
  resume(id);
  return RoutineId{id};
}

uint64_t Scheduler::adopt_child(Routine::Handle parent, Routine::Handle child) {
  Task* p = find(parent.promise().id);
  if (!p || p->cancelled) {
    child.destroy();
    return 1;  // suspend: the cancelled parent is destroyed once it has suspended
  }
  const uint64_t id = next_id_++;
  child.promise().scheduler = this;
  child.promise().id = id;
  add(Task{id, p->owner, p->owner_anchor, child});
  resume(id);
  Task* c = find(id);
  if (!c || !c->handle) return 0;  // the child ended in its first run: carry on at once
  p = find(parent.promise().id);
  p->handle.promise().wait = WaitSpec{WaitSpec::Kind::Child, 0.0, {}, id};
  p->suspended_frame = time_.frame_count();
  return id;
}

void Scheduler::suspend(Routine::Handle h, WaitSpec spec) {
  if (spec.kind == WaitSpec::Kind::Scaled) spec.until += time_.time();
  if (spec.kind == WaitSpec::Kind::Real) spec.until += time_.realtime_since_startup();
  h.promise().wait = std::move(spec);
  if (Task* t = find(h.promise().id)) t->suspended_frame = time_.frame_count();
}

void Scheduler::resume(uint64_t id) {
  Task* t = find(id);
  if (!t || !t->handle || t->cancelled) return;
  ++t->running;
  ++depth_;
  t->handle.resume();
  --depth_;
  t = find(id);
  --t->running;
  if (t->running > 0) return;
  if (t->cancelled) {
    t->handle.destroy();
    t->handle = {};
  } else if (t->handle.done()) {
    finish(id);
  }
}

void Scheduler::finish(uint64_t id) {
  Task* t = find(id);
  t->handle.destroy();
  t->handle = {};
  for (auto& p : tasks_) {
    if (p->handle && !p->cancelled && p->handle.promise().wait.kind == WaitSpec::Kind::Child &&
        p->handle.promise().wait.child == id) {
      resume(p->id);
      break;
    }
  }
}

void Scheduler::cancel(Task& t) {
  if (t.cancelled) return;
  t.cancelled = true;
  const uint64_t id = t.id;
  if (t.running == 0 && t.handle) {
    t.handle.destroy();
    t.handle = {};
  }
  // A parent waiting on a stopped child goes on next frame, as if the child had ended.
  for (auto& p : tasks_) {
    if (p->handle && !p->cancelled && p->handle.promise().wait.kind == WaitSpec::Kind::Child &&
        p->handle.promise().wait.child == id) {
      p->handle.promise().wait = WaitSpec{};
    }
  }
}

void Scheduler::stop(RoutineId id) {
  if (Task* t = find(id.value)) cancel(*t);
}

void Scheduler::stop_owner(const Component& owner) {
  for (size_t i = 0; i < tasks_.size(); ++i)
    if (tasks_[i]->owner == &owner) cancel(*tasks_[i]);
}

bool Scheduler::is_running(RoutineId id) const {
  const Task* t = find(id.value);
  return t && t->handle && !t->cancelled;
}

size_t Scheduler::count_for(const Component& owner) const {
  return static_cast<size_t>(std::count_if(tasks_.begin(), tasks_.end(), [&](const auto& t) {
    return t->owner == &owner && t->handle && !t->cancelled;
  }));
}

bool Scheduler::ready(const Task& t) const {
  if (!t.handle || t.cancelled || t.running > 0) return false;
  if (t.suspended_frame >= time_.frame_count()) return false;
  const WaitSpec& w = t.handle.promise().wait;
  switch (w.kind) {
    case WaitSpec::Kind::Frame: return true;
    case WaitSpec::Kind::Scaled: return time_.time() + kTimeEpsilon >= w.until;
    case WaitSpec::Kind::Real: return time_.realtime_since_startup() + kTimeEpsilon >= w.until;
    case WaitSpec::Kind::Until: return !w.condition || w.condition();
    case WaitSpec::Kind::Child: return false;
  }
  return false;
}

void Scheduler::run_frame() {
  std::vector<uint64_t> ids;
  ids.reserve(tasks_.size());
  for (auto& t : tasks_) ids.push_back(t->id);
  for (uint64_t id : ids) {
    Task* t = find(id);
    if (!t) continue;
    if (t->handle && !t->owner_anchor->alive) cancel(*t);
    if (ready(*t)) resume(id);
  }
  collect();
}

void Scheduler::collect() {
  if (depth_ > 0) return;
  std::erase_if(tasks_, [this](const auto& t) {
    if (t->handle) return false;
    index_.erase(t->id);
    return true;
  });
}

}  // namespace zx
