/*
 * Replaces the whole set of scheduled local notifications whenever a planning is asked for.
 * ProcessNotificationScheduling cancels the old set, AddGameplayNotifications schedules at most
 * one gameplay goal and fills _notificationsPool, and ScheduleNextDaysPushNotifs then draws its
 * reminder texts from that pool, so the order matters. The time estimates read maxAwayBonusTime,
 * unlockedWorldsCount and scenes, which AddGameplayNotifications must copy from the manager and
 * the save before it calls them.
 */
#include "services/notification_manager.h"

#include "economy/idle_manager_base.h"
#include "economy/notification_texts.h"
#include "platform/app_info.h"
#include "platform/clock.h"
#include "platform/debug_console.h"
#include "platform/engine/log.h"
#include "platform/engine/routine.h"
#include "platform/random.h"

#include <algorithm>
#include <cmath>
#include <numeric>

NotificationManager* NotificationManager::_instance = nullptr;

namespace {

using base::DateTime;
using base::TimeSpan;

const float kGainShare = 0.33f;  // the single-precision value, as the estimate has always used
// Length of one simulated step in both gain estimates. They return the start of the step that
// reaches the goal, so results are multiples of 300 and the first step gives 0.
constexpr double kStepSeconds = 300;

// [date] + [seconds], or nothing when that leaves the date range (a "never" delay).
std::optional<DateTime> Later(const DateTime& date, double seconds) {
  // The range is checked in floating point before the cast, because casting a double too large for
  // int64_t is undefined. kNever is finite and passes this test; the upper bound below refuses it.
  if (!std::isfinite(seconds)) return std::nullopt;
  double ticks = seconds * static_cast<double>(TimeSpan::kTicksPerSecond);
  double target = static_cast<double>(date.Ticks()) + ticks;
  if (target < 0 || target > static_cast<double>(DateTime::kMaxTicks)) return std::nullopt;
  return date.AddTicks(static_cast<int64_t>(ticks));
}

DateTime AsLocal(const DateTime& d) {
  return d.Kind() == base::DateTimeKind::Utc ? d.ToLocalTime() : d;
}

DateTime DeviceNow() {
  return platform::Clock::Instance().Now();
}

std::optional<DateTime> TrustedNow() {
  TrustedTimePort* trusted = TrustedTimePort::Instance();
  return trusted != nullptr ? trusted->Now() : std::nullopt;
}

std::string Replace(std::string text, const std::string& value) {
  size_t at = text.find("{0}");
  while (at != std::string::npos) {
    text.replace(at, 3, value);
    at = text.find("{0}", at + value.size());
  }
  return text;
}

uint8_t Channel8(float v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

HugeNumber StepGain(const HugeNumber& rate, double seconds, float prestige) {
  return rate * HugeNumber(seconds) * HugeNumber(static_cast<double>(kGainShare)) *
         HugeNumber(static_cast<double>(prestige));
}

}  // namespace

const platform::NotificationChannel& NotificationManager::Channel() {
  static const platform::NotificationChannel channel{"channel_id", "Default Channel",
                                                     "Game Notifications",
                                                     platform::NotificationImportance::High};
  return channel;
}

NotificationManager::NotificationManager() {
  _instance = this;
  NotificationPort::SetInstance(this);
}

NotificationManager::~NotificationManager() {
  Unregister();
  NotificationPort::Clear(this);
  if (_instance == this) _instance = nullptr;
}

void NotificationManager::Awake() {
  auto& console = platform::DebugConsole::Instance();
  console.Register(this, "ProcessNotificationScheduling",
                   &NotificationManager::ProcessNotificationScheduling, {"debug"});
  console.Register(this, "CleanOldNotifications", &NotificationManager::CleanOldNotifications);
  console.Register(this, "TestNotification", &NotificationManager::TestNotification, {"minutes"});
  consoleRegistered_ = true;
  platform::Notifications::Instance().RegisterChannel(Channel());
}

// Runs from both OnDestroy and the destructor; the flag turns the second call, or one without a
// prior Awake, into nothing.
void NotificationManager::Unregister() {
  if (consoleRegistered_) platform::DebugConsole::Instance().Unregister(this);
  consoleRegistered_ = false;
}

void NotificationManager::OnDestroy() {
  Unregister();
}

// The component is a parameter of the coroutine, not a capture: parameters are copied into the
// coroutine frame, while captures would die with the temporary lambda after this statement.
void NotificationManager::Start() {
  // What came due while the game was closed is dropped by the first planning, made once the
  // save is there to plan from.
  StartRoutine([](NotificationManager* self) -> engine::Routine {
    while (!IdleManagerBase::IsGameInitialized()) co_await engine::NextFrame();
    if (!self->plannedAtStart_) self->ProcessNotificationScheduling(false);
    self->plannedAtStart_ = true;
  }(this));
}

void NotificationManager::Update() {
  platform::Notifications::Instance().Poll();
}

void NotificationManager::OnApplicationPause(bool /*paused*/) {
  ProcessNotificationScheduling(false);
}

void NotificationManager::ProcessNotificationScheduling(bool debug) {
  // Tested before the assignment, so the call that switches debug on still plans once; later calls
  // return here whatever their argument.
  if (_debug) return;
  _debug = debug;
  platform::Notifications& service = platform::Notifications::Instance();
  service.BeginChanges();
  try {
    CleanOldNotifications();
    AddGameplayNotifications();
    ScheduleNextDaysPushNotifs(debug);
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
  }
  service.EndChanges();
}

void NotificationManager::CleanOldNotifications() {
  platform::Notifications::Instance().CancelAll();
}

void NotificationManager::TestNotification(float minutes) {
  if (std::optional<DateTime> at = Later(DeviceNow(), static_cast<double>(minutes) * 60))
    ScheduleNotification("Test", *at);
  _debug = true;
}

// "Hello|Come back" gets the title Hello and the body Come back. Without a bar the whole text is
// the body under the product name; with two bars an error is logged and nothing is scheduled.
void NotificationManager::ScheduleNotification(const std::string& notifText, DateTime time) {
  platform::LocalNotification n;
  size_t bar = notifText.find('|');
  if (bar == std::string::npos) {
    n.title = platform::AppInfo::Instance().ProductName();
    n.body = notifText;
  } else if (notifText.find('|', bar + 1) == std::string::npos) {
    n.title = notifText.substr(0, bar);
    n.body = notifText.substr(bar + 1);
  } else {
    engine::Log::Error("Invalid Push Notification text");
    return;
  }
  n.channelId = Channel().id;
  n.fireTime = time;
  n.smallIcon = "icon_small";
  if (IdleManagerBase* manager = IdleManagerBase::Instance()) {
    const engine::Color& c = manager->AndroidNotifsColor;
    n.color = {Channel8(c.r), Channel8(c.g), Channel8(c.b), Channel8(c.a)};
  }
  n.repeatInterval = TimeSpan::FromHours(24);
  platform::Notifications::Instance().Schedule(n);
}

// Dates less than an hour away pass at any time of day. Others must lie strictly between 8:30 and
// 21:30 of today: at 20:00, 20:40 passes by the first rule, 21:15 by the second, and 22:00 fails.
bool NotificationManager::IsReasonableHour(DateTime date) const {
  DateTime now = DeviceNow();
  date = AsLocal(date);
  if (date < now.AddHours(1)) return true;
  DateTime today = now.Date();
  return date > today.AddHours(8.5) && date < today.AddHours(21.5);
}

// Tries the candidates in priority order; the scheduled flag stops after the first suitable one.
// Except for the away bonus, a candidate with a valid date enters the pool whether or not it was
// scheduled.
void NotificationManager::AddGameplayNotifications() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  IdleGameSaveBase* save = manager != nullptr ? manager->GetSave() : nullptr;
  if (save == nullptr) return;
  const NotificationTexts& texts = NotificationTexts::InEffect();
  _notificationsPool.clear();
  maxAwayBonusTime = manager->MaxSecondsAway;
  unlockedWorldsCount = save->UnlockedScenesCount();
  scenes = manager->Scenes;
  const DateTime now = DeviceNow();
  bool scheduled = false;

