/*
 * Derives the camera's orthographicSize, half the visible height, from the screen's shape: 1080 ×
 * 1920 with a width of 10 gives 17.78.
 */
#include "ui/fixed_with_ortho.h"

#include "platform/engine/scene_object.h"
#include "platform/engine/world.h"

void FixedWithOrtho::UpdateSize() {
  if (!_cam) _cam = Owner().GetComponent<engine::Camera>();
  engine::Camera* cam = _cam.Get();
  const engine::Screen& screen = GetWorld().GetScreen();
  if (cam == nullptr || screen.width <= 0) return;
  cam->orthographicSize =
      static_cast<float>(screen.height) / static_cast<float>(screen.width) * OthographicWidth;
}
