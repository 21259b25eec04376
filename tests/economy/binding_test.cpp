// The economy as configuration scripts see it: scripts reach the running manager through
// IdleManagerBase.Instance, read and patch its settings in place, call its operations and fill
// its event slots, which the manager then fires.
#include "economy/binding.h"
#include "economy/range.h"
#include "economy_test_support.h"
#include "script/runtime/bind.h"
#include "script/runtime/script.h"
#include "script/runtime/script_context.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// What a script run left: $result's text, or the error it raised with its inner cause.
struct Outcome {
  // Holds the text "null" when the script never set $result, so a missing value can be told from
  // an empty string.
  std::string result;
  bool failed = false;
  std::string error, inner;
  std::vector<std::string> log;

  std::string Describe() const {
    std::string out = error + " / " + inner;
    for (const std::string& line : log) out += "\n" + line;
    return out;
  }
};

// How the scripts of these tests name the manager, as the configuration aliases do.
const std::string kGame = "IdleManagerBase Game = IdleManagerBase.Instance;\n";

// The context belongs to one test and is shared by all its runs. The alias line comes before every
// body, so each run declares Game again in that same context.
class EconomyBindingTest : public ManagerFixture {
 protected:
  // Runs [body] after the manager's alias, in this test's own context.
  Outcome Run(const std::string& body) {
    Outcome o;
    // Starts before the script is built, so messages from parsing are kept along with those from
    // running.
    engine::LogCapture capture;
    try {
      // Building the script is inside the try as well, so a ScriptError from either step ends up
      // in the outcome. Exceptions of other types pass through and fail the test.
      qob::Script script(kGame + body);
      script.Run(&context_);
    } catch (const qob::ScriptError& e) {
      o.failed = true;
      o.error = e.what();
      o.inner = e.InnerMessage();
    }
    // Read after a failed run too, so callers must look at the failed flag before they rely on the
    // result.
    qob::ScriptValue v = context_.GetVariable("$result");
    o.result = v.IsNull() ? "null" : v.ToString();
    o.log = capture.Texts();
    return o;
  }
  // Runs [body] and fails the test when it raises.
  std::string Result(const std::string& body) {
    Outcome o = Run(body);
    // An EXPECT, because the ASSERT macros need a function that returns void. The caller goes on
    // with whatever result there is, so a table of cases is run to its end.
    EXPECT_FALSE(o.failed) << body << "\n" << o.Describe();
    return o.result;
  }

  qob::ScriptContext context_;
};

TEST_F(EconomyBindingTest, ScriptsReadTheLiveSettings) {
  Create();
  // Both values are changed from C++ before any script runs, so reading 7.5 and 4321 back shows
  // that scripts see the manager's own objects and not a set of defaults. The precise text is a
  // number and its power of a thousand: 4321 is 4.321 × 1000, hence "4.321#1".
  manager->EconomySettings.Upgrades[1].BaseCost = 7.5;
  manager->Scenes[2]->UnlockCost = HugeNumber(4321);
  struct Case {
    std::string expression, result;
  } cases[] = {
      {"Game.EconomySettings.Upgrades[1].BaseCost", "7.5"},
      {"Game.EconomySettings.Upgrades.Count", "3"},
      {"Game.EconomySettings.Upgrades[2].Name", "Upgrade 2"},
      {"Game.EconomySettings.LogInBonusAmountHC[6]", "80"},
      {"Game.Scenes[2].Name", "Printer 2"},
      {"Game.Scenes[2].UnlockCost.ToPreciseString()", "4.321#1"},
      {"Game.EconomySettings.GetLevelUpXPCost(2).ToPreciseString()", "450#0"},
      {"Game.GetUpgradeCost(0, 3).ToPreciseString()", "14#0"},
      {"Game.multiplierExtentions[2].extraTime", "20"},
      {"Game.ObjectName", "GameManager"},
      {"Game.ScriptOnLevelUp == null", "True"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Result("$result = " + c.expression + ";"), c.result) << c.expression;
  }
}