  // Next printer.
  float t = HowManyTimeToUnlockNewWorld();
  if (t < static_cast<float>(maxAwayBonusTime)) {
    if (std::optional<DateTime> date = Later(now, static_cast<double>(t) + 60)) {
      // The index is valid here: HowManyTimeToUnlockNewWorld returns kNever for a count out of
      // range or an empty scene.
      const auto& next = scenes[static_cast<size_t>(unlockedWorldsCount)];
      std::string text = Replace(texts.CanUnlockNewWorld, next ? next->Name : "");
      if (IsReasonableHour(*date)) {
        ScheduleNotification(text, *date);
        scheduled = true;
      }
      _notificationsPool.emplace_back(*date, text);
    }
  }
  // Level up.
  t = HowManyTimeToLevelUp();
  if (t <= static_cast<float>(maxAwayBonusTime)) {
    if (std::optional<DateTime> date = Later(now, static_cast<double>(t) + 60)) {
      // Estimates are multiples of 300, so 4.5 only separates 0 from real waits. A level reachable
      // now or within the first step is not scheduled, but its text still enters the pool.
      if (!scheduled && t > 4.5f && IsReasonableHour(*date)) {
        ScheduleNotification(texts.CanLevelUp, *date);
        scheduled = true;
      }
      _notificationsPool.emplace_back(*date, texts.CanLevelUp);
    }
  }
  // The multiplier running out.
  double remaining = save->RemainingMultiplierTime().TotalSeconds();
  if (save->MultiplierDuration * 60 > 300 && remaining > 5) {
    if (std::optional<DateTime> date = Later(now, remaining + 60)) {
      if (!scheduled && IsReasonableHour(*date)) {
        ScheduleNotification(texts.BonusMultiplierComplete, *date);
        scheduled = true;
      }
      _notificationsPool.emplace_back(*date, texts.BonusMultiplierComplete);
    }
  }
  // The free lottery.
  if (NextLotteryClaimDelay() > 0) {
    std::optional<DateTime> date = Later(
        AsLocal(save->LastClaimHardCurrencyDate),
        static_cast<double>(manager->EconomySettings.CooldownClaimHardCurrencyHours) * 3600 + 60);
    if (date) {
      if (!scheduled && IsReasonableHour(*date)) {
        ScheduleNotification(texts.FreeDiamondsLottery, *date);
        scheduled = true;
      }
      _notificationsPool.emplace_back(*date, texts.FreeDiamondsLottery);
    }
  } else {
    _notificationsPool.emplace_back(now.AddDays(1), texts.FreeDiamondsLottery);
  }
  // The away bonus at its cap.
  if (std::optional<DateTime> date = Later(now, maxAwayBonusTime + 60.0)) {
    if (!scheduled && IsReasonableHour(*date)) ScheduleNotification(texts.AwayBonusComplete, *date);
  }
  // Midnight lies before every reminder planned for the coming days, the earliest being 9:30, so
  // GetRandomNotif's rule against repeats applies to these entries each time.
  DateTime tomorrow = now.Date().AddDays(1);
  for (const std::string& text : texts.RandomNotifications)
    _notificationsPool.emplace_back(tomorrow, text);
}

