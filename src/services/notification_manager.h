// The local notifications that bring the player back. Every planning cancels all scheduled
// notifications and plans a fresh set from the save and the current gain rates: at most one
// gameplay notification (next printer, level up, expired multiplier, free lottery, full away
// bonus, in that priority, the first one due at a reasonable hour), two random reminders a day
// for numberOfDays days, and announcements of the coming diamond promotions.
//
// Planned at start once the game has started (which also drops what came due while the game
// was closed), on every pause and resume, and when the economy asks (NotificationPort) after
// a level up, a scene change, a multiplier, a login claim or a lottery. Debug mode
// (TestNotification, or a planning asked with debug) plans once more and then ignores planning
// until restart, so a test notification survives the next pause.
//
// Dates are device local time; the lottery delay and the promotions read trusted time when it
// is known. "Never" is the largest float; a candidate that far away is skipped, not added to a
// date. Texts come from NotificationTexts::InEffect(). Planning never throws out of a frame.
//
// Single instance: Instance() and the economy's NotificationPort while it lives. Polls the
// platform's notifications every frame, so the desktop shows what comes due. Main thread only.
#pragma once

#include "base/date_time.h"
#include "bignum/huge_number.h"
#include "economy/game_ports.h"
#include "platform/engine/component.h"
#include "platform/notifications.h"

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class IdleScene;

// One coming promotion as the planner needs it.
struct UpcomingPromo {
  std::vector<int> percentBonus;
  base::DateTime StartTime;
  base::DateTime EndTime;
};

class NotificationManager : public engine::Component, public NotificationPort {
 public:
  static constexpr float kNever = std::numeric_limits<float>::max();

  // Editor values.
  float DelayMin = 0, DelayMax = 0;  // kept for the editor; planning does not read them
  int numberOfDays = 3;
  // The promotion timetable: the next [count] promotions from [now]; unset: none.
  std::function<std::vector<UpcomingPromo>(int count, base::DateTime now)> UpcomingPromos;

  NotificationManager();
  ~NotificationManager() override;

  static NotificationManager* Instance() { return _instance; }

  void ProcessNotificationScheduling(bool debug);
  void CleanOldNotifications();
  void TestNotification(float minutes);
  void ScheduleNotification(const std::string& notifText, base::DateTime time);
  void AddGameplayNotifications();
  void ScheduleNextDaysPushNotifs(bool debug);
  std::string GetRandomNotif(base::DateTime plannedDate);
  bool IsReasonableHour(base::DateTime date) const;
  bool IsStarterPromoOn(base::DateTime date) const;
  // Seconds until the free lottery is ready again (0 or less: ready; a claim stamped in the
  // future counts as ready).
  float NextLotteryClaimDelay() const;
  float HowManyTimeToUnlockNewWorld();
  float HowManyTimeToLevelUp();
  float HowManyTimeToGainOnLastLevel(const HugeNumber& amount);

  const std::vector<std::pair<base::DateTime, std::string>>& Pool() const {
    return _notificationsPool;
  }
  bool IsDebug() const { return _debug; }

  // NotificationPort
  void Reschedule() override { ProcessNotificationScheduling(false); }

  static const platform::NotificationChannel& Channel();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

 private:
  void Unregister();

  static NotificationManager* _instance;

  std::vector<std::pair<base::DateTime, std::string>> _notificationsPool;
  int maxAwayBonusTime = 3600;
  int unlockedWorldsCount = 0;
  std::vector<std::shared_ptr<IdleScene>> scenes;
  bool _debug = false;
  std::string _lastNotif;
  bool consoleRegistered_ = false;
  bool plannedAtStart_ = false;
};
