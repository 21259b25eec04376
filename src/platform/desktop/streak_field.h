// The speed streaks of the "SpeedStreaks" shader, worked out on the CPU: a surface's texture
// space is cut into kColumns columns along u; each column carries one streak that repeats
// along v and races towards -v, with a seed of its own setting its length, repeat and speed.
// A streak shows where its brightness passes the material's threshold "_Fade".
//
// The shader and this class share one model (the seeds and phases reach the shader with each
// rectangle, or as uniform tables on a surface that is not flat), so Visible() can hand the
// renderer the thin rectangles where a streak can show, and the renderer draws those instead of
// the whole surface: on a software rasteriser a full-screen effect costs a whole screen of
// fragments, the streaks' rectangles about a fifth of it at the game's strongest setting.
#pragma once

#include <glm/glm.hpp>

#include <array>
#include <vector>

namespace desktop {

class StreakField {
 public:
  static constexpr int kColumns = 48;
  // The part of a column (as a fraction of its width, centred) that a streak lights.
  static constexpr float kCore = 0.4f;

  StreakField();

  // Moves every streak to [seconds] of real time (the global "UnscaledTime").
  void SetTime(double seconds);
  const std::array<float, kColumns>& Seeds() const { return seeds_; }
  const std::array<float, kColumns>& Phases() const { return phases_; }

  struct Piece {
    int column;
    glm::vec4 uv;  // u0, v0, u1, v1
  };
  // Rectangles in texture space, within 0..1, outside which no streak shows at threshold
  // [fade]; empty when nothing shows. A little larger than the lit part, so the shader's own
  // smooth edges are never cut.
  std::vector<Piece> Visible(float fade) const;

  // The shader source of the streak model: the uniforms and
  // `vec4 StreakOf(vec2 uv, float seed, float phase, vec4 color, vec4 color2, float fade)`
  // for a column whose values are known, `vec4 Streak(vec2 uv, vec4 color, vec4 color2,
  // float fade)` looking them up by column (straight rgb and alpha).
  static const char* GlslSource();

 private:
  std::array<float, kColumns> seeds_{};
  std::array<float, kColumns> phases_{};
};

}  // namespace desktop
