// The root of a UI tree drawn over the 3D scene, and the scaler that sizes it to the screen.
//
// Units: UI elements are laid out in canvas units; one canvas unit is ScaleFactor() screen
// pixels. With a CanvasScaler on the same object, the factor blends the width ratio and the
// height ratio of the screen to the reference resolution (1080×1920 by default)
// logarithmically by matchWidthOrHeight (0: match width, 1: match height), so a layout made
// for the reference screen keeps its proportions on any phone. Without one the factor is 1.
// Canvases are drawn and hit in sortingOrder (higher on top), then in scene order.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace engine {

class Canvas : public Component {
 public:
  int sortingOrder = 0;

  // Screen pixels per canvas unit.
  float ScaleFactor() const;
  // The canvas's rectangle in canvas units: (0, 0) to the screen size / ScaleFactor().
  Rect CanvasRect() const;
};

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class CanvasScaler : public Component {
 public:
  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  Vector2 referenceResolution{1080, 1920};
  float matchWidthOrHeight = 0;  // 0..1
  float scaleFactor = 1;         // for ConstantPixelSize

  // The factor for a screen of [screenSize] pixels.
  float ComputeScaleFactor(Vector2 screenSize) const;
};

}  // namespace engine
