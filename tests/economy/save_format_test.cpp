// The save file: its text forms, reading an older file, writing and reading back, and the
// operations of the save tree.
#include "economy/idle_game_save.h"
#include "economy/json_utils.h"
#include "economy/printer_scene_save.h"
#include "economy_test_support.h"

#include <fstream>
#include <sstream>

namespace {

using Save = IdleGameSave<PrinterSceneSave>;

// A fixture that can't be opened gives an empty string, not an error, so each caller has to check
// the text or the parsed save before relying on it.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(PI_SOURCE_DIR) + "/tests/economy/fixtures/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class SaveFormatTest : public ManagerFixture {};

// The text must show that a number is floating point even when it is whole: 2 becomes "2.0", while
// 1e21 switches to the exponent form "1E+21".
TEST(JsonWriterTest, NumbersKeepAPointOrAnExponent) {
  struct Case {
    double value;
    bool asFloat;
    const char* text;
  } cases[] = {
      {2.0, true, "2.0"},
      {0.33f, true, "0.33"},
      {1.5, true, "1.5"},
      {0.33, false, "0.33"},
      {1.5e300, false, "1.5E+300"},
      {0.0, false, "0.0"},
      {-7.0, false, "-7.0"},
      {1e21, false, "1E+21"},
      {123456789.0, false, "123456789.0"},
      {0.1f, true, "0.1"},
      {16777216.0f, true, "16777216.0"},
  };
  // Float cases are stored widened to double and narrowed again here, which gives back the same
  // float. 0.33f must then print as "0.33", not with the extra digits its double value has.
  for (const Case& c : cases) {
    std::string text = c.asFloat ? JsonWriter::FloatText(static_cast<float>(c.value))
                                 : JsonWriter::DoubleText(c.value);
    EXPECT_EQ(text, c.text);
  }
}

TEST_F(SaveFormatTest, ANewSaveWritesEveryMemberInItsForm) {
  Create();
  // The manager makes new saves with its economy's base diamonds; the record takes the count.
  EXPECT_EQ(Save().HardCurrencyBalance, 30);
  // 45 differs from the default of 30 checked above, so a constructor that ignored its argument
  // would show.
  Save save(45);
  // Asking for scene 0 with true creates it, which is why one unlocked scene is expected below.
  // Init is not called on it, so its upgradesLevel is still null.
  save.GetSceneSave(0, true);
  std::string text = JSONUtils::ToJson(save);
  EXPECT_EQ(text.find('\n'), std::string::npos);
  nlohmann::json j = nlohmann::json::parse(text);
  EXPECT_EQ(j["Level"], 1);
  EXPECT_EQ(j["HardCurrencyBalance"], 45);
  EXPECT_EQ(j["Xp"], nlohmann::json({{"mantis", 0.0}, {"exponent", 0}}));
  // A date with no zone is written without a suffix, while the UTC date on the next line ends in
  // "Z".
  EXPECT_EQ(j["MultiplierStart"], "0001-01-01T00:00:00");
  EXPECT_EQ(j["InstallTime"], "2026-01-01T12:00:00Z");
  EXPECT_TRUE(j["LastReviewedVersion"].is_null());
  EXPECT_EQ(j["ABTestPanel"], "NotSet");
  EXPECT_EQ(j["TutoPassed"], nlohmann::json::array());
  EXPECT_EQ(j["UnlockedScenesCount"], 1);
  EXPECT_TRUE(j["scenes"][0]["upgradesLevel"].is_null());
  EXPECT_EQ(j["scenes"][0]["ObjectId"], 0);
  // These are looked up in the raw text because the parsed tree compares 2 and 2.0 as equal and
  // would hide a lost point.
  EXPECT_NE(text.find("\"OpenHours\":2.0"), std::string::npos) << text;
  EXPECT_NE(text.find("\"PrestigeMultiplier\":1.0"), std::string::npos);
  EXPECT_NE(text.find("\"PrintHeight\":0.0"), std::string::npos);
  // Every member of the save tree, and nothing else.
  std::vector<std::string> members;
  for (auto it = j.begin(); it != j.end(); ++it) members.push_back(it.key());
  // Only top-level keys are counted, so adding or removing a member of the save means changing
  // this number, while a change inside a scene does not affect it.
  EXPECT_EQ(members.size(), 37u);
}

TEST_F(SaveFormatTest, AnOlderFileKeepsNewSaveValuesAndIgnoresUnknownMembers) {
  Create();
  auto save = JSONUtils::FromJson<Save>(Fixture("save_older_version.json"));
  ASSERT_TRUE(save);
  EXPECT_EQ(save->Level, 7);
  EXPECT_EQ(save->Xp, HugeNumber(12.5, 1));
  // The value is beyond 32 bits, so the balance has to be read as a 64-bit integer.
  EXPECT_EQ(save->HardCurrencyBalance, 1234567890123);
  EXPECT_FALSE(save->SoundActive);
  EXPECT_EQ(save->PrestigeMultiplier, 1.5f);
  EXPECT_EQ(save->TutoPassed, (std::set<int>{0, 1}));
  EXPECT_EQ(save->FBName, std::optional<std::string>("Tester"));
  EXPECT_FALSE(save->FBID);
  // Missing members: new-save values.
  EXPECT_EQ(save->OpenHours, 2.0f);
  EXPECT_TRUE(save->PermanentBonuses.empty());
  // Dates keep their kind.
  EXPECT_EQ(save->MultiplierStart.Kind(), base::DateTimeKind::Utc);
  EXPECT_EQ(save->FirstDayCollectLogInBonus.Kind(), base::DateTimeKind::Unspecified);
  EXPECT_EQ(save->LastCollectLogInBonus.Kind(), base::DateTimeKind::Local);
  EXPECT_EQ(save->InstallTime,
            base::DateTime(2025, 12, 1, 10, 0, 0, base::DateTimeKind::Utc).AddTicks(1234567));
  // The scene list comes from "scenes"; the stored count is ignored.
  EXPECT_EQ(save->UnlockedScenesCount(), 2);
  const PrinterSceneSave& first = save->scenes[0];
  EXPECT_EQ(first.upgradesLevel, (std::vector<int>{4, 2, 1}));
  EXPECT_EQ(first.currencyBalance, HugeNumber(1.5, 2));
  EXPECT_EQ(first.RemainingMultiplier, 120.0f);
  EXPECT_EQ(first.ObjectId, 3);
  EXPECT_EQ(first.LayerId, 12);
  EXPECT_EQ(first.PrintHeight, 0.75f);
  EXPECT_EQ(first.nbObjectsPrinted, 9);
  // The second scene has no levels in the file. The optional stays empty instead of becoming an
  // empty list, and Init later tells the scene what size it needs.
  EXPECT_FALSE(save->scenes[1].upgradesLevel);
  EXPECT_EQ(save->scenes[1].ObjectId, 0);
}

TEST_F(SaveFormatTest, AWrittenSaveReadsBackEqual) {
  Create();
  auto save = JSONUtils::FromJson<Save>(Fixture("save_older_version.json"));
  ASSERT_TRUE(save);
  // The fixture is extended with values that are easy to lose in text: a local date, a huge
  // double, and floats such as 1/3 that have no exact decimal form.
  save->SetPermanentBonus("Prestige", 1.5f);
  save->LastReviewedVersion = "1.0.0";
  save->InstalledInternetTime = base::DateTime(2026, 1, 1, 14, 0, 0, base::DateTimeKind::Local);
  save->XPMultiplierDuration = 0.33f;
  save->scenes[0].baseActualGain = HugeNumber(1.5e300);
  save->scenes[1].PrintHeight = 1.0f / 3.0f;
  std::string text = JSONUtils::ToJson(*save);
  auto again = JSONUtils::FromJson<Save>(text);
  ASSERT_TRUE(again);
  EXPECT_TRUE(*again == *save);
  // Comparing the second text with the first also catches a difference that the save's own
  // equality might not look at.
  EXPECT_EQ(JSONUtils::ToJson(*again), text);
  // The comma in the pattern proves the number ends after 0.33; something like 0.330000013 would
  // not match.
  EXPECT_NE(text.find("\"XPMultiplierDuration\":0.33,"), std::string::npos);
}

TEST_F(SaveFormatTest, BadTextGivesNullAndAWarning) {
  Create();
  struct Case {
    const char* json;
    const char* message;
  } cases[] = {
      {"{\"Level\": 3", "Failed parsing json : "},
      {"not json", "Failed parsing json : "},
      {"{\"Level\": \"three\"}", "Failed parsing json : member \"Level\" is not an integer"},
      {"{\"InstallTime\": \"yesterday\"}",
       "Failed parsing json : member \"InstallTime\" is not an ISO 8601 date"},
      {"[1, 2]", "Failed parsing json : the document is not a JSON object"},
      {"{\"Level\": 3.5}", "Failed parsing json : member \"Level\" is not an integer"},
      {"{\"Level\": 3000000000}", "Failed parsing json : member \"Level\" is not in range"},
      {"{\"Xp\": {\"mantis\": 1, \"exponent\": -1}}",
       "Failed parsing json : member \"Xp\" is not an unsigned integer in \"exponent\""},
  };
  // The capture lives for one case only, so the count of one line means that each bad text logs
  // exactly once. 3000000000 is a valid integer but above the int maximum of 2147483647, hence its
  // separate "not in range" message.
  for (const Case& c : cases) {
    engine::LogCapture capture;
    EXPECT_FALSE(JSONUtils::FromJson<Save>(c.json)) << c.json;
    ASSERT_EQ(capture.Lines().size(), 1u) << c.json;
    EXPECT_EQ(capture.Lines()[0].level, engine::LogLevel::Warning);
    // rfind with position 0 matches only at the start of the line, so the parser's own wording
    // after the prefix is free to differ.
    EXPECT_EQ(capture.Lines()[0].text.rfind(c.message, 0), 0u) << capture.Lines()[0].text;
  }
}

// Each byte that can't be decoded becomes its own U+FFFD (EF BF BD). The three bytes of the
// surrogate give three of them, and the two left from a cut-off character give two. Valid text,
// including the four-byte character, comes back unchanged.
TEST_F(SaveFormatTest, TextsThatAreNotUtf8StillReadBack) {
  Create();
  struct Case {
    std::string stored;
    std::string readBack;
  } cases[] = {
      {"Zo\xC3\xAB \xE2\x82\xAC \xF0\x9F\x96\xA8", "Zo\xC3\xAB \xE2\x82\xAC \xF0\x9F\x96\xA8"},
      {"Ren\xE9", "Ren\xEF\xBF\xBD"},                            // a Latin-1 byte
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // an overlong form
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"end\xE2\x82", "end\xEF\xBF\xBD\xEF\xBF\xBD"},            // cut short
  };
  for (const Case& c : cases) {
    Save save;
    save.Level = 12;
    save.FBName = c.stored;
    save.GetSceneSave(0, true)->currencyBalance = HugeNumber(4.5, 3);
    auto again = JSONUtils::FromJson<Save>(JSONUtils::ToJson(save));
    ASSERT_TRUE(again) << c.stored;
    // The level and the balance are checked too, because a bad name must not cost the player the
    // rest of the save.
    EXPECT_EQ(again->Level, 12);
    EXPECT_EQ(again->FBName, std::optional<std::string>(c.readBack));
    EXPECT_EQ(again->scenes[0].currencyBalance, HugeNumber(4.5, 3));
  }
}

