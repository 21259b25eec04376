// The idle manager over a scene-save type T: the typed save and its file, the start-up
// sequence, scene changes, upgrades, prestige, scene reordering and the debug console
// commands. GameManager (the printer game) is IdleManager<PrinterSceneSave>.
//
// Start-up. Start() (before the first frame) sets the camera and the loading screen and begins
// the initialisation, whose first check runs at once: while the configuration port is not
// loaded, the check is repeated at every EndOfFrame(). Once loaded, the steps run in order
// (load the save, tutorial set, panel, scene reorder, last unlocked scene, away gain, bonus
// timer, sound, requirements, console, HUD, permanent bonuses, unlock costs, experience with
// time, initialised, OnInitialized). An exception in a step is logged and stops the sequence
// there: later steps do not run and the manager stays uninitialised.
//
// Decisions of this implementation:
//  - An unreadable "save.json" (not JSON, truncated, a member of the wrong type) is first
//    moved aside as "save.json.corrupt-<UTC yyyyMMddTHHmmssZ>" and a warning names it, so the
//    next save does not destroy it silently; then the newest loadable backup (SaveBackups, kept
//    after every successful save) comes back; only without one does a new save start. The save
//    file is always replaced atomically (temporary file, then rename).
//  - A failed write of the save is logged as an error and not retried; the next save writes the
//    whole file again. The game goes on.
//  - ScenesReorder keeps each template's own unlock cost and level when it moves; a piece that
//    is not an integer, names no existing position or repeats a position makes the whole
//    reorder ignored, as a wrong count does.
//  - The frame-rate cap (60), the never-sleeping screen and MultiTouchEnabled reach the host
//    (GameHostPort) before the first frame; a host without a screen ignores them.
#pragma once

#include "base/date_time.h"
#include "base/number_text.h"
#include "bignum/huge_number.h"
#include "economy/binding.h"
#include "economy/game_ports.h"
#include "economy/idle_game_save.h"
#include "economy/idle_hud.h"
#include "economy/idle_manager_base.h"
#include "economy/json_utils.h"
#include "economy/save_ranges.h"
#include "economy/tracking_port.h"
#include "platform/debug_console.h"
#include "platform/engine/log.h"
#include "platform/files.h"
#include "platform/haptics.h"
#include "platform/random.h"
#include "script/runtime/bind.h"
#include "script/runtime/script_context.h"

#include <fmt/format.h>

#include <charconv>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

// A scene object that a console command shows or hides.
struct ShownObject {
  std::string name;
  bool active = true;
};

// Keeps an unreadable save file beside itself; returns the copy's name (empty when the copy
// failed, which is logged).
// Why [saveFile] in the data directory cannot be read as a file (something other than a regular
// file stands there), or empty when it is a file or absent.
std::string UnreadableSaveReason(const std::string& saveFile);
// Removes "<saveFile>.tmp-*" files that an interrupted save left in the data directory.
void RemoveStaleTemporaryFiles(const std::string& saveFile);

template <class T>
class IdleManager : public IdleManagerBase {
  static_assert(std::is_base_of_v<IdleSceneSave, T>, "scene saves derive from IdleSceneSave");

 public:
  std::unique_ptr<IdleGameSave<T>> Save;
  std::vector<std::shared_ptr<ShownObject>> ReadyIndicators;

  // The script types exist before any configuration script can reach this manager.
  IdleManager() { RegisterEconomyTypes(); }
  ~IdleManager() override { platform::DebugConsole::Instance().Unregister(this); }

  IdleGameSaveBase* GetSave() override { return Save.get(); }
  std::unique_ptr<IdleSceneSave> CreateNewSceneSave() override { return std::make_unique<T>(); }
  bool IsCurrentScene(int idxScene) override {
    return _currentScene != nullptr && _currentScene->SceneIndex == idxScene;
  }
  // True while the initialisation waits for the configuration.
  bool IsWaitingForConfiguration() const { return _waitingForConfig; }

