// Runs the tutorials and, outside them, the light hints of the pointing hand.
//
// A tutorial runs while the save's CurrentTutorial >= 0; its step index is the save's
// CurrentTutorialStep. After every frame's updates the manager shows the step the save names
// (once per change: analytics "tuto_step_done", the bubble, the script event, the HUD parts
// hidden during tutorials) and points the hand at the step's target. A step advances by a tap on
// the bubble (dialog steps), the press of its target button, the purchase of its target upgrade
// or a tap on its target area, at most once per shown step, whichever comes first.
//
// Decisions of this implementation:
//  - The tutorials live here (`Tutorials`), not on the game manager: their steps point at HUD
//    and scene objects, which the economy below does not know.
//  - Indices that the live tutorials lack never index out of range: PlayTutorial refuses them,
//    a running tutorial whose index vanished ends without being recorded as passed (with a
//    warning), and a step index past the end finishes the tutorial as the last advance would.
//  - A step whose upgrade target is outside the upgrade list counts as a dialog step.
//
// Single instance (Instance(), and the economy's TutorialPort while it lives). Main thread.
#pragma once

#include "economy/game_ports.h"
#include "platform/engine/component.h"
#include "platform/engine/scene_object.h"
#include "services/tuto_bubble.h"
#include "services/tutorial_hand.h"
#include "services/tutorial_step.h"

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

class UpgradableArea;

class TutorialManager : public engine::Component, public TutorialPort {
 public:
  // A hint candidate: a HUD purchase button or a scene area (pointed at through the object
  // named by its tutorial name).
  struct UpgradeRoot {
    engine::Handle<engine::SceneObject> button;
    std::weak_ptr<UpgradableArea> area;
  };

  engine::Handle<::TutorialHand> TutorialHand;
  engine::Handle<engine::SceneObject> target;  // not read
  int MaxLevelTuto = 20;                       // not read
  float TimeWithoutInteractionTrigger = 3;     // not read
  float _timeSinceLastInteraction = FLT_MAX;   // not read
  float HandTapFrequency = 0;
  engine::Handle<engine::SceneObject> WorldButtonPos;
  engine::Handle<engine::SceneObject> PopUpMultiScene;
  engine::Handle<engine::SceneObject> LevelUpButton;
  engine::Handle<engine::SceneObject> CircleBonus;
  engine::Handle<engine::SceneObject> PopUpUpgrades;
  std::vector<UpgradeRoot> upgradesRoots;
  std::vector<engine::Handle<engine::SceneObject>> DisabledOnTutorial;
  std::shared_ptr<TutorialStep> CurrentTutorialStep;
  engine::Handle<TutoBubble> TutorialBubble;
  bool HasCustomTarget = false;

  std::vector<std::shared_ptr<TutorialDialog>> Tutorials;

  TutorialManager();
  ~TutorialManager() override;

  // A manager with its own canvas "Tutorial" (drawn above the HUD) holding the bubble and the
  // hand ("Tutorial/TutoBubble", "Tutorial/TutorialHand").
  static TutorialManager* Create(engine::World& world);

  static TutorialManager* Instance() { return _instance; }
  // A step is on screen.
  static bool InTutorial() { return _instance != nullptr && _instance->CurrentTutorialStep; }
  // The game manager has finished initialising and the save names a tutorial.
  static bool TutorialStarted();

  bool PlayTutorial(int tutorialIndex, int step);
  void NextTutoStep() override;
  void ShowTutorialStep(const std::shared_ptr<TutorialStep>& step);
  void GetAllUpgradables();
  void SetCustomTarget(engine::SceneObject* target, bool worldSpace);

  // TutorialPort.
  void OnUpgrade(int upgradeIdx) override;
  void OnSceneSet() override { GetAllUpgradables(); }
  void OnAreaTapped(const std::string& areaName) override;
  bool IsAreaTargeted(const std::string& areaName) const override;
  bool IsStepOnScreen() const override { return CurrentTutorialStep != nullptr; }
  // For the interface's gating: the step on screen's targets (none while no step is shown) and
  // the running tutorial's index (-1 before the manager has initialised or when none runs).
  engine::SceneObject* CurrentTargetObject() const override;
  engine::SceneObject* CurrentButtonTarget() const override;
  int CurrentTargetUpgrade() const override;
  int CurrentTutorialIndex() const override;

  std::string_view TypeName() const override { return "TutorialManager"; }

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  void UpdateHint();
  void UpdateTutorial();
  // Ends the running tutorial; [passed] records it in TutoPassed.
  void EndTutorial(bool passed);
  // Points the hand at [o], in world space unless it is a HUD element.
  void PointAt(engine::SceneObject* o);
  void HideHand();
  void ShowOnlyButtonTarget(const TutorialStep& step);

  static TutorialManager* _instance;
  // Counts shown steps (and started tutorials): an advance belongs to the stage it was made in.
  uint64_t stage_ = 1;
  uint64_t advancedStage_ = 0;
};
