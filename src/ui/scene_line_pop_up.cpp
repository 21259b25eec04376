/*
 * Builds one line of the printers list and switches it between unlocked, ready to unlock,
 * skippable by video and waiting for a level. Create() makes every widget once and wires the three
 * buttons; Refresh() then only shows, hides and fills them from the save. Unlock() and Skip()
 * change the save, store it and refresh the line, while ChangeScene() hands over to the manager
 * and closes the list. Update() moves the progress bar and remembers where the last press began.
 */
#include "ui/scene_line_pop_up.h"

#include "economy/idle_manager_base.h"
#include "economy/tracking_port.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "ui/idle_ui.h"
#include "ui/pop_up_multi_scene.h"
#include "ui/ui_builder.h"

#include <cmath>

SceneLinePopUp* SceneLinePopUp::Create(engine::SceneObject& content, int index, float y) {
  engine::SceneObject* o =
      UiBuilder::ListLine(content, "SceneLine" + std::to_string(index), y, {840, 220});
  auto* change = o->AddComponent<engine::Image>();
  change->sprite = "line";
  o->AddComponent<engine::Shadow>()->effectDistance = UiBuilder::kButtonBevel;
  auto* line = o->AddComponent<SceneLinePopUp>();
  // The line's own object is the button, so the whole row selects the printer.
  line->ButtonChangeScene = o->AddComponent<CustomButton>();
  line->SelectionOutline = UiBuilder::AddImage(*UiBuilder::Stretched(*o, "SelectionOutline"),
                                               "outline", engine::Color::White(), false);
  line->Icon = UiBuilder::AddImage(*UiBuilder::Element(*o, "Icon", {-330, 0}, {160, 160}), "",
                                   engine::Color::White(), false);
  // Name, gain and bar keep left of the buttons' column; names come from the scene data.
  line->NameText = UiBuilder::Label(*o, "Name", "", {-55, 60}, {370, 60}, 40);
  line->NameText->bestFit = true;
  line->GainText = UiBuilder::Label(*o, "Gain", "", {-55, 0}, {370, 60}, 36);
  line->GainText->bestFit = true;
  line->LevelText = UiBuilder::Label(*o, "Level", "", {270, 0}, {260, 80}, 40);
  line->ProgressionBar = UiBuilder::Element(*o, "ProgressionBar", {-55, -60}, {370, 30});
  line->ProgressionFill =
      UiBuilder::PaletteImage(*line->ProgressionBar, "bar_fill", ColorId::FillBarColor, false);
  // Filled is what lets Update() show progress through fillAmount alone, without resizing the
  // image.
  line->ProgressionFill->type = engine::ImageType::Filled;
  line->LockedImages = UiBuilder::Element(*o, "LockedImages", {-330, 0}, {80, 80});
  UiBuilder::PaletteImage(*line->LockedImages, "lock", ColorId::LockIcon, false);
  // Only a picture that looks like a button: no click listener is attached to it.
  line->LockedButton = UiBuilder::Element(*o, "LockedButton", {270, 0}, {260, 170});
  UiBuilder::PaletteImage(*line->LockedButton, "button_locked", ColorId::ButtonInactive, false);
  // The level text was created before the LockedButton picture at the same position, so it is
  // moved last among the siblings to be drawn over it.
  line->LevelText->Owner().SetAsLastSibling();
  // The unlock button, the skip button and the locked picture all occupy this spot, so Refresh()
  // must leave no more than one of them active.
  auto* unlock = MakeButton<PurchaseButton>(*o, "ButtonUnlock", "", {270, 0}, {260, 170});
  // This button shows an amount and a currency icon instead of a caption.
  unlock->LabelText->Owner().SetActive(false);
  unlock->AmountText = UiBuilder::Label(unlock->Owner(), "Amount", "", {30, 0}, {180, 80}, 40);
  unlock->CurrencyImage =
      UiBuilder::AddImage(*UiBuilder::Element(unlock->Owner(), "CurrencyImage", {-90, 0}, {60, 60}),
                          "", engine::Color::White(), false);
  line->ButtonUnlock = unlock;
  auto* skip = MakeButton<AdButton>(*o, "SkipButton", "", {270, 0}, {260, 170});
  skip->LabelText->fontSize = 30;
  skip->AdImage =
      UiBuilder::AddImage(*UiBuilder::Element(skip->Owner(), "AdImage", {-100, 50}, {50, 50}),
                          "video", engine::Color::White(), false);
  line->SkipButton = skip;
  line->SkipText = skip->LabelText;
  line->RedSign = UiBuilder::Element(*o, "RedSign", {394, 84}, {44, 44});
  UiBuilder::PaletteImage(*line->RedSign, "sign_dot", ColorId::NewBuyable, false);

  // The listeners capture a handle rather than the raw pointer, so a click that comes after the
  // line is gone finds null and does nothing.
  engine::Handle<SceneLinePopUp> self(line);
  // Runs as a click listener, after PurchaseButton::Purchase() has taken the price; Unlock()
  // therefore charges nothing itself.
  unlock->OnButtonClicked.AddListener([self] {
    if (SceneLinePopUp* l = self.Get()) l->Unlock();
  });
  skip->OnButtonClicked.AddListener([self] {
    if (SceneLinePopUp* l = self.Get()) l->Skip();
  });
  line->ButtonChangeScene->OnButtonClicked.AddListener([self] {
    if (SceneLinePopUp* l = self.Get()) l->ChangeScene();
  });
  // Comes last because it calls Refresh(), which uses the widgets and buttons made above.
  line->SetIndex(index);
  return line;
}

