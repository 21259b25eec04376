/*
 * Lists the scenes with one line each and shows their average upgrade progress in a bar. Init
 * builds the lines, Show refreshes them and opens the popup, Update keeps the bar current, and
 * Close works out which refused early unlock the HUD should remember.
 */
#include "ui/pop_up_multi_scene.h"

#include "economy/idle_manager_base.h"
#include "ui/idle_ui.h"
#include "ui/ui_builder.h"

PopUpMultiScene* PopUpMultiScene::Create(engine::SceneObject& popUpRoot) {
  engine::SceneObject* o = MakeFrame(popUpRoot, "PopUpMultiScene", {900, 1300});
  auto* p = o->AddComponent<PopUpMultiScene>();
  UiBuilder::Tint(UiBuilder::Label(*o, "Title", "Printers", {0, 570}, {700, 110}, 64)->Owner(),
                  ColorId::PopupTitle);
  p->AddCloseButton(*o, {360, 560});
  p->BarRoot = UiBuilder::Element(*o, "BarRoot", {0, 460}, {760, 50});
  p->BarFill = UiBuilder::PaletteImage(*p->BarRoot, "bar_fill", ColorId::FillBarColor, false);
  p->BarFill->type = engine::ImageType::Filled;
  p->Content = UiBuilder::VerticalList(*o, "ScrollView", {0, -100}, {860, 1000});
  return p;
}

// Has to run once, after the manager has its scenes: it appends to SceneLines without clearing, so
// a second call would double the lines. Line i sits at -240 * i, and three scenes make the content
// 720 high.
void PopUpMultiScene::Init() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  if (manager == nullptr) return;
  for (size_t i = 0; i < manager->Scenes.size(); ++i) {
    SceneLinePopUp* line =
        SceneLinePopUp::Create(*Content, static_cast<int>(i), -kLineHeight * static_cast<float>(i));
    line->Icon->sprite = manager->Scenes[i]->Icon;
    line->NameText->text = manager->Scenes[i]->Name;
    SceneLines.emplace_back(line);
  }
  UiBuilder::Rect(*Content)->sizeDelta.y = kLineHeight * static_cast<float>(SceneLines.size());
}

void PopUpMultiScene::Show() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  if (manager == nullptr) return;
  for (auto& line : SceneLines)
    if (line) line->Refresh(manager->IsCurrentScene(line->Index()));
  BarRoot->SetActive(manager->UseBarsInMultiScenePopup);
  ShowPopUp();
}

void PopUpMultiScene::Update() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  if (manager == nullptr || manager->Scenes.empty()) return;
  float sum = 0;
  for (const auto& scene : manager->Scenes) sum += scene->CurrentUpgradesRatio();
  // The mean over the scenes: ratios 1, 0.5 and 0 fill half the bar. The empty check above
  // prevents a division by zero.
  BarFill->fillAmount = sum / static_cast<float>(manager->Scenes.size());
}

void PopUpMultiScene::Close() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  IdleUI* hud = IdleUI::Instance();
  if (manager != nullptr && hud != nullptr && manager->GetSave() != nullptr) {
    // Starts from the remembered index, which survives when no scene matches; with several matches
    // the last one wins.
    int refused = hud->RefusedSkipSceneIndex();
    for (size_t i = 0; i < manager->Scenes.size(); ++i) {
      const IdleScene& scene = *manager->Scenes[i];
      if (scene.IsUnlockableWithSkip() && scene.IsBuyable()) refused = static_cast<int>(i);
    }
    // Forgets the index once the player is past the unlock level: UnlockAtLevel 5 is kept at level
    // 5 and dropped at level 6. The range test comes first because refused may be -1.
    if (refused >= 0 && refused < static_cast<int>(manager->Scenes.size()) &&
        manager->Scenes[static_cast<size_t>(refused)]->UnlockAtLevel < manager->GetSave()->Level)
      refused = -1;
    hud->SetRefusedSkipSceneIndex(refused);
  }
  PopUp::Close();
}