  // --- save ---
  // Reads "save.json". A missing file gives a new save; an unreadable one (not JSON, a member
  // of the wrong type, no read access, a directory in its place) is decided on in one place,
  // HandleUnreadableSave, and a new save starts. Temporary files that a crash during a save
  // left behind are removed first.
  void LoadSave() override {
    RemoveStaleTemporaryFiles(SaveFile);
    std::unique_ptr<IdleGameSave<T>> loaded;
    std::string failure = UnreadableSaveReason(SaveFile);
    if (failure.empty()) {
      try {
        loaded = JSONUtils::LoadJson<IdleGameSave<T>>(SaveFile, NewSaveDiamonds());
      } catch (const std::exception& e) {
        failure = e.what();
      }
    }
    if (!failure.empty())
      HandleUnreadableSave(failure, [&loaded](const std::string& text) {
        try {
          loaded = JSONUtils::Parse<IdleGameSave<T>>(text);
          return true;
        } catch (const std::exception&) {
          return false;  // the caller names the backup that does not load
        }
      });
    if (loaded) loaded->ClampToRanges();
    _newSave = loaded == nullptr;
    Save = loaded ? std::move(loaded) : std::make_unique<IdleGameSave<T>>(NewSaveDiamonds());
  }

  void SaveGame() override {
    if (!Save || Save->CurrentTutorial >= 0) return;
    LeaveCurrentScene();
    WriteSaveFile();
  }

  void CheckSettingsValue() override {
    if (GameHostPort* host = GameHostPort::Instance())
      host->SetSoundMuted(!(Save && Save->SoundActive));
  }

  void TriggerHaptics(HapticType type) override {
    if (!Save || !Save->HapticsActive) return;
    platform::Haptics& haptics = platform::Haptics::Instance();
    if (type == HapticType::Success)
      haptics.Success();
    else
      haptics.Selection();
  }

  void OnTap() override {}

  // --- start-up ---
  void Start() override {
    if (GameHostPort* host = GameHostPort::Instance()) {
      host->SetTargetFrameRate(60);
      host->SetNeverSleep(true);
      host->SetMultiTouchEnabled(MultiTouchEnabled);
    }
    if (IdleHud* hud = IdleHud::Instance()) {
      if (hud->GetDeviceType() == DeviceType::iPhoneX)
        CameraScene.fieldOfView = iPhoneXFOV;
      else if (hud->GetDeviceType() == DeviceType::iPad)
        CameraScene.fieldOfView = iPadFOV;
      hud->ShowLoadingScreen(LoadingBGColor, LoadingSplashImage);
    }
    _waitingForConfig = true;
    TryInitialize();
  }

  void EndOfFrame() override {
    if (_hideLoadingAtEndOfFrame) {
      _hideLoadingAtEndOfFrame = false;
      if (IdleHud* hud = IdleHud::Instance()) hud->HideLoadingScreen();
    }
    if (_waitingForConfig) TryInitialize();
  }

  virtual void OnInitialized() {
    CompileISRegex();
    _hideLoadingAtEndOfFrame = true;
    qob::ScriptEvent::Fire(ScriptOnInitialized);
  }

  // --- scenes ---
  void ChangeScene(IdleScene* scene) override {
    LeaveCurrentScene();
    SetScene(scene);
    DisplayAwayBonus();
    FillUpgradablesDictionary();
    SaveGame();
    RescheduleNotifications();
    qob::ScriptEvent::Fire(ScriptOnChangeScene, {SceneTemplateValue(scene)});
  }

