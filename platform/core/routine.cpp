/*
 * Runs coroutines as tasks found by a rising id. Starting one moves its handle into a task and
 * resumes it at once; an awaiter then leaves a WaitSpec in the promise, and run_frame() resumes
 * the task in a later frame once ready() accepts that spec. A parent that awaits a child is
 * resumed by finish() when the child ends. Since a resumed routine may start, stop or end others,
 * tasks are looked up by id again after it returns, and ended ones keep their place in the list
 * until collect() recycles them.
 */
#include "platform/core/routine.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <exception>
#include <mutex>
#include <new>
#include <utility>

#include "platform/core/component.h"
#include "platform/core/time.h"

namespace zx {

namespace {
constexpr double kTimeEpsilon = 1e-6;

// Recycles coroutine frames by size class. Each block starts with a header that names its
// class, so a frame goes back to the list it came from whatever size it is given back with.
// Never destroyed: a routine may end after static destructors have run.
class FramePool {
 public:
  // The class is the size rounded up to 64-byte grains: a 100-byte frame gives (100 + 63) / 64 = 2
  // and a 128-byte body. Class 64 and up bypasses the lists and is allocated at its exact size.
  void* take(std::size_t size) {
    const std::size_t c = size_class(size);
    Header* h = nullptr;
    if (c < kClasses) {
      const std::lock_guard lock(mutex_);
      if (free_[c]) {
        h = free_[c];
        free_[c] = h->next;
      }
    }
    if (!h) h = static_cast<Header*>(::operator new(kHeader + (c < kClasses ? c * kGrain : size)));
    h->size_class = c;
    return reinterpret_cast<std::byte*>(h) + kHeader;
  }
  void give(void* frame) noexcept {
    auto* h = reinterpret_cast<Header*>(static_cast<std::byte*>(frame) - kHeader);
    if (h->size_class >= kClasses) {
      ::operator delete(h);
      return;
    }
    // The block becomes the head of its list and the next one taken. Pooled blocks do not go back
    // to the heap, so each class keeps the memory of its busiest moment.
    const std::lock_guard lock(mutex_);
    h->next = free_[h->size_class];
    free_[h->size_class] = h;
  }

 private:
  struct Header {
    std::size_t size_class;
    Header* next;  // while free
  };
  static constexpr std::size_t kHeader = 16;  // keeps the frame at the default alignment
  static_assert(sizeof(Header) <= kHeader);
  static constexpr std::size_t kGrain = 64;
  static constexpr std::size_t kClasses = 64;  // frames up to 4 KiB are pooled
  static std::size_t size_class(std::size_t size) { return (size + kGrain - 1) / kGrain; }

  std::mutex mutex_;  // worlds on other threads (tools, tests) share it
  std::array<Header*, kClasses> free_{};
};

FramePool& frame_pool() {
  static FramePool* pool = new FramePool;
  return *pool;
}

}  // namespace

// An exception that leaves a routine's body ends the program, so resume() needs no unwinding for
// its counters.
void Routine::promise_type::unhandled_exception() { std::terminate(); }

void* Routine::promise_type::operator new(std::size_t size) {
  return frame_pool().take(size);
}

void Routine::promise_type::operator delete(void* frame, std::size_t) noexcept {
  frame_pool().give(frame);
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = o.handle_;
    o.handle_ = {};
  }
  return *this;
}

Routine::~Routine() {
  // release() empties the handle, so only a routine that was neither started nor awaited is
  // destroyed here.
  if (handle_) handle_.destroy();
}

bool Routine::ChildAwaiter::await_suspend(Handle parent) {
  // False lets the parent run on without suspending, which is the answer when the child has
  // already ended.
  return parent.promise().scheduler->adopt_child(parent, child) != 0;
}

void WaitAwaiter::await_suspend(Routine::Handle h) {
  h.promise().scheduler->suspend(h, std::move(spec));
}

WaitAwaiter wait_seconds(float seconds) {
  WaitSpec s;
  s.kind = WaitSpec::Kind::Scaled;
  // Still a duration: suspend() adds the current time, so the wait counts from the co_await and
  // not from this call.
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
}

Scheduler::Task* Scheduler::find(uint64_t id) {
  return const_cast<Task*>(std::as_const(*this).find(id));
}

const Scheduler::Task* Scheduler::find(uint64_t id) const {
  // The binary search relies on rising ids: add() appends with the newest id and collect() keeps
  // the order.
  auto it = std::lower_bound(tasks_.begin(), tasks_.end(), id,
                             [](const auto& t, uint64_t wanted) { return t->id < wanted; });
  return it != tasks_.end() && (*it)->id == id ? it->get() : nullptr;
}

// Each Task is its own allocation, so a pointer to one survives growth of tasks_.
Scheduler::Task& Scheduler::add(Task task) {
  if (spare_.empty()) {
    tasks_.push_back(std::make_unique<Task>(std::move(task)));
  } else {
    *spare_.back() = std::move(task);
    tasks_.push_back(std::move(spare_.back()));
    spare_.pop_back();
  }
  return *tasks_.back();
}

