/*
 * Builds an upgrade's row of widgets and keeps them matching the economy state. Create makes the
 * children, Init binds the row to an upgrade and picks the purchase or the video button, and
 * Refresh then runs on every Update, reading level, cost and requirement from the IdleManagerBase
 * instance. Presses on either button go to OnUpgrade, which asks the manager to upgrade; the row
 * shows the outcome at its next Refresh.
 */
#include "ui/upgrade_pop_up_line.h"

#include "economy/game_ports.h"
#include "economy/idle_manager_base.h"
#include "platform/engine/world.h"
#include "ui/color_palette.h"
#include "ui/idle_ui.h"
#include "ui/ui_builder.h"

// The index given here goes only into the object's name. Until Init runs, upgradeIndex_ is 0, so a
// Refresh before that would show the state of upgrade 0.
UpgradePopUpLine* UpgradePopUpLine::Create(engine::SceneObject& content, int upgrade, float y) {
  engine::SceneObject* o =
      UiBuilder::ListLine(content, "UpgradePopUpLine" + std::to_string(upgrade), y, {840, 220});
  UiBuilder::PaletteImage(*o, "line", ColorId::ContainerBG, false);
  auto* line = o->AddComponent<UpgradePopUpLine>();
  line->Icon = UiBuilder::AddImage(*UiBuilder::Element(*o, "Icon", {-330, 20}, {140, 140}), "",
                                   engine::Color::White(), false);
  // Name, description and bar stack in bands of their own left of the button; the texts come
  // from the economy data, so they shrink to fit rather than run into the next band.
  line->NameText = UiBuilder::Label(*o, "Name", "", {-60, 72}, {380, 56}, 40);
  line->NameText->bestFit = true;
  line->DescriptionText = UiBuilder::Label(*o, "Description", "", {-60, -2}, {380, 84}, 30);
  line->DescriptionText->bestFit = true;
  line->LevelText = UiBuilder::Label(*o, "Level", "", {-330, -80}, {160, 50}, 36);
  engine::SceneObject* bar = UiBuilder::Element(*o, "FillBar", {-60, -60}, {380, 30});
  line->FillBarRoot = bar;
  // Fill2 is created first so that Fill, the later sibling, draws over it.
  for (auto [name, target] : {std::pair{"Fill2", &line->Fill2}, std::pair{"Fill", &line->Fill}}) {
    *target = UiBuilder::AddImage(*UiBuilder::Element(*bar, name, {0, 0}, {380, 30}), "bar_fill",
                                  engine::Color::White(), false);
    (*target)->type = engine::ImageType::Filled;
  }
  line->BoostArrow = UiBuilder::Element(*o, "BoostArrow", {-260, 80}, {60, 60});
  UiBuilder::AddImage(*line->BoostArrow, "boost", engine::Color::White(), false);
  line->RequirementText = UiBuilder::Label(*o, "Requirement", "", {270, 0}, {260, 120}, 30);

  auto* buy = MakeButton<PurchaseButton>(*o, "ButtonUpgrade", "", {270, 0}, {260, 170});
  buy->IsUpgrade = true;
  buy->LabelText->Owner().SetActive(false);
  buy->CurrencyImage =
      UiBuilder::AddImage(*UiBuilder::Element(buy->Owner(), "CurrencyImage", {-90, 0}, {60, 60}),
                          "", engine::Color::White(), false);
  line->CurrencyImage = buy->CurrencyImage;
  buy->AmountText = UiBuilder::Label(buy->Owner(), "Amount", "", {30, 0}, {180, 80}, 40);
  line->ButtonUpgrade = buy;
  auto* video = MakeButton<AdButton>(*o, "VideoButton", "Boost", {270, 0}, {260, 170});
  video->AdImage =
      UiBuilder::AddImage(*UiBuilder::Element(video->Owner(), "AdImage", {-90, 0}, {60, 60}),
                          "video", engine::Color::White(), false);
  line->VideoButton = video;
  engine::SceneObject* locked = UiBuilder::Element(*o, "LockedButton", {270, 0}, {260, 170});
  UiBuilder::PaletteImage(*locked, "button_locked", ColorId::ButtonInactive, false);
  line->LockedButton = locked;
  // Moves the requirement text after the LockedButton plate, which was created later and would
  // otherwise draw over it.
  line->RequirementText->Owner().SetAsLastSibling();
  line->LockedImage =
      UiBuilder::PaletteImage(*UiBuilder::Element(*o, "LockedImage", {-330, 20}, {80, 80}), "lock",
                              ColorId::LockIcon, false);

  // Captured as a handle, not a raw pointer, so a press does nothing once the line no longer
  // exists.
  engine::Handle<UpgradePopUpLine> self(line);
  auto action = [self] {
    if (UpgradePopUpLine* l = self.Get()) l->OnUpgrade();
  };
  buy->OnButtonClicked.AddListener(action);
  video->OnButtonClicked.AddListener(action);
  return line;
}