  void Upgrade(int upgradeIdx, bool refreshUpgrades) override {
    if (!_currentScene) return;
    if (upgradeIdx >= 0 && upgradeIdx < upgradesCount())
      _currentScene->IncreaseUpgradeLevel(upgradeIdx, GetMaxUpgrade(upgradeIdx));
    int level = CurrentSceneSave() ? CurrentSceneSave()->GetUpgradeLevel(upgradeIdx) : 1;
    std::string name = "Upgrade" + std::to_string(upgradeIdx);
    TrackingPort::Log(name, std::nullopt,
                      {{"scene", static_cast<int64_t>(_currentScene->SceneIndex)},
                       {"lvl", static_cast<int64_t>(level)}});
    if (level >= GetMaxUpgrade(upgradeIdx)) {
      TrackingPort::Log(name + "Max", std::nullopt,
                        {{"scene", static_cast<int64_t>(_currentScene->SceneIndex)}});
    }
    if (refreshUpgrades) _currentScene->RefreshUpgradables(true);
    if (TutorialPort* tutorial = TutorialPort::Instance()) tutorial->OnUpgrade(upgradeIdx);
    qob::ScriptEvent::Fire(ScriptOnUpgrade, {qob::ScriptValue::Int32(upgradeIdx),
                                             qob::ScriptValue::Boolean(refreshUpgrades)});
    SaveGame();
  }

  void PrestigeUp(float newPrestigeBonus) override {
    if (!Save) return;
    TrackingPort::Log("prestige_used", std::nullopt,
                      {{"max_scene", static_cast<int64_t>(Save->UnlockedScenesCount())}});
    Save->PrestigeCount += 1;
    Save->PrestigeMultiplier = newPrestigeBonus;
    RefreshPermanentBonuses();
    if (_currentScene) _currentScene->Cleanup();
    _currentScene.reset();  // its save goes with the scene saves
    Save->scenes.clear();
    Save->Level = 1;
    Save->Xp = HugeNumber();  // before the save that RestorePermanentBonuses makes
    ResetCollectors(HugeNumber(), HugeNumber());
    if (!Scenes.empty()) SetScene(Scenes[0].get());
    RestorePermanentBonuses();
    if (CloudSyncPort* sync = CloudSyncPort::Instance()) sync->RequestSave();
  }

  virtual void UpgradeEverything() {
    if (!Save) return;
    for (T& scene : Save->scenes) {
      if (!scene.upgradesLevel) continue;
      // Levels past the upgrade list (kept from a longer list) have no maximum: left as they are.
      size_t known = std::min(scene.upgradesLevel->size(), static_cast<size_t>(upgradesCount()));
      for (size_t i = 0; i < known; ++i)
        (*scene.upgradesLevel)[i] = GetMaxUpgrade(static_cast<int>(i));
    }
    Upgrade(0, false);
  }

