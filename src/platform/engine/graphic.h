// A UI element that draws something over its RectTransform: the base of images and texts.
// It has a colour (its alpha fades it) and says whether it catches pointer presses; only
// graphics with raycastTarget set take part in the UI raycast.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace engine {

class RectTransform;

class Graphic : public Component {
 public:
  engine::Color color = engine::Color::White();
  bool raycastTarget = true;

  // The RectTransform of the same object, or null.
  RectTransform* GetRectTransform() const;
  void SetAlpha(float a) { color.a = a; }
};

}  // namespace engine