// Only a fraction of zero passes: 3.0 reads as 3 here, while 3.5 is refused in
// BadTextGivesNullAndAWarning.
TEST_F(SaveFormatTest, WholeNumbersWrittenWithAFractionAreAccepted) {
  Create();
  auto save = JSONUtils::FromJson<Save>(R"({"Level": 3.0, "TutoPassed": [1.0, 2]})");
  ASSERT_TRUE(save);
  EXPECT_EQ(save->Level, 3);
  EXPECT_EQ(save->TutoPassed, (std::set<int>{1, 2}));
}

TEST_F(SaveFormatTest, SceneSavesGrowOnRequest) {
  Create();
  Save save;
  save.GetSceneSave(0, true);
  // With false, a scene that does not exist gives null and nothing is added; the count of 3 below
  // would be off otherwise.
  EXPECT_EQ(save.GetSceneSave(5, false), nullptr);
  IdleSceneSave* first = save.GetSceneSave(0, false);
  // Asking for index 2 also creates the skipped index 1, so one existing scene grows to three.
  EXPECT_NE(save.GetSceneSave(2, true), nullptr);
  EXPECT_EQ(save.UnlockedScenesCount(), 3);
  EXPECT_EQ(save.GetSceneSave(0, false), first);  // earlier entries stay where they were
  // A negative index gives null even when creation is requested.
  EXPECT_EQ(save.GetSceneSave(-1, true), nullptr);
}