float NotificationManager::NextLotteryClaimDelay() const {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  IdleGameSaveBase* save = manager != nullptr ? manager->GetSave() : nullptr;
  if (save == nullptr) return 0;
  DateTime now = TrustedNow().value_or(DeviceNow());
  double since = (AsLocal(now) - AsLocal(save->LastClaimHardCurrencyDate)).TotalSeconds();
  // A claim stamped ahead of now (a clock set back after claiming) counts as claimable, as the
  // diamonds popup treats it; announcing it for stamp + cooldown would wait for the clock.
  if (since < 0) return 0;
  return static_cast<float>(
      static_cast<double>(manager->EconomySettings.CooldownClaimHardCurrencyHours) * 3600 - since);
}

// The next scene sits at index unlockedWorldsCount. With its level reached only the cost counts;
// one level short, the later of cost and level-up wins (600 and 900 give 900); further away is
// kNever.
float NotificationManager::HowManyTimeToUnlockNewWorld() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  IdleGameSaveBase* save = manager != nullptr ? manager->GetSave() : nullptr;
  if (save == nullptr || unlockedWorldsCount < 0 ||
      static_cast<size_t>(unlockedWorldsCount) >= scenes.size() ||
      !scenes[static_cast<size_t>(unlockedWorldsCount)])
    return kNever;
  const IdleScene& next = *scenes[static_cast<size_t>(unlockedWorldsCount)];
  if (save->Level >= next.UnlockAtLevel) return HowManyTimeToGainOnLastLevel(next.UnlockCost);
  if (save->Level < next.UnlockAtLevel - 1) return kNever;
  float levelUp = HowManyTimeToLevelUp();
  if (levelUp > static_cast<float>(maxAwayBonusTime)) return kNever;
  return std::max(HowManyTimeToGainOnLastLevel(next.UnlockCost), levelUp);
}

