// Prices, thresholds and sums of the economy, read live from the settings.
#include "economy/economy_settings.h"
#include "economy/range.h"
#include "economy_test_support.h"

namespace {

class EconomySettingsTest : public ManagerFixture {};

TEST_F(EconomySettingsTest, UpgradePricesFollowTheCurveAndTheSceneRatio) {
  Create();
  const UpgradeSetting& u = manager->EconomySettings.Upgrades[0];
  struct Case {
    int level, scene;
    double price;
  } cases[] = {
      {0, 0, 10},  // the exponent is clamped at 0: level 0 costs what level 1 costs
      {1, 0, 10},  {2, 0, 12},  {3, 0, 14},  // 14.4 rounded
      {10, 0, 52},                           // 51.6 rounded
      {1, 1, 50},  {1, 2, 250}, {3, 1, 72},  // 5 × 14.4, rounded after the scene factor
  };
  for (const Case& c : cases) {
    EXPECT_EQ(u.GetCost(c.level, c.scene), HugeNumber(c.price))
        << "level " << c.level << " scene " << c.scene << " gave " << u.GetCost(c.level, c.scene);
  }
  // Above a thousand the price keeps one decimal of mantissa.
  UpgradeSetting big;
  big.BaseCost = 123456;
  EXPECT_EQ(big.GetCost(1, 0), HugeNumber(123.5, 1));
}

TEST_F(EconomySettingsTest, PricesAreReadLiveFromTheSettings) {
  Create();
  EXPECT_EQ(manager->GetUpgradeCost(0, 1), HugeNumber(10));
  manager->EconomySettings.SceneUpgradeRatio = 3;
  EXPECT_EQ(manager->EconomySettings.GetCost(2, 0, 1), HugeNumber(90));
  manager->EconomySettings.Upgrades[0].BaseCost = 20;
  manager->EconomySettings.Upgrades[0].Offset = 1;
  EXPECT_EQ(manager->EconomySettings.GetCost(0, 0, 2), HugeNumber(25));  // 1 + 20 × 1.2
}

TEST_F(EconomySettingsTest, ExperienceThresholds) {
  Create();
  const EconomySettings& e = manager->EconomySettings;
  EXPECT_EQ(e.GetLevelUpXPCost(1), HugeNumber(300));
  EXPECT_EQ(e.GetLevelUpXPCost(2), HugeNumber(450));
  EXPECT_EQ(e.GetLevelUpXPCost(3), HugeNumber(675));
  EXPECT_EQ(manager->GetXpForLevel(2), HugeNumber(450));
  // 200 × (1.5^0 + 1.5^1 + 1.5^2), not rounded.
  EXPECT_TRUE(Near(e.GetXPSum(1, 3), 200 * (1 + 1.5 + 2.25)));
  EXPECT_TRUE(Near(e.GetXPSum(0, 1), 200));
}

TEST_F(EconomySettingsTest, CostSumsCountTheCurveFromLevelZero) {
  Create();
  const UpgradeSetting& u = manager->EconomySettings.Upgrades[0];
  HugeNumber expected;
  for (int i = 0; i <= 23; ++i) expected += u.GetCost(i, 0);  // level 1 twice, level 24 last
  EXPECT_EQ(u.GetCostSum(0, 1, 0), expected);

  const EconomySettings& e = manager->EconomySettings;
  EXPECT_EQ(e.GetCostSum(0), expected * HugeNumber(3));
  EXPECT_EQ(e.GetCostSum(1, 0), HugeNumber());
  EXPECT_EQ(e.GetCostSum(1, 1), e.GetCostSum(1));
  EXPECT_TRUE(Near(e.GetCostSum(1), expected.ToLossyDouble() * 3 * 5));
  // Half the curve: floor(24 × 0.5) = 12 terms.
  HugeNumber half;
  for (int i = 0; i < 12; ++i) half += u.GetCost(i, 0);
  EXPECT_EQ(u.GetCostSum(0, 0.5f, 0), half);
}

TEST_F(EconomySettingsTest, AnUpgradeWithMaximumOneCannotBeBought) {
  Boot();
  manager->EconomySettings.Upgrades[1].MaxUpgrade = 1;
  EXPECT_EQ(manager->EconomySettings.Upgrades[1].GetCostSum(0, 1, 0), HugeNumber());
  manager->Upgrade(1, false);
  EXPECT_EQ(manager->CurrentSceneSave()->GetUpgradeLevel(1), 1);
}

TEST_F(EconomySettingsTest, RequirementsReadTheCurrentScene) {
  Boot();
  IdleSceneSave& save = *manager->CurrentSceneSave();
  (*save.upgradesLevel)[1] = 4;
  struct Case {
    Requirement r;
    bool met;
  } cases[] = {
      {{1, 4}, true},  {{1, 5}, false},
      {{0, 1}, true},  {{9, 1}, true},  // an index beyond the saved levels counts as level 1
      {{9, 2}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.r.IsMet(), c.met) << c.r.upgradeIdx << " " << c.r.requiredLevel;
  }
  UpgradeSetting& u = manager->EconomySettings.Upgrades[2];
  EXPECT_TRUE(u.IsReadyToAppear());
  u.requirementsToAppear = std::vector<Requirement>{{1, 4}, {0, 2}};
  EXPECT_FALSE(u.IsReadyToAppear());
  (*save.upgradesLevel)[0] = 2;
  EXPECT_TRUE(u.IsReadyToAppear());
}

// The records answer about what they are given, with no manager running: requirements about
// a scene save, prices with the scene ratio of the settings they belong to.
TEST(EconomyRecordsTest, RecordsAnswerAboutWhatTheyAreGivenWithoutAManager) {
  ASSERT_EQ(IdleManagerBase::Instance(), nullptr);
  IdleSceneSave save;
  save.upgradesLevel = std::vector<int>{3, 1};
  struct Case {
    Requirement r;
    const IdleSceneSave* save;
    bool met;
  } cases[] = {
      {{0, 3}, &save, true},  {{0, 4}, &save, false},   {{7, 1}, &save, true},
      {{7, 2}, &save, false}, {{0, 1}, nullptr, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.r.IsMet(c.save), c.met) << c.r.upgradeIdx << " " << c.r.requiredLevel;

  UpgradeSetting u;
  u.requirementsToAppear = std::vector<Requirement>{{0, 3}};
  EXPECT_TRUE(u.IsReadyToAppear(&save));
  EXPECT_FALSE(u.IsReadyToAppear(nullptr));
  EXPECT_FALSE(u.IsReadyToAppear());  // the game's form: no manager, no current scene

  EconomySettings settings;
  settings.Upgrades = {UpgradeSetting()};
  settings.SceneUpgradeRatio = 3;
  EXPECT_EQ(settings.GetCost(2, 0, 1), HugeNumber(90));  // 10 × 3², the settings' own ratio
  EXPECT_EQ(settings.Upgrades[0].GetCost(1, 2, 4), HugeNumber(160));
  // Without a manager the game's two-argument form keeps the initial ratio of 5.
  EXPECT_EQ(settings.Upgrades[0].GetCost(1, 1), HugeNumber(50));
  EXPECT_EQ(settings.GetCostSum(1), settings.Upgrades[0].GetCostSum(0, 1, 0) * HugeNumber(3));
}

TEST(RangeTest, GetValueClampsTheRatio) {
  Utils::Range r(1, 10);
  struct Case {
    float ratio, value;
  } cases[] = {{0, 1}, {0.5f, 5.5f}, {1, 10}, {-1, 1}, {2, 10}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(r.GetValue(c.ratio), c.value) << c.ratio;
  EXPECT_FLOAT_EQ(Utils::Range(1, 0.1f).GetValue(0.5f), 0.55f);
}

}  // namespace