  // --- console commands ---
  // Each checks its arguments against the ranges the save loader keeps (economy/save_ranges.h)
  // before it changes anything; a refusal is one line naming the argument and its range.
  void ShowGains(bool show) { SetGainEstimatorShown(show); }
  void SetBalance(float amount, int exponent) {
    platform::RequireArgument("SetBalance", "amount", amount, 0.0f,
                              std::numeric_limits<float>::max());
    platform::RequireArgument("SetBalance", "exponent", exponent, 0, save_ranges::kMaxCount);
    if (IdleSceneSave* save = CurrentSceneSave())
      save->currencyBalance = HugeNumber(amount, static_cast<uint64_t>(std::max(0, exponent)));
  }
  void UnlockAllScenes() {
    if (Save && !Scenes.empty()) Save->GetSceneSave(static_cast<int>(Scenes.size()) - 1, true);
  }
  void SetLevel(int level) {
    platform::RequireArgument("SetLevel", "level", level, 1, save_ranges::kMaxLevel);
    if (!Save) return;
    Save->Level = level;
    Save->Xp = HugeNumber();
    SaveGame();
  }
  void SpawnBonusChosen(int idx) {
    if (idx < 0 || idx >= static_cast<int>(BonusPrefabs.size())) {
      engine::Log::Info("Index out of bounds");
      return;
    }
    if (BonusLayerPort* layer = BonusLayerPort::Instance()) layer->SpawnBonus(idx, false);
  }
  void SetHC(int amount) {
    platform::RequireArgument("SetHC", "amount", amount, 0, save_ranges::kMaxCount);
    if (!Save) return;
    Save->HardCurrencyBalance = amount;
    SaveGame();
  }
  void AddDaysToCollectLogInBonusDate(int days) {
    if (!Save) return;
    Save->LastCollectLogInBonus = SaturatingAddSeconds(Save->LastCollectLogInBonus, days * 86400.0);
    Save->FirstDayCollectLogInBonus =
        SaturatingAddSeconds(Save->FirstDayCollectLogInBonus, days * 86400.0);
    SaveGame();
  }
  void GetTotalSceneCosts() {
    engine::Log::Info(EconomySettings.GetCostSum(CurrentSceneIndex()).ToString());
  }
  void GetSceneCostsForRatio(float from, float to) {
    platform::RequireArgument("GetSceneCostsForRatio", "from", from, 0.0f, 1.0f);
    platform::RequireArgument("GetSceneCostsForRatio", "to", to, 0.0f, 1.0f);
    int index = CurrentSceneIndex();
    engine::Log::Info(
        (EconomySettings.GetCostSum(index, to) - EconomySettings.GetCostSum(index, from))
            .ToString());
  }
  void GetLevelUpXP(int from, int to) {
    platform::RequireArgument("GetLevelUpXP", "from", from, 1, save_ranges::kMaxLevel);
    platform::RequireArgument("GetLevelUpXP", "to", to, 1, save_ranges::kMaxLevel);
    engine::Log::Info(EconomySettings.GetXPSum(from, to).ToString());
  }
  void GetGainPerMinute(float progressRatio) {
    platform::RequireArgument("GetGainPerMinute", "progressRatio", progressRatio, 0.0f, 1.0f);
    if (!_currentScene) return;
    engine::Log::Info(
        (_currentScene->GetBonusPerSecond(progressRatio) * HugeNumber(60)).ToString());
  }
  void ConfigBoilerPlate() { engine::Log::Info(ConfigBoilerPlateText()); }
  void SetPanel(const std::string& panel) {
    if (!Save) return;
    Save->ABTestPanel = panel;
    // Written even during a tutorial: the reload reads the file back.
    LeaveCurrentScene();
    WriteSaveFile();
    if (_currentScene) _currentScene->Cleanup();
    ReloadGameScene();
  }
  void DumpConfig(bool allPanels) {
    if (ConfigurationPort* config = ConfigurationPort::Instance()) config->Dump(allPanels);
  }
  void ToggleReadyIndicator(bool on) {
    for (const auto& indicator : ReadyIndicators)
      if (indicator) indicator->active = on;
  }
  void ResetSave() {
    Save = std::make_unique<IdleGameSave<T>>(NewSaveDiamonds());
    if (_currentScene) _currentScene->Cleanup();
    _currentScene.reset();
    SaveGame();
    ReloadGameScene();
  }
  void DumpSave(const std::string& file) {
    if (!Save) return;
    engine::Log::Info(JSONUtils::ToJson(*Save));
    if (!file.empty()) {
      JSONUtils::SaveJson(*Save, file);
      engine::Log::Info("Saved to " + platform::Files::Instance().DataPath(file).string());
    }
  }
  void LoadSave(const std::string& file) {
    platform::Files& files = platform::Files::Instance();
    if (file.empty()) {
      engine::Log::Warning("File must be a file name under " + files.DataDirectory().string());
      return;
    }
    std::string fullPath = files.DataPath(file).string();
    if (!files.DataExists(file)) {
      engine::Log::Warning(fullPath + " does not exists.");
      return;
    }
    std::unique_ptr<IdleGameSave<T>> loaded;
    try {
      loaded = JSONUtils::LoadJson<IdleGameSave<T>>(file, NewSaveDiamonds());
    } catch (const std::exception& e) {
      // A console command must not replace a good save by a broken file.
      engine::Log::Warning("Failed parsing json : " + std::string(e.what()));
      return;
    }
    if (_currentScene) _currentScene->Cleanup();
    _currentScene.reset();
    Save = std::move(loaded);
    WriteSaveFile();  // even during a tutorial: the reload reads the file back
    ReloadGameScene();
  }
  void RunScriptTests() {
    std::optional<std::string> text = platform::Files::Instance().LoadTextResource("scriptTest");
    if (!text) {
      engine::Log::Warning("The text resource scriptTest was not found");
      return;
    }
    qob::ScriptContext::GlobalContext().RunTests(*text);
  }

