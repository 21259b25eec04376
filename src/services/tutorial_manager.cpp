/*
 * Drives tutorials from the save, whose CurrentTutorial and CurrentTutorialStep say where the
 * player is. LateUpdate compares that position with the step on display and shows the new one when
 * they differ. Presses, purchases and area taps move the saved numbers through NextTutoStep rather
 * than showing a step themselves, so a loaded save resumes along the same path. stage_ marks each
 * change of step and keeps one step from being advanced twice. With no tutorial running,
 * LateUpdate uses the hand for hints instead.
 */
#include "services/tutorial_manager.h"

#include "economy/idle_hud.h"
#include "economy/idle_manager_base.h"
#include "economy/tracking_port.h"
#include "economy/upgradable_area.h"
#include "platform/engine/canvas.h"
#include "platform/engine/event_trigger.h"
#include "platform/engine/log.h"
#include "platform/engine/rect_transform.h"
#include "platform/engine/world.h"
#include "services/binding.h"

TutorialManager* TutorialManager::_instance = nullptr;

namespace {

// Null without a game manager or when the manager has no save, so callers test the result before
// using it.
IdleGameSaveBase* Save() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  return manager != nullptr ? manager->GetSave() : nullptr;
}

bool IsHudElement(const engine::SceneObject& o) {
  auto* rect = o.GetComponent<engine::RectTransform>();
  return rect != nullptr && rect->GetCanvas() != nullptr;
}

bool Shown(const engine::Handle<engine::SceneObject>& o) {
  return o && o->ActiveInHierarchy();
}

// A purchase button that takes presses: shown, with its trigger enabled.
bool IsClickable(const engine::SceneObject& button) {
  auto* trigger = button.GetComponent<engine::EventTrigger>();
  return button.ActiveInHierarchy() && trigger != nullptr && trigger->Enabled();
}

}  // namespace

TutorialManager::TutorialManager() {
  RegisterServiceTypes();
  _instance = this;
  TutorialPort::SetInstance(this);
}

TutorialManager::~TutorialManager() {
  TutorialPort::Clear(this);
  // Just the registered instance clears the pointer; destroying an older manager must not
  // unregister a newer one.
  if (_instance == this) _instance = nullptr;
}

TutorialManager* TutorialManager::Create(engine::World& world) {
  engine::SceneObject* root = world.CreateObject("Tutorial");
  root->AddComponent<engine::Canvas>()->sortingOrder = 100;
  root->AddComponent<engine::CanvasScaler>();
  root->AddComponent<engine::RectTransform>()->Stretch();
  auto* manager = root->AddComponent<TutorialManager>();
  manager->TutorialBubble = TutoBubble::Create(*root);
  engine::SceneObject* hand = world.CreateObject("TutorialHand", root);
  auto* rect = hand->AddComponent<engine::RectTransform>();
  rect->sizeDelta = {140, 140};
  // The hand is placed by its pivot, so the tip touches the target and the picture hangs below.
  // RotateHand's flip also turns about the pivot, which keeps the tip in place.
  rect->pivot = {0.5f, 1.0f};  // the finger tip
  auto* image = hand->AddComponent<engine::Image>();
  image->sprite = "hand";
  image->raycastTarget = false;
  hand->AddComponent<engine::Animator>();
  // The member TutorialHand hides the class of the same name inside this class, hence the leading
  // :: here and below.
  manager->TutorialHand = hand->AddComponent<::TutorialHand>();
  return manager;
}

bool TutorialManager::TutorialStarted() {
  const IdleGameSaveBase* save = Save();
  return IdleManagerBase::IsGameInitialized() && save != nullptr && save->CurrentTutorial >= 0;
}

void TutorialManager::Start() {
  // Zero leaves the hand's own tap frequency as it is.
  if (HandTapFrequency != 0)
    if (::TutorialHand* hand = TutorialHand.Get()) hand->TapFrequency = HandTapFrequency;
}

// --- starting and advancing ---

