/*
 * Adds each frame's real-time step to currentRot and sets that as the local z angle.
 */
#include "printing/japanese_sun.h"

#include "platform/engine/world.h"

#include <cmath>

void JapaneseSun::Update() {
  float step = RotatingSpeed * static_cast<float>(GetWorld().Time().unscaledDeltaTime);
  currentRot += std::fmod(step, 360.0f);
  GetTransform().SetLocalEulerAngles({0, 0, currentRot});
}
