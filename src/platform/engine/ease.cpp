/*
 * Turns a curve and a progress value into eased progress, and converts curves to and from names.
 * Most curves are written once as an "in" shape; the "out" form mirrors it and the in-out form
 * joins two half-size copies. Evaluate() settles the end points before any formula runs, so the
 * shapes see progress strictly between 0 and 1. Name lookup compares normalised keys, and the name
 * table's positions double as enum values.
 */
#include "platform/engine/ease.h"

#include <array>
#include <cctype>
#include <cmath>
#include <numbers>
#include <string>

namespace engine {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;

// Four arcs of the same parabola, each shifted to its own centre and lifted so that neighbours
// meet. For t = 0.5 the second arc applies: t becomes about -0.0455, the square term gives
// 0.015625, and the result is 0.765625.
float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// In-out curves are the in curve on the first half and its mirror on the second.
template <class F>
float InOut(F in, float t) {
  // With a quadratic at t = 0.75, in(0.5) is 0.25, so the result is 1 - 0.125 = 0.875. Both halves
  // meet at 0.5.
  return t < 0.5f ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2;
}

// The order must match the Ease enum, because indices are cast to and from it.
constexpr std::array<std::string_view, 31> kNames = {
    "Linear",    "InSine",     "OutSine",    "InOutSine", "InQuad",    "OutQuad",    "InOutQuad",
    "InCubic",   "OutCubic",   "InOutCubic", "InQuart",   "OutQuart",  "InOutQuart", "InQuint",
    "OutQuint",  "InOutQuint", "InExpo",     "OutExpo",   "InOutExpo", "InCirc",     "OutCirc",
    "InOutCirc", "InBack",     "OutBack",    "InOutBack", "InElastic", "OutElastic", "InOutElastic",
    "InBounce",  "OutBounce",  "InOutBounce"};

std::string Key(std::string_view name) {
  std::string k;
  for (char c : name)
    if (std::isalnum(static_cast<unsigned char>(c)))
      k += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The length test keeps a bare "ease" from becoming an empty key.
  if (k.size() > 4 && k.compare(0, 4, "ease") == 0) k.erase(0, 4);
  return k;
}
}  // namespace

float Evaluate(Ease ease, float t) {
  // Written as a negation so that NaN also gives 0.
  if (!(t > 0)) return 0;
  if (t >= 1) return 1;
  // The eases the game uses most, before the general table.
  if (ease == Ease::Linear) return t;
  if (ease == Ease::InOutQuad) return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
  // Integer powers by multiplication: std::pow would dominate a tween's step.
  auto powIn = [](int p) {
    return [p](float x) {
      float r = x;
      for (int i = 1; i < p; ++i) r *= x;
      return r;
    };
  };
  auto sineIn = [](float x) { return 1 - std::cos(x * kPi / 2); };
  // The formula alone would give 2^-10 at 0, hence the explicit zero.
  auto expoIn = [](float x) { return x <= 0 ? 0.0f : std::pow(2.0f, 10 * x - 10); };
  auto circIn = [](float x) { return 1 - std::sqrt(std::max(0.0f, 1 - x * x)); };
  // Dips below zero first: at x = 0.5 it gives about -0.088.
  auto backIn = [](float x) { return (kBack + 1) * x * x * x - kBack * x * x; };
  auto elasticIn = [](float x) {
    if (x <= 0) return 0.0f;
    if (x >= 1) return 1.0f;
    return -std::pow(2.0f, 10 * x - 10) * std::sin((10 * x - 10.75f) * (2 * kPi / 3));
  };
  auto bounceIn = [](float x) { return 1 - OutBounce(1 - x); };
  // Flips the curve in both directions: a cubic at t = 0.5 gives 1 - 0.125 = 0.875.
  auto out = [t](auto in) { return 1 - in(1 - t); };
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return sineIn(t);
    case Ease::OutSine:
      return out(sineIn);
    case Ease::InOutSine:
      return InOut(sineIn, t);
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2 - t);
    case Ease::InOutQuad:
      return InOut(powIn(2), t);
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      return out(powIn(3));
    case Ease::InOutCubic:
      return InOut(powIn(3), t);
    case Ease::InQuart:
      return powIn(4)(t);
    case Ease::OutQuart:
      return out(powIn(4));
    case Ease::InOutQuart:
      return InOut(powIn(4), t);
    case Ease::InQuint:
      return powIn(5)(t);
    case Ease::OutQuint:
      return out(powIn(5));
    case Ease::InOutQuint:
      return InOut(powIn(5), t);
    case Ease::InExpo:
      return expoIn(t);
    case Ease::OutExpo:
      return out(expoIn);
    case Ease::InOutExpo:
      return InOut(expoIn, t);
    case Ease::InCirc:
      return circIn(t);
    case Ease::OutCirc:
      return out(circIn);
    case Ease::InOutCirc:
      return InOut(circIn, t);
    case Ease::InBack:
      return backIn(t);
    case Ease::OutBack:
      return out(backIn);
    case Ease::InOutBack: {
      // InOut() halves the curve and so its dip; the larger constant, about 2.595, makes up for
      // that, giving roughly -0.1 at t = 0.25.
      constexpr float c = kBack * 1.525f;
      auto in = [](float x) { return x * x * ((c + 1) * x - c); };
      return InOut(in, t);
    }
    case Ease::InElastic:
      return elasticIn(t);
    case Ease::OutElastic:
      return out(elasticIn);
    case Ease::InOutElastic:
      return InOut(elasticIn, t);
    case Ease::InBounce:
      return bounceIn(t);
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::InOutBounce:
      return InOut(bounceIn, t);
  }
  // Reached only by a value outside the enum, which is treated as linear.
  return t;
}

std::optional<Ease> EaseFromName(std::string_view name) {
  std::string key = Key(name);
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (Key(kNames[i]) == key) return static_cast<Ease>(i);
  return std::nullopt;
}

std::string_view EaseName(Ease ease) {
  auto i = static_cast<std::size_t>(ease);
  return i < kNames.size() ? kNames[i] : "Linear";
}

}  // namespace engine
