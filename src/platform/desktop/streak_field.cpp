#include "platform/desktop/streak_field.h"

#include <algorithm>
#include <cmath>

namespace desktop {

namespace {

// The shader below spells the column count and the core's half width (0.2) out.
static_assert(StreakField::kColumns == 48 && StreakField::kCore == 0.4f);

const char* kStreakGlsl = R"(
uniform float uStreakSeed[48];
uniform float uStreakPhase[48];
// The streak at [uv] of the column whose [seed] and [phase] are given.
vec4 StreakOf(vec2 uv, float seed, float phase, vec4 color, vec4 color2, float fade) {
  float run = fract(uv.y * (1.0 + seed * 2.0) + phase);
  float streak = seed * smoothstep(0.0, 0.6, run) * (1.0 - smoothstep(0.6, 1.0, run));
  float thin = 1.0 - smoothstep(0.06, 0.2, abs(fract(uv.x * 48.0) - 0.5));
  float a = smoothstep(fade, fade + 0.15, streak) * thin * 0.45 * color.a;
  return vec4(mix(color.rgb, color2.rgb, run), a);
}
vec4 Streak(vec2 uv, vec4 color, vec4 color2, float fade) {
  int column = clamp(int(floor(uv.x * 48.0)), 0, 47);
  return StreakOf(uv, uStreakSeed[column], uStreakPhase[column], color, color2, fade);
}
)";

// How far past the exact edges a rectangle reaches, in run and in column widths: float
// rounding on the GPU must never put a lit fragment outside it.
constexpr double kRunMargin = 0.01;
constexpr float kColumnMargin = 0.01f;

double Fract(double x) {
  return x - std::floor(x);
}

// x in 0..1 with smoothstep(0, 1, x) == y.
double InverseSmoothstep(double y) {
  y = std::clamp(y, 0.0, 1.0);
  return 0.5 - std::sin(std::asin(1.0 - 2.0 * y) / 3.0);
}

double RepeatOf(float seed) {
  return 1.0 + seed * 2.0;
}

}  // namespace

StreakField::StreakField() {
  for (int c = 0; c < kColumns; ++c) {
    // A fixed hash per column: the streaks look random but never flicker between frames.
    seeds_[c] = static_cast<float>(Fract(std::sin(c * 12.9898) * 43758.5453));
  }
  SetTime(0);
}

void StreakField::SetTime(double seconds) {
  for (int c = 0; c < kColumns; ++c) {
    const double speed = 1.5 + seeds_[c] * 2.5;
    phases_[c] = static_cast<float>(Fract(seeds_[c] - seconds * speed));
  }
}

std::vector<StreakField::Piece> StreakField::Visible(float fade) const {
  std::vector<Piece> out;
  for (int c = 0; c < kColumns; ++c) {
    const double seed = seeds_[c];
    if (seed <= 0) continue;
    // The streak's brightness over its run rises to 1 at 0.6 and falls back by 1; it passes
    // the threshold where that profile passes fade / seed.
    const double q = fade / seed;
    if (q >= 1) continue;
    double r0 = 0, r1 = 1;
    if (q > 0) {
      r0 = 0.6 * InverseSmoothstep(q) - kRunMargin;
      r1 = 0.6 + 0.4 * InverseSmoothstep(1 - q) + kRunMargin;
    }
    const float u0 = (c + 0.5f - kCore / 2 - kColumnMargin) / kColumns;
    const float u1 = (c + 0.5f + kCore / 2 + kColumnMargin) / kColumns;
    // run = fract(v * repeat + phase): the lit runs are the v where v * repeat + phase lies
    // in (n + r0, n + r1) for some whole n.
    const double repeat = RepeatOf(seeds_[c]), phase = phases_[c];
    for (double n = std::floor(phase - r1); n <= std::ceil(repeat + phase - r0); n += 1) {
      const double v0 = std::max(0.0, (n + r0 - phase) / repeat);
      const double v1 = std::min(1.0, (n + r1 - phase) / repeat);
      if (v1 > v0) out.push_back({c, {u0, static_cast<float>(v0), u1, static_cast<float>(v1)}});
    }
  }
  return out;
}

const char* StreakField::GlslSource() {
  return kStreakGlsl;
}

}  // namespace desktop