bool TutorialManager::PlayTutorial(int tutorialIndex, int step) {
  // Starting a tutorial just writes its position to the save; LateUpdate brings up the bubble. A
  // missing save, an empty list or a tutorial already passed is refused silently, a bad index or
  // step with a warning. Starting while another tutorial runs replaces it without marking it
  // passed.
  IdleGameSaveBase* save = Save();
  if (save == nullptr || Tutorials.empty() || save->TutoPassed.count(tutorialIndex) > 0)
    return false;
  if (tutorialIndex < 0 || tutorialIndex >= static_cast<int>(Tutorials.size()) ||
      !Tutorials[static_cast<size_t>(tutorialIndex)] || step < 0 ||
      step >= static_cast<int>(Tutorials[static_cast<size_t>(tutorialIndex)]->Steps.size())) {
    engine::Log::Warning("Tutorial {} has no step {}", tutorialIndex, step);
    return false;
  }
  save->CurrentTutorial = tutorialIndex;
  save->CurrentTutorialStep = step;
  // A new stage, so the step started here can be advanced even if the previous stage already was.
  ++stage_;
  if (TutorialHudPort* hud = TutorialHudPort::Instance()) hud->RefreshMultiSceneButton();
  return true;
}

void TutorialManager::NextTutoStep() {
  IdleGameSaveBase* save = Save();
  if (save == nullptr || save->CurrentTutorial < 0) return;
  // One press may reach here twice (a target button that also buys the target upgrade).
  if (advancedStage_ == stage_) return;
  // With stage_ at 7, the first press stores 7 and moves on; a second one before the next step is
  // shown finds 7 again and is dropped. Showing that step raises stage_ to 8 and opens the way
  // again.
  advancedStage_ = stage_;
  // The step on display, not the one the save names; it is null if no step has been shown yet, and
  // then no popup is closed.
  const std::shared_ptr<TutorialStep> leaving = CurrentTutorialStep;
  ++save->CurrentTutorialStep;
  if (leaving && leaving->CloseUpgradePopup)
    if (TutorialHudPort* hud = TutorialHudPort::Instance()) hud->DestroyUpgradesPopup();
  const size_t t = static_cast<size_t>(save->CurrentTutorial);
  if (t >= Tutorials.size() || !Tutorials[t] ||
      save->CurrentTutorialStep >= static_cast<int>(Tutorials[t]->Steps.size())) {
    // A known tutorial that runs out of steps counts as passed. With 3 tutorials, index 2 is
    // recorded, while index 5 ends unrecorded and stays playable should it exist later.
    EndTutorial(t < Tutorials.size());
  }
  // Saves after each advance. EndTutorial does not save by itself, so this covers the end of a
  // tutorial as well.
  if (IdleManagerBase* manager = IdleManagerBase::Instance()) manager->SaveGame();
}

void TutorialManager::EndTutorial(bool passed) {
  IdleGameSaveBase* save = Save();
  if (save == nullptr) return;
  // Has to precede the reset below, or -1 would be recorded instead of the finished tutorial.
  if (passed) save->TutoPassed.insert(save->CurrentTutorial);
  save->CurrentTutorial = -1;
  save->CurrentTutorialStep = -1;
  CurrentTutorialStep = nullptr;
  ++stage_;
  if (TutoBubble* bubble = TutorialBubble.Get()) bubble->Close();
  IdleManagerBase* manager = IdleManagerBase::Instance();
  if (manager != nullptr) manager->OnTutorialStep(qob::ScriptValue(), -1, -1);
  // Gives back what ShowOnlyButtonTarget hid, except elements the game's settings keep off. With
  // UseTimeMultiplierPopUp set, the object tagged "MultiplierPopUp" returns and the one tagged
  // "MultiplierLayout" stays hidden; without a manager it is the other way round.
  for (const auto& o : DisabledOnTutorial) {
    if (!o) continue;
    bool show = true;
    if (o->CompareTag("MultiplierLayout"))
      show = manager == nullptr || !manager->UseTimeMultiplierPopUp;
    if (o->CompareTag("MultiplierPopUp"))
      show = manager != nullptr && manager->UseTimeMultiplierPopUp;
    if (o->CompareTag("LoginButton"))
      show = manager == nullptr || !manager->ShowDailyRewardAfterWelcomeBack;
    o->SetActive(show);
  }
  if (TutorialHudPort* hud = TutorialHudPort::Instance()) hud->RefreshMultiSceneButton();
}

