/*
 * Works out from two saved dates, the cycle's first claim day and the last claim, which state a
 * login day is in, and sets the line's objects to match every frame. Nothing is cached, so a claim
 * shows at the next Update. Clicks are checked again and passed to the popup.
 */
#include "ui/log_in_bonus.h"

#include "economy/idle_manager_base.h"
#include "ui/pop_up_log_in_bonus.h"

IdleGameSaveBase* LogInBonus::CycleSave() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  return manager != nullptr ? manager->GetSave() : nullptr;
}

void LogInBonus::Awake() {
  // Found by type name and possibly absent, hence the null test in Update.
  _tweenCollectable =
      engine::Handle<engine::Component>(Owner().GetComponentByTypeName("TweenScaleBackAndForth"));
}

bool LogInBonus::IsCollected() const {
  IdleGameSaveBase* save = CycleSave();
  if (save == nullptr || !IsSet(save->FirstDayCollectLogInBonus)) return false;
  // With the cycle begun on day 100, Index 2 is collected once the last claim is on day 102 or
  // later.
  return CalendarDay(save->FirstDayCollectLogInBonus) + Index <=
         CalendarDay(save->LastCollectLogInBonus);
}

bool LogInBonus::IsCollectable() const {
  IdleGameSaveBase* save = CycleSave();
  std::optional<base::DateTime> now = PopUpLogInBonus::TrustedNow();
  if (save == nullptr || !now) return false;
  // The first claim has no cycle start to count from, so it depends only on no claim being
  // recorded.
  if (IsFirstDay) return !IsSet(save->LastCollectLogInBonus);
  if (!IsSet(save->FirstDayCollectLogInBonus)) return false;
  int64_t today = CalendarDay(*now);
  // Only the exact day matches, so a missed one cannot be claimed later; the second test stops a
  // repeat claim on the same day.
  return today - CalendarDay(save->FirstDayCollectLogInBonus) == Index &&
         CalendarDay(save->LastCollectLogInBonus) != today;
}

void LogInBonus::Update() {
  bool collected = IsCollected();
  bool collectable = IsCollectable();
  if (engine::Image* check = CheckImage.Get()) check->Owner().SetActive(collected);
  if (engine::SceneObject* layout = LayoutBonus.Get()) layout->SetActive(!collected);
  if (engine::SceneObject* block = ClickBlockGO.Get()) block->SetActive(!collectable);
  if (engine::Component* pulse = _tweenCollectable.Get()) pulse->SetEnabled(collectable);
}

void LogInBonus::OnLogInBonusButtonClicked() {
  if (IsCollectable() && PopUpLogInBonus != nullptr) PopUpLogInBonus->OnClaimButtonClicked();
}

void LogInBonus::RemapReferences(const engine::ReferenceMap& map) {
  map.Remap(DayNumberText);
  map.Remap(BonusAmountText);
  map.Remap(HCIcon);
  map.Remap(CheckImage);
  map.Remap(LayoutBonus);
  map.Remap(ClickBlockGO);
  map.Remap(PopUpLogInBonus);
  map.Remap(_tweenCollectable);
}
