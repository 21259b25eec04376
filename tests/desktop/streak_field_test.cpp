// The speed streaks' rectangles: the renderer draws only inside them, so every point a streak
// lights must lie inside one, at any threshold and time, and they must stay a small part of
// the surface (or the saving is gone).
#include "platform/desktop/streak_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

float Smooth(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// The streak program's alpha at (u, v), as the shader computes it.
float Alpha(const desktop::StreakField& field, float u, float v, float fade) {
  const float cell = u * desktop::StreakField::kColumns;
  const int column = std::clamp(static_cast<int>(std::floor(cell)), 0, 47);
  const float seed = field.Seeds()[column], phase = field.Phases()[column];
  const float x = v * (1 + seed * 2) + phase, run = x - std::floor(x);
  const float streak = seed * Smooth(0, 0.6f, run) * (1 - Smooth(0.6f, 1, run));
  const float thin = 1 - Smooth(0.06f, 0.2f, std::abs(cell - std::floor(cell) - 0.5f));
  return Smooth(fade, fade + 0.15f, streak) * thin * 0.45f;
}

}  // namespace

TEST(StreakField, EveryLitPointLiesInARectangleAndTheRectanglesStaySmall) {
  desktop::StreakField field;
  for (double time : {0.0, 3.7, 1234.5}) {
    field.SetTime(time);
    for (float fade : {0.2f, 0.5f, 0.9f}) {
      const auto pieces = field.Visible(fade);
      double area = 0;
      for (const auto& p : pieces) {
        EXPECT_GE(p.uv.x, 0);
        EXPECT_LE(p.uv.z, 1);
        EXPECT_GE(p.uv.y, 0);
        EXPECT_LE(p.uv.w, 1);
        area += (p.uv.z - p.uv.x) * (p.uv.w - p.uv.y);
      }
      int lit = 0;
      for (int i = 0; i < 960; ++i)
        for (int j = 0; j < 400; ++j) {
          const float u = (i + 0.5f) / 960, v = (j + 0.5f) / 400;
          if (Alpha(field, u, v, fade) <= 0.001f) continue;
          ++lit;
          const bool inside = std::any_of(pieces.begin(), pieces.end(), [&](const auto& p) {
            return u >= p.uv.x && u <= p.uv.z && v >= p.uv.y && v <= p.uv.w;
          });
          ASSERT_TRUE(inside) << "lit at " << u << ", " << v << " fade " << fade << " time "
                              << time;
        }
      EXPECT_GT(lit, 0) << "fade " << fade;
      EXPECT_LT(area, 0.3) << "fade " << fade;
    }
    EXPECT_TRUE(field.Visible(1.0f).empty()) << "a threshold of 1 hides every streak";
  }
}
