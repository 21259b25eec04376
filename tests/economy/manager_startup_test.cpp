// The manager's start-up, its wait on the configuration, pause and resume, and unreadable saves.
#include "economy/away_bonus_offer.h"
#include "economy/gain_estimator.h"
#include "economy_test_support.h"
#include "script/runtime/bind.h"
#include "script/runtime/script_context.h"

namespace {

// A script callable that records the arguments of every call.
class RecordingCallable : public qob::ICallable {
 public:
  // Arguments are copied, so a test can read them after the event is over. The empty return value
  // gives the caller nothing to act on.
  qob::ScriptValue Call(qob::ScriptContext&, const std::vector<qob::ScriptValue>& args) override {
    calls.push_back(args);
    return {};
  }
  std::vector<std::vector<qob::ScriptValue>> calls;
};

// Puts a new event into the slot, replacing whatever was there, and returns the recorder. Call it
// before the step that fires the event, as earlier calls are not seen.
std::shared_ptr<RecordingCallable> Listen(qob::ScriptEventSlot& slot) {
  auto callable = std::make_shared<RecordingCallable>();
  slot = std::make_shared<qob::ScriptEvent>();
  slot->SetCallback(callable);
  return callable;
}

// Builds the text of a save at level 4 with the given number of visited scenes. The comma goes in
// before every scene but the first, so a count of 0 still gives a valid empty list.
std::string SaveWithScenes(int count) {
  std::string scenes;
  for (int i = 0; i < count; ++i) {
    if (i) scenes += ",";
    scenes += R"({"upgradesLevel":[2,1,1],"LastVisit":"2026-01-01T12:00:00Z"})";
  }
  return R"({"Level":4,"scenes":[)" + scenes + "]}";
}

class ManagerStartupTest : public ManagerFixture {};

TEST_F(ManagerStartupTest, AFreshInstallStartsInSceneZeroWithinTheFirstStep) {
  engine::LogCapture capture;
  Create();
  // The event fires inside Start(), so the listener has to be in place before it.
  auto initialized = Listen(manager->ScriptOnInitialized);
  manager->Start();
  // No frame has run yet: with the configuration already loaded, the start-up completes within
  // Start() itself.
  EXPECT_TRUE(manager->IsInitialized());
  EXPECT_TRUE(IdleManagerBase::IsGameInitialized());
  EXPECT_EQ(manager->Save->UnlockedScenesCount(), 1);
  EXPECT_EQ(manager->CurrentScene()->SceneIndex, 0);
  // The name shows that play runs on a copy of the scene template.
  EXPECT_EQ(manager->CurrentScene()->ObjectName(), "Scene(Clone)");
  EXPECT_EQ(manager->CurrentSceneSave()->upgradesLevel, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(manager->Save->HardCurrencyBalance, 30);
  EXPECT_EQ(initialized->calls.size(), 1u);
  EXPECT_TRUE(SaveExists());  // restoring the permanent bonuses saved the new game
  // Timer id 0 stands for no timer, so any other value means the next bonus is scheduled.
  EXPECT_NE(manager->PendingBonusTimer(), 0u);
  EXPECT_TRUE(capture.Contains("JSON> Loading save.json"));
  // A missing save is the normal case for a new game: it is logged, and the start-up goes on.
  EXPECT_TRUE(capture.Contains("JSON> File not found save.json"));
  EXPECT_EQ(hud.log, (std::vector<std::string>{"ShowLoading", "OnSceneChanged", "Initialize"}));
  Frame();
  EXPECT_EQ(hud.log.back(), "HideLoading");  // at the end of the first frame
  EXPECT_TRUE(platform::DebugConsole::Instance().Has("UpgradeEverything"));
}

// With three scene saves the last index is 2, so play resumes there and not in scene 0.
TEST_F(ManagerStartupTest, PlayResumesInTheLastUnlockedScene) {
  WriteSave(SaveWithScenes(3));
  Boot();
  EXPECT_EQ(manager->Save->Level, 4);
  EXPECT_EQ(manager->CurrentScene()->SceneIndex, 2);
  // The live scene remembers its template by address, which is how the copy can be matched to its
  // entry in Scenes.
  EXPECT_EQ(manager->CurrentScene()->Template(), manager->Scenes[2].get());
  EXPECT_EQ(manager->CurrentSceneSave(), manager->Save->GetSceneSave(2, false));
}

// Until the flag is set only the loading screen appears. The save is not read either, so GetSave()
// stays null over several frames.
TEST_F(ManagerStartupTest, InitialisationWaitsForTheConfigurationFlag) {
  config.loaded = false;
  engine::LogCapture capture;
  Create();
  manager->Start();
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_FALSE(manager->IsInitialized());
  EXPECT_TRUE(manager->IsWaitingForConfiguration());
  EXPECT_EQ(manager->GetSave(), nullptr);
  EXPECT_FALSE(capture.Contains("JSON> Loading save.json"));
  EXPECT_EQ(hud.log, (std::vector<std::string>{"ShowLoading"}));

  config.loaded = true;
  Frame();  // the check at the end of this frame completes the start-up
  EXPECT_TRUE(manager->IsInitialized());
  EXPECT_EQ(hud.log, (std::vector<std::string>{"ShowLoading", "OnSceneChanged", "Initialize"}));
  Frame();
  EXPECT_EQ(hud.log.back(), "HideLoading");
  // The panel is decided once, starting from the new save's "NotSet", and applied once. Frames
  // spent waiting add no further calls.
  EXPECT_EQ(config.decidedFrom, (std::vector<std::string>{"NotSet"}));
  EXPECT_EQ(config.applied, (std::vector<std::string>{"NotSet"}));
}

TEST_F(ManagerStartupTest, AChangedPanelIsSavedAndReportedAnUnchangedOneIsNot) {
  config.panel = "PanelA";
  Boot();
  EXPECT_EQ(tracker.Names(), (std::vector<std::string>{"RefreshPanel", "JoinPanel"}));
  EXPECT_EQ(tracker.events[0].channel, TrackingChannel::Default);
  EXPECT_EQ(config.applied, (std::vector<std::string>{"PanelA"}));
  // The second run depends on this: the panel read back from the file equals the configured one,
  // so no JoinPanel is sent.
  EXPECT_NE(ReadSave().find("\"ABTestPanel\":\"PanelA\""), std::string::npos);

  // Next run: same panel, already joined.
  manager->OnDestroy();
  manager.reset();
  // Clearing the events leaves only those of the second run to compare.
  tracker.events.clear();
  Boot();
  EXPECT_EQ(tracker.Names(), (std::vector<std::string>{"RefreshPanel"}));
}

TEST_F(ManagerStartupTest, TheTutorialsPassedAreRecordedAtStart) {
  WriteSave(R"({"LastTutoPassed":2,"TutoPassed":[5]})");
  Boot();
  // The last passed tutorial, 2, stands for 0, 1 and 2. They are added to the recorded set, which
  // keeps its 5.
  EXPECT_EQ(manager->Save->TutoPassed, (std::set<int>{0, 1, 2, 5}));
}

// The away-gain event always receives something: the HUD's popup when the HUD hands one back,
// else the economy's record of what the popup offers, read as the popup shows it.
TEST_F(ManagerStartupTest, TheAwayGainEventReceivesThePopupOrTheOfferNeverNull) {
  Boot(100);
  // Listening starts after Boot(), so the recorder holds only the offers this test asks for.
  auto away = Listen(manager->ScriptDisplayAwayBonus);
  IdleSceneSave& s = *manager->CurrentSceneSave();
  s.RemainingMultiplier = 120;
  // The visit is moved back instead of the clock forward, which gives 600 seconds away without
  // touching anything else that depends on time.
  s.LastVisit = EconomyUtcNow().AddSeconds(-600);
  manager->DisplayAwayBonus();
  ASSERT_EQ(hud.welcomeBacks.size(), 1u);
  ASSERT_EQ(away->calls.size(), 1u);
  ASSERT_EQ(away->calls[0].size(), 1u);
  // The script value is converted back to the shared offer, so the checks read the same fields a
  // script would receive.
  auto offer = qob::bind::Marshal<std::shared_ptr<AwayBonusOffer>>::FromScript(away->calls[0][0]);
  ASSERT_TRUE(offer);
  EXPECT_EQ(offer->Gain, hud.welcomeBacks[0].gain);
  // Of the 600 seconds away, 120 fall under the remaining multiplier and count double: 240 + 480 =
  // 720. At 100 a second and a rate of 0.33 that is about 23760.
  EXPECT_TRUE(Near(offer->Gain, 100 * (240 + 480) * double(0.33f)));
  EXPECT_EQ(offer->CashBonusMultiplier, manager->EconomySettings.CashBonusMultiplier);
  EXPECT_EQ(offer->CurrencyIcon, manager->CurrentScene()->CurrencyIcon);
  EXPECT_FLOAT_EQ(offer->AwaySeconds, 600);

  // A HUD whose popup has a script form hands it to the event instead.
  hud.welcomeBackPopup = qob::ScriptValue::String("the popup");
  s.LastVisit = EconomyUtcNow().AddSeconds(-600);
  manager->DisplayAwayBonus();
  ASSERT_EQ(away->calls.size(), 2u);
  // The event now carries the HUD's own value instead of the economy's offer.
  EXPECT_EQ(away->calls[1][0].ToString(), "the popup");
}

// Pausing only fires the script event. Resuming starts a new play period, replaces the bonus timer
// and reports the panel, except that an ad on screen keeps the period and the timer.
TEST_F(ManagerStartupTest, PauseAndResume) {
  config.panel = "PanelA";
  Boot();
  auto pauses = Listen(manager->ScriptOnApplicationPause);
  tracker.events.clear();
  base::DateTime started = manager->StartTime();
  GameTime::TimerId timer = manager->PendingBonusTimer();

  // The clock moves first, so a start time wrongly renewed by the pause would differ from the
  // stored one.
  clock_->AdvanceSeconds(600);
  manager->OnApplicationPause(true);
  EXPECT_EQ(manager->StartTime(), started);
  EXPECT_EQ(manager->PendingBonusTimer(), timer);
  EXPECT_TRUE(tracker.events.empty());

  manager->OnApplicationPause(false);
  EXPECT_EQ(manager->StartTime(), EconomyUtcNow());
  EXPECT_NE(manager->PendingBonusTimer(), timer);
  // The panel was joined during Boot(), so resuming sends RefreshPanel alone.
  EXPECT_EQ(tracker.Names(), (std::vector<std::string>{"RefreshPanel"}));

  // Resuming while an ad plays keeps the play period and the bonus timer.
  ads.onScreen = true;
  base::DateTime restarted = manager->StartTime();
  timer = manager->PendingBonusTimer();
  // Without this step a renewed start time would equal the old one and the next check would prove
  // nothing.
  clock_->AdvanceSeconds(60);
  manager->OnApplicationPause(false);
  EXPECT_EQ(manager->StartTime(), restarted);
  EXPECT_EQ(manager->PendingBonusTimer(), timer);
  // The panel is still reported when the resume happens during an ad; only the play period and the
  // timer are spared.
  EXPECT_EQ(tracker.Names(), (std::vector<std::string>{"RefreshPanel", "RefreshPanel"}));

  // The event fires for each of the three calls, the one during the ad included, with the pause
  // flag as its first argument.
  ASSERT_EQ(pauses->calls.size(), 3u);
  EXPECT_TRUE(pauses->calls[0][0].AsBool());
  EXPECT_FALSE(pauses->calls[1][0].AsBool());
  EXPECT_FALSE(pauses->calls[2][0].AsBool());
}

// Whatever makes the file unreadable, the game starts from scratch, copies the old text to a dated
// file and logs a warning that names the copy.
TEST_F(ManagerStartupTest, AnUnreadableSaveStartsANewGameAndKeepsTheFile) {
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"truncated", R"({"Level":12,"Xp":{"mantis":1.5,"exp)"},
      {"not JSON", "this is not a save\n"},
      {"wrong types", R"({"Level":"twelve","HardCurrencyBalance":[1]})"},
      {"wrong scene types", R"({"Level":12,"scenes":[{"upgradesLevel":"1,2,3"}]})"},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (manager) {
      manager->OnDestroy();
      manager.reset();
    }
    // Files from the previous case would otherwise stay, and its save or its copy could satisfy
    // the checks for this one.
    std::filesystem::remove_all(DataDir());
    WriteSave(c.text);
    // The copy's name contains the time to the second, so moving the clock gives each case a name
    // of its own.
    clock_->AdvanceSeconds(1);
    base::DateTime now = EconomyUtcNow();
    // The fields are padded with zeros to a fixed width: 1 January 2026, 12:00:01 becomes
    // 20260101T120001Z. The time is taken before Boot(), so the name matches only if the test
    // clock stands still meanwhile.
    std::string copy = fmt::format("save.json.corrupt-{:04}{:02}{:02}T{:02}{:02}{:02}Z", now.Year(),
                                   now.Month(), now.Day(), now.Hour(), now.Minute(), now.Second());
    engine::LogCapture capture;
    Boot();
    EXPECT_TRUE(manager->IsInitialized());
    // In the case with wrong scene types the level 12 is readable, yet it is not kept: one bad
    // field discards the whole save.
    EXPECT_EQ(manager->Save->Level, 1);
    EXPECT_EQ(manager->CurrentScene()->SceneIndex, 0);
    ASSERT_TRUE(platform::Files::Instance().DataExists(copy));
    EXPECT_EQ(platform::Files::Instance().ReadData(copy), c.text);
    // The new game replaced the broken file with a readable one.
    EXPECT_TRUE(JSONUtils::FromJson<IdleGameSave<PrinterSceneSave>>(ReadSave()));
    bool warned = false;
    for (const auto& line : capture.Lines()) {
      // The reason in brackets differs from case to case, so the line is matched by its beginning
      // and by the part after the bracket.
      if (line.level == engine::LogLevel::Warning &&
          line.text.rfind("The save file save.json could not be read (", 0) == 0 &&
          line.text.find("); starting a new game, the unreadable file is kept as " + copy) !=
              std::string::npos)
        warned = true;
    }
    EXPECT_TRUE(warned);
  }
}