// The index is stored even when there is no manager or no such scene; price and level then keep
// their earlier values.
void SceneLinePopUp::SetIndex(int index) {
  sceneIndex_ = index;
  IdleManagerBase* manager = IdleManagerBase::Instance();
  if (manager == nullptr || index >= static_cast<int>(manager->Scenes.size())) return;
  const IdleScene& scene = *manager->Scenes[static_cast<size_t>(index)];
  // Printer 3 is paid in the cash of printer 2. For printer 0 this gives -1, which PurchaseButton
  // reads as the current scene.
  ButtonUnlock->SceneCurrency = index - 1;
  ButtonUnlock->SetPrice(scene.UnlockCost);
  unlockLevel_ = scene.UnlockAtLevel;
  Refresh(manager->IsCurrentScene(index));
}

// Each branch sets every widget that differs between the states, because the line may arrive from
// any other state. A new widget needs a value in all four branches.
void SceneLinePopUp::Refresh(bool current) {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  IdleGameSaveBase* save = manager ? manager->GetSave() : nullptr;
  if (save == nullptr || sceneIndex_ >= static_cast<int>(manager->Scenes.size())) return;
  IdleScene& scene = *manager->Scenes[static_cast<size_t>(sceneIndex_)];
  // Printers unlock in list order, so a count is enough: with 3 unlocked, indexes 0 to 2 are open
  // and 3 is locked.
  const bool unlocked = sceneIndex_ < save->UnlockedScenesCount();
  auto show = [](const engine::Handle<engine::SceneObject>& o, bool on) {
    if (o) o->SetActive(on);
  };
  SelectionOutline->Owner().SetActive(current);
  if (unlocked) {
    SkipButton->Owner().SetActive(false);
    ButtonUnlock->Owner().SetActive(false);
    show(LockedButton, false);
    LevelText->Owner().SetActive(false);
    GainText->Owner().SetActive(true);
    GainText->text = scene.GetBonusPerSecond().ToString() + "/s";
    ButtonChangeScene->SetIsClickable(true);
    Icon->color.a = 1;
    show(ProgressionBar, manager->UseBarsInMultiScenePopup);
    show(LockedImages, false);
    IsUnlockable = false;
    IdleSceneSave* sceneSave = save->GetSceneSave(sceneIndex_, false);
    // On an unlocked printer the red sign means its away time has reached the limit; on a locked
    // one it means the unlock is on offer.
    show(RedSign, sceneSave != nullptr && sceneSave->GetAwayTime() >= manager->MaxSecondsAway);
    return;
  }
  GainText->Owner().SetActive(false);
  show(ProgressionBar, false);
  ButtonChangeScene->SetIsClickable(false);
  Icon->color.a = 0.5f;
  show(LockedImages, true);
  // The skip is a single flag in the save, not one per printer. It only helps a scene for which
  // IsUnlockableWithSkip() holds; any other still waits for its level.
  const bool skipDone = save->NextLevelUnlockedWithAds;
  if (scene.IsUnlockable() || (scene.IsUnlockableWithSkip() && skipDone)) {
    SkipButton->Owner().SetActive(false);
    show(LockedButton, false);
    LevelText->Owner().SetActive(false);
    ButtonUnlock->Owner().SetActive(true);
    IsUnlockable = true;
    show(RedSign, true);
  } else if (!scene.IsUnlockableWithSkip()) {
    SkipButton->Owner().SetActive(false);
    ButtonUnlock->Owner().SetActive(false);
    show(LockedButton, true);
    LevelText->Owner().SetActive(true);
    LevelText->text = "Lv." + std::to_string(unlockLevel_);
    IsUnlockable = false;
    show(RedSign, false);
  } else {
    ButtonUnlock->Owner().SetActive(false);
    show(LockedButton, false);
    LevelText->Owner().SetActive(false);
    SkipButton->Owner().SetActive(true);
    // Repeated on each refresh of this state, so the caption follows the level last read by
    // SetIndex().
    SkipButton->Init("Level " + std::to_string(unlockLevel_) + " to unlock", "SkipLevel");
    IsUnlockable = false;
    show(RedSign, false);
  }
}

