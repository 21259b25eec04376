// A text label drawn in the element's rectangle with the colour. Font size is in canvas units.
#pragma once

#include <string>

#include "platform/engine/graphic.h"

namespace engine {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

class Text : public Graphic {
 public:
  std::string text;
  int fontSize = 40;
  std::string font;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool bestFit = false;
};

}  // namespace engine