TEST_F(ManagerStartupTest, ConsoleCommandsOnTheSave) {
  Boot();
  platform::DebugConsole& console = platform::DebugConsole::Instance();
  {
    engine::LogCapture capture;
    // An empty name is refused with a message that tells where files must be, before any file is
    // looked up.
    console.Execute("LoadSave \"\"");
    EXPECT_EQ(capture.Texts(),
              (std::vector<std::string>{"File must be a file name under " + DataDir().string()}));
  }
  {
    engine::LogCapture capture;
    console.Execute("LoadSave other.json");
    EXPECT_EQ(capture.Texts(), (std::vector<std::string>{(DataDir() / "other.json").string() +
                                                         " does not exists."}));
  }
  {
    engine::LogCapture capture;
    EXPECT_TRUE(console.Execute("DumpSave copy.json").ok);
    // The command logs the save's text first and the full path second, so the save can be copied
    // from the log as well.
    ASSERT_EQ(capture.Texts().size(), 2u);
    EXPECT_EQ(capture.Texts()[0], JSONUtils::ToJson(*manager->Save));
    EXPECT_EQ(capture.Texts()[1], "Saved to " + (DataDir() / "copy.json").string());
  }
  console.Execute("SetLevel 6");
  console.Execute("SetHC 99");
  // The commands save at once. The comma in the search text keeps a level of 6 from matching 60.
  EXPECT_NE(ReadSave().find("\"Level\":6,"), std::string::npos);
  EXPECT_NE(ReadSave().find("\"HardCurrencyBalance\":99,"), std::string::npos);
  {
    engine::LogCapture capture;
    console.Execute("SpawnBonusChosen 0");
    EXPECT_EQ(capture.Texts(), (std::vector<std::string>{"Index out of bounds"}));
  }
  console.Execute("SetBalance 1.5 2");
  EXPECT_EQ(manager->CurrentSceneBalance(), HugeNumber(1.5, 2));
  console.Execute("UnlockAllScenes");
  EXPECT_EQ(manager->Save->UnlockedScenesCount(), 3);
  {
    engine::LogCapture capture;
    console.Execute("GetLevelUpXP 1 3");
    // Both ends are included: levels 1, 2 and 3 need 200, 300 and 450, each 1.5 times the one
    // before, which adds up to 950.
    EXPECT_EQ(capture.Texts(), (std::vector<std::string>{"950"}));
  }
  manager->OnDestroy();
  // The commands act on this manager, so they must leave the console when it is destroyed.
  EXPECT_FALSE(console.Has("SetLevel"));
}

