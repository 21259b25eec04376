/*
 * Runs the money side of an idle game: gains, experience, bonuses, pay for time away, claim timers
 * and the upkeep of the save file. Currency enters through GainCurrency or GainReward, is credited
 * to a scene's save and fed to the gain collectors, and marks the save as changed. Update then
 * drives the frame: taps, popping texts, experience from time, the current scene, and last the
 * periodic save. The HUD, clock, ads and trusted time are reached through singletons, and most can
 * be null, so state changes are kept apart from what is shown. Callbacks that may fire late look
 * the manager up again through Instance instead of holding a pointer.
 */
#include "economy/idle_manager_base.h"

#include "base/number_text.h"
#include "base/rounding.h"
#include "economy/ads_port.h"
#include "economy/away_bonus_offer.h"
#include "economy/game_ports.h"
#include "economy/idle_hud.h"
#include "economy/tracking_port.h"
#include "platform/app_info.h"
#include "platform/debug_console.h"
#include "platform/engine/log.h"
#include "platform/random.h"
#include "platform/reachability.h"

#include "platform/files.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

IdleManagerBase* IdleManagerBase::_instance = nullptr;

namespace {

constexpr float kAwayGainFactor = 0.33f;  // the away gain pays a third of the rate

// Popups can be built before a scene is set: they then get an empty picture.
Picture CurrencyIconOf(const IdleScene* scene) {
  return scene ? scene->CurrencyIcon : Picture();
}

// Palette colour names of popping texts, made once: a gain must not allocate.
const std::string kPopSimple = "PoppingTextSimple";
const std::string kPopSimpleBevel = "PoppingTextSimpleBevel";
const std::string kPopDouble = "PoppingTextDouble";
const std::string kPopDoubleBevel = "PoppingTextDoubleBevel";

}  // namespace

// --- PopPointsGroup ---

void IdleManagerBase::PopPointsGroup::Insert(engine::Vector3 pos, HugeNumber gain) {
  // A group in use adds the gain to its sum and stretches its box to take in the new point. Gains
  // at x = 0 and x = 2 give centre 1 and size 2; a third at x = 5 gives lo 0 and hi 5, so centre
  // 2.5 and size 5.
  if (count > 0) {
    value += gain;
    engine::Vector3 half = bound.size * 0.5f;
    engine::Vector3 lo = bound.center - half, hi = bound.center + half;
    lo = {std::min(lo.x, pos.x), std::min(lo.y, pos.y), std::min(lo.z, pos.z)};
    hi = {std::max(hi.x, pos.x), std::max(hi.y, pos.y), std::max(hi.z, pos.z)};
    bound.center = (lo + hi) * 0.5f;
    bound.size = hi - lo;
  } else {
    // The first gain sets the start time and later ones leave it alone, so a steady stream of
    // gains cannot keep putting off the flush in FlushPopGroups.
    startedTime = static_cast<float>(GameTime::Instance().UnscaledTime());
    value = gain;
    bound = {pos, engine::Vector3::Zero()};
  }
  count += 1;
}

// The distance stays squared to save a root, so callers must compare it with a squared limit.
float IdleManagerBase::PopPointsGroup::CenterSqDst(engine::Vector3 pos) const {
  engine::Vector3 d = pos - bound.center;
  return engine::Vector3::Dot(d, d);
}

void IdleManagerBase::PopPointsGroup::Spawn(const std::string& col, const std::string& colBevel) {
  if (IdleHud* hud = IdleHud::Instance()) hud->PopPoints(value, bound.center, col, colBevel);
  // A count of zero is what marks the slot as free. The old value and box stay behind and are
  // overwritten by the next Insert. Without a HUD the text is dropped, but the currency was
  // credited when it was gained.
  count = 0;
}

// --- construction and properties ---

IdleManagerBase::IdleManagerBase() : _startTime(EconomyUtcNow()) {}

// The bonus timer's callback captures this object, so it must be cancelled before the object goes
// away.
IdleManagerBase::~IdleManagerBase() {
  GameTime::Instance().Cancel(_bonusScheduleTween);
  GameTime::Instance().Cancel(_speedEffectOffTimer);
  GameTime::Instance().Cancel(_speedBackTimer);
  platform::DebugConsole::Instance().Unregister(this);
  // Another manager may have taken over in its own Awake; its pointer must survive the end of this
  // one.
  if (_instance == this) _instance = nullptr;
}

void IdleManagerBase::Awake() {
  _instance = this;
}

IdleSceneSave* IdleManagerBase::CurrentSceneSave() const {
  return _currentScene ? _currentScene->sceneSave : nullptr;
}

HugeNumber IdleManagerBase::CurrentSceneBalance() const {
  IdleSceneSave* save = CurrentSceneSave();
  return save ? save->currencyBalance : HugeNumber();
}

// Takes a snapshot of the x2 time left and both average gain rates, which Leave stores for the
// time the player is away. Without a save the remaining seconds keep their default.
IdleSceneSave::Visit IdleManagerBase::CurrentVisit() {
  IdleSceneSave::Visit visit;
  if (IdleGameSaveBase* save = GetSave())
    visit.remainingMultiplierSeconds =
        static_cast<float>(save->RemainingMultiplierTime().TotalSeconds());
  visit.nominalGain = GetAverageNominalGains();
  visit.actualGain = GetAverageActualGains();
  return visit;
}

void IdleManagerBase::LeaveCurrentScene() {
  if (IdleSceneSave* save = CurrentSceneSave()) save->Leave(CurrentVisit());
}

// Gives the reached share of an upgrade's levels, or 0 when there is no current scene save.
float IdleManagerBase::GetUpgradeRatio(int upgradeIdx) {
  IdleSceneSave* save = CurrentSceneSave();
  if (save == nullptr) return 0;
  return IdleSceneSave::RatioOfLevel(save->GetUpgradeLevel(upgradeIdx), GetMaxUpgrade(upgradeIdx));
}