void SceneLinePopUp::Update() {
  // Where the finger went down, to tell a choice from a scroll when it comes up.
  const engine::Input& input = GetWorld().GetInput();
  // Recorded for a press anywhere on the screen, and before the manager check, so ChangeScene()
  // measures from the latest press.
  if (input.PointerDown()) pressPosition_ = input.PointerPosition();
  IdleManagerBase* manager = IdleManagerBase::Instance();
  if (manager == nullptr || sceneIndex_ >= static_cast<int>(manager->Scenes.size())) return;
  ProgressionFill->fillAmount =
      manager->Scenes[static_cast<size_t>(sceneIndex_)]->CurrentUpgradesRatio();
}

void SceneLinePopUp::Unlock() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  IdleGameSaveBase* save = manager ? manager->GetSave() : nullptr;
  if (save == nullptr) return;
  TrackingPort::Log("UnlockScene", std::nullopt, {{"scene", static_cast<int64_t>(sceneIndex_)}});
  // No separate unlocked flag is set: this lookup, with true where Refresh() passes false, is the
  // only step here that can register the scene. It must come before Refresh(), which counts the
  // unlocked scenes.
  save->GetSceneSave(sceneIndex_, true);
  // A video skip serves for one unlock. It is cleared even when the level alone would have
  // sufficed, so it does not carry over to the next printer.
  save->NextLevelUnlockedWithAds = false;
  Refresh(manager->IsCurrentScene(sceneIndex_));
  manager->SaveGame();
}

void SceneLinePopUp::Skip() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  IdleGameSaveBase* save = manager ? manager->GetSave() : nullptr;
  if (save == nullptr) return;
  // Watching the video unlocks nothing by itself: the refresh below replaces the skip button with
  // the unlock button, and the price still has to be paid.
  save->NextLevelUnlockedWithAds = true;
  manager->SaveGame();
  Refresh(manager->IsCurrentScene(sceneIndex_));
}

void SceneLinePopUp::ChangeScene() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  if (manager == nullptr || manager->IsCurrentScene(sceneIndex_)) return;
  const engine::Vector2 now = GetWorld().GetInput().PointerPosition();
  const float distance = std::hypot(now.x - pressPosition_.x, now.y - pressPosition_.y);
  // With the default of 10, a press at (100, 200) released at (106, 208) moved exactly 10 and
  // still selects; released at (107, 208) it moved about 10.6 and counts as a scroll.
  if (distance > ScrollDistanceTrigger) {
    engine::Log::Info("Scroll Distance : {}", distance);
    return;
  }
  manager->ChangeScene(manager->Scenes[static_cast<size_t>(sceneIndex_)].get());
  if (IdleUI* hud = IdleUI::Instance())
    if (hud->PopUpMultiScene) hud->PopUpMultiScene->Close();
}
