/*
 * Steps the speed and applies it to the world and the label together.
 */
#include "printing/speed_button.h"

#include "platform/engine/world.h"

void SpeedButton::OnClick() {
  // 8 becomes 16, but 16 would give 32, above 30, so the cap is set.
  speed = 2 * speed <= 30 ? 2 * speed : 32;
  UpdateSpeed();
}

void SpeedButton::OnSlowDownClick() {
  speed = speed < 2 ? 1 : speed / 2;
  UpdateSpeed();
}

void SpeedButton::UpdateSpeed() {
  GetWorld().SetTimeScale(speed);
  if (Label) Label->text = "Speed X" + std::to_string(speed);
}