RoutineId Scheduler::start(Component& owner, Routine routine) {
  Routine::Handle h = routine.release();
  if (!h) return {};
  const uint64_t id = next_id_++;
  h.promise().scheduler = this;
  h.promise().id = id;
  // The task is listed before the first run because suspend() finds it by id. That run may also
  // finish the routine, and then the returned id names one that is_running() denies.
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
  // The child shares the parent's owner and anchor, so stop_owner() or the owner's death ends
  // both.
  add(Task{id, p->owner, p->owner_anchor, child});
  resume(id);
  Task* c = find(id);
  if (!c || !c->handle) return 0;  // the child ended in its first run: carry on at once
  p = find(parent.promise().id);
  // Written only after the child's first run. A child that ends within that run therefore finds no
  // waiting parent in finish(), and the parent goes on through the 0 above instead of being
  // resumed twice.
  p->handle.promise().wait = WaitSpec{WaitSpec::Kind::Child, 0.0, {}, id};
  p->suspended_frame = time_.frame_count();
  return id;
}

void Scheduler::suspend(Routine::Handle h, WaitSpec spec) {
  // Turns the duration into a moment: 2.0 seconds asked for at time 10.5 becomes 12.5.
  if (spec.kind == WaitSpec::Kind::Scaled) spec.until += time_.time();
  if (spec.kind == WaitSpec::Kind::Real) spec.until += time_.realtime_since_startup();
  h.promise().wait = std::move(spec);
  if (Task* t = find(h.promise().id)) t->suspended_frame = time_.frame_count();
}

void Scheduler::resume(uint64_t id) {
  Task* t = find(id);
  if (!t || !t->handle || t->cancelled) return;
  // While running is above zero the coroutine is on the stack: ready() refuses it and cancel()
  // only sets the flag, as a running frame must not be destroyed.
  ++t->running;
  ++depth_;
  t->handle.resume();
  --depth_;
  t = find(id);
  --t->running;
  if (t->running > 0) return;
  // The destruction that cancel() had to put off happens here, now that the frame is suspended.
  if (t->cancelled) {
    t->handle.destroy();
    t->handle = {};
  } else if (t->handle.done()) {
    finish(id);
  }
}

void Scheduler::finish(uint64_t id) {
  Task* t = find(id);
  // The child's frame and its locals are gone before the parent goes on.
  t->handle.destroy();
  t->handle = {};
  for (auto& p : tasks_) {
    if (p->handle && !p->cancelled && p->handle.promise().wait.kind == WaitSpec::Kind::Child &&
        p->handle.promise().wait.child == id) {
      resume(p->id);
      // The break is needed: resume() may add tasks and so invalidate this loop's iterators.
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
  // A task that suspended in this frame has to sit out the rest of it, even if its wait is already
  // over.
  if (t.suspended_frame >= time_.frame_count()) return false;
  const WaitSpec& w = t.handle.promise().wait;
  switch (w.kind) {
    case WaitSpec::Kind::Frame: return true;
    case WaitSpec::Kind::Scaled: return time_.time() + kTimeEpsilon >= w.until;
    case WaitSpec::Kind::Real: return time_.realtime_since_startup() + kTimeEpsilon >= w.until;
    case WaitSpec::Kind::Until: return !w.condition || w.condition();
    // finish() or cancel() moves such a parent on, not the frame loop.
    case WaitSpec::Kind::Child: return false;
  }
  return false;
}

void Scheduler::run_frame() {
  // Routines started while this frame's run on wait for the next.
  frame_ids_.clear();
  // Ids are copied because resuming a routine can grow tasks_.
  for (auto& t : tasks_) frame_ids_.push_back(t->id);
  for (uint64_t id : frame_ids_) {
    Task* t = find(id);
    if (!t) continue;
    // The shared anchor outlives the owner, so it can be read when the owner pointer no longer
    // may.
    if (t->handle && !t->owner_anchor->alive) cancel(*t);
    if (ready(*t)) resume(id);
  }
  collect();
}

void Scheduler::collect() {
  // Some resume() is still on the stack and will look its task up again when the coroutine
  // returns.
  if (depth_ > 0) return;
  size_t kept = 0;
  // Compacts in place. With live, ended, live, the second goes to spare_, the third moves to index
  // 1 and the list is cut to 2.
  for (size_t i = 0; i < tasks_.size(); ++i) {
    if (tasks_[i]->handle) {
      if (kept != i) tasks_[kept] = std::move(tasks_[i]);
      ++kept;
    } else {
      tasks_[i]->owner_anchor.reset();
      spare_.push_back(std::move(tasks_[i]));
    }
  }
  tasks_.resize(kept);
}

}  // namespace zx
