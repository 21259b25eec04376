// The data of the tutorials: a tutorial (TutorialDialog) is a list of steps; a step is a bubble
// text with a portrait that either waits for a tap (a dialog step) or points the hand at what to
// do next: an upgrade to buy, a HUD button to press, or a scene object to tap.
//
// Targets are scene objects held by handle (a destroyed one reads as none): the button target is
// the object of a HUD button, the area target the object of a tappable scene area, whose name is
// the area's tutorial name. A step whose upgrade target is not in the live upgrade list can never
// be bought, so it counts as a dialog step (tapped through) rather than locking the player in.
#pragma once

#include "economy/picture.h"
#include "platform/engine/object.h"
#include "platform/engine/scene_object.h"

#include <memory>
#include <string>
#include <vector>

class TutorialStep {
 public:
  Picture Portrait;
  // Each two-character sequence backslash-n shows as a line break.
  std::string Text;
  int UpgradeTarget = -1;
  engine::Handle<engine::SceneObject> ButtonTarget;
  engine::Handle<engine::SceneObject> AreaTarget;
  // Path of the object to tap, looked up when AreaTarget is not set.
  std::string UpgradableAreaPath;
  bool CloseUpgradePopup = false;
  // Vertical position of the bubble; 0 keeps the bubble's default position.
  float AnchorY = 0;

  // AreaTarget when set, else the object at UpgradableAreaPath (when not empty), else null.
  engine::SceneObject* TargetObject() const;
  // The upgrade target when it names an upgrade of the live list, else -1.
  int ValidUpgradeTarget() const;
  // No (valid) upgrade target, no button target and no target object.
  bool IsDialog() const;
  // [Text] with each backslash-n turned into a line break.
  std::string DisplayText() const;
};

class TutorialDialog {
 public:
  std::vector<std::shared_ptr<TutorialStep>> Steps;
};