  // The configuration text that sets every tuned value to what it is now.
  std::string ConfigBoilerPlateText() {
    std::string out;
    auto line = [&out](const std::string& text) {
      out += text;
      out += '\n';
    };
    auto d = [](double v) { return base::FormatRoundTrip(v); };
    auto f = [](float v) { return base::FormatRoundTripFloat(v); };
    auto i = [](int64_t v) { return std::to_string(v); };
    line("#alias Game   " + ObjectName);
    line("#alias Economy    Game.EconomySettings");
    line("#alias Upgrades   Economy.Upgrades");
    line("#alias Scenes   Game.Scenes");
    line("\n\n// Game Manager config :");
    line("Game.MinSecondsAway = " + i(MinSecondsAway));
    line("Game.MaxSecondsAway = " + i(MaxSecondsAway));
    line("Game.BonusMinDelay =  " + f(BonusMinDelay));
    line("Game.BonusMaxDelay =  " + f(BonusMaxDelay));
    line("\n\n// Economy :");
    const ::EconomySettings& e = EconomySettings;
    line("Economy.SceneUpgradeRatio =  " + d(e.SceneUpgradeRatio));
    line("Economy.HardCurrencyBaseAmount =  " + i(e.HardCurrencyBaseAmount));
    line("Economy.MultiplyBonusBeforeLevel =  " + i(e.MultiplyBonusBeforeLevel));
    line("Economy.StartGameBonusMultiplier =  " + f(e.StartGameBonusMultiplier));
    line("Economy.LevelUpXPNeeded =  " + d(e.LevelUpXPNeeded));
    line("Economy.LevelUpXPMultiply =  " + d(e.LevelUpXPMultiply));
    line("Economy.LevelUpBonusGainSeconds =  " + d(e.LevelUpBonusGainSeconds));
    line("Economy.CashBonusGainSeconds =  " + d(e.CashBonusGainSeconds));
    line("\n\n// Upgrades :");
    for (size_t k = 0; k < e.Upgrades.size(); ++k) {
      const UpgradeSetting& u = e.Upgrades[k];
      std::string n = std::to_string(k);
      line("\n// " + n + " " + u.Name);
      line("Upgrades[" + n + "].MaxUpgrade =  " + i(u.MaxUpgrade));
      line("Upgrades[" + n + "].BaseCost =    " + d(u.BaseCost));
      line("Upgrades[" + n + "].UpgradeMultiply = " + d(u.UpgradeMultiply));
      line("Upgrades[" + n + "].Offset =  " + d(u.Offset));
    }
    line("\n\n// Scenes :");
    for (size_t k = 0; k < Scenes.size(); ++k) {
      if (!Scenes[k]) continue;
      std::string n = std::to_string(k);
      line("\n// " + n + " " + Scenes[k]->Name);
      line("Scenes[" + n + "].UnlockAtLevel =  " + i(Scenes[k]->UnlockAtLevel));
      line("Scenes[" + n + "].UnlockCost =    " + Scenes[k]->UnlockCost.ToPreciseString());
    }
    return out;
  }

 protected:
  virtual void SetScene(IdleScene* scene) {
    if (scene == nullptr || !Save) return;
    if (_currentScene) _currentScene->Cleanup();
    _currentScene = scene->Clone();
    IdleSceneSave* sceneSave = Save->GetSceneSave(scene->SceneIndex, true);
    _currentScene->sceneSave = sceneSave;
    ResetCollectors(sceneSave->baseNominalGain, sceneSave->baseActualGain);
    sceneSave->Init(upgradesCount());
    if (IdleHud* hud = IdleHud::Instance()) hud->OnSceneChanged();
    RescheduleNotifications();
    if (TutorialPort* tutorial = TutorialPort::Instance()) tutorial->OnSceneSet();
    _currentScene->RefreshUpgradables(false);
    qob::ScriptEvent::Fire(ScriptOnSetScene, {SceneTemplateValue(scene)});
  }