void TutorialManager::OnUpgrade(int upgradeIdx) {
  // The test for a negative index matters: a step without an upgrade target reports a negative
  // number too, and -1 would match it.
  if (CurrentTutorialStep && upgradeIdx >= 0 &&
      CurrentTutorialStep->ValidUpgradeTarget() == upgradeIdx)
    NextTutoStep();
}

void TutorialManager::OnAreaTapped(const std::string& areaName) {
  // A step that also wants an upgrade does not advance on the tap; it waits for the purchase in
  // OnUpgrade. IsAreaTargeted must come first, since it establishes that CurrentTutorialStep is
  // not null.
  if (!areaName.empty() && IsAreaTargeted(areaName) &&
      CurrentTutorialStep->ValidUpgradeTarget() < 0)
    NextTutoStep();
}

bool TutorialManager::IsAreaTargeted(const std::string& areaName) const {
  if (!CurrentTutorialStep || areaName.empty()) return false;
  const engine::SceneObject* o = CurrentTutorialStep->TargetObject();
  return o != nullptr && o->Name() == areaName;
}

engine::SceneObject* TutorialManager::CurrentTargetObject() const {
  return CurrentTutorialStep ? CurrentTutorialStep->TargetObject() : nullptr;
}

engine::SceneObject* TutorialManager::CurrentButtonTarget() const {
  return CurrentTutorialStep ? CurrentTutorialStep->ButtonTarget.Get() : nullptr;
}

int TutorialManager::CurrentTargetUpgrade() const {
  return CurrentTutorialStep ? CurrentTutorialStep->ValidUpgradeTarget() : -1;
}

int TutorialManager::CurrentTutorialIndex() const {
  const IdleGameSaveBase* save = Save();
  // TutorialStarted is false for a null save, so the save is dereferenced just when it exists.
  return TutorialStarted() ? save->CurrentTutorial : -1;
}

// --- every frame ---

void TutorialManager::LateUpdate() {
  if (!IdleManagerBase::IsGameInitialized()) return;
  IdleGameSaveBase* save = Save();
  if (save == nullptr) return;
  if (save->CurrentTutorial < 0) {
    if (TutoBubble* bubble = TutorialBubble.Get(); bubble && bubble->IsShown()) bubble->Close();
    // Dropping the step keeps later purchases and taps from matching a tutorial that is no longer
    // running.
    CurrentTutorialStep = nullptr;
    UpdateHint();
    return;
  }
  UpdateTutorial();
}

