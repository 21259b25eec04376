// A tappable area of a scene: a short press on it opens the upgrades popup for its group of
// upgrades, and its ready indicator is lit while one of them can be bought.
//
// The area keeps no manager. Every frame the scene hands it the manager it belongs to, whose
// prices, balance, blocking requirements and tutorial state decide the indicator; presses and
// releases come from the input, and they and the game's argument-free names (scripts) ask the
// running manager.
#pragma once

#include "economy/alternative_upgrade_display.h"
#include "economy/requirement.h"
#include "platform/engine/math.h"

#include <optional>
#include <string>
#include <vector>

class IdleManagerBase;
class IdleSceneSave;

class UpgradableArea {
 public:
  std::vector<int> upgrades;
  std::vector<AlternativeUpgradeDisplay> alternativeUpgradeDisplays;
  // Whether the ready indicator is shown (the drawing layer shows or hides its object).
  bool ReadyIndicator = false;
  std::string Title;
  bool _isDown = false;
  engine::Vector2 fingerPos;
  std::vector<Requirement> requirementsToAppear;
  // Identifies the area for tutorial steps that target it (empty: none can).
  std::string TutorialTarget;

  virtual ~UpgradableArea() = default;

  // A press at [screenPos] (pixels).
  virtual void OnPressed(engine::Vector2 screenPos);
  // The release at [screenPos]; [dotsPerInch] of the screen decides what counts as a tap.
  virtual void OnReleased(engine::Vector2 screenPos, float dotsPerInch);
  // Lights the indicator when an upgrade of the area can be bought now in [manager]'s current
  // scene (once it is initialised); the scene calls it every frame.
  virtual void UpdateReadyIndicator(IdleManagerBase& manager);
  // The same for the running manager (nothing without one).
  void UpdateReadyIndicator();

 protected:
  // During a tutorial ([tutorialRunning]) only the area its step targets is ready; then every
  // requirement must be met in [sceneSave].
  virtual bool IsReadyToAppear(bool tutorialRunning, const IdleSceneSave* sceneSave) const;
  bool IsReadyToAppear() const;
  // True while a tutorial runs whose current step targets this area (by TutorialTarget).
  bool IsTutorialTarget(bool tutorialRunning) const;
  bool IsTutorialTarget() const;
};