// The patch goes by several routes: the full path, the aliases Economy and Upgrades, and a single
// list element held in a variable. All must reach the same objects, so the checks afterwards read
// the manager from C++ and never ask the script.
TEST_F(EconomyBindingTest, PatchesChangeTheManagersOwnSettings) {
  Create();
  std::string patch =
      "EconomySettings Economy = Game.EconomySettings;\n"
      "List<UpgradeSetting> Upgrades = Economy.Upgrades;\n"
      "Game.EconomySettings.Upgrades[0].BaseCost = 5;\n"
      "UpgradeSetting second = Upgrades[1];\n"
      "second.UpgradeMultiply = 2;\n"
      "second.MaxUpgrade = 4;\n"
      "Economy.SceneUpgradeRatio = 10;\n"
      "Economy.LotteryButtonsAmountHC[0] = 99;\n"
      "Game.MinSecondsAway = 45;\n"
      "Game.ISRegexPattern = \"rewarded.*\";\n"
      "Game.multiplierExtentions[0].extraTime = 7;\n"
      "Upgrades.Add(new UpgradeSetting());\n"
      "Upgrades[3].Name = \"Nozzle\";\n";
  Outcome r = Run(patch);
  ASSERT_FALSE(r.failed) << r.Describe();

  const EconomySettings& e = manager->EconomySettings;
  EXPECT_EQ(e.Upgrades[0].BaseCost, 5);
  EXPECT_EQ(e.Upgrades[1].UpgradeMultiply, 2);
  EXPECT_EQ(e.Upgrades[1].MaxUpgrade, 4);
  EXPECT_EQ(e.SceneUpgradeRatio, 10);
  EXPECT_EQ(e.LotteryButtonsAmountHC[0], 99);
  EXPECT_EQ(manager->MinSecondsAway, 45);
  EXPECT_EQ(manager->ISRegexPattern, "rewarded.*");
  EXPECT_EQ(manager->multiplierExtentions[0].extraTime, 7);
  // Three upgrades became four through the alias, so Add grew the manager's own list. The size is
  // asserted first because the next line reads index 3.
  ASSERT_EQ(e.Upgrades.size(), 4u);
  EXPECT_EQ(e.Upgrades[3].Name, "Nozzle");
  // The manager's prices follow the patched curve: 5 at level 1, 10 × (5 × 2²) in scene 1.
  EXPECT_EQ(manager->EconomySettings.GetCost(0, 0, 1), HugeNumber(5));
  EXPECT_EQ(manager->EconomySettings.GetCost(1, 1, 3), HugeNumber(400));
}

// Assigning a HugeNumber to a variable copies it, while a call through the field's path works on
// the field. So cost becomes 1 and scene 1 keeps 12345, yet scene 0 ends at 250. Upgrade settings
// differ: a variable holding one still refers to the list's element.
TEST_F(EconomyBindingTest, HugeNumberFieldsAreValues) {
  Create();
  Outcome r = Run(
      "Game.Scenes[1].UnlockCost = new HugeNumber(12345);\n"
      "HugeNumber cost = Game.Scenes[1].UnlockCost;\n"
      "cost.Set(1);\n"                         // a copy: the scene keeps its price
      "Game.Scenes[0].UnlockCost.Set(250);\n"  // through the field itself: the scene changes
      "$result = cost.ToPreciseString() + \" \" + Game.Scenes[1].UnlockCost.ToPreciseString();");
  ASSERT_FALSE(r.failed) << r.Describe();
  EXPECT_EQ(r.result, "1#0 12.345#1");
  EXPECT_EQ(manager->Scenes[1]->UnlockCost, HugeNumber(12345));
  EXPECT_EQ(manager->Scenes[0]->UnlockCost, HugeNumber(250));
}

TEST_F(EconomyBindingTest, OptionalRequirementListsAreNullUntilSetThenLive) {
  Boot();
  manager->Upgrade(0, false);  // upgrade 0 at level 2
  // The first requirement, upgrade 0 at level 2, is already met. The second asks for level 3 of
  // upgrade 1, which is still at level 1, so the upgrade is ready only if lowering requiredLevel
  // to 1 through the list takes effect. The first "True" tells that the list was null before it
  // was set.
  Outcome r =
      Run("UpgradeSetting u = Game.EconomySettings.Upgrades[2];\n"
          "bool before = u.requirementsToAppear == null;\n"
          "u.requirementsToAppear = new List<Requirement>();\n"
          "u.requirementsToAppear.Add(new Requirement(0, 2));\n"
          "u.requirementsToAppear.Add(new Requirement(1, 3));\n"
          "u.requirementsToAppear[1].requiredLevel = 1;\n"
          "$result = before + \" \" + u.IsReadyToAppear();");
  ASSERT_FALSE(r.failed) << r.Describe();
  EXPECT_EQ(r.result, "True True");
  const auto& reqs = manager->EconomySettings.Upgrades[2].requirementsToAppear;
  ASSERT_TRUE(reqs.has_value());
  EXPECT_EQ(*reqs, (std::vector<Requirement>{Requirement(0, 2), Requirement(1, 1)}));

  // Upgrade 0 is at level 2, so raising its requirement to 3 must turn the answer to False. This
  // is a new run, which finds the list the earlier one stored.
  EXPECT_EQ(Result("Game.EconomySettings.Upgrades[2].requirementsToAppear[0].requiredLevel = 3;"
                   "$result = Game.EconomySettings.Upgrades[2].IsReadyToAppear();"),
            "False");
  // Null empties the optional instead of leaving an empty list in it, and an upgrade without
  // requirements is ready at once.
  EXPECT_EQ(Result("Game.EconomySettings.Upgrades[2].requirementsToAppear = null;"
                   "$result = Game.EconomySettings.Upgrades[2].IsReadyToAppear();"),
            "True");
  EXPECT_FALSE(manager->EconomySettings.Upgrades[2].requirementsToAppear.has_value());
}

