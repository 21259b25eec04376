/*
 * Spreads gains over a ring of time buckets and averages the finished ones. Add and GetAverage
 * both go through GetBucket first, which starts the clock on first use and clears outdated slots
 * before the ring is touched.
 */
#include "economy/gain_collector.h"

#include "economy/game_time.h"

#include <algorithm>
#include <cmath>

GainCollector::GainCollector(bool scaledTime) : _scaledTime(scaledTime) {}

float GainCollector::Now() const {
  const GameTime& clock = GameTime::Instance();
  return static_cast<float>(_scaledTime ? clock.Time() : clock.UnscaledTime());
}

int GainCollector::GetBucket() {
  float now = Now();
  if (_currentBucket < 0) {
    _FirstTime = now;
    _currentBucket = 0;
  }
  int n = static_cast<int>(std::floor((now - _FirstTime) * 0.1f));
  if (n > _currentBucket) {
    // Zero the buckets entered since the last look, going round the ring at most once.
    int last = std::min(n, _currentBucket + 7);
    // A jump from bucket 3 to 40 clears 4 to 10, which covers all seven slots.
    for (int b = _currentBucket + 1; b <= last; ++b)
      _gainBuckets[static_cast<size_t>(b % 7)] = HugeNumber();
    _currentBucket = n;
  }
  return _currentBucket;
}

void GainCollector::Add(HugeNumber gain) {
  int n = GetBucket();
  _gainBuckets[static_cast<size_t>(n % 7)] += gain;
}

HugeNumber GainCollector::GetAverage() {
  int n = GetBucket();
  int count = std::min(7, n);
  if (count == 0) return HugeNumber();
  HugeNumber sum;
  int k = 0;
  for (int slot = 0; slot < count; ++slot) {
    // Through bucket 6 the filling slot lies beyond count; from 7 on it must be skipped, leaving
    // six.
    if (slot == n % 7) continue;
    sum += _gainBuckets[static_cast<size_t>(slot)];
    ++k;
  }
  if (k == 0) return HugeNumber();
  float perSecond = 0.1f / static_cast<float>(k);
  return sum * HugeNumber(static_cast<double>(perSecond));
}

void GainCollector::Reset(HugeNumber baseNominalGain) {
  HugeNumber seeded = HugeNumber(10) * baseNominalGain;
  _gainBuckets.fill(seeded);
  // Slots 0 and 1 now count as complete: 20 × rate × 0.1 / 2 gives the rate back.
  _currentBucket = 2;
  _FirstTime = Now() - 20;
}
