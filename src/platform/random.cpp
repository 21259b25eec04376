// xoshiro256** seeded through splitmix64: fast, small, and the same sequence everywhere, which
// the standard distributions do not promise.
#include "platform/random.h"

#include <random>

namespace platform {
namespace {

// Advances x in place, so each call on the same variable moves to the next word of the sequence.
uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

// k must lie in 1..63, since shifting a 64-bit value by 64 is undefined; the callers here pass 7
// and 45.
uint64_t Rotl(uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}

template <class T>
T Lerp(T a, T b, T t) {
  return a + (b - a) * t;
}

}  // namespace

Random::Random(uint64_t seed) {
  Random::Reseed(seed);
}

void Random::Reseed(uint64_t seed) {
  // The by-value seed doubles as the running counter. Mixing is one-to-one and the four counters
  // differ, so at most one word is zero; an all-zero state would make the generator return zero
  // forever.
  for (uint64_t& s : state_) s = SplitMix(seed);
}

uint64_t Random::NextUInt64() {
  const uint64_t result = Rotl(state_[1] * 5, 7) * 9;
  // Taken before the xors below change state_[1]; those steps feed each other, so reordering them
  // gives another sequence.
  const uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = Rotl(state_[3], 45);
  return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widened before subtracting, because a span such as INT_MIN to INT_MAX does not fit an int.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  // Rejecting the top partial block keeps every value equally likely.
  const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t x;
  // With span 10 the limit ends in ...610, a multiple of 10, and the few draws from there up are
  // thrown away. A call may therefore consume more than one raw value.
  do x = NextUInt64();
  while (x >= limit);
  return static_cast<int>(minInclusive + static_cast<int64_t>(x % span));
}

float Random::Value() {
  // The top 24 bits fit a float exactly; dividing by 2^24 - 1 makes 1 reachable.
  return static_cast<float>(NextUInt64() >> 40) / static_cast<float>((1u << 24) - 1);
}

double Random::NextDouble() {
  // The largest result is (2^53 - 1) / 2^53, just under 1.
  return static_cast<double>(NextUInt64() >> 11) * 0x1.0p-53;
}

float Random::Range(float minInclusive, float maxInclusive) {
  return Lerp(minInclusive, maxInclusive, Value());
}

double Random::Range(double minInclusive, double maxInclusive) {
  double t = static_cast<double>(NextUInt64() >> 11) / static_cast<double>((1ull << 53) - 1);
  return Lerp(minInclusive, maxInclusive, t);
}

std::shared_ptr<Random> Random::MakeDefault() {
  std::random_device entropy;
  uint64_t seed = (static_cast<uint64_t>(entropy()) << 32) ^ entropy();
  return std::make_shared<Random>(seed);
}

int ScriptedRandom::Range(int minInclusive, int maxExclusive) {
  if (ints_.empty()) return Random::Range(minInclusive, maxExclusive);
  int v = ints_.front();
  ints_.pop_front();
  return v;
}

float ScriptedRandom::Range(float minInclusive, float maxInclusive) {
  // The base version calls the virtual Value(), which finds reals_ empty too and so reaches the
  // generator.
  if (reals_.empty()) return Random::Range(minInclusive, maxInclusive);
  double t = reals_.front();
  reals_.pop_front();
  return Lerp(minInclusive, maxInclusive, static_cast<float>(t));
}

double ScriptedRandom::Range(double minInclusive, double maxInclusive) {
  if (reals_.empty()) return Random::Range(minInclusive, maxInclusive);
  double t = reals_.front();
  reals_.pop_front();
  return Lerp(minInclusive, maxInclusive, t);
}

double ScriptedRandom::NextDouble() {
  // Range pops one fraction and, over 0 to 1, returns it unchanged.
  return reals_.empty() ? Random::NextDouble() : Range(0.0, 1.0);
}
float ScriptedRandom::Value() {
  return reals_.empty() ? Random::Value() : Range(0.0f, 1.0f);
}

}  // namespace platform
