// The HUD and its popups over the real idle manager (a small three-scene game on a fake clock):
// what the economy opens, the popups pay into the save, and the analytics carry the panel.
#include "manager_fixture.h"
#include "ui/pop_up_bonus.h"
#include "ui/pop_up_fast_forward_bonus.h"
#include "ui/pop_up_welcome_back.h"

namespace {

// These tests run the real manager behind the HUD. A manager call raises a bonus or question, a
// frame lets its popup show, a button is tapped by its scene path, and the result is read from the
// balance, the save or the recorded events. Values to compare against are read before the tap that
// changes them. TapFrames adds the manager frame that the finger's own world frames leave out.
class ManagerPopUpsTest : public ManagerUiTest {
 protected:
  // Booting in the constructor works because the base members, such as the service slots and the
  // world, are already built when this body runs.
  ManagerPopUpsTest() { Boot(); }
};

TEST_F(ManagerPopUpsTest, ALevelUpBonusClosedPaysTheSceneAndReportsThePanel) {
  ASSERT_TRUE(manager->IsInitialized());
  ASSERT_TRUE(hud->IsInitialized());
  // Read before the level-up because the check after the tap is exact: other income during the
  // waiting frames would fail it.
  const HugeNumber before = manager->CurrentSceneBalance();
  manager->LevelUp();
  Frame();
  ASSERT_TRUE(hud->PopUpBonus->IsShown());
  const HugeNumber shown = hud->PopUpBonus->Bonus();
  EXPECT_EQ(world.FindPath("HUD/PopUpRoot/PopUpBonus/Title")->GetComponent<engine::Text>()->text,
            "Level Up!");
  // 100 frames of 1/60 s make about 1.67 s, just past that delay.
  for (int i = 0; i < 100; ++i) Frame();  // the close button comes within reach after 1.5 s
  TapFrames("HUD/PopUpRoot/PopUpBonus/CloseButton");
  EXPECT_EQ(manager->CurrentSceneBalance(), before + shown);
  const auto* closed = Event("LvlUpClosed");
  ASSERT_NE(closed, nullptr);
  EXPECT_EQ(closed->parameters.at("panel"), platform::EventValue(std::string("NotSet")));
  ASSERT_NE(Event("level_achieved"), nullptr);
  EXPECT_EQ(Event("level_achieved")->parameters.at("panel"),
            platform::EventValue(std::string("NotSet")));
}

TEST_F(ManagerPopUpsTest, AWatchedVideoPaysTheLevelUpBonusTimesItsMultiplier) {
  manager->LevelUp();
  Frame();
  const HugeNumber shown = hud->PopUpBonus->Bonus();
  const int multiplier = hud->PopUpBonus->Multiplier();
  EXPECT_EQ(multiplier, manager->EconomySettings.CashBonusMultiplier);
  const HugeNumber before = manager->CurrentSceneBalance();
  TapFrames("HUD/PopUpRoot/PopUpBonus/MultiplyCollectButton");
  // The multiplier replaces the plain bonus and is not added to it: a bonus of 50 at 3 adds 150,
  // not 200.
  EXPECT_EQ(manager->CurrentSceneBalance(),
            before + shown * HugeNumber(static_cast<double>(multiplier)));
  EXPECT_NE(Event("LvlUpMul"), nullptr);
  EXPECT_NE(Event("RVWatched"), nullptr);
}

TEST_F(ManagerPopUpsTest, AFastForwardPopupPaysItsGainIntoCashAndExperience) {
  const HugeNumber cashBefore = manager->CurrentSceneBalance();
  const HugeNumber xpBefore = Save().Xp;
  manager->FastForward(60);
  Frame();
  ASSERT_TRUE(hud->PopUpFastForwardBonus->IsShown());
  const HugeNumber gain = hud->PopUpFastForwardBonus->Bonus();
  EXPECT_EQ(gain, HugeNumber(6000.0));  // 100 a second for 60 seconds
  // 240 frames make 4 s, enough for the counter and the bounce to end, since the collect button
  // cannot be pressed earlier.
  for (int i = 0; i < 60 * 4; ++i) Frame();
  TapFrames("HUD/PopUpRoot/PopUpFastForwardBonus/CollectButton");
  EXPECT_EQ(manager->CurrentSceneBalance(), cashBefore + gain);
  EXPECT_EQ(Save().Xp, xpBefore + gain);
  EXPECT_NE(Event("FastForward"), nullptr);
}

TEST_F(ManagerPopUpsTest, TheRatingQuestionIsAMessageBoxWhoseAnswerIsReported) {
  // Only the clock jumps two days. No frame runs, so the manager plays out no idle time for them.
  clock->AdvanceSeconds(2 * 24 * 3600.0);
  ASSERT_TRUE(manager->TryShowingRating());
  Frame();
  EXPECT_EQ(
      world.FindPath("HUD/PopUpRoot/PopUpInfo/Description")->GetComponent<engine::Text>()->text,
      "Do you like this game?");
  TapFrames("HUD/PopUpRoot/PopUpInfo/DeclineButton");
  const auto* answer = Event("AcceptedRating");
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer->parameters.at("result"), platform::EventValue(false));
  EXPECT_FALSE(hud->IsPopupOpened());
}

TEST_F(ManagerPopUpsTest, AdsStartOnceTheGameHasStartedAndInterstitialsFollowTheSave) {
  for (int i = 0; i < 3; ++i) Frame();
  auto* video = static_cast<platform::ScriptedRewardedVideo*>(&*videoSlot);
  EXPECT_EQ(video->initializeCount, 1);
  std::vector<bool> answers;
  AdsManager::Instance()->ShowInterstitial("CashBonus", [&](bool ok) { answers.push_back(ok); });
  EXPECT_EQ(answers, std::vector<bool>{false});
  Save().ShowAds = false;  // a player who bought "no ads": only the log line
  AdsManager::Instance()->ShowInterstitial("CashBonus", [&](bool ok) { answers.push_back(ok); });
  // Still a single entry: with ShowAds off the callback is not run at all, not even with false.
  EXPECT_EQ(answers, std::vector<bool>{false});
  EXPECT_TRUE(log.Contains("IS tried to launch, Placement : CashBonus"));
}

TEST_F(ManagerPopUpsTest, APauseSavesTheStampedVisitAndTheResumeOffersTheAwayGain) {
  const auto savePath = dataDir / "save.json";
  // Any earlier save is deleted first, so the file found below can only come from the pause.
  std::filesystem::remove(savePath);
  clock->AdvanceSeconds(90);
  world.SetPaused(true);
  EXPECT_TRUE(std::filesystem::exists(savePath));  // what was earned survives a kill
  EXPECT_EQ(manager->CurrentSceneSave()->LastVisit, clock->UtcNow());
  EXPECT_FALSE(hud->PopUpWelcomeBack->IsShown());

  // Time passes on the clock alone while paused, and the popup must be up right after the resume,
  // before another frame.
  clock->AdvanceSeconds(600);
  world.SetPaused(false);
  ASSERT_TRUE(hud->PopUpWelcomeBack->IsShown());
  // 100 a second for the 600 seconds away, at the away-gain factor.
  EXPECT_GT(hud->PopUpWelcomeBack->Gain(), HugeNumber());
  // The bound is the full 100 × 600, so it holds for any factor up to 1.
  EXPECT_LE(hud->PopUpWelcomeBack->Gain(), HugeNumber(60000.0));
}

}  // namespace
