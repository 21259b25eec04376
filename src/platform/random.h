// The shared seeded random generator. Every random choice of the game (bonus odds, the
// configuration's cache-busting number, notification times, lottery draws) goes through
// Random::Shared(), so a run can be replayed from its seed and tests script the draws.
//
// Ranges follow the conventions game code is written against:
//   Range(int min, int max)       min ≤ n < max (half-open); returns min when max ≤ min
//   Range(float min, float max)   min ≤ x ≤ max (closed); the bounds may be given in any order
//   Range(double min, double max) likewise closed
//   NextDouble()                  0 ≤ x < 1
//   Value()                       0 ≤ x ≤ 1
// Invariant: two generators given the same seed produce the same sequence on every platform
// (the generator and the conversions are our own, not the standard library's distributions).
#pragma once

#include "platform/service_slot.h"

#include <cstdint>
#include <deque>
#include <memory>

namespace platform {

class Random {
 public:
  explicit Random(uint64_t seed = 0x5eed);
  virtual ~Random() = default;

  // Restarts the sequence from [seed].
  virtual void Reseed(uint64_t seed);
  virtual int Range(int minInclusive, int maxExclusive);
  virtual float Range(float minInclusive, float maxInclusive);
  virtual double Range(double minInclusive, double maxInclusive);
  virtual double NextDouble();
  virtual float Value();
  // 64 raw random bits, the source of everything above.
  virtual uint64_t NextUInt64();

  // The generator the whole game shares; by default seeded from the system's entropy at first
  // use. Install a seeded one (ServiceSlot<Random>::Install) to replay a run.
  static Random& Shared() { return ServiceSlot<Random>::Get(); }
  static std::shared_ptr<Random> MakeDefault();

 private:
  uint64_t state_[4];
};

// A test double whose draws are queued in advance. Each call takes the next queued value of its
// kind (ints for Range(int,int), reals for the others); an empty queue falls back to the seeded
// generator, so a test scripts only the draws it cares about. A queued real for Range(min, max)
// is a fraction t in [0, 1] and gives min + t·(max − min); ints are returned as queued.
class ScriptedRandom : public Random {
 public:
  using Random::Random;
  void QueueInt(int value) { ints_.push_back(value); }
  void QueueFraction(double t) { reals_.push_back(t); }

  int Range(int minInclusive, int maxExclusive) override;
  float Range(float minInclusive, float maxInclusive) override;
  double Range(double minInclusive, double maxInclusive) override;
  double NextDouble() override;
  float Value() override;

 private:
  std::deque<int> ints_;
  std::deque<double> reals_;
};

}  // namespace platform