// Adds up the last unlocked scene's gain until it covers the whole amount; what the player already
// owns is not subtracted. With 1000 per step and an amount of 2500, the third step reaches 3000
// and the result is 600.
float NotificationManager::HowManyTimeToGainOnLastLevel(const HugeNumber& amount) {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  IdleGameSaveBase* save = manager != nullptr ? manager->GetSave() : nullptr;
  // A count of 0 wraps to a huge index here; the test for a count below 1 rejects it before scenes
  // is read.
  size_t last = static_cast<size_t>(unlockedWorldsCount - 1);
  if (save == nullptr || unlockedWorldsCount < 1 || last >= scenes.size() || !scenes[last])
    return kNever;
  HugeNumber step =
      StepGain(scenes[last]->GetBonusPerSecond(), kStepSeconds, save->PrestigeMultiplier);
  HugeNumber sum;
  for (double elapsed = 0; elapsed < maxAwayBonusTime; elapsed += kStepSeconds) {
    sum = sum + step;
    if (sum >= amount) return static_cast<float>(elapsed);
  }
  return kNever;
}

// Credits the away time each unlocked scene has gathered so far, then adds steps until the missing
// XP is covered. Gives 0 when the XP is already there, and kNever under UseTimeAsXP or when the
// cap comes first.
float NotificationManager::HowManyTimeToLevelUp() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  IdleGameSaveBase* save = manager != nullptr ? manager->GetSave() : nullptr;
  if (save == nullptr || manager->UseTimeAsXP) return kNever;
  HugeNumber needed = manager->GetXpForLevel(save->Level + 1);
  if (save->Xp >= needed) return 0;
  HugeNumber missing = needed - save->Xp;
  const float p = save->PrestigeMultiplier;
  struct Accrual {
    HugeNumber rate;
    double remaining;
  };
  std::vector<Accrual> accruals;
  HugeNumber sum;
  int count = std::min(unlockedWorldsCount, static_cast<int>(scenes.size()));
  for (int i = 0; i < count; ++i) {
    if (!scenes[static_cast<size_t>(i)]) continue;
    IdleSceneSave* sceneSave = save->GetSceneSave(i, false);
    double away = sceneSave != nullptr ? sceneSave->GetAwayTime() : 0;
    HugeNumber rate = scenes[static_cast<size_t>(i)]->GetBonusPerSecond();
    // Away time counts up to the cap, and only the rest can still be earned. With a cap of 3600
    // and 3000 seconds away, 600 remain, so the loop below adds this scene at 0 and 300 but not at
    // 600.
    sum = sum + StepGain(rate, std::min<double>(away, maxAwayBonusTime), p);
    accruals.push_back({rate, std::max(0.0, maxAwayBonusTime - away)});
  }
  for (double elapsed = 0; elapsed < maxAwayBonusTime; elapsed += kStepSeconds) {
    for (const Accrual& a : accruals)
      if (a.remaining > elapsed) sum = sum + StepGain(a.rate, kStepSeconds, p);
    if (sum >= missing) return static_cast<float>(elapsed);
  }
  return kNever;
}