// The text is compared exactly, uneven spacing included, so any change to the template's layout
// has to be repeated here.
TEST_F(ManagerStartupTest, TheConfigurationTemplateListsEveryTunedValue) {
  Create();
  // The object name goes into the first alias line, on which the Game prefix of the later lines
  // depends.
  manager->ObjectName = "GameManager";
  // Huge numbers are written as mantissa#exponent, so this cost appears as 1.5#3 in the scene
  // part.
  manager->Scenes[1]->UnlockCost = HugeNumber(1.5, 3);
  std::string text = manager->ConfigBoilerPlateText();
  std::string expectedStart =
      "#alias Game   GameManager\n"
      "#alias Economy    Game.EconomySettings\n"
      "#alias Upgrades   Economy.Upgrades\n"
      "#alias Scenes   Game.Scenes\n"
      "\n\n// Game Manager config :\n"
      "Game.MinSecondsAway = 30\n"
      "Game.MaxSecondsAway = 3600\n"
      "Game.BonusMinDelay =  1\n"
      "Game.BonusMaxDelay =  2\n"
      "\n\n// Economy :\n"
      "Economy.SceneUpgradeRatio =  5\n"
      "Economy.HardCurrencyBaseAmount =  30\n"
      "Economy.MultiplyBonusBeforeLevel =  -1\n"
      "Economy.StartGameBonusMultiplier =  2\n"
      "Economy.LevelUpXPNeeded =  200\n"
      "Economy.LevelUpXPMultiply =  1.5\n"
      "Economy.LevelUpBonusGainSeconds =  60\n"
      "Economy.CashBonusGainSeconds =  30\n"
      "\n\n// Upgrades :\n"
      "\n// 0 Upgrade 0\n"
      "Upgrades[0].MaxUpgrade =  25\n"
      "Upgrades[0].BaseCost =    10\n"
      "Upgrades[0].UpgradeMultiply = 1.2\n"
      "Upgrades[0].Offset =  0\n";
  // Only the beginning is compared, since the text goes on with the other upgrades and the scenes.
  EXPECT_EQ(text.substr(0, expectedStart.size()), expectedStart);
  EXPECT_NE(text.find("\n\n// Scenes :\n\n// 0 Printer 0\nScenes[0].UnlockAtLevel =  0\n"
                      "Scenes[0].UnlockCost =    1#1\n\n// 1 Printer 1\n"
                      "Scenes[1].UnlockAtLevel =  3\nScenes[1].UnlockCost =    1.5#3\n"),
            std::string::npos)
      << text;
}

}  // namespace

