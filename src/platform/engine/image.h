// A picture: a sprite (a named asset the renderer resolves) tinted by the colour. Filled images
// show only the part given by fillAmount (0..1), e.g. gauges and radial timers.
#pragma once

#include <string>

#include "platform/engine/graphic.h"

namespace engine {

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image : public Graphic {
 public:
  std::string sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  float fillAmount = 1;
  bool preserveAspect = false;
};

}  // namespace engine
