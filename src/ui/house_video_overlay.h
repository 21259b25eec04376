// What the desktop shows while its stand-in rewarded video plays: a full-screen panel over
// everything with the seconds left and a skip button. It reads the desktop video every frame
// (the countdown runs on the platform clock in real time) and is hidden whenever no video plays.
// Skipping ends the video as skipped, so the game pays nothing and says why.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/text.h"
#include "platform/rewarded_video.h"
#include "ui/custom_button.h"

#include <memory>

namespace engine {
class World;
}

class HouseVideoOverlay : public engine::Component {
 public:
  engine::Handle<engine::SceneObject> Panel;
  engine::Handle<engine::Text> Countdown;
  engine::Handle<engine::Text> PlacementText;
  engine::Handle<CustomButton> SkipButton;

  // The overlay on its own canvas drawn above the HUD, watching [video], or null when [video]
  // is not the desktop stand-in (a phone's SDK draws its own ad).
  static HouseVideoOverlay* Create(engine::World& world,
                                   std::shared_ptr<platform::RewardedVideo> video);

  // The countdown text for [seconds] left: whole seconds, rounded up.
  static std::string CountdownText(double seconds);

  std::shared_ptr<engine::Component> Clone() const override { return nullptr; }

 protected:
  void LateUpdate() override { Refresh(); }

 private:
  void Refresh();
  std::shared_ptr<platform::DesktopRewardedVideo> video_;
};