TEST_F(EconomyBindingTest, ManagerOperationsAct) {
  Boot();
  Outcome r =
      Run("Game.GainCurrency(new HugeNumber(500), -1);\n"
          "Game.SpendCurrency(new HugeNumber(120), 0);\n"
          "Game.Upgrade(1, false);\n"
          "Game.Upgrade(1, false);\n"
          "Game.GainHardCurrency(12, \"test\");\n"
          "$result = Game.CurrentSceneBalance.ToPreciseString() + \" \" +\n"
          "    Game.CurrentSceneSave.GetUpgradeLevel(1) + \" \" + Game.Save.Level;");
  ASSERT_FALSE(r.failed) << r.Describe();
  // The balance is 500 - 120 = 380, so the two upgrades took nothing from it, and they moved
  // upgrade 1 from level 1 to 3. The scene arguments -1 and 0 both end up at the current scene
  // here.
  EXPECT_EQ(r.result, "380#0 3 1");
  EXPECT_EQ(manager->CurrentSceneBalance(), HugeNumber(380));
  EXPECT_EQ(manager->CurrentSceneSave()->GetUpgradeLevel(1), 3);
  EXPECT_EQ(manager->Save->HardCurrencyBalance, 30 + 12);
  // The 500 gained counted as experience too, and spending 120 took none of it away.
  EXPECT_EQ(manager->Save->Xp, HugeNumber(500));
}

TEST_F(EconomyBindingTest, TheSaveAndSceneSavesArePatchedInPlace) {
  Boot();
  Outcome r =
      Run("Game.Save.Level = 4;\n"
          "Game.Save.Xp = new HugeNumber(77);\n"
          "Game.Save.scenes[0].currencyBalance = new HugeNumber(900);\n"
          "Game.Save.scenes[0].upgradesLevel[2] = 5;\n"
          "Game.Save.scenes[0].PrintHeight = 1.5;\n"
          "$result = Game.Save.scenes.Count + \" \" + Game.Save.UnlockedScenesCount;");
  ASSERT_FALSE(r.failed) << r.Describe();
  // After booting, the save holds a record for the first scene only, so index 0 is the one record
  // these patches can use.
  EXPECT_EQ(r.result, "1 1");
  EXPECT_EQ(manager->Save->Level, 4);
  EXPECT_EQ(manager->Save->Xp, HugeNumber(77));
  const PrinterSceneSave& scene = manager->Save->scenes[0];
  EXPECT_EQ(scene.currencyBalance, HugeNumber(900));
  EXPECT_EQ(scene.GetUpgradeLevel(2), 5);
  EXPECT_FLOAT_EQ(scene.PrintHeight, 1.5f);
  // The live scene reads the same save.
  EXPECT_EQ(manager->CurrentSceneBalance(), HugeNumber(900));
}