// Init only ever adds. With five upgrades, a missing list becomes five ones, and {3, 4, 5} gets
// two ones appended. A list of seven keeps all seven, so levels survive when the economy has fewer
// upgrades than the save.
TEST_F(SaveFormatTest, InitSizesTheLevelsWithoutLosingAny) {
  Create();
  manager->EconomySettings.Upgrades.resize(5);
  PrinterSceneSave s;
  s.Init(manager->upgradesCount());
  EXPECT_EQ(s.upgradesLevel, (std::vector<int>{1, 1, 1, 1, 1}));
  s.upgradesLevel = std::vector<int>{3, 4, 5};
  s.Init(manager->upgradesCount());
  EXPECT_EQ(s.upgradesLevel, (std::vector<int>{3, 4, 5, 1, 1}));
  s.upgradesLevel = std::vector<int>{2, 2, 2, 2, 2, 2, 2};
  s.Init(manager->upgradesCount());
  EXPECT_EQ(s.upgradesLevel->size(), 7u);
  // An index past the end of the list counts as level 1.
  EXPECT_EQ(s.GetUpgradeLevel(9), 1);
  EXPECT_FLOAT_EQ(IdleSceneSave::RatioOfLevel(1, 25), 0);
  EXPECT_FLOAT_EQ(IdleSceneSave::RatioOfLevel(25, 25), 1);
  // The ratio runs from 0 at level 1 to 1 at the top level: (13 - 1) / (25 - 1) = 0.5.
  EXPECT_FLOAT_EQ(IdleSceneSave::RatioOfLevel(13, 25), 0.5f);
}

