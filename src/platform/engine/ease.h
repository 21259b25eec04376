// Named easing curves: maps of progress t in [0, 1] to eased progress, with Ease(0) = 0 and
// Ease(1) = 1 (back and elastic curves overshoot in between). The standard Penner set.
#pragma once

#include <optional>
#include <string_view>

namespace engine {

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

// The eased value of [t]; t is clamped to [0, 1].
float Evaluate(Ease ease, float t);

// The curve called [name]: "OutQuad", "outQuad", "out-quad", "Ease Out Quad", "easeOutQuad"
// all name the same one (case, spaces, dashes and a leading "ease" are ignored).
std::optional<Ease> EaseFromName(std::string_view name);
std::string_view EaseName(Ease ease);

}  // namespace engine