  void RegisterConsoleCommands() {
    platform::DebugConsole& c = platform::DebugConsole::Instance();
    using M = IdleManager<T>;
    c.Register(this, "ShowGains", &M::ShowGains, {"show"});
    c.Register(this, "SetBalance", &M::SetBalance, {"amount", "exponent"});
    c.Register(this, "UnlockAllScenes", &M::UnlockAllScenes);
    c.Register(this, "SetLevel", &M::SetLevel, {"level"});
    c.Register(this, "SpawnBonusChosen", &M::SpawnBonusChosen, {"idx"});
    c.Register(this, "SetHC", &M::SetHC, {"amount"});
    c.Register(this, "AddDaysToCollectLogInBonusDate", &M::AddDaysToCollectLogInBonusDate,
               {"days"});
    c.Register(this, "GetTotalSceneCosts", &M::GetTotalSceneCosts);
    c.Register(this, "GetSceneCostsForRatio", &M::GetSceneCostsForRatio, {"from", "to"});
    c.Register(this, "GetLevelUpXP", &M::GetLevelUpXP, {"from", "to"});
    c.Register(this, "GetGainPerMinute", &M::GetGainPerMinute, {"progressRatio"});
    c.Register(this, "UpgradeEverything", [this] { UpgradeEverything(); });
    c.Register(this, "TriggerSpeedFX",
               [this](float duration) {
                 platform::RequireArgument("TriggerSpeedFX", "duration", duration, 0.0f, 86400.0f);
                 TriggerSpeedFX(duration);
               },
               {"duration"});
    c.Register(this, "ConfigBoilerPlate", &M::ConfigBoilerPlate);
    c.Register(this, "SetPanel", &M::SetPanel, {"panel"});
    c.Register(this, "DumpConfig", &M::DumpConfig, {"allPanels"});
    c.Register(this, "ToggleReadyIndicator", &M::ToggleReadyIndicator, {"on"});
    c.Register(this, "ResetSave", &M::ResetSave);
    c.Register(this, "DumpSave", &M::DumpSave, {"file"});
    c.Register(this, "LoadSave", [this](const std::string& file) { LoadSave(file); }, {"file"});
    c.Register(this, "RunScriptTests", &M::RunScriptTests);
    c.Register(this, "TriggerBonus", [this](const std::string& id) { TriggerBonus(id); },
               {"bonusId"});
  }

 private:
  int CurrentSceneIndex() const { return _currentScene ? _currentScene->SceneIndex : 0; }
  int64_t NewSaveDiamonds() const { return EconomySettings.HardCurrencyBaseAmount; }

  // [scene] as the script events receive it: the template, shared with Scenes so a script
  // that keeps it holds a live object.
  qob::ScriptValue SceneTemplateValue(IdleScene* scene) const {
    for (const std::shared_ptr<IdleScene>& t : Scenes)
      if (t.get() == scene) return qob::bind::Marshal<std::shared_ptr<IdleScene>>::ToScript(t);
    return qob::bind::Marshal<IdleScene*>::ToScript(scene);
  }

  static void ReloadGameScene() {
    if (GameHostPort* host = GameHostPort::Instance()) host->ReloadGameScene();
  }

  void TryInitialize() {
    ConfigurationPort* config = ConfigurationPort::Instance();
    if (config != nullptr && !config->IsLoaded()) return;  // checked again at the end of frame
    _waitingForConfig = false;
    try {
      RunInitialization();
    } catch (const std::exception& e) {
      engine::Log::Exception(e);
    }
  }