TEST_F(SaveFormatTest, PermanentBonusesOnlyGrow) {
  Create();
  Save save;
  save.SetPermanentBonus("Prestige", 1.5f);
  EXPECT_TRUE(save.PermanentSaveIsDirty);
  // The flag is cleared by hand so that the next call can be seen to leave it alone: 1.2 is below
  // the stored 1.5, so nothing changes and nothing needs saving.
  save.PermanentSaveIsDirty = false;
  save.SetPermanentBonus("Prestige", 1.2f);
  EXPECT_FALSE(save.PermanentSaveIsDirty);
  EXPECT_EQ(save.GetPermanentBonusValue("Prestige"), 1.5f);
  EXPECT_EQ(save.GetPermanentBonusValue("prestige"), 0.0f);  // names compare exactly

  // Refresh then restore lifts each mirrored field to the highest value it had.
  save.ShowAds = false;
  save.OpenHours = 6;
  save.PrestigeCount = 3;
  save.PrestigeMultiplier = 1.1f;
  // The field holds 1.1 here, but the recorded bonus is already 1.5 and must not drop. That is why
  // the restore below ends at 1.5, above anything the field itself was set to.
  save.RefreshPermanentBonuses();
  save.ShowAds = true;
  save.OpenHours = 2;
  save.PrestigeCount = 0;
  save.RestorePermanentBonusFields();
  // For ShowAds the value worth keeping is false, so once it has been recorded, a later true is
  // overruled.
  EXPECT_FALSE(save.ShowAds);
  EXPECT_EQ(save.OpenHours, 6.0f);
  EXPECT_EQ(save.PrestigeCount, 3);
  EXPECT_EQ(save.PrestigeMultiplier, 1.5f);
}