// Expects LateUpdate's checks: a save exists and CurrentTutorial is not negative, which the casts
// to size_t below rely on.
void TutorialManager::UpdateTutorial() {
  IdleGameSaveBase* save = Save();
  const int t = save->CurrentTutorial;
  const int s = save->CurrentTutorialStep;
  if (t >= static_cast<int>(Tutorials.size()) || !Tutorials[static_cast<size_t>(t)] || s < 0) {
    engine::Log::Warning("Tutorial {} step {} is not in the live tutorials: it ends", t, s);
    // Ends as not passed, since the player never completed it.
    EndTutorial(false);
    if (IdleManagerBase* manager = IdleManagerBase::Instance()) manager->SaveGame();
    return;
  }
  const auto& steps = Tutorials[static_cast<size_t>(t)]->Steps;
  // With 3 steps and a saved step of 5, the step becomes 2 and NextTutoStep raises it to 3, which
  // is past the end and finishes the tutorial as passed.
  if (s >= static_cast<int>(steps.size()) || !steps[static_cast<size_t>(s)]) {
    // Past the end (a shorter live tutorial than the saved one): finish it as the last step would.
    save->CurrentTutorialStep = static_cast<int>(steps.size()) - 1;
    // This stage may already have been advanced, and the guard in NextTutoStep would then refuse
    // the call.
    advancedStage_ = 0;
    NextTutoStep();
    return;
  }
  const std::shared_ptr<TutorialStep>& step = steps[static_cast<size_t>(s)];
  // Steps are compared by pointer, so the work below happens once per step rather than every
  // frame, and two steps with equal content still count as different.
  if (step != CurrentTutorialStep) {
    ++stage_;
    ShowTutorialStep(step);
    if (IdleManagerBase* manager = IdleManagerBase::Instance())
      manager->OnTutorialStep(TutorialStepScriptValue(step), t, s);
    ShowOnlyButtonTarget(*step);
  }
  CurrentTutorialStep = step;

  IdleHud* hud = IdleHud::Instance();
  TutorialHudPort* tutorialHud = TutorialHudPort::Instance();
  const int upgrade = step->ValidUpgradeTarget();
  // The hand goes to the first target available: the step's button, then the wanted upgrade's line
  // in the open popup, then the scene area. It is chosen again each frame because popups open and
  // close while the step waits.
  if (engine::SceneObject* button = step->ButtonTarget.Get()) {
    if (::TutorialHand* hand = TutorialHand.Get()) hand->SetTarget(button, false);
    return;
  }
  if (upgrade >= 0 && hud != nullptr && hud->IsUpgradesPopupOpen() && tutorialHud != nullptr) {
    engine::SceneObject* line = tutorialHud->UpgradesPopupButton(upgrade);
    if (line != nullptr && line->ActiveInHierarchy()) {
      if (::TutorialHand* hand = TutorialHand.Get()) hand->SetTarget(line, false);
      return;
    }
  }
  if (engine::SceneObject* area = step->TargetObject()) {
    if (::TutorialHand* hand = TutorialHand.Get()) hand->SetTarget(area, true);
    return;
  }
  HideHand();
}

void TutorialManager::ShowTutorialStep(const std::shared_ptr<TutorialStep>& step) {
  const IdleGameSaveBase* save = Save();
  // Logged as the step comes on display, so the id names the step being shown: tutorial 2, step 0
  // gives "2_0".
  const std::string id = save != nullptr ? std::to_string(save->CurrentTutorial) + "_" +
                                               std::to_string(save->CurrentTutorialStep)
                                         : std::string("-1_-1");
  TrackingPort::Log("tuto_step_done", std::nullopt, {{"step", id}});
  if (TutoBubble* bubble = TutorialBubble.Get()) bubble->Show(step);
}

void TutorialManager::ShowOnlyButtonTarget(const TutorialStep& step) {
  // For a step without a button this is null, which equals no live object, so everything in the
  // list is hidden.
  const engine::SceneObject* button = step.ButtonTarget.Get();
  for (const auto& o : DisabledOnTutorial)
    if (o) o->SetActive(o.Get() == button);
}

