/*
 * Builds a hidden full-screen panel once, then shows, fills or hides it after each frame's updates
 * according to the video's state.
 */
#include "ui/house_video_overlay.h"

#include "platform/engine/canvas.h"
#include "platform/engine/world.h"
#include "ui/ui_builder.h"

#include <cmath>

HouseVideoOverlay* HouseVideoOverlay::Create(engine::World& world,
                                             std::shared_ptr<platform::RewardedVideo> video) {
  auto desktop = std::dynamic_pointer_cast<platform::DesktopRewardedVideo>(video);
  if (!desktop) return nullptr;
  engine::SceneObject* root = world.CreateObject("HouseVideo");
  root->AddComponent<engine::Canvas>()->sortingOrder = 100;
  root->AddComponent<engine::CanvasScaler>();
  auto* overlay = root->AddComponent<HouseVideoOverlay>();
  // The overlay shares ownership of the video, so Refresh can read it for as long as the overlay
  // lives.
  overlay->video_ = desktop;
  engine::SceneObject* panel = UiBuilder::Stretched(*root, "Panel");
  overlay->Panel = panel;
  // Opaque and catching every press: nothing behind a playing video can be touched.
  UiBuilder::AddImage(*panel, "house_video", engine::Color(0.05f, 0.05f, 0.1f, 1), true);
  overlay->PlacementText = UiBuilder::Label(*panel, "Placement", "", {0, 400}, {900, 100}, 48);
  overlay->Countdown = UiBuilder::Label(*panel, "Countdown", "", {0, 0}, {600, 300}, 160);
  overlay->SkipButton = MakeButton<CustomButton>(*panel, "SkipButton", "Skip", {0, -600});
  // The button's listener holds the video weakly: a press does nothing once the video is gone.
  std::weak_ptr<platform::DesktopRewardedVideo> weak = desktop;
  overlay->SkipButton->OnButtonClicked.AddListener([weak] {
    if (auto v = weak.lock()) v->Skip();
  });
  // The panel is switched off, not the root: the component sits on the root and must go on
  // updating to notice a video starting.
  panel->SetActive(false);
  return overlay;
}

std::string HouseVideoOverlay::CountdownText(double seconds) {
  // 4.2 seconds left shows 5, and a time already past, such as -0.3, shows 0.
  return std::to_string(static_cast<int64_t>(std::ceil(std::max(0.0, seconds))));
}

void HouseVideoOverlay::Refresh() {
  const bool playing = video_ && video_->Playing();
  if (Panel->ActiveSelf() != playing) Panel->SetActive(playing);
  if (!playing) return;
  Countdown->text = CountdownText(video_->RemainingSeconds());
  PlacementText->text = video_->PlayingPlacement();
}