namespace {

// Replaces the pointer and the scene ray for as long as it lives. An empty hit means the ray meets
// nothing, and the recorded rays show the distance and layer mask the manager asked for.
class TapInput : public SceneInputPort {
 public:
  TapInput() { SetInstance(this); }
  ~TapInput() override { Clear(this); }
  bool PointerWentDown() const override { return down; }
  std::optional<engine::Vector3> RaycastFromPointer(float maxDistance, int ignored) override {
    rays.push_back({maxDistance, ignored});
    return hit;
  }
  bool down = false;
  std::optional<engine::Vector3> hit;
  std::vector<std::pair<float, int>> rays;
};

class ManagerTapTest : public ManagerFixture {};

// A tap on the scene sends a ray, shows an effect slightly above the point it hits and plays a
// haptic. The table then switches off one condition at a time.
TEST_F(ManagerTapTest, TapsOnTheSceneGiveFeedback) {
  auto haptics = std::make_shared<platform::Haptics>();
  platform::ScopedService<platform::Haptics> hapticsSlot(haptics);
  TapInput input;
  Boot();
  manager->ignoreRaycastLayer = 1 << 5;
  // The flag stays set for the rest of the test, so every later Frame() counts as a new tap.
  input.down = true;
  input.hit = engine::Vector3{1, 0, 2};
  Frame();
  ASSERT_EQ(hud.taps.size(), 1u);
  EXPECT_EQ(hud.taps[0], (engine::Vector3{1, 1, 2}));  // raised by TapPsYOffset
  EXPECT_EQ(hud.tapScale, 3);
  // The layer mask reaches the ray unchanged, together with a reach of 1000.
  EXPECT_EQ(input.rays[0], (std::pair<float, int>{1000, 1 << 5}));
  EXPECT_EQ(haptics->Played(),
            (std::vector<platform::HapticKind>{platform::HapticKind::Selection}));

  struct Case {
    const char* name;
    float tapScale;
    bool popupOpen, overUi, hapticsOn;
    size_t taps;
    size_t haptics;
  } cases[] = {
      {"no tap feedback with scale 0", 0, false, false, true, 0, 0},
      {"a popup is open", 3, true, false, true, 0, 0},
      {"on the HUD", 3, false, true, true, 0, 0},
      {"haptics off", 3, false, false, false, 1, 0},
  };
  // With scale 0, an open popup or the pointer on the HUD, neither the effect nor the haptic
  // happens. Turning haptics off removes only the haptic.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hud.taps.clear();
    // Earlier taps have left entries in both lists, and the counts below must cover a single
    // frame.
    haptics->ClearPlayed();
    manager->TapPsScale = c.tapScale;
    manager->Save->HapticsActive = c.hapticsOn;
    hud.popupOpen = c.popupOpen;
    hud.pointerOverUi = c.overUi;
    Frame();
    EXPECT_EQ(hud.taps.size(), c.taps);
    EXPECT_EQ(haptics->Played().size(), c.haptics);
  }
}