void TutorialManager::UpdateHint() {
  IdleHud* hud = IdleHud::Instance();
  TutorialHudPort* tutorialHud = TutorialHudPort::Instance();
  IdleManagerBase* manager = IdleManagerBase::Instance();
  const IdleGameSaveBase* save = Save();
  // Hints stay quiet under an open popup. The exception is the multi-scene popup while a world can
  // be bought, where the hand points at the unlock button below.
  if (hud != nullptr && hud->IsPopupOpened() &&
      !(tutorialHud != nullptr && tutorialHud->IsWorldBuyable() &&
        tutorialHud->IsMultiScenePopupOpen())) {
    HideHand();
    // Forgotten here, so the custom target does not hold the hand once the popup has closed.
    HasCustomTarget = false;
    return;
  }
  if (tutorialHud != nullptr && tutorialHud->IsWorldBuyable()) {
    if (tutorialHud->IsMultiScenePopupOpen()) {
      if (engine::SceneObject* unlock = tutorialHud->FirstUnlockButton())
        if (::TutorialHand* hand = TutorialHand.Get()) hand->SetTarget(unlock, false);
    } else {
      PointAt(WorldButtonPos.Get());
    }
    return;
  }
  // The level limit is inclusive: with StopLevelTuto at 10, level 10 still gets these hints and
  // level 11 does not. One prestige ends them for good as long as the count stays above zero.
  const bool early = save != nullptr && manager != nullptr && save->PrestigeCount == 0 &&
                     save->Level <= manager->StopLevelTuto;
  if (early && Shown(CircleBonus)) {
    PointAt(CircleBonus.Get());
    return;
  }
  if (early && Shown(LevelUpButton)) {
    PointAt(LevelUpButton.Get());
    return;
  }
  if (manager != nullptr && manager->AutoTutorialsOnUpgrades) {
    if (hud != nullptr && hud->IsUpgradesPopupOpen()) {
      engine::SceneObject* line =
          tutorialHud != nullptr ? tutorialHud->UpgradesPopupButton(-1) : nullptr;
      if (line != nullptr && IsClickable(*line)) {
        if (::TutorialHand* hand = TutorialHand.Get()) hand->SetTarget(line, false);
        return;
      }
    } else {
      // The first root that is ready wins, so the order built by GetAllUpgradables sets the
      // priority: HUD buttons before scene areas.
      for (const UpgradeRoot& root : upgradesRoots) {
        if (engine::SceneObject* button = root.button.Get(); button && IsClickable(*button)) {
          if (::TutorialHand* hand = TutorialHand.Get()) hand->SetTarget(button, false);
          return;
        }
        // lock() gives null for a root that holds a button, and for an area that no longer exists;
        // both are passed over.
        if (auto area = root.area.lock(); area && area->ReadyIndicator) {
          engine::SceneObject* o = GetWorld().FindPath(area->TutorialTarget);
          if (o != nullptr) {
            if (::TutorialHand* hand = TutorialHand.Get()) hand->SetTarget(o, true);
            return;
          }
        }
      }
    }
  }
  // Reached when no hint applied. A hand placed by SetCustomTarget stays where it is; otherwise
  // nothing wants it and it is hidden.
  if (!HasCustomTarget) HideHand();
}

void TutorialManager::PointAt(engine::SceneObject* o) {
  // HUD elements are placed by their rectangle, anything else through the camera. For null the
  // flag makes no difference, as SetTarget hides the hand either way.
  if (::TutorialHand* hand = TutorialHand.Get())
    hand->SetTarget(o, o == nullptr || !IsHudElement(*o));
}

void TutorialManager::HideHand() {
  if (::TutorialHand* hand = TutorialHand.Get()) hand->SetTarget(nullptr, false);
}

void TutorialManager::GetAllUpgradables() {
  // Rebuilt from empty, so calling this again after a scene change adds no duplicates; without a
  // manager the list stays empty.
  upgradesRoots.clear();
  IdleManagerBase* manager = IdleManagerBase::Instance();
  if (manager == nullptr) return;
  if (manager->DisplayUIUpgradesButtons)
    if (TutorialHudPort* hud = TutorialHudPort::Instance())
      for (engine::SceneObject* button : hud->UpgradeButtons())
        upgradesRoots.push_back({engine::Handle<engine::SceneObject>(button), {}});
  if (IdleScene* scene = manager->CurrentScene())
    for (const auto& area : scene->UpgradableAreas) upgradesRoots.push_back({{}, area});
}

void TutorialManager::SetCustomTarget(engine::SceneObject* target, bool worldSpace) {
  if (::TutorialHand* hand = TutorialHand.Get()) hand->SetTarget(target, worldSpace);
  // A null target both hides the hand and returns it to UpdateHint's control.
  HasCustomTarget = target != nullptr;
}
