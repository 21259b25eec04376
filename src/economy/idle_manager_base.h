// The idle game's manager core: every tuning setting of the idle game, the run-time state
// shared by all scenes, and the operations on currencies, experience, multipliers, bonuses,
// away gains and fast-forwards. IdleManager<T> adds the typed save, the start-up sequence,
// scenes, upgrades and prestige. The one manager of a run is reached through Instance().
//
// Lifecycle. The economy has no engine component of its own: the host calls Awake() at
// creation, Start() before the first frame, Update() every frame, EndOfFrame() after the
// frame's updates, OnApplicationPause(flag) on pause and resume and OnDestroy() when the game
// scene goes away, and advances GameTime around them. Settings are public fields read at every
// use: the live configuration patches them by name before initialisation completes.
//
// Decisions of this implementation, where the game's rules leave room:
//  - "A tutorial runs" means the save's CurrentTutorial >= 0.
//  - "An ad is on screen" is asked of AdsPort; the HUD, trusted time, notifications, flying
//    bonuses and configuration are reached through the ports of economy/idle_hud.h and
//    economy/game_ports.h, and each missing one behaves as "nothing there".
//  - A second speed bonus during the first cancels the first one's pending time-scale moves
//    and effect timer, so the latest bonus owns the time scale and it always ends at 1.
//  - The store page address, the configuration address and the attribution key are settings
//    (AndroidPlayStoreURL, ConfigUrl, AttributionAPIKey) that the game's content or the app's
//    settings fill at creation; the code holds no value for them.
//  - Script event arguments that are game objects are never null: scenes are passed as their
//    templates; the welcome-back popup as the value the HUD hands back, or, when the HUD has no
//    script form for it, as the economy's record of the offer (AwayBonusOffer).
//  - Palette and Tutorials are held here for the layers that own their types (the interface
//    and the tutorials), which fill and read them; the economy names the types without
//    including them, so it still depends on nothing above it.
#pragma once

#include "base/date_time.h"
#include "base/time_span.h"
#include "bignum/huge_number.h"
#include "economy/bonus_template.h"
#include "economy/economy_settings.h"
#include "economy/gain_collector.h"
#include "economy/gain_estimator.h"
#include "economy/game_time.h"
#include "economy/idle_game_save_base.h"
#include "economy/idle_scene.h"
#include "economy/idle_scene_save.h"
#include "economy/picture.h"
#include "economy/save_backups.h"
#include "platform/engine/math.h"
#include "script/runtime/script_event.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

class ColorPalette;
class TutorialDialog;

// Extra minutes of cash multiplier offered for an ad, by the minutes still left.
struct MultiplierExtention {
  float remainingMinutesMin = 0;
  float remainingMinutesMax = 0;
  float extraTime = 0;  // minutes
  MultiplierExtention() = default;
  MultiplierExtention(float timeMin, float timeMax, float extention)
      : remainingMinutesMin(timeMin), remainingMinutesMax(timeMax), extraTime(extention) {}
};

// The camera of the 3D scene, as far as the manager touches it.
struct SceneCamera {
  float fieldOfView = 60;
};

enum class HapticType { SelectionChange, Success };

class IdleManagerBase {
 public:
  // Grouping of popping gain texts by place.
  class PopPointsGroup {
   public:
    struct Box {
      engine::Vector3 center;
      engine::Vector3 size;
    };
    Box bound;
    int count = 0;
    float startedTime = 0;  // unscaled seconds
    HugeNumber value;

    void Insert(engine::Vector3 pos, HugeNumber gain);
    float CenterSqDst(engine::Vector3 pos) const;
    // Shows value at the box centre in the colours, then frees the group.
    void Spawn(const std::string& col, const std::string& colBevel);
  };

  struct UpgradeLevel {
    int upgradeIdx = 0;
    int level = 0;
    UpgradeLevel(int upgrade, int lvl) : upgradeIdx(upgrade), level(lvl) {}
    auto operator<=>(const UpgradeLevel&) const = default;
  };

  IdleManagerBase();
  virtual ~IdleManagerBase();
  IdleManagerBase(const IdleManagerBase&) = delete;
  IdleManagerBase& operator=(const IdleManagerBase&) = delete;

  // The manager of the run, or null.
  static IdleManagerBase* Instance() { return _instance; }
  static bool IsGameInitialized() { return _instance != nullptr && _instance->_isInitialized; }