// An event slot is null until a script puts a ScriptEvent in it, so each script creates the event
// before adding a callback. The callbacks leave their mark in plain manager settings, which the
// test then reads from C++.
TEST_F(EconomyBindingTest, FilledEventSlotsAreFiredByTheManager) {
  Boot();
  // Callbacks run in the global context, so they reach the manager by its static property.
  Outcome r = Run(
      "Game.ScriptOnUpgrade = new ScriptEvent();\n"
      "function onUpgrade = (int idx, bool refresh) => {\n"
      "  IdleManagerBase.Instance.MinSecondsAway = 100 + idx;\n"
      "};\n"
      "Game.ScriptOnUpgrade.AddCallback(onUpgrade);\n"
      "Game.ScriptOnChangeScene = new ScriptEvent();\n"
      "function onChange = (IdleScene scene) => {\n"
      "  IdleManagerBase.Instance.MaxSecondsAway = IdleManagerBase.Instance.MaxSecondsAway + 1;\n"
      "};\n"
      "Game.ScriptOnChangeScene.SetCallback(onChange);");
  ASSERT_FALSE(r.failed) << r.Describe();
  ASSERT_TRUE(manager->ScriptOnUpgrade);
  ASSERT_TRUE(manager->ScriptOnChangeScene);
  // Counted from here: the runtime may run a function's body once when it is defined.
  const int awayBefore = manager->MaxSecondsAway;

  // The callback stores 100 plus the upgrade's index, so 102 shows that the argument arrived. The
  // unchanged MaxSecondsAway shows that an upgrade does not fire the scene event.
  manager->Upgrade(2, false);
  EXPECT_EQ(manager->MinSecondsAway, 102);
  EXPECT_EQ(manager->MaxSecondsAway, awayBefore);
  manager->ChangeScene(manager->Scenes[1].get());
  // Exactly one more, so a scene change fires its event once. The upgrade after it gives 100, so
  // the first callback is still in place.
  EXPECT_EQ(manager->MaxSecondsAway, awayBefore + 1);
  manager->Upgrade(0, false);
  EXPECT_EQ(manager->MinSecondsAway, 100);
}

TEST_F(EconomyBindingTest, SceneEventsReceiveTheSceneTemplate) {
  Boot();
  // One scene change must fire both events. Each callback writes to a text setting of its own, so
  // neither can hide the other's result, and each reads a different member of the scene it was
  // given.
  Outcome r =
      Run("Game.ScriptOnSetScene = new ScriptEvent();\n"
          "function onSet = (IdleScene scene) => {\n"
          "  IdleManagerBase.Instance.ScenesReorder = \"set:\" + scene.Name;\n"
          "};\n"
          "Game.ScriptOnSetScene.SetCallback(onSet);\n"
          "Game.ScriptOnChangeScene = new ScriptEvent();\n"
          "function onChange = (IdleScene scene) => {\n"
          "  IdleManagerBase.Instance.ISRegexPattern = \"change:\" + scene.SceneIndex;\n"
          "};\n"
          "Game.ScriptOnChangeScene.SetCallback(onChange);");
  ASSERT_FALSE(r.failed) << r.Describe();
  manager->ChangeScene(manager->Scenes[2].get());
  EXPECT_EQ(manager->ScenesReorder, "set:Printer 2");
  EXPECT_EQ(manager->ISRegexPattern, "change:2");
}

// The welcome-back event hands a script the offer by its field names when the HUD gives no
// popup of its own.
TEST_F(EconomyBindingTest, TheAwayGainEventHandsScriptsTheOffer) {
  Boot(100);
  Outcome r =
      Run("Game.ScriptDisplayAwayBonus = new ScriptEvent();\n"
          "function onAway = (AwayBonusOffer offer) => {\n"
          "  IdleManagerBase.Instance.ScenesReorder = offer.Gain.ToString() + \" \" +\n"
          "      offer.AwaySeconds + \" x\" + offer.CashBonusMultiplier;\n"
          "};\n"
          "Game.ScriptDisplayAwayBonus.SetCallback(onAway);");
  ASSERT_FALSE(r.failed) << r.Describe();
  // The visit is moved back only after booting, when the current scene has a save, and before the
  // offer is made, which works out the 600 seconds from it.
  manager->CurrentSceneSave()->LastVisit = EconomyUtcNow().AddSeconds(-600);
  // The gain is 100 × 600 × 0.33 = 19800, which prints as "19.8k".
  manager->DisplayAwayBonus();
  // 100/s for 600 s at 0.33.
  EXPECT_EQ(manager->ScenesReorder, "19.8k 600 x3");
}

