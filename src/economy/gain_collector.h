// Measures a gain rate: gains are summed in 10-second buckets on a ring of seven, and the
// average is taken over the complete buckets of the last minute (at most six), never the one
// still filling. The clock is game time for a scaled collector (the speed bonus fills it
// faster) and real time otherwise, read from GameTime. The collector is lazy: its clock starts
// at its first use.
#pragma once

#include "bignum/huge_number.h"

#include <array>

class GainCollector {
 public:
  explicit GainCollector(bool scaledTime);

  // Adds [gain] to the bucket of the present moment.
  void Add(HugeNumber gain);
  // Average gain per second over the complete buckets of the last minute; 0 before any.
  HugeNumber GetAverage();
  // Seeds every bucket with 10 × [baseNominalGain] as if 20 seconds had run, so the average
  // reads that rate at once and then drifts towards the measured one.
  void Reset(HugeNumber baseNominalGain);

 private:
  int GetBucket();
  float Now() const;

  std::array<HugeNumber, 7> _gainBuckets{};
  int _currentBucket = -1;
  float _FirstTime = 0;
  bool _scaledTime;
};
