// Keeps the orthographic camera on the same object showing 2 × OthographicWidth units across,
// whatever the screen's shape. A screen of zero width leaves the size as it is.
#pragma once

#include "platform/engine/camera.h"
#include "platform/engine/component.h"

class FixedWithOrtho : public engine::Component {
 public:
  float OthographicWidth = 10;

  void UpdateSize();

 protected:
  void Start() override { UpdateSize(); }

 private:
  engine::Handle<engine::Camera> _cam;
};