  void RunInitialization() {
    LoadSave();
    for (int i = 0; i <= Save->LastTutoPassed; ++i) Save->TutoPassed.insert(i);
    InitConfig();
    ReorderScenes();
    if (!Scenes.empty()) {
      int last = std::max(0, Save->UnlockedScenesCount() - 1);
      SetScene(
          Scenes[static_cast<size_t>(std::min(last, static_cast<int>(Scenes.size()) - 1))].get());
    }
    DisplayAwayBonus();
    ScheduleNextBonus();
    CheckSettingsValue();
    FillUpgradablesDictionary();
    RegisterConsoleCommands();
    if (IdleHud* hud = IdleHud::Instance()) hud->Initialize();
    RefreshPermanentBonuses();
    RestorePermanentBonuses();
    for (const auto& scene : Scenes)
      if (scene) scene->UnlockCost.Reduce();
    if (UseTimeAsXP) StartLevelUpWithTime();
    _isInitialized = true;
    OnInitialized();
  }

  void InitConfig() {
    std::optional<std::string> previous = Save->ABTestPanel;
    ConfigurationPort* config = ConfigurationPort::Instance();
    std::string decided = config ? config->DecidePanel(previous.value_or(""))
                                 : previous.value_or(IdleGameSaveBase::DEFAULT_PANEL);
    Save->ABTestPanel = decided;
    if (previous != Save->ABTestPanel) SaveGame();
    if (config) config->ApplyPanel(decided);
    // A new save takes its diamonds from the economy as the panel left it.
    if (_newSave) Save->HardCurrencyBalance = NewSaveDiamonds();
    TrackPanel();
  }

  void ReorderScenes() {
    for (size_t i = 0; i < Scenes.size(); ++i)
      if (Scenes[i]) Scenes[i]->SceneIndex = static_cast<int>(i);
    if (ScenesReorder.empty()) return;
    std::vector<std::string> pieces;
    std::string piece;
    for (char ch : ScenesReorder + ",") {
      if (ch == ',' || ch == ';' || ch == ' ') {
        if (!piece.empty()) pieces.push_back(piece);
        piece.clear();
      } else {
        piece.push_back(ch);
      }
    }
    if (pieces.size() != Scenes.size()) return;
    std::vector<int> order;
    std::set<int> seen;
    for (const std::string& p : pieces) {
      int value = 0;
      auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), value);
      bool whole = ec == std::errc() && end == p.data() + p.size();
      if (!whole || value < 0 || value >= static_cast<int>(Scenes.size()) ||
          !seen.insert(value).second) {
        engine::Log::Warning("ScenesReorder \"" + ScenesReorder + "\" is not an order of the " +
                             std::to_string(Scenes.size()) + " scenes; ignored");
        return;
      }
      order.push_back(value);
    }
    std::vector<std::shared_ptr<IdleScene>> old = Scenes;
    std::vector<HugeNumber> costs;
    std::vector<int> levels;
    for (const auto& s : old) {
      costs.push_back(s ? s->UnlockCost : HugeNumber());
      levels.push_back(s ? s->UnlockAtLevel : 0);
    }
    for (size_t j = 0; j < order.size(); ++j) {
      size_t from = static_cast<size_t>(order[j]);
      Scenes[j] = old[from];
      if (!Scenes[j]) continue;
      Scenes[j]->SceneIndex = static_cast<int>(j);
      Scenes[j]->UnlockCost = costs[from];
      Scenes[j]->UnlockAtLevel = levels[from];
    }
  }

  // Writes the save as it stands, tutorial or not (console commands that replace the save
  // must reach the file); nothing while saving is disabled.
  void WriteSaveFile() {
    if (!Save || !SavingDisabledReason().empty()) return;
    std::string text;
    try {
      text = JSONUtils::ToJson(*Save);
      platform::Files::Instance().WriteData(SaveFile, text);
    } catch (const std::exception& e) {
      ReportSaveResult(e.what());
      return;
    }
    ReportSaveResult("");
    _backups.Keep(text);
  }

  bool _waitingForConfig = false;
  bool _hideLoadingAtEndOfFrame = false;
  bool _newSave = false;  // the save of this run was made new, not read
};