  // --- Settings (initial values; the scene data and the configuration may change them) ---
  SceneCamera CameraScene;
  Picture CashBonusPopupImage;
  Picture LevelUpPopupImage;
  Picture PrestigePopUpImage;
  int MinSecondsAway = 30;
  int MaxSecondsAway = 3600;
  ::EconomySettings EconomySettings;
  std::shared_ptr<ColorPalette> Palette;  // none until the scene data sets one
  bool UseBarsInMultiScenePopup = false;
  Picture PopUpMultiplierImage;
  std::array<MultiplierExtention, 3> multiplierExtentions{MultiplierExtention(0, 0, 5),
                                                          MultiplierExtention(0, 4.5f, 15),
                                                          MultiplierExtention(4.5f, 16.5f, 20)};
  int multiplierHCbonus = 0;
  int multiplierCooldownHours = 0;
  std::vector<int> TimeExtensions;
  bool UseTimeMultiplierPopUp = false;
  float RatingInitialMinutes = 15;
  float RatingIntervalHours = 24;
  std::string AndroidPlayStoreURL;
  engine::Color AndroidNotifsColor;
  std::string ConfigUrl;
  std::string ConfigCacheFile = "config.txt";
  bool ApplyConfigInEditor = false;
  Picture SceneSelectionIcon, HardCurrencyIcon, FastForwardIcon, LogInBonusIcon, PrestigeIcon,
      XPMultiplierIcon;
  float TapPsScale = 3;
  float TapPsYOffset = 1;
  std::string AttributionAPIKey;  // a secret: set from settings, never logged
  float SecondsBetweenIVOnPopupClose = 180;
  int SkipWorldWithAdLevelTrigger = 5;
  bool UseAdFastForwardLine = false;
  std::string ISRegexPattern = "[\\w]*";
  float SecondsBetweenInterstitials = 60;
  float SecondsBeforeFirstInterstitial = 30;
  engine::Color LoadingBGColor{0, 1, 0, 1};
  Picture LoadingSplashImage;
  bool DisplayUIUpgradesButtons = true;
  bool MultiTouchEnabled = false;
  bool HoldForMultiplePurchase = false;
  float HoldForMultiplePurchaseTime = 1;
  bool UseRVDailyBonus = false;
  bool UseTimeAsXP = false;
  float MinSecondsToLevelUp = 0;
  float MaxSecondsToLevelUp = 0;
  int MaxSecondsToLevelUpThreshold = 0;
  int ignoreRaycastLayer = 0;
  std::string SaveFile = "save.json";
  bool AggregateGains = false;
  std::string ScenesReorder;
  Picture WelcomeBackPopUpPicto;
  std::string WelcomeBackMessage = "During your absence you won :";
  std::string MoreTimeMessage = "You have been away for: {0}\nmaximum away gain: {1}h";
  int AwayBonusHCPrice = 25;
  int MultiplierValue = 3;
  int TimePopUpThreshold = 5;
  bool ShowDailyRewardAfterWelcomeBack = false;
  float BonusMinDelay = 1;
  float BonusMaxDelay = 2;
  float TakeBonusDuration = 25;
  std::vector<BonusTemplate> BonusPrefabs;
  bool UseFriendlyPopUps = false;
  bool UseCircleBonus = true;
  bool UseNewAdPictoOnCircleBonus = true;
  bool OverrideSpeedBonus = false;
  bool OverrideCashBonus = false;
  float SpeedDuration = 10;
  float MaxSpeed = 6;
  std::vector<std::shared_ptr<TutorialDialog>> Tutorials;
  bool AutoTutorialsOnUpgrades = false;
  int StopLevelTuto = 25;
  bool UsePrestige = true;
  std::string PrestigeExplicationPopUpText;
  Picture MorePrestigePopUpImage;
  std::string MorePopUpExplicationText;
  int PrestigeTutorialIndex = 0;
  int PrestigeHCCost = 5;
  float PrestigeHCValue = 0.2f;
  float PrestigeRVValue = 0.1f;
  bool UseHCInPopUpBonus = false;
  int PopUpBonusHCCost = 5;
  float iPhoneXFOV = 37;
  float iPadFOV = 25;
  std::vector<std::shared_ptr<IdleScene>> Scenes;
  // Name of the object that holds the manager (the configuration alias Game points at it).
  std::string ObjectName = "GameManager";
  float GainMultiplier = 1;
  float XPMultiplier = 1;
  // The weekly promotion timetable: its seed, promotions per week (weekend included, at most
  // 6), and the starter promotion's length in hours and percentages.
  int AutoSchedulingSeed = 12345;
  int PromosPerWeek = 3;
  int StartPromoDuration = 12;
  std::vector<int> StarterPromoValues{10, 20, 30};

  // Script event slots (null until configuration fills them).
  qob::ScriptEventSlot ScriptOnApplicationPause, ScriptOnLevelUp, ScriptDisplayAwayBonus,
      ScriptOnTutorialStep, ScriptOnInitialized, ScriptOnUpgrade, ScriptOnSetScene,
      ScriptOnChangeScene;

