/*
 * Keeps real time, scaled time and a frame count in one lazily created instance, and runs one-shot
 * timers and a linear change of the scale. Timers and scale moves are both measured against
 * unscaledTime_, so they still progress while the scale is 0. Advance moves that time; RunDue then
 * fires whatever it has reached.
 */
#include "economy/game_time.h"

#include <algorithm>
#include <memory>

namespace {
std::unique_ptr<GameTime>& Slot() {
  static std::unique_ptr<GameTime> instance = std::make_unique<GameTime>();
  return instance;
}
}  // namespace

GameTime& GameTime::Instance() {
  return *Slot();
}
void GameTime::Reset() {
  Slot() = std::make_unique<GameTime>();
}

void GameTime::Advance(double realSeconds) {
  // The negated test also turns NaN into 0, which would otherwise stick in both time sums.
  if (!(realSeconds > 0)) realSeconds = 0;
  unscaledTime_ += realSeconds;
  UpdateScaleMove();
  time_ += realSeconds * timeScale_;
  ++frameCount_;
}

void GameTime::UpdateScaleMove() {
  for (auto it = scaleMoves_.begin(); it != scaleMoves_.end();) {
    ScaleMove& move = *it;
    if (unscaledTime_ < move.start) {
      ++it;
      continue;
    }
    if (!move.started) {
      move.started = true;
      // Read here and not in MoveTimeScale, because SetTimeScale may change the scale during the
      // delay.
      move.from = timeScale_;
    }
    // With start 10, duration 4, from 1 and target 3, time 11 gives t = 0.25 and scale 1.5. A zero
    // duration jumps to the target.
    double t = move.duration > 0 ? (unscaledTime_ - move.start) / move.duration : 1.0;
    if (t >= 1) {
      SetTimeScale(move.target);
      it = scaleMoves_.erase(it);
    } else {
      SetTimeScale(move.from + (move.target - move.from) * t);
      ++it;
    }
  }
}

void GameTime::RunDue() {
  // Only timers that exist now may fire: those created while firing wait for the next call.
  TimerId limit = nextId_;
  for (;;) {
    auto best = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
      if (it->id >= limit || it->due > unscaledTime_) continue;
      if (best == timers_.end() || it->due < best->due ||
          (it->due == best->due && it->id < best->id))
        best = it;
    }
    if (best == timers_.end()) return;
    // Moved out and erased before the call, since the action may itself call After or Cancel and
    // invalidate the iterator. The next pass searches again from scratch.
    std::function<void()> action = std::move(best->action);
    timers_.erase(best);
    if (action) action();
  }
}

GameTime::TimerId GameTime::After(double realSeconds, std::function<void()> action) {
  TimerId id = nextId_++;
  timers_.push_back({id, unscaledTime_ + std::max(0.0, realSeconds), std::move(action)});
  return id;
}

void GameTime::Cancel(TimerId id) {
  std::erase_if(timers_, [id](const Timer& t) { return t.id == id; });
}

bool GameTime::IsPending(TimerId id) const {
  return std::any_of(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; });
}

void GameTime::MoveTimeScale(double target, double duration, double delay) {
  scaleMoves_.clear();
  scaleMoves_.push_back({unscaledTime_ + std::max(0.0, delay), std::max(0.0, duration), target});
}