// The texts are compared whole, so rewording an error breaks this test. The inner text is empty
// for a plain binding mistake and filled when the called method itself refused, as the fixed-size
// array does.
TEST_F(EconomyBindingTest, MistakesAreReportedWithExactTexts) {
  Create();
  struct Case {
    std::string script, error, inner;
  } cases[] = {
      {"Game.NoSuchSetting = 3;",
       "Cannot set member NoSuchSetting of IdleManager`1[PrinterSceneSave]", ""},
      {"$result = Game.EconomySettings.BaseCosts;", "Invalid Member BaseCosts on EconomySettings",
       ""},
      // The game's array of three offers cannot grow.
      {"Game.multiplierExtentions.Add(new MultiplierExtention());",
       "Method call failed System.Collections.Generic.List`1[MultiplierExtention].Add "
       "(1 overloads) with parametters (MultiplierExtention)",
       "Collection was of a fixed size."},
  };
  for (const Case& c : cases) {
    Outcome r = Run(c.script);
    EXPECT_TRUE(r.failed) << c.script;
    EXPECT_EQ(r.error, c.error) << c.script;
    EXPECT_EQ(r.inner, c.inner) << c.script;
  }
  // A script that failed must leave nothing behind: the array still has its three offers and the
  // setting its 30 seconds.
  EXPECT_EQ(manager->multiplierExtentions.size(), 3u);
  EXPECT_EQ(manager->MinSecondsAway, 30);
}

// A holder of a range by value, as the printer's settings hold theirs.
struct SpeedSettings {
  Utils::Range speed{1, 2};
};

TEST_F(EconomyBindingTest, ARangeHeldByValueIsPatchedInItsHolder) {
  Create();
  // Static, because the registered property stays in the type table after this test ends and its
  // lambda, which captures nothing, still needs the object.
  static auto settings = std::make_shared<SpeedSettings>();
  qob::bind::RegisterOnce("SpeedSettings", [] {
    qob::bind::Class<SpeedSettings>("SpeedSettings")
        .Field("speed", &SpeedSettings::speed)
        .StaticProperty("Current", [] { return settings; });
  });
  // Unlike a HugeNumber, a Range taken from a field still refers to the holder's own, so setting
  // s.start changes the settings. The range is then 2 to 6 and 0.5 gives 2 + 0.5 × 4 = 4. The
  // second range is asked for 2 and gives its end, 10, not 20: the fraction is held to at most 1.
  Outcome r =
      Run("SpeedSettings settings = SpeedSettings.Current;\n"
          "settings.speed.end = 6;\n"
          "Utils.Range s = settings.speed;\n"
          "s.start = 2;\n"
          "$result = settings.speed.GetValue(0.5) + \" \" + new Utils.Range(0, 10).GetValue(2);");
  ASSERT_FALSE(r.failed) << r.Describe();
  EXPECT_EQ(r.result, "4 10");
  EXPECT_EQ(settings->speed.start, 2);
  EXPECT_EQ(settings->speed.end, 6);
}

}  // namespace

namespace {

// Finds the class a member pointer belongs to. The general form has no body, so using it with
// anything but a member pointer does not compile.
template <class M>
struct MemberOwner;
template <class F, class C>
struct MemberOwner<F C::*> {
  using type = C;
};

// The save records' one field list feeds the script binding: every field with a script form
// is there under its file name, in the list's order (dates have no script type).
TEST(SaveFieldBinding, ScriptsSeeEverySaveFieldOfTheListInItsOrder) {
  // The type table must be filled before Find can return the records. This test has no fixture, so
  // it registers the types itself.
  RegisterEconomyTypes();
  auto check = [](const char* typeName, auto fields) {
    SCOPED_TRACE(typeName);
    const qob::HostType* type = qob::TypeTable::Find(typeName);
    // Inside a lambda the assertion leaves only the lambda, so a type that is not found ends its
    // own check and the other records are still compared.
    ASSERT_NE(type, nullptr);
    std::vector<std::string> listed, bound;
    fields([&](const char* name, auto member) {
      using F = std::remove_cvref_t<
          decltype(std::declval<typename MemberOwner<decltype(member)>::type&>().*member)>;
      // The field's type comes from the member pointer alone, without an object, so one visitor
      // serves all the records. Dates are dropped from the expected list here.
      if (!std::is_same_v<F, base::DateTime>) listed.push_back(name);
    });
    for (const auto& field : type->DeclaredFields()) bound.push_back(field->name);
    // Comparing the whole lists catches a field that is missing, extra, renamed or out of order,
    // so a new save field needs its binding at the same position.
    EXPECT_EQ(bound, listed);
  };
  // Fields accepts any visitor, so it cannot be passed as a plain function; the small lambda wraps
  // it and hands the visitor on.
  check("IdleGameSaveBase", [](auto v) { IdleGameSaveBase::Fields(v); });
  check("IdleSceneSave", [](auto v) { IdleSceneSave::Fields(v); });
  check("PrinterSceneSave", [](auto v) { PrinterSceneSave::Fields(v); });
  check("PermanentBonus", [](auto v) { PermanentBonus::Fields(v); });
}

}  // namespace
