// The player services the headless game boots with: trusted time and the notification planner.
#include "game/headless_game.h"

#include "economy/game_ports.h"
#include "platform/engine/log.h"
#include "services/internet_time.h"
#include "services/notification_manager.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Supplies options for a game that does not play by itself, over a data folder that is cleared but
// not created beforehand. Each test's game is a local variable, so it is destroyed before the
// fixture's destructor deletes the folder.
class PlayerServicesTest : public ::testing::Test {
 protected:
  PlayerServicesTest() {
    dir_ = fs::temp_directory_path() /
           ("printer-idle-services-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
  }
  ~PlayerServicesTest() override { fs::remove_all(dir_); }
  HeadlessGameOptions Options() {
    HeadlessGameOptions options;
    options.dataDir = dir_;
    options.autoPlay = false;
    return options;
  }
  fs::path dir_;
};

TEST_F(PlayerServicesTest, TheSimulatedClockIsTrustedAndDueNotificationsAreLogged) {
  HeadlessGameOptions options = Options();
  options.console = {"TestNotification 0.5"};
  // Declared before the game, so the capture covers start-up and outlives the game.
  engine::LogCapture log;
  HeadlessGame game(options);
  game.Boot();
  ASSERT_NE(TrustedTimePort::Instance(), nullptr);
  // Without time sources, trusted time is the game's own clock and no InternetTime exists.
  EXPECT_EQ(TrustedTimePort::Instance()->Now(), game.Clock().Now());
  EXPECT_EQ(InternetTime::Instance(), nullptr);
  ASSERT_NE(NotificationManager::Instance(), nullptr);
  EXPECT_EQ(NotificationPort::Instance(), NotificationManager::Instance());
  // The daily rewards' popups are there for the HUD to open.
  EXPECT_NE(LogInBonusPort::Instance(), nullptr);
  EXPECT_NE(LotteryPort::Instance(), nullptr);
  // The two runs bracket the due time: 0.5 behaves as half a minute, so nothing is logged at 20
  // seconds, and the line is there by 20 + 11 = 31.
  game.RunSeconds(20);
  EXPECT_FALSE(log.Contains("Notification: Printer Idle | Test"));
  game.RunSeconds(11);
  EXPECT_TRUE(log.Contains("Notification: Printer Idle | Test"));
  // The start-up planning stamped the first trusted time into the save.
  EXPECT_NE(game.GameManager().Save->InstalledInternetTime, base::DateTime());
}

TEST_F(PlayerServicesTest, OfflineWithTimeSourcesNeverMeasures) {
  HeadlessGameOptions options = Options();
  options.offline = true;
  // Listing a source is what makes InternetTime the trusted clock, in contrast to the test above.
  options.timeSources = {"http://127.0.0.1:9/"};
  HeadlessGame game(options);
  game.Boot();
  ASSERT_NE(InternetTime::Instance(), nullptr);
  EXPECT_EQ(TrustedTimePort::Instance(), InternetTime::Instance());
  game.RunSeconds(10);
  // Being offline leaves the time unknown, and no request is pending even after ten simulated
  // seconds.
  EXPECT_FALSE(TrustedTimePort::Instance()->Now());
  EXPECT_FALSE(InternetTime::Instance()->Loading());
}

}  // namespace