TEST_F(ManagerTapTest, ATapOnTheHudDelaysThePoppingTexts) {
  TapInput input;
  Boot();
  manager->AggregateGains = true;
  manager->GainCurrency(HugeNumber(10), -1, engine::Vector3{}, 1, false);
  input.down = true;
  hud.pointerOverUi = true;
  // The gain is already waiting, but the tap on the HUD during this frame keeps its text from
  // appearing.
  Frame(0.2);
  EXPECT_TRUE(hud.pops.empty());
  input.down = false;
  Frame(0.01);
  // The text appears as soon as the pointer is no longer down, so it was held back and not lost.
  EXPECT_EQ(hud.pops.size(), 1u);
}

TEST_F(ManagerTapTest, ATapOnTheHudHoldsBackOnlyTheSceneTapAndTheTexts) {
  TapInput input;
  Boot();
  auto area = std::make_shared<UpgradableArea>();
  area->upgrades = {0};
  // The area goes straight into the live scene, because Start() has already copied the template.
  Live().UpgradableAreas.push_back(area);
  manager->CurrentSceneSave()->currencyBalance = HugeNumber(1000);
  input.down = true;
  input.hit = engine::Vector3{};
  hud.pointerOverUi = true;
  Frame();
  // A hit point is set, so an empty list shows that the ray was never sent, not that it missed.
  EXPECT_TRUE(input.rays.empty());
  EXPECT_TRUE(area->ReadyIndicator);  // the scene's own per-frame work still ran
}

}  // namespace

