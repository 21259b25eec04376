// One day of the daily login bonus: its number, its diamonds, and whether it is collected,
// collectable now, or neither. A line reads the cycle dates from the save at every frame, so it
// is always in step with the popup that owns it.
//
// Days are calendar days of the trusted clock's wall-clock dates (see CalendarDay), so a
// daylight-saving change leaves every day one day long.
#pragma once

#include "base/date_time.h"
#include "platform/engine/component.h"
#include "platform/engine/image.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/text.h"

#include <cstdint>
#include <optional>

class IdleGameSaveBase;
class PopUpLogInBonus;

class LogInBonus : public engine::Component {
 public:
  engine::Handle<engine::Text> DayNumberText;
  engine::Handle<engine::Text> BonusAmountText;
  engine::Handle<engine::Image> HCIcon;
  engine::Handle<engine::Image> CheckImage;
  engine::Handle<engine::SceneObject> LayoutBonus;
  engine::Handle<engine::SceneObject> ClickBlockGO;
  bool IsFirstDay = false;
  int Index = 0;
  int BonusAmount = 0;
  ::PopUpLogInBonus* PopUpLogInBonus = nullptr;  // the owning popup

  // The day is claimed in the running cycle.
  bool IsCollected() const;
  // The day can be claimed now (never while trusted time is absent).
  bool IsCollectable() const;
  // Bound to the line's button: claims through the popup when the day is collectable.
  void OnLogInBonusButtonClicked();

  // The save the cycle dates live in, or null without a manager or save.
  static IdleGameSaveBase* CycleSave();
  // A cycle date is set unless it holds the minimum date.
  static bool IsSet(const base::DateTime& date) { return date != base::DateTime::MinValue(); }
  // The number of the wall-clock calendar day of [date] (its kind is not looked at).
  static int64_t CalendarDay(const base::DateTime& date) {
    return date.Ticks() / base::TimeSpan::kTicksPerDay;
  }

  void RemapReferences(const engine::ReferenceMap& map) override;

 protected:
  void Awake() override;
  void Update() override;

 private:
  // The pulse effect on the same object, when there is one.
  engine::Handle<engine::Component> _tweenCollectable;
};
