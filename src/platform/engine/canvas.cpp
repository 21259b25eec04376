#include "platform/engine/canvas.h"

#include <cmath>

#include "platform/engine/world.h"

namespace engine {

float CanvasScaler::ComputeScaleFactor(Vector2 screen) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
    return 1;
  // Blending the logarithms keeps the factor between the two ratios in a way that treats a
  // doubling of width and of height alike.
  float logW = std::log2(screen.x / referenceResolution.x);
  float logH = std::log2(screen.y / referenceResolution.y);
  float m = matchWidthOrHeight < 0 ? 0 : (matchWidthOrHeight > 1 ? 1 : matchWidthOrHeight);
  return std::pow(2.0f, logW + (logH - logW) * m);
}

float Canvas::ScaleFactor() const {
  const Screen& s = GetWorld().GetScreen();
  if (auto* scaler = GetComponent<CanvasScaler>(); scaler && scaler->IsActiveAndEnabled())
    return scaler->ComputeScaleFactor(s.Size());
  return 1;
}

Rect Canvas::CanvasRect() const {
  float f = ScaleFactor();
  Vector2 size = GetWorld().GetScreen().Size() / f;
  return Rect(0, 0, size.x, size.y);
}

}  // namespace engine
