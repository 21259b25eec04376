// The economy's view of time within a run: game time (scaled by the time scale that the speed
// bonus moves), real (unscaled) time, and the real-time timers and time-scale moves of the
// bonus schedule and the speed bonus.
//
// The host of the economy advances it once per frame with Advance(realSeconds) and then lets
// due timers fire with RunDue(); nothing here reads a wall clock, so tests and the headless
// game move time exactly. Times are seconds since the clock's start (doubles, so a session of
// days keeps sub-millisecond precision). A timer fires at the first RunDue() at or after its
// due time, in due order (ties in creation order); a timer created by a firing one waits for
// the next RunDue(). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class GameTime {
 public:
  using TimerId = std::uint64_t;  // 0 is never an id

  // The clock the economy reads. Tests may install a fresh one with Reset().
  static GameTime& Instance();
  // A fresh clock at time 0, time scale 1, no timers.
  static void Reset();

  double Time() const { return time_; }
  double UnscaledTime() const { return unscaledTime_; }
  double TimeScale() const { return timeScale_; }
  // Clamped at 0.
  void SetTimeScale(double scale) { timeScale_ = scale > 0 ? scale : 0; }
  std::int64_t FrameCount() const { return frameCount_; }

  // One frame of [realSeconds] (negative counts as 0): time-scale moves update first, so the
  // frame's game time advances by real time × the scale the frame ends with.
  void Advance(double realSeconds);
  // Fires the timers that are due.
  void RunDue();

  // Calls [action] once after [realSeconds] of real time.
  TimerId After(double realSeconds, std::function<void()> action);
  // Cancels a pending timer; nothing when it already fired or never existed.
  void Cancel(TimerId id);
  bool IsPending(TimerId id) const;

  // Moves the time scale linearly from its value at the start of the move to [target] over
  // [duration] real seconds, starting after [delay] real seconds. Starting a move cancels the
  // moves still pending or running, so the latest move owns the time scale.
  void MoveTimeScale(double target, double duration, double delay = 0);

 private:
  struct Timer {
    TimerId id;
    double due;
    std::function<void()> action;
  };
  struct ScaleMove {
    double start;     // real time the move begins
    double duration;  // real seconds
    double target;
    double from = 0;
    bool started = false;
  };

  void UpdateScaleMove();

  double time_ = 0;
  double unscaledTime_ = 0;
  double timeScale_ = 1;
  std::int64_t frameCount_ = 0;
  TimerId nextId_ = 1;
  std::vector<Timer> timers_;
  std::vector<ScaleMove> scaleMoves_;
};