TEST_F(SaveFormatTest, MultiplierTimersAddUp) {
  Create();
  Save save;
  EXPECT_FALSE(save.IsMultiplierOn());
  EXPECT_EQ(save.RemainingMultiplierTime(), base::TimeSpan::Zero());
  save.AddMultiplierTime(5);
  EXPECT_TRUE(save.IsMultiplierOn());
  EXPECT_EQ(save.RemainingMultiplierTime(), base::TimeSpan::FromMinutes(5));
  clock_->AdvanceSeconds(120);
  save.AddMultiplierTime(5);
  // MultiplierDuration holds the total granted, not what is left: 5 + 5 = 10 minutes, of which 2
  // have passed, leaving 8.
  EXPECT_EQ(save.MultiplierDuration, 10.0f);
  EXPECT_EQ(save.RemainingMultiplierTime(), base::TimeSpan::FromMinutes(8));
  // One second past the remaining 8 minutes, so the multiplier is over.
  clock_->AdvanceSeconds(8 * 60 + 1);
  EXPECT_FALSE(save.IsMultiplierOn());
  save.AddXPMultiplierTime(3);
  EXPECT_TRUE(save.IsXPMultiplierOn());
  // The XP multiplier has its own timer, and starting it must not revive the expired one.
  EXPECT_FALSE(save.IsMultiplierOn());
}

TEST_F(SaveFormatTest, AwayTimeIsWholeSecondsSinceTheLastVisit) {
  Create();
  PrinterSceneSave s;
  s.Leave({});
  EXPECT_EQ(s.GetAwayTime(), 0);
  clock_->AdvanceSeconds(3 * 3600);
  // Three hours is 10800 seconds, more than the 7200 asked about, so the remainder stops at 0
  // instead of going negative.
  EXPECT_EQ(s.GetRemaingTime(7200), 0);
  s.Leave({});
  // The fraction is dropped, not rounded: 3600.75 seconds count as 3600, which leaves 7200 - 3600
  // = 3600.
  clock_->AdvanceSeconds(3600.75);
  EXPECT_EQ(s.GetAwayTime(), 3600);
  EXPECT_EQ(s.GetRemaingTime(7200), 3600);
  s.LastVisit = EconomyUtcNow().AddHours(1);  // a clock put back
  EXPECT_EQ(s.GetAwayTime(), 0);
}

TEST_F(SaveFormatTest, SavingDuringATutorialLeavesTheFileUntouched) {
  Boot();
  std::string before = ReadSave();
  // Any tutorial index from 0 up means one is running, and -1 means none. SaveGame skips the write
  // in the first case, so level 9 reaches the disk only after the reset to -1.
  manager->Save->CurrentTutorial = 0;
  manager->Save->Level = 9;
  manager->SaveGame();
  EXPECT_EQ(ReadSave(), before);
  manager->Save->CurrentTutorial = -1;
  manager->SaveGame();
  EXPECT_NE(ReadSave().find("\"Level\":9,"), std::string::npos);
}

}  // namespace

namespace {

// A save of every field kind (dates of each zone kind, fractions of a second, escapes, nulls,
// a scene never entered) written by an earlier version: read and written again, byte for byte.
TEST(SaveFileFormat, ASaveWrittenBeforeReadsAndWritesBackByteForByte) {
  // The local offset is pinned to two hours so that dates of local kind give the same text
  // whatever zone the machine is in.
  base::DateTime::SetLocalOffsetOverride(base::TimeSpan::FromHours(2));
  const std::string before = Fixture("save_before_field_lists.json");
  // Catches a missing fixture, which Fixture returns as an empty string.
  ASSERT_FALSE(before.empty());
  std::unique_ptr<Save> save = JSONUtils::FromJson<Save>(before);
  ASSERT_TRUE(save);
  EXPECT_EQ(save->Level, 48);
  EXPECT_EQ(save->scenes.size(), 3u);
  EXPECT_FALSE(save->scenes[2].upgradesLevel);
  EXPECT_EQ(JSONUtils::ToJson(*save), before);
  base::DateTime::SetLocalOffsetOverride(std::nullopt);
}

}  // namespace
