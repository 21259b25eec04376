// A drop shadow (the buttons' bevel) drawn under the graphic of the same object, offset by
// effectDistance canvas units, in effectColor.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace engine {

class Shadow : public Component {
 public:
  Color effectColor{0, 0, 0, 0.5f};
  Vector2 effectDistance{1, -1};
};

}  // namespace engine
