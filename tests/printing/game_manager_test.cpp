// The printer game's manager: its speed and size figures by upgrade level and tap charge, the
// row reward, the completion popup's wait, and the cycle of models.
#include "printing_fixture.h"

#include <cmath>

namespace {

// The three models share one shape, so only the id and the name tell them apart. They are added
// before the boot, and the tests then write the tap button's fill ratio directly instead of
// tapping.
class GameManagerTest : public PrintingTest {
 protected:
  void SetUp() override {
    PrintingTest::SetUp();
    AddModel("A", {{{{2, 1, 2}, {0, 0.5f, 0}}}});
    AddModel("B", {{{{2, 1, 2}, {0, 0.5f, 0}}}});
    AddModel("C", {{{{2, 1, 2}, {0, 0.5f, 0}}}});
    tap = BootWithTapButton();
  }
  // Writes straight into the scene's save with no bounds check, so the game must be booted and the
  // index must belong to an existing upgrade.
  void SetLevel(int upgrade, int level) {
    std::vector<int>& levels = *gm->CurrentSceneSave()->upgradesLevel;
    levels[static_cast<size_t>(upgrade)] = level;
  }
  TapButtonScript* tap = nullptr;
};

TEST_F(GameManagerTest, FiguresByUpgradeLevelAndTapCharge) {
  struct Case {
    const char* what;
    int speedLevel;  // upgrade 0 (1 to 25; 13 is half the curve)
    float charge;
    float go, line, up, printFactor, upFactor;
  };
  // A charge c gives a factor of 1 + 2c: at 1.25 it is 3.5, so 10 becomes 35, 6 becomes 21 and 0.3
  // is divided by 3.5. A charge below 0 counts as 0; taken as it is, -0.004 would give 9.92. Level
  // 13 lies (13 - 1) / (25 - 1) = 0.5 along the curve and gives 5.5 and 0.55. The last two columns
  // do not depend on the charge.
  const Case cases[] = {
      {"at rest", 1, 0, 10, 6, 0.3f, 1, 1},
      {"just below 0 (a gauge at rest)", 1, -0.004f, 10, 6, 0.3f, 1, 1},
      {"full gauge", 1, 1, 30, 18, 0.1f, 1, 1},
      {"gauge top", 1, 1.25f, 35, 21, 0.3f / 3.5f, 1, 1},
      {"half curve", 13, 0, 55, 33, 0.3f * 0.55f, 5.5f, 0.55f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetLevel(0, c.speedLevel);
    tap->_tapFillRatio = c.charge;
    EXPECT_NEAR(gm->GetHeadgoToPositionSpeed(), c.go, 1e-4);
    EXPECT_NEAR(gm->GetHeadPrintLineSpeed(), c.line, 1e-4);
    EXPECT_NEAR(gm->GetHeadUpSpeed(), c.up, 1e-5);
    EXPECT_NEAR(gm->GetPrintSpeedMultiplier(), c.printFactor, 1e-5);
    EXPECT_NEAR(gm->GetHeadUpSpeedMultiplier(), c.upFactor, 1e-5);
  }
}

TEST_F(GameManagerTest, ThicknessAndRowRewardFollowTheirUpgrades) {
  tap->_tapFillRatio = 0;
  EXPECT_NEAR(gm->GetThicknessMultiplier(), 0.5f, 1e-6);
  EXPECT_NEAR(gm->GetThickness(0.3f), 0.15f, 1e-6);
  SetLevel(1, 25);
  EXPECT_NEAR(gm->GetThickness(0.3f), 0.6f, 1e-6);

  // One row at level 1 pays 5, at the top of its curve 100000.
  for (auto [level, reward] : {std::pair{1, 5.0}, std::pair{25, 100000.0}}) {
    SetLevel(2, level);
    // Compared as a difference, because the first pass's 5 is still in the balance during the
    // second.
    HugeNumber before = gm->CurrentSceneBalance();
    gm->GainLineReward({0, 0, 0});
    EXPECT_NEAR((gm->CurrentSceneBalance() - before).ToLossyDouble(), reward, 1e-6) << level;
  }
}

TEST_F(GameManagerTest, CompletionWaitsForOtherPopupsAndOpensOnce) {
  hud.popupOpen = true;
  gm->ShowCompletePopUp();
  gm->ShowCompletePopUp();  // a second completion while one waits is not a second popup
  RunFor(1);
  EXPECT_TRUE(hud.completions.empty());
  EXPECT_TRUE(gm->IsCompletionPending());

  hud.popupOpen = false;
  Frame(0.02);  // the next check, 0.01 s of real time later
  ASSERT_EQ(hud.completions.size(), 1u);
  EXPECT_EQ(hud.completions[0].trackingID, "print_complete");
  EXPECT_EQ(hud.completions[0].icon, "coin");
  // Had the repeated call queued another completion, it would open during this second, as nothing
  // blocks it now.
  RunFor(1);
  EXPECT_EQ(hud.completions.size(), 1u);
}

TEST_F(GameManagerTest, ANewPrintCancelsAWaitingCompletion) {
  hud.popupOpen = true;
  gm->ShowCompletePopUp();
  // Print drops the pending completion while the other popup is still open, so closing that popup
  // leaves nothing to show.
  pc->Print(2, 0, 0);
  hud.popupOpen = false;
  RunFor(0.5);
  EXPECT_TRUE(hud.completions.empty());
  EXPECT_FALSE(gm->IsCompletionPending());
}

TEST_F(GameManagerTest, NextLevelCyclesThroughTheModels) {
  std::vector<int> ids;
  // Starting from id 0, the fourth step shows that the cycle goes on after wrapping from 2 to 0.
  // Here the wrapped id is what gets saved.
  for (int i = 0; i < 4; ++i) {
    gm->NextLevel();
    ids.push_back(Save().ObjectId);
    EXPECT_EQ(Save().LayerId, 0);
    EXPECT_EQ(Save().PrintHeight, 0);
  }
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 0, 1}));
  EXPECT_EQ(pc->ObjectToPrint->Owner().Name(), "B");
}

TEST_F(GameManagerTest, CompletionBonusPaysGainSecondsOfTheMeasuredRate) {
  RunFor(10);  // rows paid, so the measured rate is above 0
  HugeNumber rate = gm->CurrentScene()->GetBonusPerSecond();
  ASSERT_GT(rate.ToLossyDouble(), 0);
  gm->ShowCompletePopUp();
  Frame();
  ASSERT_EQ(hud.completions.size(), 1u);
  // The bonus is worth 150 seconds of income: a measured rate of 2 a second would pay 300.
  EXPECT_NEAR(hud.completions[0].bonus.ToLossyDouble(), 150 * rate.ToLossyDouble(), 1e-6);
}

TEST_F(GameManagerTest, CreationWritesThePrinterNotificationTexts) {
  // Nothing has to be triggered here, since the boot in SetUp has already created the manager.
  const NotificationTexts& texts = NotificationTexts::InEffect();
  EXPECT_EQ(texts.CanLevelUp,
            "\u2B50 You can level up your 3D Printer!|Come claim your bonus. \U0001F911");
  ASSERT_EQ(texts.RandomNotifications.size(), 3u);
  // The printer emoji carries the emoji variation selector.
  EXPECT_EQ(texts.RandomNotifications[1],
            "\xF0\x9F\x96\xA8\xEF\xB8\x8F Your 3D Printer is waiting for you.");
  EXPECT_EQ(texts.promoMessage,
            "\U0001F525 Diamonds sales! \U0001F48E|Up to +{0}\\%, Limited time only!");
}

}  // namespace