// Starts tomorrow with one reminder between 9:30 and 13:00 and one between 15:00 and 21:00 each
// day, so 3 days give 6. An empty pool skips the promotions too.
void NotificationManager::ScheduleNextDaysPushNotifs(bool debug) {
  if (_notificationsPool.empty()) return;
  platform::Random& random = platform::Random::Shared();
  DateTime day = DeviceNow().Date().AddDays(1);
  int days = debug ? 2 : numberOfDays;
  for (int i = 0; i < days; ++i) {
    DateTime t1 = day.AddHours(random.Range(9.5f, 13.0f));
    ScheduleNotification(GetRandomNotif(t1), t1);
    DateTime t2 = day.AddHours(random.Range(15.0f, 21.0f));
    ScheduleNotification(GetRandomNotif(t2), t2);
    day = day.AddDays(1);
  }
  if (!UpcomingPromos) return;
  DateTime now = TrustedNow().value_or(DeviceNow());
  for (const UpcomingPromo& promo : UpcomingPromos(3, now)) {
    if (promo.percentBonus.empty()) continue;
    long long sum = std::accumulate(promo.percentBonus.begin(), promo.percentBonus.end(), 0LL);
    int best = *std::max_element(promo.percentBonus.begin(), promo.percentBonus.end());
    // Bonuses of 10 and 15 add up to 25 and are skipped; 10 and 20 pass, and the message names 20.
    if (sum < 26) continue;
    DateTime start = AsLocal(promo.StartTime);
    double span = (AsLocal(promo.EndTime) - start).TotalSeconds();
    // Picks a moment 10 to 30 percent into the promotion: 1 to 3 hours after the start of a
    // 10-hour one.
    auto draw = [&] {
      return Later(start, span * static_cast<double>(random.Range(0.1f, 0.3f))).value_or(start);
    };
    DateTime date = draw();
    // The limit of 40 redraws ends the search when no date passes; the last one drawn is then used
    // anyway.
    for (int again = 0; again < 40 && !IsReasonableHour(date); ++again) date = draw();
    if (IsStarterPromoOn(date)) continue;
    ScheduleNotification(Replace(NotificationTexts::InEffect().promoMessage, std::to_string(best)),
                         date);
  }
}

// Draws again only while the entry is dated before the planned time and repeats the last text
// given out. After 51 picks the repeat is accepted, so a pool with a single text still ends the
// loop. _lastNotif carries over to the next planning.
std::string NotificationManager::GetRandomNotif(DateTime plannedDate) {
  if (_notificationsPool.empty()) return {};
  platform::Random& random = platform::Random::Shared();
  auto pick = [&] {
    return &_notificationsPool[static_cast<size_t>(
        random.Range(0, static_cast<int>(_notificationsPool.size())))];
  };
  const std::pair<DateTime, std::string>* entry = pick();
  for (int picks = 1; picks < 51 && entry->first < plannedDate && entry->second == _lastNotif;
       ++picks)
    entry = pick();
  _lastNotif = entry->second;
  return _lastNotif;
}

// Both dates go to UTC, so a daylight change between them does not alter the hours. The end is
// inclusive, and a date before the install counts as on.
bool NotificationManager::IsStarterPromoOn(DateTime date) const {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  IdleGameSaveBase* save = manager != nullptr ? manager->GetSave() : nullptr;
  if (save == nullptr) return false;
  return (date.ToUniversalTime() - save->InstallTime.ToUniversalTime()).TotalHours() <=
         manager->StartPromoDuration;
}