  // --- Properties ---
  IdleScene* CurrentScene() const { return _currentScene.get(); }
  IdleSceneSave* CurrentSceneSave() const;
  // The current scene's cash (0 without a scene).
  HugeNumber CurrentSceneBalance() const;
  bool IsInitialized() const { return _isInitialized; }
  // True while the save says a tutorial runs.
  bool IsTutorialRunning();

  // --- Virtual operations ---
  virtual void CelebrateAwayTimeExtended();
  virtual float GetNextOpenHours(float openHours);
  virtual int64_t GetNextOpenHoursPrice(float openHours);
  virtual void RefreshPermanentBonuses();
  virtual void RestorePermanentBonuses();
  virtual float GetPotentialPrestigeBonus();
  virtual float GetMaxRunPrestigeBonus();
  virtual bool IsPrestigeReady();
  virtual IdleGameSaveBase* GetSave() = 0;
  virtual void Upgrade(int upgradeIdx, bool refreshUpgrades) = 0;
  virtual void ChangeScene(IdleScene* scene) = 0;
  virtual bool IsCurrentScene(int idxScene) = 0;
  virtual std::unique_ptr<IdleSceneSave> CreateNewSceneSave() = 0;
  virtual void LoadSave() = 0;
  virtual void SaveGame() = 0;
  virtual void PrestigeUp(float newPrestigeBonus) = 0;
  virtual void CheckSettingsValue() = 0;
  virtual void OnTap() = 0;
  virtual void TriggerHaptics(HapticType type) = 0;
  // The creation hook: stores this manager as Instance.
  virtual void Awake();
  virtual float GetUpgradeFill(int upgradeId);
  virtual std::string GetUpgradeDescription(int upgradeId, int upgradeLevel);
  virtual void GainCurrency(HugeNumber amount, int sceneIndex,
                            std::optional<engine::Vector3> worldPos = std::nullopt,
                            float xpMultiplier = 1, bool isBonus = false);
  // Pays a reward computed from a measured gain rate (away gain, cash and level-up bonuses,
  // fast-forward) to the current scene. The rate already carries the prestige factor and the
  // formulas count the x2 multiplier where it ran, so neither is applied again: what a popup
  // shows is what it pays. GainMultiplier, which the nominal rate does not carry, applies.
  // Experience grows by [amount] x XPMultiplier x [xpMultiplier] unless it comes from time.
  void GainReward(HugeNumber amount, float xpMultiplier = 1);
  virtual void GainHardCurrency(int64_t amount, const std::string& source);
  virtual void SpendCurrency(HugeNumber amount, int sceneIdx);
  virtual void SpendHardCurrency(int64_t amount, const std::string& itemID);
  virtual void LevelUp();
  virtual bool CanPrestigeUp();
  virtual std::optional<Requirement> GetBlockingRequirement(int upgradeIdx, int upgradeLvl);
  virtual bool IsPointerOverOtherObjects();
  virtual int GetMaxUpgrade(int upgradeIdx);
  virtual HugeNumber GetUpgradeCost(int upgradeIdx, int levelIdx);
  virtual HugeNumber GetXpForLevel(int levelIdx);
  virtual int upgradesCount();
  virtual HugeNumber GetLevelUpBonus(int level);
  virtual HugeNumber GetCashBonus();
  virtual void OnTutorialStep(const qob::ScriptValue& step, int tutorialIdx, int stepIdx);

  // --- Experience with time ---
  float GetLevelUpTime(int level);
  // Starts (or restarts) the routine that fills experience with time.
  void StartLevelUpWithTime();
  bool IsLevelUpWithTimeRunning() const { return _levelUpWithTime.running; }

  // --- Multipliers, bonuses, away gain, fast-forward ---
  std::optional<MultiplierExtention> GetCurrentPossibleExtention();
  void TriggerBonus(const std::string& bonusId);
  const BonusTemplate* GetBonusDescriptionById(const std::string& id) const;
  void DisplayAwayBonus();
  void FastForward(int seconds);
  bool IsClaimHardCurrencyAvailable();
  base::TimeSpan RemainingClaimHardCurrencyTime();
  bool IsLogInBonusAvailable();
  bool TryOpenDailyRewardBonus();
  void ResetLogInBonus();
  bool TryShowingRating();
  // The speed bonus with [duration] seconds of effect.
  void TriggerSpeedFX(float duration);
  // True when the compiled ISRegexPattern matches [placement] anywhere.
  bool ShouldISBeDisplayed(const std::string& placement) const;
  void TrackPanel();

