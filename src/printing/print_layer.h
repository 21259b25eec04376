// One layer of a printable model: the root of its geometry, the arm and nozzle angles while it
// prints, its row spacing and slice height (before the thickness upgrade), its lowest start
// height, and the obstacles the nozzle lifts over. Plain data read by the print controller.
#pragma once

#include "platform/engine/object.h"
#include "platform/engine/scene_object.h"

#include <vector>

struct PrintLayer {
  engine::Handle<engine::SceneObject> root;
  bool hollow = false;  // model data only; printing does not read it
  float ArmAngle = 0;
  float ArmAngleOverZ = 0;
  float HeadAngle = 0;
  float HeadAngleOverX = 0;
  float HeadAngleOverZ = 0;
  float printStride = 0.3f;
  float printHeight = 0.3f;
  float StartY = -4;
  std::vector<engine::Handle<engine::SceneObject>> Avoid;  // may hold empty entries
};
