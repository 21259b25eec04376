/*
 * Keeps a scene's upgrade levels, shows the elements that match them, and decides whether the
 * scene can be unlocked or bought. Levels live in the save behind sceneSave, not in the scene, so
 * elements follow a purchase only once RefreshUpgradables runs after it. Many questions have two
 * forms: one works on the save, list or limits it is given, the other fetches these from the
 * running manager and delegates.
 */
#include "economy/idle_scene.h"

#include "economy/game_ports.h"
#include "economy/idle_hud.h"
#include "economy/idle_manager_base.h"
#include "platform/engine/log.h"
#include "platform/random.h"

// Elements and areas become new objects, so activating one in a copy leaves the source alone,
// while sceneSave stays a shared pointer that neither scene owns. Null entries are copied as null
// to keep positions equal.
IdleScene::IdleScene(const IdleScene& other)
    : sceneSave(other.sceneSave),
      SceneIndex(other.SceneIndex),
      Icon(other.Icon),
      CurrencyIcon(other.CurrencyIcon),
      Name(other.Name),
      UnlockAtLevel(other.UnlockAtLevel),
      UnlockCost(other.UnlockCost),
      objectName_(other.objectName_),
      template_(other.template_) {
  for (const auto& area : other.UpgradableAreas)
    UpgradableAreas.push_back(area ? std::make_shared<UpgradableArea>(*area) : nullptr);
  for (const auto& element : other.Elements)
    Elements.push_back(element ? std::make_shared<Upgradable>(*element) : nullptr);
}

std::unique_ptr<IdleScene> IdleScene::Clone() const {
  auto copy = std::make_unique<IdleScene>(*this);
  copy->MarkAsCloneOf(*this);
  return copy;
}

// Takes source.Template() rather than the source itself, so a copy of a copy still leads to the
// first template, the pointer GetIndexScene looks for. That template must outlive the copy.
void IdleScene::MarkAsCloneOf(const IdleScene& source) {
  template_ = source.Template();
  objectName_ = "Scene(Clone)";
  upgradablesCached_ = false;
}

// Unlike IncreaseUpgradeLevel, an index past the stored levels is ignored instead of growing the
// array, and the level is not limited to a maximum.
void IdleScene::SetUpgradeLevel(int upgradeIdx, int level) {
  if (sceneSave == nullptr || !sceneSave->upgradesLevel) return;
  auto& levels = *sceneSave->upgradesLevel;
  if (upgradeIdx < 0 || upgradeIdx >= static_cast<int>(levels.size())) return;
  levels[static_cast<size_t>(upgradeIdx)] = level;
}

void IdleScene::RefreshUpgradables(bool refreshJump) {
  upgradablesCached_ = true;
  for (const auto& element : Elements) {
    if (!element) continue;
    // Stays 0 without a stored level, so only a range that includes 0 shows its element.
    int level = 0;
    if (sceneSave && sceneSave->upgradesLevel && element->upgradeIdx >= 0 &&
        element->upgradeIdx < static_cast<int>(sceneSave->upgradesLevel->size()))
      level = (*sceneSave->upgradesLevel)[static_cast<size_t>(element->upgradeIdx)];
    bool shouldBeActive = element->minLevel <= level && level <= element->maxLevel;
    // Must be read before SetActive, or a newly shown element could not be told from one already
    // visible.
    bool wasActive = element->IsActive();
    element->SetActive(shouldBeActive);
    if (shouldBeActive && !wasActive && refreshJump) OnUpgradableUnlocked(*element);
    if (element->UpdateAnimator) element->SetAnimatorLevel(level);
  }
}

void IdleScene::OnUpgradableUnlocked(Upgradable& upgradable) {
  upgradable.StartJump(platform::Random::Shared().Range(0.0f, 0.3f));
}

void IdleScene::IncreaseUpgradeLevel(int upgradeIdx) {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  if (manager == nullptr || upgradeIdx < 0 || upgradeIdx >= manager->upgradesCount()) return;
  IncreaseUpgradeLevel(upgradeIdx, manager->GetMaxUpgrade(upgradeIdx));
}

// The maximum is a level, not a number of purchases: with 10, level 9 becomes 10 and a further
// call changes nothing.
void IdleScene::IncreaseUpgradeLevel(int upgradeIdx, int maxUpgrade) {
  if (sceneSave == nullptr || upgradeIdx < 0) return;
  int level = sceneSave->GetUpgradeLevel(upgradeIdx);
  if (level >= maxUpgrade) return;
  // An index past the stored levels (a save from a shorter upgrade list) grows the array with
  // the level 1 the price was read for, so the purchase lands.
  if (!sceneSave->upgradesLevel) sceneSave->upgradesLevel.emplace();
  std::vector<int>& levels = *sceneSave->upgradesLevel;
  // With two stored levels and index 4, the array grows to five entries; 2 and 3 get level 1, and
  // entry 4 is then overwritten.
  if (static_cast<int>(levels.size()) <= upgradeIdx)
    levels.resize(static_cast<size_t>(upgradeIdx) + 1, 1);
  levels[static_cast<size_t>(upgradeIdx)] = level + 1;
}

