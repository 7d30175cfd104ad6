#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/ref.h"

namespace zx {

class Component;
class Scheduler;

// What a suspended routine waits for.
struct WaitSpec {
  enum class Kind { Frame, Scaled, Real, Until, Child };
  Kind kind = Kind::Frame;
  double until = 0.0;              // Scaled / Real
  std::function<bool()> condition;  // Until
  uint64_t child = 0;              // Child
};

// A timed routine: a coroutine owned by a component, resumed by the world on the main thread.
// Write it as a member returning Routine and start it with Component::start_routine.
class Routine {
 public:
  struct promise_type {
    Scheduler* scheduler = nullptr;
    uint64_t id = 0;
    WaitSpec wait;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    // Frames come from a pool of recycled blocks: a battle starts dozens of routines a frame.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  Handle release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }
  bool valid() const { return static_cast<bool>(handle_); }

  // `co_await child_routine()` runs the child at once and resumes when it has ended.
  struct ChildAwaiter {
    Handle child;
    uint64_t child_id = 0;
    bool await_ready() const noexcept { return !child; }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}
  };
  ChildAwaiter operator co_await() && { return ChildAwaiter{release()}; }

 private:
  Handle handle_;
};

// Identifies one started routine, for stop_routine.
struct RoutineId {
  uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const RoutineId&) const = default;
};

struct WaitAwaiter {
  WaitSpec spec;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

// Seconds of scaled game time (frozen while the time scale is 0).
WaitAwaiter wait_seconds(float seconds);
// Seconds of unscaled time.
WaitAwaiter wait_real_seconds(float seconds);
// Resume on the next frame.
WaitAwaiter next_frame();
// Resume on the first frame at which the condition holds (checked once a frame).
WaitAwaiter wait_until(std::function<bool()> condition);

// Runs the routines of a world. Routines resume after the per-frame hooks, never in the
// frame in which they suspended.
class Scheduler {
 public:
  Scheduler(const class Time& time) : time_(time) {}
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  RoutineId start(Component& owner, Routine routine);
  void stop(RoutineId id);
  void stop_owner(const Component& owner);
  bool is_running(RoutineId id) const;
  size_t count_for(const Component& owner) const;
  size_t size() const { return tasks_.size(); }

  void run_frame();
  // Destroys every routine without resuming it.
  void clear();

  // Internal, used by the awaiters.
  void suspend(Routine::Handle h, WaitSpec spec);
  uint64_t adopt_child(Routine::Handle parent, Routine::Handle child);

 private:
  struct Task {
    uint64_t id;
    const Component* owner;
    std::shared_ptr<Anchor> owner_anchor;
    Routine::Handle handle;
    long long suspended_frame = -1;
    int running = 0;
    bool cancelled = false;
  };
  Task* find(uint64_t id);
  Task& add(Task task);
  const Task* find(uint64_t id) const;
  bool ready(const Task& t) const;
  void resume(uint64_t id);
  void finish(uint64_t id);
  void cancel(Task& t);
  void collect();

  const Time& time_;
  std::vector<std::unique_ptr<Task>> tasks_;  // by rising id: ids are handed out in order
  std::vector<std::unique_ptr<Task>> spare_;  // ended tasks, reused by the next ones
  std::vector<uint64_t> frame_ids_;
  uint64_t next_id_ = 1;
  int depth_ = 0;
};

}  // namespace zx
