// Stepwise routines: C++20 coroutines the world resumes between frames.
//
//   engine::Routine Blink(Image* img) {
//     for (;;) { img->color.a = 0; co_await engine::Seconds(0.5); img->color.a = 1;
//                co_await engine::NextFrame(); }
//   }
//   component->StartRoutine(Blink(img));
//
// A routine runs synchronously until its first co_await, then resumes in the frame's routine
// phase (after Update) when its wait is over; EndOfFrame waits resume in the end-of-frame phase
// (after LateUpdate). Every wait lasts at least until the next frame, except EndOfFrame awaited
// before the end of the current frame. co_await of another Routine runs it as a sub-routine and
// continues when it finishes.
//
// Lifetime of arguments: a coroutine keeps its parameters by value but a member coroutine keeps
// `this`, and a lambda coroutine keeps a pointer to its closure: the closure (with its captures)
// must outlive the routine. Prefer parameters to captures.
//
// Ownership: the world's RoutineScheduler owns started routines. A routine owned by a
// component is stopped (its frame destroyed, never resumed again) when the component is
// disabled, deactivated or destroyed; one started on the world runs until it ends or is
// stopped. An exception escaping a routine is logged and ends it.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include "platform/engine/object.h"

namespace engine {

class Component;
class World;
using RoutineId = std::uint64_t;

enum class WaitKind { None, NextFrame, EndOfFrame, GameSeconds, RealSeconds, Until, Child };

// Waits one frame.
struct NextFrame {};
// Waits for the end of the current frame (after LateUpdate).
struct EndOfFrame {};
// Waits [seconds] of game time (never ends while the time scale is 0).
struct Seconds {
  explicit Seconds(double s) : seconds(s) {}
  double seconds;
};
// Waits [seconds] of real time, whatever the time scale.
struct RealSeconds {
  explicit RealSeconds(double s) : seconds(s) {}
  double seconds;
};
// Waits until [predicate] returns true, testing once per frame from the next frame on.
struct Until {
  explicit Until(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
};

class Routine {
 public:
  struct promise_type;
  using handle_type = std::coroutine_handle<promise_type>;

  struct promise_type {
    WaitKind wait = WaitKind::None;
    double until = 0;
    std::int64_t frame = 0;   // frame in which the wait began
    bool beganAtEnd = false;  // the wait began in an end-of-frame phase
    std::function<bool()> predicate;
    handle_type child;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(handle_type::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    std::suspend_always await_transform(NextFrame);
    std::suspend_always await_transform(EndOfFrame);
    std::suspend_always await_transform(Seconds s);
    std::suspend_always await_transform(RealSeconds s);
    std::suspend_always await_transform(Until u);
    struct ChildAwaiter {
      promise_type* parent;
      handle_type child;
      bool await_ready();
      void await_suspend(std::coroutine_handle<>) {}
      void await_resume() {}
    };
    ChildAwaiter await_transform(Routine&& child);
  };

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool Valid() const { return static_cast<bool>(handle_); }
  // Hands the coroutine over (to the scheduler).
  handle_type Release() { return std::exchange(handle_, {}); }

 private:
  explicit Routine(handle_type h) : handle_(h) {}
  handle_type handle_;
};

enum class RoutinePhase { Update, EndOfFrame };

// The world's table of running routines.
class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;
  ~RoutineScheduler();

  // The world whose clock the waits read (set by the world that owns the scheduler).
  void Bind(World& world) { world_ = &world; }
  // Starts [routine] owned by [owner] (null: by the world). Returns its id, or 0 when it
  // finished before its first wait.
  RoutineId Start(Routine routine, Component* owner);
  void Stop(RoutineId id);
  void StopAllOf(const Component* owner);
  void StopAll();
  bool IsRunning(RoutineId id) const;
  std::size_t Count() const;

  // Resumes every routine whose wait is over in [phase]. Called by the world.
  void Run(RoutinePhase phase, World& world);

 private:
  struct Entry {
    RoutineId id;
    Routine::handle_type handle;
    Handle<Component> owner;
    bool owned;
    bool stopped = false;
  };
  // Resumes the innermost routine of [h] if its wait is over; true once [h] has finished.
  bool Step(Routine::handle_type h, RoutinePhase phase, World& world);
  static bool Ready(Routine::promise_type& p, RoutinePhase phase, World& world);
  void Compact();

  std::vector<Entry> entries_;
  World* world_ = nullptr;
  RoutineId nextId_ = 1;
  int running_ = 0;  // nesting depth of Run
};

}  // namespace engine