namespace {

// Counts reload requests without carrying them out, so the same manager lives on after a command
// that would restart the game. muted is optional to tell a call with false from no call.
class RecordingHost : public GameHostPort {
 public:
  RecordingHost() { SetInstance(this); }
  ~RecordingHost() override { Clear(this); }
  void ReloadGameScene() override { ++reloads; }
  void SetSoundMuted(bool m) override { muted = m; }
  int reloads = 0;
  std::optional<bool> muted;
};

// Counts how often the speed effect is switched off: what a scene's clean-up does.
class SpeedEffectRecorder : public BonusLayerPort {
 public:
  SpeedEffectRecorder() { SetInstance(this); }
  ~SpeedEffectRecorder() override { Clear(this); }
  // Only switching off is counted; switching on leaves the number as it is.
  void SetSpeedEffect(bool on) override { offs += on ? 0 : 1; }
  int offs = 0;
};

// Fails at the step that applies the panel and otherwise acts like the test configuration, so the
// start-up gets that far before it breaks.
class ThrowingConfiguration : public TestConfiguration {
 public:
  void ApplyPanel(const std::string&) override { throw std::runtime_error("CFG> broken panel"); }
};

class ManagerReloadTest : public ManagerFixture {};

TEST_F(ManagerReloadTest, AFailingStartUpStepStopsTheStartUp) {
  ThrowingConfiguration broken;  // installed over the fixture's configuration
  engine::LogCapture capture;
  Boot();
  EXPECT_FALSE(manager->IsInitialized());
  EXPECT_EQ(manager->CurrentScene(), nullptr);  // later steps did not run
  ASSERT_FALSE(capture.Lines().empty());
  // The exception does not leave Boot(). It ends up in the log with its own message and the level
  // reserved for exceptions.
  EXPECT_EQ(capture.Lines().back().level, engine::LogLevel::Exception);
  EXPECT_EQ(capture.Lines().back().text, "CFG> broken panel");
  Frame();
  EXPECT_FALSE(manager->IsInitialized());  // it is not retried
}

TEST_F(ManagerReloadTest, SaveCommandsReloadTheGame) {
  RecordingHost host;
  Boot();
  // The sound setting is passed to the host during the start-up; a new save has sound on.
  EXPECT_EQ(host.muted, std::optional<bool>(false));
  platform::DebugConsole& console = platform::DebugConsole::Instance();

  manager->Save->Level = 8;
  manager->SaveGame();
  // The dump keeps level 8 in a second file, which the reset does not touch and LoadSave brings
  // back below.
  console.Execute("DumpSave level8.json");
  console.Execute("ResetSave");
  EXPECT_EQ(host.reloads, 1);
  // The reset is written to disk before the reload, because a reloaded game would read its state
  // from there.
  EXPECT_NE(ReadSave().find("\"Level\":1,"), std::string::npos);

  EXPECT_TRUE(console.Execute("LoadSave level8.json").ok);
  EXPECT_EQ(host.reloads, 2);
  EXPECT_NE(ReadSave().find("\"Level\":8,"), std::string::npos);

  // A broken file is refused: the current save stays.
  platform::Files::Instance().WriteData("broken.json", "{\"Level\":");
  engine::LogCapture capture;
  console.Execute("LoadSave broken.json");
  EXPECT_EQ(host.reloads, 2);
  // The text is cut off in the middle of a value. Parsing fails before anything is replaced, so
  // there is no reload either.
  EXPECT_EQ(manager->Save->Level, 8);
  EXPECT_EQ(capture.Lines().back().level, engine::LogLevel::Warning);
  EXPECT_EQ(capture.Lines().back().text.rfind("Failed parsing json : ", 0), 0u);

  console.Execute("SetPanel PanelC");
  EXPECT_EQ(host.reloads, 3);
  EXPECT_NE(ReadSave().find("\"ABTestPanel\":\"PanelC\""), std::string::npos);
}

TEST_F(ManagerReloadTest, EveryReloadCommandCleansTheSceneUpFirst) {
  RecordingHost host;
  SpeedEffectRecorder effects;
  Boot();
  // The file must exist before it can be copied to the name that LoadSave is given in the loop.
  manager->SaveGame();
  platform::Files::Instance().CopyData("save.json", "other.json");
  // Each command gets a fresh manager, since the recording host does not really reload and the
  // previous scene has already been cleaned up.
  for (const char* command : {"ResetSave", "LoadSave other.json", "SetPanel PanelC"}) {
    manager->OnDestroy();
    manager.reset();
    Boot();
    // The counts are taken after Boot(), so anything the restart itself adds is left out and the
    // command must account for exactly one of each.
    int reloads = host.reloads, offs = effects.offs;
    ASSERT_TRUE(platform::DebugConsole::Instance().Execute(command).ok) << command;
    EXPECT_EQ(host.reloads, reloads + 1) << command;
    EXPECT_EQ(effects.offs, offs + 1) << command;
  }
}

TEST_F(ManagerReloadTest, TheGainEstimatorShowsBothRates) {
  Boot(-1);
  manager->CurrentSceneSave()->baseNominalGain = HugeNumber(1500);
  GainEstimator estimator;
  // The estimator is given no manager and has to find the running one. Its texts change only on
  // Update(), and both rates read 0 before any gain.
  estimator.Update();
  EXPECT_EQ(estimator.NominalGain, "Nominal: 0");
  EXPECT_EQ(estimator.ActualGain, "Actual: 0");
  manager->GainCurrency(HugeNumber(30000), -1, engine::Vector3{}, 1, false);
  // Time has to pass before the gain shows up in the rates, so the second Update() comes after
  // this run.
  RunFor(10.5);
  estimator.Update();
  EXPECT_EQ(estimator.NominalGain, "Nominal: 1k");
  EXPECT_EQ(estimator.ActualGain, "Actual: 1k");
}

TEST_F(ManagerReloadTest, ShowGainsRunsTheEstimatorAndTheHudShowsItsTexts) {
  Boot(-1);
  ASSERT_TRUE(platform::DebugConsole::Instance().Execute("ShowGains true").ok);
  EXPECT_TRUE(hud.estimatorShown);
  manager->GainCurrency(HugeNumber(30000), -1, engine::Vector3{}, 1, false);
  RunFor(10.5);
  // Nothing calls Update() here: while the display is on, the manager's frames run the estimator
  // and hand its texts to the HUD.
  EXPECT_EQ(hud.estimatorTexts, (std::pair<std::string, std::string>{"Nominal: 1k", "Actual: 1k"}));
  ASSERT_TRUE(platform::DebugConsole::Instance().Execute("ShowGains false").ok);
  EXPECT_FALSE(hud.estimatorShown);
  // The texts are emptied so that any update arriving while the display is off would be noticed.
  hud.estimatorTexts = {};
  RunFor(1);
  EXPECT_EQ(hud.estimatorTexts.first, "");  // hidden: no longer updated
}

}  // namespace