bool IdleManagerBase::IsTutorialRunning() {
  IdleGameSaveBase* save = GetSave();
  // A negative CurrentTutorial means that no tutorial is running; 0 is already the first one.
  return save != nullptr && save->CurrentTutorial >= 0;
}

// --- trivial virtual bodies ---

void IdleManagerBase::CelebrateAwayTimeExtended() {
  IdleGameSaveBase* save = GetSave();
  if (IdleHud* hud = IdleHud::Instance(); hud && save) {
    hud->ShowMessage("", "Away time extended to " + base::FormatFloat(save->OpenHours) + "h!",
                     "Ok!", "", Picture(), {});
  }
}

float IdleManagerBase::GetNextOpenHours(float openHours) {
  return openHours + 2;
}

// The price follows the hours being bought, not those owned: from 2 hours the next step is 4,
// which costs 4 * 50 = 200. The cast drops a fraction.
int64_t IdleManagerBase::GetNextOpenHoursPrice(float openHours) {
  return static_cast<int64_t>(GetNextOpenHours(openHours) * 50);
}

void IdleManagerBase::RefreshPermanentBonuses() {
  if (IdleGameSaveBase* save = GetSave()) save->RefreshPermanentBonuses();
}

void IdleManagerBase::RestorePermanentBonuses() {
  if (IdleGameSaveBase* save = GetSave()) save->RestorePermanentBonusFields();
  SaveGame();
}

float IdleManagerBase::GetPotentialPrestigeBonus() {
  return 1;
}
float IdleManagerBase::GetMaxRunPrestigeBonus() {
  return 2;
}
bool IdleManagerBase::IsPrestigeReady() {
  return false;
}
bool IdleManagerBase::CanPrestigeUp() {
  return false;
}
float IdleManagerBase::GetUpgradeFill(int) {
  return -1;
}
bool IdleManagerBase::IsPointerOverOtherObjects() {
  return false;
}