  // --- Save health ---
  // Why the game runs without saving (an unreadable save that could not be moved aside), or
  // empty while saving is on.
  const std::string& SavingDisabledReason() const { return _savingDisabled; }
  // Whether the last save attempt wrote the file; nullopt before the first attempt.
  std::optional<bool> LastSaveSucceeded() const { return _lastSaveOk; }
  // True when progress changed since the last successful save.
  bool HasUnsavedChanges() const { return _unsavedChanges; }
  // Seconds of play between two saves made because progress changed.
  static constexpr double kPeriodicSaveSeconds = 30;

  // --- The current scene's save ---
  // What leaving the current scene stamps into its save: the cash multiplier time left and the
  // two average gains. The save records take it as a value; they never ask the manager.
  IdleSceneSave::Visit CurrentVisit();
  // Stamps the current scene's visit (LastVisit = now and CurrentVisit()), if a scene is set.
  void LeaveCurrentScene();
  // The current scene's ratio of upgrade [upgradeIdx]: 0 at level 1, 1 at its MaxUpgrade.
  float GetUpgradeRatio(int upgradeIdx);

  // The gain estimator the console command ShowGains shows; it runs every frame while shown.
  const GainEstimator& Estimator() const { return _gainEstimator; }
  void SetGainEstimatorShown(bool show);

  // --- Gains ---
  HugeNumber GetAverageNominalGains() { return _nominalGainCollector.GetAverage(); }
  HugeNumber GetAverageActualGains() { return _actualGainCollector.GetAverage(); }

  // --- Requirements ---
  void FillUpgradablesDictionary();
  const std::map<UpgradeLevel, std::vector<Requirement>>& UpgradablesDictionary() const {
    return upgradablesDictionary;
  }

  // --- Frame entry points (called by the host) ---
  virtual void Start() = 0;
  virtual void Update();
  virtual void EndOfFrame() {}
  virtual void OnApplicationPause(bool paused);
  virtual void OnDestroy();

  // Pending bonus timer (0 when none), for diagnostics and tests.
  GameTime::TimerId PendingBonusTimer() const { return _bonusScheduleTween; }
  float LastBonusDuration() const { return _lastBonusDuration; }
  const base::DateTime& StartTime() const { return _startTime; }
  const std::array<PopPointsGroup, 6>& PopGroups() const { return _popGroups; }

 protected:
  void ScheduleNextBonus();
  void OnBonusTimer();
  void TriggerCashBonus();
  void TriggerSpeedBonus();
  void TriggerFriendlyCashBonus();
  void FlushPopGroups();
  void StepLevelUpWithTime();
  void ResetCollectors(const HugeNumber& nominal, const HugeNumber& actual);
  void CompileISRegex();
  static void RescheduleNotifications();
  // The outcome of one write of the save file ([error] empty on success). A failure is logged
  // once, then again only when its cause changes; the first success after failures is logged.
  void ReportSaveResult(const std::string& error);
  // An unreadable save file: moved aside by a rename (which needs no read permission); when
  // even that fails, the game goes on without saving so the file is never written over.
  // Once it is aside, the newest backup that [loads] accepts becomes the save again (written
  // back at once, so a crash before the next save does not lose it) and true is returned;
  // false means a new game starts.
  bool HandleUnreadableSave(const std::string& reason,
                            const std::function<bool(const std::string&)>& loads);
  void MarkChanged() { _unsavedChanges = true; }
  // Saves when progress changed and kPeriodicSaveSeconds of play passed since the last save.
  void SaveIfDue();

  static IdleManagerBase* _instance;
  base::DateTime _startTime;
  // This session's backup, rewritten after every successful save; the session is named by the
  // start time of the manager, which later resumes move but the backup's name does not follow.
  SaveBackups _backups{_startTime};
  bool _isInitialized = false;
  std::unique_ptr<IdleScene> _currentScene;
  float _lastBonusDuration = 0;
  GameTime::TimerId _bonusScheduleTween = 0;
  GainCollector _nominalGainCollector{true};
  GainCollector _actualGainCollector{false};
  std::array<PopPointsGroup, 6> _popGroups;
  HugeNumber _cashBonus;
  std::map<UpgradeLevel, std::vector<Requirement>> upgradablesDictionary;
  std::optional<std::regex> _ISRegex;
  GainEstimator _gainEstimator;
  std::string _savingDisabled;
  std::optional<bool> _lastSaveOk;
  std::string _lastSaveError;
  bool _unsavedChanges = false;
  double _lastSaveTime = 0;  // unscaled game seconds

 private:
  struct LevelUpWithTimeState {
    bool running = false;
    HugeNumber needed;
    HugeNumber stepXP;
    double nextStep = 0;  // unscaled time of the next step
  };
  LevelUpWithTimeState _levelUpWithTime;
  bool _warnedNoTimePerLevel = false;
  GameTime::TimerId _speedEffectOffTimer = 0;
  GameTime::TimerId _speedBackTimer = 0;
};