namespace {

class ConsoleRangesTest : public ManagerFixture {};

// Every economy command with an argument outside the save's ranges: one line naming the
// argument and the range, and the save (in memory and on disk) unchanged.
TEST_F(ConsoleRangesTest, ArgumentsOutsideTheSaveRangesAreRefusedAndChangeNothing) {
  Boot();
  platform::DebugConsole& console = platform::DebugConsole::Instance();
  // The file and the save in memory are both recorded, because a command could change one and
  // leave the other alone.
  const std::string before = ReadSave();
  const std::string memory = JSONUtils::ToJson(*manager->Save);
  struct Case {
    const char* line;
    const char* message;  // empty: refused by the argument conversion
  } const cases[] = {
      {"SetBalance nan 0", ""},
      {"SetBalance inf 0", ""},
      {"SetBalance -1 0", "SetBalance: amount must be 0 … "},
      {"SetBalance 1 -1", "SetBalance: exponent must be 0 … 2147483647; got -1"},
      {"SetLevel -5", "SetLevel: level must be 1 … 1000000; got -5"},
      {"SetLevel 0", "SetLevel: level must be 1 … 1000000; got 0"},
      {"SetLevel 2147483647", "SetLevel: level must be 1 … 1000000; got 2147483647"},
      {"SetHC -3", "SetHC: amount must be 0 … 2147483647; got -3"},
      {"GetLevelUpXP -2147483648 0", "GetLevelUpXP: from must be 1 … 1000000; got -2147483648"},
      {"GetLevelUpXP 1 2147483647", "GetLevelUpXP: to must be 1 … 1000000; got 2147483647"},
      {"GetSceneCostsForRatio 0 1e30", "GetSceneCostsForRatio: to must be 0 … 1; got "},
      {"GetSceneCostsForRatio -0.5 1", "GetSceneCostsForRatio: from must be 0 … 1; got -0.5"},
      {"GetGainPerMinute 2", "GetGainPerMinute: progressRatio must be 0 … 1; got 2"},
      {"GetGainPerMinute nan", ""},
      {"TriggerSpeedFX -1", "TriggerSpeedFX: duration must be 0 … 86400; got -1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    engine::LogCapture capture;
    platform::ConsoleResult r = console.Execute(c.line);
    EXPECT_FALSE(r.ok);
    if (*c.message) {
      // Only the beginning is compared, as some expected messages stop before a number whose
      // printed form is not fixed here.
      EXPECT_EQ(r.message.rfind(c.message, 0), 0u) << r.message;
    }
    // A refused command logs one line and no more, also when the argument could not be converted
    // at all. The capture is new for each case, so earlier lines do not count.
    EXPECT_EQ(capture.Lines().size(), 1u);
  }
  EXPECT_EQ(ReadSave(), before);
  EXPECT_EQ(JSONUtils::ToJson(*manager->Save), memory);
  // The largest allowed sums answer at once (closed form), and in range the commands work.
  engine::LogCapture capture;
  // A million levels lies right at the upper limit, so the range includes its end.
  EXPECT_TRUE(console.Execute("GetLevelUpXP 1 1000000").ok);
  EXPECT_TRUE(console.Execute("SetLevel 1000000").ok);
  EXPECT_EQ(manager->Save->Level, 1000000);
  EXPECT_TRUE(console.Execute("SetBalance 2.5 3").ok);
  EXPECT_EQ(manager->CurrentSceneBalance(), HugeNumber(2.5, 3));
}

// Long curves use a formula, since adding two billion prices one by one would stall the game.
// Short curves still add the rounded prices, so the total matches what the player pays.
TEST_F(ConsoleRangesTest, ALongUpgradeCurveIsSummedWithoutALoopPerLevel) {
  Boot();
  manager->EconomySettings.Upgrades[0].MaxUpgrade = 2000000000;
  HugeNumber whole = manager->EconomySettings.GetCostSum(0);
  // The price grows with every level, so the sum must be held as mantissa and exponent without
  // running to infinity.
  EXPECT_TRUE(std::isfinite(whole.mantis));
  EXPECT_GT(whole, manager->EconomySettings.GetCost(0, 0, 100000));
  // A short curve is still the sum of its rounded prices.
  manager->EconomySettings.Upgrades[0].MaxUpgrade = 4;
  // A maximum of 4 means three purchases, because level 1 is the start. Their prices are 10, 10
  // and 12, which makes 32.
  EXPECT_EQ(manager->EconomySettings.Upgrades[0].GetCostSum(0, 1, 0),
            HugeNumber(10) + HugeNumber(10) + HugeNumber(12));
}

}  // namespace

namespace {

class ConsoleCommandsTest : public ManagerFixture {};

// The console commands not covered elsewhere, through the console's own entry.
TEST_F(ConsoleCommandsTest, DiagnosticAndToggleCommandsDoWhatTheySay) {
  Boot(100);
  platform::DebugConsole& console = platform::DebugConsole::Instance();
  {
    engine::LogCapture capture;
    ASSERT_TRUE(console.Execute("GetTotalSceneCosts").ok);
    ASSERT_EQ(capture.Texts().size(), 1u);
    EXPECT_EQ(capture.Texts()[0], manager->EconomySettings.GetCostSum(0).ToString());
  }
  {
    engine::LogCapture capture;
    ASSERT_TRUE(console.Execute("ConfigBoilerPlate").ok);
    ASSERT_EQ(capture.Texts().size(), 1u);
    EXPECT_EQ(capture.Texts()[0], manager->ConfigBoilerPlateText());
  }
  {
    engine::LogCapture capture;
    ASSERT_TRUE(console.Execute("GetGainPerMinute 0.5").ok);
    // One minute at 100 a second is 6000, and the log shows it in short form.
    EXPECT_EQ(capture.Texts(), (std::vector<std::string>{"6k"}));  // 100 a second
  }
  ASSERT_TRUE(console.Execute("DumpConfig true").ok);
  ASSERT_TRUE(console.Execute("DumpConfig false").ok);
  EXPECT_EQ(config.dumps, (std::vector<bool>{true, false}));

  manager->ReadyIndicators = {std::make_shared<ShownObject>(), std::make_shared<ShownObject>()};
  // Switching off comes first, so the later switch back on has to change something.
  ASSERT_TRUE(console.Execute("ToggleReadyIndicator false").ok);
  for (const auto& indicator : manager->ReadyIndicators) EXPECT_FALSE(indicator->active);
  ASSERT_TRUE(console.Execute("ToggleReadyIndicator true").ok);
  for (const auto& indicator : manager->ReadyIndicators) EXPECT_TRUE(indicator->active);

  // Bonuses from the start-up are removed, so the single entry below comes from the command.
  hud.bonuses.clear();
  ASSERT_TRUE(console.Execute("TriggerBonus CashBonus").ok);
  ASSERT_EQ(hud.bonuses.size(), 1u);
  EXPECT_EQ(hud.bonuses[0].trackingID, "CashBonus");
  EXPECT_EQ(manager->LastBonusDuration(), 40);

  // The script self-test runs from the shipped text resource.
  engine::LogCapture capture;
  ASSERT_TRUE(console.Execute("RunScriptTests").ok);
  int passed = 0;
  for (const std::string& line : capture.Texts())
    if (line == "Test OK") ++passed;
  // An ok result alone would also fit a resource without any tests, so at least one passed test
  // must be in the log.
  EXPECT_GT(passed, 0);
}

}  // namespace
