/*
 * Fills a scrolling list with upgrade lines, shows or hides each line as its upgrade becomes
 * ready, and destroys itself on closing. Create makes the empty frame, Show adds the lines and
 * sizes the list, and Update then only switches lines on or off. Show appends to both lists
 * without clearing them, so it is meant to run once per object.
 */
#include "ui/pop_up_upgrades.h"

#include "economy/idle_manager_base.h"
#include "services/ads_manager.h"
#include "ui/ui_builder.h"

PopUpUpgrades* PopUpUpgrades::Create(engine::SceneObject& popUpRoot) {
  engine::SceneObject* o = MakeFrame(popUpRoot, "PopUpUpgrades", {900, 1300});
  auto* p = o->AddComponent<PopUpUpgrades>();
  p->Title = UiBuilder::Label(*o, "Title", "", {0, 570}, {700, 110}, 64);
  UiBuilder::Tint(p->Title->Owner(), ColorId::PopupTitle);
  p->AddCloseButton(*o, {360, 560});
  p->Content = UiBuilder::VerticalList(*o, "ScrollView", {0, -60}, {860, 1100});
  return p;
}

void PopUpUpgrades::Show(const std::vector<int>& upgradeIndices, const std::string& title,
                         const std::vector<AlternativeUpgradeDisplay>& alt) {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  if (manager == nullptr) return;
  Title->text = title;
  const auto& upgrades = manager->EconomySettings.Upgrades;
  const bool tutorial = manager->IsTutorialRunning();
  IdleScene* scene = manager->CurrentScene();
  const int sceneIndex = scene ? scene->SceneIndex : 0;
  for (int index : upgradeIndices) {
    if (index < 0 || index >= static_cast<int>(upgrades.size())) continue;
    const UpgradeSetting& setting = upgrades[static_cast<size_t>(index)];
    if (setting.IsAdUpgrade && tutorial) continue;
    // The offset counts lines already made, not indices given, so a skipped index leaves no gap:
    // the third line made gets -480. A line that is not ready still takes its slot.
    const float y = -kLineHeight * static_cast<float>(UpgradesPopUpLines.size());
    UpgradePopUpLine* line = UpgradePopUpLine::Create(*Content, index, y);
    line->Icon->sprite = setting.Icon;
    line->NameText->text = setting.Name;
    // There is no break here, so if several entries name the same upgrade, the last one wins.
    for (const AlternativeUpgradeDisplay& a : alt) {
      if (a.upgradeIdx != index) continue;
      line->Icon->sprite = a.alternativeIcon;
      line->NameText->text = a.alternativeName;
    }
    if (scene != nullptr) line->CurrencyImage->sprite = scene->CurrencyIcon;
    line->Init(sceneIndex, index, setting.IsAdUpgrade);
    line->Owner().SetActive(setting.IsReadyToAppear());
    UpgradesPopUpLines.emplace_back(line);
    ShownIndices.push_back(index);
  }
  // The height counts hidden lines too: five lines give 1200 even if only three are visible, so
  // the list need not be resized when a line appears.
  UiBuilder::Rect(*Content)->sizeDelta.y =
      kLineHeight * static_cast<float>(UpgradesPopUpLines.size());
  ShowPopUp();
}

// Counts lines that are still hidden; lines that have been destroyed are passed over.
bool PopUpUpgrades::HoldsUpgrade(int upgradeIdx) const {
  for (const auto& line : UpgradesPopUpLines)
    if (line && line->UpgradeIndex() == upgradeIdx) return true;
  return false;
}

void PopUpUpgrades::Update() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  if (manager == nullptr) return;
  const auto& upgrades = manager->EconomySettings.Upgrades;
  for (const auto& line : UpgradesPopUpLines) {
    if (!line || line->UpgradeIndex() >= static_cast<int>(upgrades.size())) continue;
    const bool ready = upgrades[static_cast<size_t>(line->UpgradeIndex())].IsReadyToAppear();
    // SetActive is called only on a change. The index cannot be negative here, because Show lets
    // none through.
    if (line->Owner().ActiveSelf() != ready) line->Owner().SetActive(ready);
  }
}

void PopUpUpgrades::Close() {
  if (!CanBeClosed()) return;
  IdleManagerBase* manager = IdleManagerBase::Instance();
  if (AdsManager* ads = AdsManager::Instance())
    ads->ShowInterstitial(
        "UpgradePopup", nullptr, false,
        manager ? std::optional<float>(manager->SecondsBetweenIVOnPopupClose) : std::nullopt);
  if (manager != nullptr && manager->CurrentScene() != nullptr)
    manager->CurrentScene()->RefreshUpgradables(false);
  HidePopUp();
  // Destroying the owner comes last, since nothing of this popup may be used afterwards.
  Owner().Destroy();
}