// Descriptions hold a line break as the two characters backslash and n, which become one real
// newline here. A backslash at the very end, or before another letter, is copied as it is. An id
// out of range throws from at(); a negative one does too, as the cast makes it huge.
std::string IdleManagerBase::GetUpgradeDescription(int upgradeId, int) {
  std::string text = EconomySettings.Upgrades.at(static_cast<size_t>(upgradeId)).Description;
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out.push_back('\n');
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

int IdleManagerBase::GetMaxUpgrade(int upgradeIdx) {
  return EconomySettings.Upgrades.at(static_cast<size_t>(upgradeIdx)).MaxUpgrade;
}

// With no current scene the costs of scene 0 are used.
HugeNumber IdleManagerBase::GetUpgradeCost(int upgradeIdx, int levelIdx) {
  int sceneIdx = _currentScene ? _currentScene->SceneIndex : 0;
  return EconomySettings.GetCost(sceneIdx, upgradeIdx, levelIdx);
}

HugeNumber IdleManagerBase::GetXpForLevel(int levelIdx) {
  return EconomySettings.GetLevelUpXPCost(levelIdx);
}

int IdleManagerBase::upgradesCount() {
  return static_cast<int>(EconomySettings.Upgrades.size());
}

// The level passed in is ignored by this version of the virtual: the bonus is the scene's rate per
// second times a configured number of seconds. LevelUp replaces a zero result with 1.
HugeNumber IdleManagerBase::GetLevelUpBonus(int) {
  if (!_currentScene) return HugeNumber();
  return _currentScene->GetBonusPerSecond() * HugeNumber(EconomySettings.LevelUpBonusGainSeconds);
}

HugeNumber IdleManagerBase::GetCashBonus() {
  if (!_currentScene) return HugeNumber();
  return _currentScene->GetBonusPerSecond() * HugeNumber(EconomySettings.CashBonusGainSeconds);
}

void IdleManagerBase::OnTutorialStep(const qob::ScriptValue& step, int tutorialIdx, int stepIdx) {
  qob::ScriptEvent::Fire(ScriptOnTutorialStep, {step, qob::ScriptValue::Int32(tutorialIdx),
                                                qob::ScriptValue::Int32(stepIdx)});
}

// --- currencies and experience ---

void IdleManagerBase::GainCurrency(HugeNumber amount, int sceneIndex,
                                   std::optional<engine::Vector3> worldPos, float xpMultiplier,
                                   bool isBonus) {
  IdleGameSaveBase* save = GetSave();
  if (save == nullptr) return;
  // Prestige goes into the base, while x2 and GainMultiplier go into the gain alone. With amount
  // 10, prestige 1.5, x2 on and GainMultiplier 1, the base is 15 and the balance grows by 30, but
  // experience is counted from 15.
  HugeNumber base = amount * HugeNumber(static_cast<double>(save->PrestigeMultiplier));
  // The nominal rate leaves out bonuses and gains without a place in the world; the actual rate
  // below takes those in as well.
  if (worldPos && !isBonus) _nominalGainCollector.Add(base);

  bool doubled = save->IsMultiplierOn();
  double factor = (doubled ? 2.0 : 1.0) * static_cast<double>(GainMultiplier);
  HugeNumber gain = base * HugeNumber(factor);

  IdleSceneSave* target = nullptr;
  // A negative index means the current scene. Otherwise it is a position in Scenes, and the
  // SceneIndex found there is the key into the save.
  if (sceneIndex < 0) {
    target = CurrentSceneSave();
  } else if (sceneIndex < static_cast<int>(Scenes.size()) &&
             Scenes[static_cast<size_t>(sceneIndex)]) {
    target = save->GetSceneSave(Scenes[static_cast<size_t>(sceneIndex)]->SceneIndex, false);
  }
  // A locked scene has no save to credit; callers only credit unlocked scenes.
  if (target != nullptr) target->currencyBalance += gain;
  _actualGainCollector.Add(gain);
  MarkChanged();

  if (!UseTimeAsXP) {
    save->Xp += base * HugeNumber(static_cast<double>(XPMultiplier * xpMultiplier));
  }
  // A gain without a position has been credited by now; it just has no place to show a text.
  if (!worldPos) return;

  const std::string& color = doubled ? kPopDouble : kPopSimple;
  const std::string& bevel = doubled ? kPopDoubleBevel : kPopSimpleBevel;
  if (!AggregateGains) {
    if (IdleHud* hud = IdleHud::Instance()) hud->PopPoints(gain, *worldPos, color, bevel);
    return;
  }
  // Finds the busy group whose centre is closest, passing over free slots because their boxes are
  // stale.
  PopPointsGroup* nearest = nullptr;
  float nearestDistance = 0;
  for (PopPointsGroup& group : _popGroups) {
    if (group.count <= 0) continue;
    float d = group.CenterSqDst(*worldPos);
    if (nearest == nullptr || d < nearestDistance) {
      nearest = &group;
      nearestDistance = d;
    }
  }
  // The distance is squared, so 4 means within 2 units of the group's centre.
  if (nearest != nullptr && nearestDistance < 4) {
    nearest->Insert(*worldPos, gain);
    return;
  }
  // Too far from the existing groups: the gain opens a group of its own if a slot is free.
  for (PopPointsGroup& group : _popGroups) {
    if (group.count == 0) {
      group.Insert(*worldPos, gain);
      return;
    }
  }
  // With no slot free, the gain joins the nearest group however far off it is, so the sums shown
  // still include it.
  if (nearest != nullptr) nearest->Insert(*worldPos, gain);
}

// Credits the current scene without the prestige and x2 factors that GainCurrency applies. This
// suits rewards worked out from the scene's rate, which carries prestige already. Passing 0 as
// xpMultiplier gives currency without experience.
void IdleManagerBase::GainReward(HugeNumber amount, float xpMultiplier) {
  IdleGameSaveBase* save = GetSave();
  if (save == nullptr) return;
  HugeNumber gain = amount * HugeNumber(static_cast<double>(GainMultiplier));
  if (IdleSceneSave* target = CurrentSceneSave()) target->currencyBalance += gain;
  _actualGainCollector.Add(gain);
  if (!UseTimeAsXP)
    save->Xp += amount * HugeNumber(static_cast<double>(XPMultiplier * xpMultiplier));
  MarkChanged();
}

void IdleManagerBase::GainHardCurrency(int64_t amount, const std::string& source) {
  TrackingPort::Log("hc_received", static_cast<float>(amount), {{"source", source}});
  if (IdleGameSaveBase* save = GetSave()) save->HardCurrencyBalance += amount;
  MarkChanged();
}

// Unlike in GainCurrency, a sceneIdx of 0 or more goes straight to the save as its key, not
// through Scenes. The balance is not compared with the amount, so the caller has to check the
// price first.
void IdleManagerBase::SpendCurrency(HugeNumber amount, int sceneIdx) {
  IdleSceneSave* target = nullptr;
  if (sceneIdx < 0) {
    target = CurrentSceneSave();
  } else if (IdleGameSaveBase* save = GetSave()) {
    target = save->GetSceneSave(sceneIdx, false);
  }
  if (target != nullptr) target->currencyBalance = target->currencyBalance - amount;
  MarkChanged();
}

// An empty item id is logged as "misc". As with gains of hard currency, the event is logged even
// when there is no save to change.
void IdleManagerBase::SpendHardCurrency(int64_t amount, const std::string& itemID) {
  TrackingPort::Log("hc_use", std::nullopt, {{"item", itemID.empty() ? "misc" : itemID}});
  if (IdleGameSaveBase* save = GetSave()) save->HardCurrencyBalance -= amount;
  MarkChanged();
}

void IdleManagerBase::LevelUp() {
  IdleGameSaveBase* save = GetSave();
  if (save == nullptr) return;
  // Logged before the increment, so the event carries the level just completed.
  TrackingPort::Log("level_achieved", std::nullopt, {{"level", std::to_string(save->Level)}});
  save->Level += 1;
  // Experience starts again from zero; what was earned beyond the threshold is not carried over.
  save->Xp = HugeNumber();
  HugeNumber bonus = GetLevelUpBonus(save->Level);
  if (!(bonus > HugeNumber())) bonus = HugeNumber(1);
  // The bonus is handed to the HUD to be offered; this method itself adds nothing to the balance.
  if (IdleHud* hud = IdleHud::Instance()) {
    hud->GiveBonus(bonus, "Level Up!", LevelUpPopupImage, "World level increased!",
                   CurrencyIconOf(_currentScene.get()), "Get X3", "LvlUp",
                   EconomySettings.CashBonusMultiplier);
  }
  SaveGame();
  RescheduleNotifications();
  // Must come after the level has been raised, because the experience needed and the time allowed
  // are worked out from save->Level.
  if (UseTimeAsXP) StartLevelUpWithTime();
  qob::ScriptEvent::Fire(ScriptOnLevelUp);
}

float IdleManagerBase::GetLevelUpTime(int level) {
  float share = MaxSecondsToLevelUpThreshold == 0
                    ? 1.0f
                    : std::min(1.0f, static_cast<float>(level) /
                                         static_cast<float>(MaxSecondsToLevelUpThreshold));
  float t = MinSecondsToLevelUp + (MaxSecondsToLevelUp - MinSecondsToLevelUp) * share;
  engine::Log::Info("Time To Level Up: " + base::FormatFloat(t));
  return t;
}

// Sets up the experience that StepLevelUpWithTime pays out from Update. It can be called again at
// any time, as it replaces the target, the step and the next due time.
void IdleManagerBase::StartLevelUpWithTime() {
  IdleGameSaveBase* save = GetSave();
  if (save == nullptr) return;
  int level = save->Level;
  _levelUpWithTime.needed = GetXpForLevel(level + 1);
  float t = GetLevelUpTime(level + 1);
  // Written as a negation so that a NaN time is refused along with zero and negative ones.
  if (!(t > 0)) {
    // No time per level would make every step infinite experience.
    if (!_warnedNoTimePerLevel)
      engine::Log::Warning("UseTimeAsXP needs a positive time per level (got " +
                           base::FormatFloat(t) + " s): no experience from time");
    _warnedNoTimePerLevel = true;
    _levelUpWithTime.running = false;
    return;
  }
  // Splits the experience into steps of 0.1 s: with 30 s for the level there are 300 steps, so 600
  // experience comes as 2 per step.
  _levelUpWithTime.stepXP = _levelUpWithTime.needed / HugeNumber(static_cast<double>(t / 0.1f));
  _levelUpWithTime.running = true;
  _levelUpWithTime.nextStep = GameTime::Instance().UnscaledTime() + 0.1;
}

void IdleManagerBase::StepLevelUpWithTime() {
  if (!_levelUpWithTime.running) return;
  IdleGameSaveBase* save = GetSave();
  // The routine stops once experience is above the target, not when it is equal to it.
  if (save == nullptr || save->Xp > _levelUpWithTime.needed) {
    _levelUpWithTime.running = false;
    return;
  }
  double now = GameTime::Instance().UnscaledTime();
  // The small tolerance keeps rounding in the clock's sum from delaying a step by a whole frame.
  if (now + 1e-9 < _levelUpWithTime.nextStep) return;
  // One step per wake-up, as a routine waiting 0.1 s of real time would take.
  save->Xp += _levelUpWithTime.stepXP;
  MarkChanged();
  // Counted from now and not from the missed due time, so a frame of 1 s pays one step and the
  // other nine are not made up.
  _levelUpWithTime.nextStep = now + 0.1;
  if (save->Xp > _levelUpWithTime.needed) _levelUpWithTime.running = false;
}

// --- multiplier, bonuses ---

std::optional<MultiplierExtention> IdleManagerBase::GetCurrentPossibleExtention() {
  IdleGameSaveBase* save = GetSave();
  if (save == nullptr) return std::nullopt;
  // While x2 is off the first entry is the offer, so the order of multiplierExtentions matters.
  if (!save->IsMultiplierOn()) return multiplierExtentions[0];
  float r = static_cast<float>(save->RemainingMultiplierTime().TotalMinutes());
  for (const MultiplierExtention& e : multiplierExtentions) {
    // Both bounds are exclusive and the first fitting entry wins. When no range fits the remaining
    // minutes, there is no offer.
    if (e.remainingMinutesMin < r && r < e.remainingMinutesMax) return e;
  }
  return std::nullopt;
}

// Cancelling first keeps a single timer going, since both a resume and the timer itself come here.
// The length of the last bonus is added, so the random pause counts from about its end: a drawn 60
// s after a 20 s bonus makes 80 s.
void IdleManagerBase::ScheduleNextBonus() {
  GameTime& clock = GameTime::Instance();
  clock.Cancel(_bonusScheduleTween);
  float delay = platform::Random::Shared().Range(BonusMinDelay, BonusMaxDelay) + _lastBonusDuration;
  _bonusScheduleTween = clock.After(delay, [this] { OnBonusTimer(); });
}

void IdleManagerBase::OnBonusTimer() {
  // This timer has fired, so its handle is cleared before a later Cancel could use it.
  _bonusScheduleTween = 0;
  bool spawned = false;
  if (!IsTutorialRunning() && !AdsPort::AdOnScreen() && !BonusPrefabs.empty()) {
    // Draws a bonus with a chance in proportion to its Odds. With odds 1 and 3 the total is 4: a
    // draw of 0.5 picks the first, as 1 > 0.5, and a draw of 2 picks the second, as the running
    // sum gets past 2 at 4.
    float total = 0;
    for (const BonusTemplate& t : BonusPrefabs) total += t.Odds;
    float r = platform::Random::Shared().Range(0.0f, total);
    float running = 0;
    for (size_t i = 0; i < BonusPrefabs.size(); ++i) {
      running += BonusPrefabs[i].Odds;
      if (running > r) {
        const BonusTemplate& chosen = BonusPrefabs[i];
        BonusLayerPort* layer = BonusLayerPort::Instance();
        spawned = layer != nullptr &&
                  layer->SpawnBonus(static_cast<int>(i), UseCircleBonus && chosen.HasCircleForm);
        if (spawned) _lastBonusDuration = chosen.BonusDuration;
        break;
      }
    }
  }
  // With nothing spawned there is no bonus to wait out, so the next delay is the random part
  // alone.
  if (!spawned) _lastBonusDuration = 0;
  // Runs whether or not a bonus appeared; otherwise one blocked attempt, during an ad for example,
  // would end the chain.
  ScheduleNextBonus();
}

// The pointer leads into BonusPrefabs, so it holds only as long as that list is not changed.
const BonusTemplate* IdleManagerBase::GetBonusDescriptionById(const std::string& id) const {
  for (const BonusTemplate& t : BonusPrefabs) {
    if (t.BonusId == id) return &t;
  }
  return nullptr;
}

namespace {
std::string ReplacePlaceholder(std::string text, const std::string& value) {
  // The search goes on behind the inserted value, so a value that itself contains {0} cannot cause
  // an endless loop.
  for (size_t at = text.find("{0}"); at != std::string::npos;
       at = text.find("{0}", at + value.size()))
    text.replace(at, 3, value);
  return text;
}
}  // namespace

void IdleManagerBase::TriggerBonus(const std::string& bonusId) {
  // A timer already running keeps its delay. The 40 counts if ScheduleNextBonus runs before
  // OnBonusTimer sets the duration again, as it can on a resume.
  _lastBonusDuration = 40;
  const BonusTemplate* bonus = GetBonusDescriptionById(bonusId);
  // An id missing from BonusPrefabs gets a default template, so the popups below need no null
  // checks.
  BonusTemplate none;
  const BonusTemplate& t = bonus ? *bonus : none;
  IdleHud* hud = IdleHud::Instance();
  Picture icon = CurrencyIconOf(_currentScene.get());

  if (bonusId == "CashBonus" && !OverrideCashBonus) {
    if (!UseFriendlyPopUps) {
      TriggerCashBonus();
      return;
    }
    // The amount is stored when the popup opens, because the scene's rate may change before the
    // player collects. Popup and payout both use three times this value.
    _cashBonus = GetCashBonus();
    if (hud) {
      hud->ShowFriendlyBonus({_cashBonus * HugeNumber(3), t.PopUpTitle, t.PopupImage,
                              t.popUpDescription, icon, t.BonusId, true, "Collect", [] {
                                if (auto* m = IdleManagerBase::Instance())
                                  m->TriggerFriendlyCashBonus();
                              }});
    }
    return;
  }
  if (bonusId == "SpeedBonus" && !OverrideSpeedBonus) {
    if (!UseFriendlyPopUps) {
      TriggerSpeedBonus();
      return;
    }
    if (hud) {
      hud->ShowFriendlyBonus({std::nullopt, t.PopUpTitle, t.PopupImage,
                              ReplacePlaceholder(t.popUpDescription, "2"), icon, t.BonusId, false,
                              "Collect", [] {
                                if (auto* m = IdleManagerBase::Instance()) m->TriggerSpeedBonus();
                              }});
    }
    return;
  }
  // Reached by the other bonuses, and by cash and speed when their override flag is set: the scene
  // carries these out, either at once or after the popup is accepted.
  if (!UseFriendlyPopUps) {
    if (_currentScene) _currentScene->TriggerBonus(bonusId);
    return;
  }
  if (hud) {
    bool cash = bonusId == "CashBonus";
    std::optional<HugeNumber> amount;
    if (cash) amount = GetCashBonus();
    hud->ShowFriendlyBonus(
        {amount, t.PopUpTitle, t.PopupImage,
         ReplacePlaceholder(t.popUpDescription, base::FormatFloat(t.BonusDuration)), icon, bonusId,
         cash, "Collect", [bonusId] {
           // The current scene is looked up on collecting, so a scene changed in the meantime gets
           // the bonus and a missing one is skipped.
           auto* m = IdleManagerBase::Instance();
           if (m && m->CurrentScene()) m->CurrentScene()->TriggerBonus(bonusId);
         }});
  }
}

void IdleManagerBase::TriggerCashBonus() {
  if (IdleHud* hud = IdleHud::Instance()) {
    hud->GiveBonus(GetCashBonus(), "Cash Bonus!", CashBonusPopupImage, "You're richer, hurray!",
                   CurrencyIconOf(_currentScene.get()), "Get X3", "CashBonus",
                   EconomySettings.CashBonusMultiplier);
  }
}

void IdleManagerBase::TriggerFriendlyCashBonus() {
  // The experience multiplier of 0 makes this a reward in currency alone.
  GainReward(HugeNumber(3) * _cashBonus, 0);
  SaveGame();
  if (IdleHud* hud = IdleHud::Instance()) hud->MakeItRainFX();
}

void IdleManagerBase::TriggerSpeedBonus() {
  TriggerSpeedFX(SpeedDuration);
}

// Starting again during a running effect cancels both old timers, so the new duration counts in
// full and is not cut short by the earlier one. With a duration of 30 the visual effect ends at 30
// and the return to normal speed begins at 32.
void IdleManagerBase::TriggerSpeedFX(float duration) {
  GameTime& clock = GameTime::Instance();
  clock.Cancel(_speedEffectOffTimer);
  clock.Cancel(_speedBackTimer);
  if (BonusLayerPort* layer = BonusLayerPort::Instance()) layer->SetSpeedEffect(true);
  _speedEffectOffTimer = clock.After(duration, [] {
    if (BonusLayerPort* layer = BonusLayerPort::Instance()) layer->SetSpeedEffect(false);
  });
  clock.MoveTimeScale(MaxSpeed, 1);
  _speedBackTimer = clock.After(duration + 2, [] { GameTime::Instance().MoveTimeScale(1, 2); });
}

// --- away gain and fast-forward ---

void IdleManagerBase::DisplayAwayBonus() {
  IdleGameSaveBase* save = GetSave();
  if (save == nullptr) return;
  // Clamped so that no OpenHours (the loader keeps it in range; scripts may not) breaks the cast.
  double openSeconds = base::RoundHalfEven(static_cast<double>(save->OpenHours) * 60 * 60);
  // NaN is tested first because std::clamp would hand it on to the cast. The limit is refreshed
  // before the early return below, so it is up to date even when nothing is shown.
  MaxSecondsAway =
      std::isnan(openSeconds) ? 0 : static_cast<int>(std::clamp(openSeconds, 0.0, 2147483647.0));
  IdleHud* hud = IdleHud::Instance();
  // Leaving here skips the Leave call at the end, so the scene's visit record stays as it was for
  // a later call.
  if (IsTutorialRunning() || AdsPort::AdOnScreen() || (hud && hud->IsHardCurrencyPopupOpen()))
    return;
  IdleSceneSave* sceneSave = CurrentSceneSave();
  if (sceneSave == nullptr) return;
  float away = std::min(sceneSave->GetAwayTime(), static_cast<float>(MaxSecondsAway));
  if (away >= static_cast<float>(MinSecondsAway)) {
    // The part of the absence the x2 ran for, never negative nor longer than the absence.
    float m = std::isnan(sceneSave->RemainingMultiplier)
                  ? 0.0f
                  : std::clamp(sceneSave->RemainingMultiplier, 0.0f, away);
    // Seconds with x2 count double. With a rate of 10, 100 s away and x2 for 40 of them, that is 2
    // * 40 + 60 = 140 s, so 10 * 140 * 0.33 = 462.
    HugeNumber gain = _currentScene->GetBonusPerSecond() *
                      HugeNumber(static_cast<double>(2 * m + (away - m))) *
                      HugeNumber(static_cast<double>(kAwayGainFactor));
    // A popup still open from an earlier resume takes the new gain on top of its own: its
    // unclaimed amount is never replaced by a later, smaller one.
    if (gain > HugeNumber() && !(hud && hud->AddToOpenWelcomeBack(gain))) {
      AwayBonusOffer offer{gain, _currentScene->CurrencyIcon, EconomySettings.CashBonusMultiplier,
                           away};
      qob::ScriptValue popup;
      if (hud) popup = hud->ShowWelcomeBack(gain, offer.CurrencyIcon, offer.CashBonusMultiplier);
      // Scripts receive the HUD's popup if it returned one, and otherwise the plain offer, so they
      // can show their own.
      qob::ScriptEvent::Fire(ScriptDisplayAwayBonus, {popup.IsNull() ? offer.ToScript() : popup});
    }
  }
  // Starts a new visit record after the gain was worked out from the old one, so the same absence
  // is not paid twice. This also happens when the absence was too short to pay.
  sceneSave->Leave(CurrentVisit());
}

// Acts as if the given seconds had passed: the current scene's gain is worked out here, while for
// the other scenes and the multiplier the stored times are moved into the past.
void IdleManagerBase::FastForward(int seconds) {
  IdleGameSaveBase* save = GetSave();
  if (save == nullptr || !_currentScene) return;
  // The measured rate carries prestige already; the floor of a scene that earns nothing yet
  // is given it here, so prestige counts once either way.
  HugeNumber prestige(static_cast<double>(save->PrestigeMultiplier));
  HugeNumber rate = _currentScene->GetBonusPerSecond();
  if (rate < HugeNumber(10) * prestige) rate = HugeNumber(10) * prestige;
  HugeNumber gain;
  double span = static_cast<double>(seconds);
  for (int i = 0; i < save->UnlockedScenesCount(); ++i) {
    IdleSceneSave* sceneSave = save->GetSceneSave(i, false);
    if (IsCurrentScene(i)) {
      // The x2 time left must be read before MultiplierStart is moved below. Skipping 3600 s with
      // 600 s of x2 left counts as 2 * 600 + 3000 = 4200 s.
      double m = std::min(save->RemainingMultiplierTime().TotalSeconds(), span);
      gain = rate * HugeNumber(2 * m + (span - m));
    } else if (sceneSave && sceneSave->LastVisit != base::DateTime()) {
      // An earlier last visit makes the absence from that scene longer by the span. A scene with a
      // default date has no visit to move.
      sceneSave->LastVisit = SaturatingAddSeconds(sceneSave->LastVisit, -span);
    }
  }
  if (save->MultiplierStart != base::DateTime())
    save->MultiplierStart = SaturatingAddSeconds(save->MultiplierStart, -span);
  // After the shift, so the record holds the x2 time that is left once the skipped seconds are
  // used up.
  LeaveCurrentScene();
  SaveGame();
  if (IdleHud* hud = IdleHud::Instance())
    hud->GiveFastForwardBonus(gain, seconds, _currentScene->CurrencyIcon, 3);
}

// --- availability timers ---

bool IdleManagerBase::IsClaimHardCurrencyAvailable() {
  IdleGameSaveBase* save = GetSave();
  TrustedTimePort* trusted = TrustedTimePort::Instance();
  // Without trusted time the claim is refused; the device clock is not used in its place.
  std::optional<base::DateTime> now = trusted ? trusted->Now() : std::nullopt;
  if (!now || save == nullptr) return false;
  // A stamp after trusted now (a clock set back, an edited save) would otherwise lock the claim
  // with "Next in 00:00:00" for as long as it stays ahead: it counts as claimable.
  if (AsUtc(save->LastClaimHardCurrencyDate) > AsUtc(*now)) return true;
  return (AsUtc(*now) - AsUtc(save->LastClaimHardCurrencyDate)).TotalHours() >=
         EconomySettings.CooldownClaimHardCurrencyHours;
}

// Zero has two meanings here: ready to claim, or no trusted time or save. Callers that need to
// tell them apart must ask IsClaimHardCurrencyAvailable. With a 4 h cooldown, a claim at 10:00
// read at 12:30 leaves 1 h 30 min.
base::TimeSpan IdleManagerBase::RemainingClaimHardCurrencyTime() {
  IdleGameSaveBase* save = GetSave();
  TrustedTimePort* trusted = TrustedTimePort::Instance();
  std::optional<base::DateTime> now = trusted ? trusted->Now() : std::nullopt;
  if (!now || save == nullptr) return base::TimeSpan::Zero();
  base::DateTime last = AsUtc(save->LastClaimHardCurrencyDate);
  base::DateTime trustedNow = AsUtc(*now);
  if (last > trustedNow) return base::TimeSpan::Zero();
  base::DateTime end = SaturatingAddSeconds(
      last, static_cast<double>(EconomySettings.CooldownClaimHardCurrencyHours) * 3600);
  return end > trustedNow ? end - trustedNow : base::TimeSpan::Zero();
}

bool IdleManagerBase::IsLogInBonusAvailable() {
  IdleGameSaveBase* save = GetSave();
  TrustedTimePort* trusted = TrustedTimePort::Instance();
  std::optional<base::DateTime> now = trusted ? trusted->Now() : std::nullopt;
  if (!now || save == nullptr) return false;
  // Calendar days of the trusted clock: both values are wall-clock readings of that clock.
  return (now->Date() - save->LastCollectLogInBonus).TotalHours() >= 24;
}

bool IdleManagerBase::TryOpenDailyRewardBonus() {
  IdleGameSaveBase* save = GetSave();
  TrustedTimePort* trusted = TrustedTimePort::Instance();
  std::optional<base::DateTime> now = trusted ? trusted->Now() : std::nullopt;
  if (!ShowDailyRewardAfterWelcomeBack || !now || save == nullptr) return false;
  // This test counts a full 24 h from the stamp to the present time of day, not to midnight as
  // IsLogInBonusAvailable does.
  if (SaturatingAddSeconds(save->LastCollectLogInBonus, 24 * 3600) > *now) return false;
  if (IdleHud* hud = IdleHud::Instance()) hud->OpenLogInBonusPopup(true);
  return true;
}

void IdleManagerBase::ResetLogInBonus() {
  if (IdleGameSaveBase* save = GetSave()) {
    save->LastCollectLogInBonus = base::DateTime();
    save->FirstDayCollectLogInBonus = base::DateTime();
  }
  SaveGame();
}

bool IdleManagerBase::TryShowingRating() {
  IdleGameSaveBase* save = GetSave();
  if (save == nullptr) return false;
  const std::string& version = platform::AppInfo::Instance().Version();
  base::DateTime now = EconomyUtcNow();
  // The 3 minutes count from _startTime, which a resume sets anew unless an ad is on screen, so
  // they measure the current stretch of play and not the time since launch.
  bool ask = save->LastReviewedVersion != version &&
             (now - AsUtc(save->InstallTime)).TotalMinutes() > RatingInitialMinutes &&
             (now - _startTime).TotalMinutes() > 3 &&
             (now - AsUtc(save->LastReviewTime)).TotalHours() > RatingIntervalHours &&
             platform::Reachability::Instance().IsReachable() && !IsTutorialRunning();
  if (!ask) return false;
  // Stamped on asking and not on answering, so a player who says no or ignores the question is
  // also left alone for RatingIntervalHours.
  save->LastReviewTime = now;
  if (IdleHud* hud = IdleHud::Instance()) {
    hud->ShowMessage("", "Do you like this game?", "Yes", "No", Picture(), [](bool accepted) {
      IdleManagerBase* manager = IdleManagerBase::Instance();
      if (manager == nullptr) return;
      if (accepted) {
        platform::AppInfo::Instance().OpenUrl(manager->AndroidPlayStoreURL);
        // Storing the version on a yes stops the question until the app's version changes.
        if (IdleGameSaveBase* s = manager->GetSave())
          s->LastReviewedVersion = platform::AppInfo::Instance().Version();
        manager->SaveGame();
      }
      TrackingPort::Log("AcceptedRating", std::nullopt, {{"result", accepted}});
    });
  }
  SaveGame();
  return true;
}

bool IdleManagerBase::ShouldISBeDisplayed(const std::string& placement) const {
  // An invalid pattern from the configuration was reported at compile time; it blocks nothing.
  if (!_ISRegex) return true;
  // A search, not a full match: the pattern may fit anywhere in the placement name, so it needs
  // anchors to mean the whole name.
  return std::regex_search(placement, *_ISRegex);
}

void IdleManagerBase::CompileISRegex() {
  try {
    _ISRegex = std::regex(ISRegexPattern);
  } catch (const std::regex_error& e) {
    // The failed construction leaves an earlier pattern in place, so it is dropped here to keep it
    // from filtering on.
    _ISRegex.reset();
    engine::Log::Warning("Invalid ISRegexPattern \"" + ISRegexPattern + "\": " + e.what());
  }
}

void IdleManagerBase::TrackPanel() {
  IdleGameSaveBase* save = GetSave();
  // A panel that is null or empty (a script, an edited save) is no panel, as "NotSet" is.
  if (save == nullptr || save->PanelOrDefault() == IdleGameSaveBase::DEFAULT_PANEL) return;
  TrackingPort::Log("RefreshPanel");
  // Remembering the joined panel keeps JoinPanel to one event per change of panel, while
  // RefreshPanel is logged on each call that has a panel.
  if (save->ABTestPanel != save->joinedABTestPanel) {
    save->joinedABTestPanel = save->ABTestPanel;
    TrackingPort::Log("JoinPanel");
  }
}

// --- requirements ---

void IdleManagerBase::FillUpgradablesDictionary() {
  // Rebuilt from nothing for the current scene, so requirements of the previous scene do not
  // linger.
  upgradablesDictionary.clear();
  if (!_currentScene) return;
  for (const std::shared_ptr<Upgradable>& u : _currentScene->Elements) {
    if (!u || u->Requirements.empty()) continue;
    std::vector<Requirement>& list =
        upgradablesDictionary[UpgradeLevel(u->upgradeIdx, u->minLevel)];
    for (const Requirement& r : u->Requirements) {
      auto same = std::find_if(list.begin(), list.end(),
                               [&](const Requirement& x) { return x.upgradeIdx == r.upgradeIdx; });
      if (same != list.end()) {
        // Elements sharing an upgrade and level are merged, and the easiest demand per required
        // upgrade wins: levels 5 and 3 leave 3.
        same->requiredLevel = std::min(same->requiredLevel, r.requiredLevel);
      } else {
        list.push_back(Requirement(r));
      }
    }
  }
}

// Looks up this exact upgrade and level, so a level without an entry is not blocked. Of several
// unmet requirements the first in the list is returned. Without a save, upgrades count as level 1.
std::optional<Requirement> IdleManagerBase::GetBlockingRequirement(int upgradeIdx, int upgradeLvl) {
  auto it = upgradablesDictionary.find(UpgradeLevel(upgradeIdx, upgradeLvl));
  if (it == upgradablesDictionary.end()) return std::nullopt;
  IdleSceneSave* save = CurrentSceneSave();
  for (const Requirement& r : it->second) {
    int level = save ? save->GetUpgradeLevel(r.upgradeIdx) : 1;
    if (level < r.requiredLevel) return r;
  }
  return std::nullopt;
}

// --- frame ---

void IdleManagerBase::ResetCollectors(const HugeNumber& nominal, const HugeNumber& actual) {
  _nominalGainCollector.Reset(nominal);
  _actualGainCollector.Reset(actual);
}

void IdleManagerBase::RescheduleNotifications() {
  if (NotificationPort* n = NotificationPort::Instance()) n->Reschedule();
}

void IdleManagerBase::FlushPopGroups() {
  IdleGameSaveBase* save = GetSave();
  bool doubled = save != nullptr && save->IsMultiplierOn();
  float now = static_cast<float>(GameTime::Instance().UnscaledTime());
  for (PopPointsGroup& group : _popGroups) {
    // A group collects for 0.15 s of unscaled time, so the speed bonus does not shorten it. The
    // colour follows the x2 state at the flush, not at the time of the gains.
    if (group.count > 0 && now - group.startedTime > 0.15f) {
      group.Spawn(doubled ? kPopDouble : kPopSimple, doubled ? kPopDoubleBevel : kPopSimpleBevel);
    }
  }
}

void IdleManagerBase::Update() {
  IdleHud* hud = IdleHud::Instance();
  SceneInputPort* input = SceneInputPort::Instance();
  bool tapOnHud = false;
  if (input && input->PointerWentDown() && !(hud && hud->IsPopupOpened())) {
    // A tap on the HUD is the HUD's: the scene tap and the text flush wait for the next frame;
    // the experience routine and the scene's own per-frame work do not.
    tapOnHud = hud && hud->IsPointerOverUIObject();
    std::optional<engine::Vector3> hit;
    if (!tapOnHud) hit = input->RaycastFromPointer(1000, ignoreRaycastLayer);
    // A scale of 0 turns off the whole tap, haptics and OnTap included, and not just the
    // particles.
    if (hit && TapPsScale != 0) {
      if (hud) hud->PlayTapParticles(*hit + engine::Vector3::Up() * TapPsYOffset, TapPsScale);
      TriggerHaptics(HapticType::SelectionChange);
      OnTap();
    }
  }
  if (!tapOnHud) FlushPopGroups();
  StepLevelUpWithTime();
  if (_currentScene && _isInitialized) _currentScene->Update(*this);
  if (_gainEstimator.Visible) {
    _gainEstimator.Show(GetAverageNominalGains(), GetAverageActualGains());
    if (hud) hud->SetGainEstimatorTexts(_gainEstimator.NominalGain, _gainEstimator.ActualGain);
  }
  // Last in the frame, so a save made now includes what this frame earned.
  SaveIfDue();
}

void IdleManagerBase::SetGainEstimatorShown(bool show) {
  _gainEstimator.Visible = show;
  if (IdleHud* hud = IdleHud::Instance()) hud->ShowGainEstimator(show);
}

void IdleManagerBase::SaveIfDue() {
  if (!_isInitialized || !_unsavedChanges) return;
  double now = GameTime::Instance().UnscaledTime();
  if (now - _lastSaveTime < kPeriodicSaveSeconds) return;
  // A failed or skipped save (tutorial) waits a full period before the next try.
  _lastSaveTime = now;
  SaveGame();
}

void IdleManagerBase::ReportSaveResult(const std::string& error) {
  if (error.empty()) {
    // Logged on the first success after a failure, so the log shows that saving has recovered.
    if (_lastSaveOk == false) engine::Log::Info("The save file " + SaveFile + " is written again");
    _lastSaveOk = true;
    _lastSaveError.clear();
    _unsavedChanges = false;
    _lastSaveTime = GameTime::Instance().UnscaledTime();
    return;
  }
  // The same error is logged once and not on every retry; a different one is logged again. The
  // unsaved mark stays set, so SaveIfDue tries again later.
  if (error != _lastSaveError)
    engine::Log::Error("Could not write the save file " + SaveFile + ": " + error);
  _lastSaveOk = false;
  _lastSaveError = error;
}

// Moves the unreadable file aside and then looks for the newest backup that loads accepts. True
// means such a backup was found; false means the caller goes on with a new game.
bool IdleManagerBase::HandleUnreadableSave(const std::string& reason,
                                           const std::function<bool(const std::string&)>& loads) {
  base::DateTime now = EconomyUtcNow();
  std::string aside =
      fmt::format("{}.corrupt-{:04}{:02}{:02}T{:02}{:02}{:02}Z", SaveFile, now.Year(), now.Month(),
                  now.Day(), now.Hour(), now.Minute(), now.Second());
  std::string error;
  const platform::Files& files = platform::Files::Instance();
  try {
    // A rename would replace a file kept aside earlier in the same second: never lose one.
    const std::string stem = aside;
    // Suffixes are added to the unchanged stem, giving -1, -2 and so on up to -99.
    for (int n = 1; n < 100 && files.DataExists(aside); ++n) aside = stem + "-" + std::to_string(n);
    files.RenameData(SaveFile, aside);
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!error.empty()) {
    // The unreadable file is still in its place, so saving is turned off: the next save would
    // otherwise overwrite what might be recovered by hand.
    _savingDisabled = "the save file " + SaveFile + " could not be read (" + reason +
                      ") nor moved aside (" + error + ")";
    engine::Log::Error("Running without saving: " + _savingDisabled);
    if (IdleHud* hud = IdleHud::Instance()) hud->ShowSavingDisabled(_savingDisabled);
    return false;
  }
  std::optional<SaveBackups::Restored> restored = SaveBackups::NewestLoadable(loads);
  if (!restored) {
    engine::Log::Warning("The save file " + SaveFile + " could not be read (" + reason +
                         "); starting a new game, the unreadable file is kept as " + aside);
    return false;
  }
  engine::Log::Warning("The save file " + SaveFile + " could not be read (" + reason +
                       "); the unreadable file is kept as " + aside);
  engine::Log::Warning("Restored the save from " + restored->file);
  try {
    // Puts the backup's text back under the normal name, which the rename left empty. If this
    // write fails the error is reported, but the backup still counts as loaded.
    files.WriteData(SaveFile, restored->text);
    error.clear();
  } catch (const std::exception& e) {
    error = e.what();
  }
  ReportSaveResult(error);
  return true;
}

void IdleManagerBase::OnApplicationPause(bool paused) {
  if (!paused) {
    // Coming back from an ad is not a new stretch of play, so the rating clock and the running
    // bonus timer are left alone.
    if (!AdsPort::AdOnScreen()) {
      _startTime = EconomyUtcNow();
      if (GetSave() != nullptr) ScheduleNextBonus();
    }
    TrackPanel();
  }
  qob::ScriptEvent::Fire(ScriptOnApplicationPause, {qob::ScriptValue::Boolean(paused)});
}

void IdleManagerBase::OnDestroy() {
  platform::DebugConsole::Instance().Unregister(this);
  GameTime::Instance().Cancel(_bonusScheduleTween);
  // Zero stands for no timer, so the destructor's own Cancel does not refer to the one ended here.
  _bonusScheduleTween = 0;
}