void IdleScene::TriggerBonus(const std::string& bonusId) {
  engine::Log::Info("Bonus " + bonusId + " triggered");
}

void IdleScene::Cleanup() {
  if (BonusLayerPort* layer = BonusLayerPort::Instance()) layer->SetSpeedEffect(false);
}

HugeNumber IdleScene::GetBonusPerSecond() {
  return HugeNumber(100);
}
HugeNumber IdleScene::GetBonusPerSecond(float) {
  return HugeNumber(100);
}

void IdleScene::Update(IdleManagerBase& manager) {
  for (const auto& area : UpgradableAreas)
    if (area) area->UpdateReadyIndicator(manager);
}

namespace {

// The running manager's save, or null.
IdleGameSaveBase* RunningSave() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  return manager ? manager->GetSave() : nullptr;
}

}  // namespace

// Levels start at 1, so maxima of 10 and 5 allow 9 + 4 = 13 purchases.
int IdleScene::TotalUpgradesCount(const std::vector<UpgradeSetting>& upgrades) {
  int total = 0;
  for (const UpgradeSetting& u : upgrades) total += u.MaxUpgrade - 1;
  return total;
}

int IdleScene::TotalUpgradesCount() const {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  return manager ? TotalUpgradesCount(manager->EconomySettings.Upgrades) : 0;
}

IdleSceneSave* IdleScene::SaveOfIndex(IdleGameSaveBase* save) const {
  return save ? save->GetSceneSave(SceneIndex, false) : nullptr;
}

int IdleScene::CurrentUpgradesCount(IdleGameSaveBase* save) const {
  IdleSceneSave* own = sceneSave ? sceneSave : SaveOfIndex(save);
  if (own == nullptr || !own->upgradesLevel) return 0;
  int count = 0;
  // A stored 0 counts as no purchase instead of -1: levels 3, 1, 0 give 2.
  for (int level : *own->upgradesLevel) count += std::max(0, level - 1);
  return count;
}

int IdleScene::CurrentUpgradesCount() const {
  return CurrentUpgradesCount(RunningSave());
}

float IdleScene::CurrentUpgradesRatio() const {
  // Converting before dividing keeps the fraction: 3 of 12 gives 0.25, not 0.
  return static_cast<float>(CurrentUpgradesCount()) / static_cast<float>(TotalUpgradesCount());
}

bool IdleScene::IsUnlockable(IdleGameSaveBase& save) const {
  return save.Level >= UnlockAtLevel && SaveOfIndex(&save) == nullptr;
}

bool IdleScene::IsUnlockable() const {
  IdleGameSaveBase* save = RunningSave();
  return save && IsUnlockable(*save);
}

bool IdleScene::IsUnlockableWithSkip(IdleGameSaveBase& save, int skipLevels) const {
  return save.Level >= UnlockAtLevel - skipLevels && SaveOfIndex(&save) == nullptr;
}

bool IdleScene::IsUnlockableWithSkip() const {
  IdleGameSaveBase* save = RunningSave();
  // A non-null save implies a running manager, so Instance() is not tested again.
  return save &&
         IsUnlockableWithSkip(*save, IdleManagerBase::Instance()->SkipWorldWithAdLevelTrigger);
}

// The price is compared with the previous scene's balance, so a scene without a saved predecessor
// is not buyable. A refusal blocks only the skip: with UnlockAtLevel 20 and 5 skip levels, it
// matters at levels 15 to 19 and no longer at 20.
bool IdleScene::IsBuyable(IdleGameSaveBase& save, int skipLevels, int indexScene,
                          int refusedSkipIndex) const {
  IdleSceneSave* previous = save.GetSceneSave(SceneIndex - 1, false);
  if (previous == nullptr) return false;
  bool unlockable = IsUnlockable(save) ||
                    (IsUnlockableWithSkip(save, skipLevels) && indexScene != refusedSkipIndex);
  return unlockable && previous->currencyBalance >= UnlockCost;
}

bool IdleScene::IsBuyable() const {
  IdleGameSaveBase* save = RunningSave();
  if (save == nullptr) return false;
  IdleHud* hud = IdleHud::Instance();
  return IsBuyable(*save, IdleManagerBase::Instance()->SkipWorldWithAdLevelTrigger, GetIndexScene(),
                   hud ? hud->RefusedSkipSceneIndex() : -1);
}

// Compares pointers through Template(), so a live copy gets its template's list position, which is
// separate from SceneIndex.
int IdleScene::GetIndexScene(const std::vector<std::shared_ptr<IdleScene>>& scenes) const {
  for (size_t i = 0; i < scenes.size(); ++i) {
    if (scenes[i].get() == Template()) return static_cast<int>(i);
  }
  return -1;
}

int IdleScene::GetIndexScene() const {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  return manager ? GetIndexScene(manager->Scenes) : -1;
}