void UpgradePopUpLine::Init(int scene, int upgrade, bool ad) {
  sceneIndex_ = scene;
  upgradeIndex_ = upgrade;
  isAdUpgrade_ = ad;
  BoostArrow->SetActive(ad);
  const ColorPalette& palette = ActivePalette();
  // Read from the palette once, unlike a Tint, so a later palette edit shows only after another
  // Init.
  Fill->color = palette.GetColor(ad ? ColorId::FillBarAdColor : ColorId::FillBarColor);
  Fill2->color = palette.GetColor(ad ? ColorId::FillBarAdColor2 : ColorId::FillBarColor2);
  VideoButton->Owner().SetActive(ad);
  ButtonUpgrade->Owner().SetActive(!ad);
  ButtonUpgrade->SceneCurrency = scene;
  ButtonUpgrade->TrackingID = "Upgrade" + std::to_string(upgrade);
  Refresh();
}

void UpgradePopUpLine::OnUpgrade() {
  ButtonUpgrade->PlayPressPulse();
  if (IdleManagerBase* manager = IdleManagerBase::Instance())
    manager->Upgrade(upgradeIndex_, false);
}

void UpgradePopUpLine::Refresh() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  IdleSceneSave* scene = manager ? manager->CurrentSceneSave() : nullptr;
  // Without a manager or a scene save, or with an index past the last upgrade, the row keeps what
  // it last showed.
  if (scene == nullptr || upgradeIndex_ >= manager->upgradesCount()) return;
  const int level = scene->GetUpgradeLevel(upgradeIndex_);
  const int maxLevel = manager->GetMaxUpgrade(upgradeIndex_);
  FillBarRoot->SetActive(level < maxLevel);
  const float fill = manager->GetUpgradeFill(upgradeIndex_);
  if (fill < 0) {
    // A negative fill hides the bar even below the maximum level.
    FillBarRoot->SetActive(false);
  } else if (fill != fillValue_) {
    // Reached only on a change, or each frame would start a new tween. fillValue_ begins at -1, so
    // a first fill of 0 counts as a change. Going from 0.25 to 0.5, Fill2 jumps to 0.5 at once and
    // Fill follows over half a second.
    fillValue_ = fill;
    Fill2->fillAmount = fill;
    GetWorld().Tweens().FillAmount(*Fill, fill, 0.5).SetEase(engine::Ease::OutQuad);
  }
  PurchaseButton& buy = *ButtonUpgrade;
  if (std::optional<Requirement> blocking = manager->GetBlockingRequirement(upgradeIndex_, level)) {
    buy.Purchasable = false;
    LockedButton->SetActive(true);
    RequirementText->Owner().SetActive(true);
    const auto& upgrades = manager->EconomySettings.Upgrades;
    // An index outside the list gives an empty name, which leaves just the level on the text's
    // second line.
    const std::string name =
        blocking->upgradeIdx >= 0 && blocking->upgradeIdx < static_cast<int>(upgrades.size())
            ? upgrades[static_cast<size_t>(blocking->upgradeIdx)].Name
            : std::string();
    RequirementText->text = name + "\nLvl " + std::to_string(blocking->requiredLevel);
    Icon->color.a = 0.5f;
    LockedImage->Owner().SetActive(true);
  } else {
    RequirementText->Owner().SetActive(false);
    if (level < maxLevel) {
      TutorialPort* tutorial = TutorialPort::Instance();
      const bool targeted =
          tutorial != nullptr && tutorial->CurrentTargetUpgrade() == upgradeIndex_;
      // While a tutorial runs, only the upgrade it targets can be bought: with target 2, row 2 is
      // purchasable and row 3 is not. Without a TutorialPort no row counts as targeted.
      buy.Purchasable = !manager->IsTutorialRunning() || targeted;
      buy.CurrencyImage->Owner().SetActive(true);
      buy.SetReachedMaxLevel(false);
      buy.SetPrice(manager->GetUpgradeCost(upgradeIndex_, level));
    } else {
      buy.AmountText->text = IdleUI::MAXLEVELUPGRADETEXT;
      buy.CurrencyImage->Owner().SetActive(false);
      buy.SetReachedMaxLevel(true);
      buy.Purchasable = false;
      // The maximum text sits on the purchase button, so an ad row swaps its video button for that
      // one.
      if (isAdUpgrade_) {
        VideoButton->Owner().SetActive(false);
        buy.Owner().SetActive(true);
        BoostArrow->SetActive(false);
      }
    }
    // Undoes the locked look, since the same widgets stay in use after the requirement is met.
    Icon->color.a = 1;
    LockedImage->Owner().SetActive(false);
    LockedButton->SetActive(false);
  }
  DescriptionText->text = manager->GetUpgradeDescription(upgradeIndex_, level);
  LevelText->text = "Lvl " + std::to_string(level);
}
