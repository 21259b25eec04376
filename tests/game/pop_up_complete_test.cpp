// The completion popup in the game: what each collect pays, that the back key is the plain
// collect, that a Show pays once, and that collecting counts the model and starts the next.
#include "game/headless_game.h"
#include "ui/pop_up_complete.h"

#include "platform/engine/log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Boots a whole game for each test and drives its popup directly, reading the results from the
// live scene balance and save. The popup belongs to the game's world, so popup_ is valid only
// while game_ exists.
class PopUpCompleteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetConsoleEnabled(false);
    HeadlessGameOptions options;
    options.dataDir = fs::temp_directory_path() / ("printer-popup-" + std::to_string(::getpid()));
    fs::remove_all(options.dataDir);
    dir_ = options.dataDir;
    options.autoPlay = false;
    game_ = std::make_unique<HeadlessGame>(options);
    game_->Boot();
    popup_ = game_->World().Find("PopUpComplete")->GetComponent<PopUpComplete>();
  }
  void TearDown() override {
    // The game goes first, so that it no longer exists when its data folder is deleted.
    game_.reset();
    fs::remove_all(dir_);
    engine::Log::SetConsoleEnabled(true);
  }
  double Balance() { return game_->GameManager().CurrentSceneBalance().ToLossyDouble(); }
  // Valid only while the current scene's save is a PrinterSceneSave; the cast result is not
  // checked.
  PrinterSceneSave& Save() {
    return *dynamic_cast<PrinterSceneSave*>(game_->GameManager().CurrentSceneSave());
  }

  fs::path dir_;
  std::unique_ptr<HeadlessGame> game_;
  PopUpComplete* popup_ = nullptr;
};

TEST_F(PopUpCompleteTest, EachCollectPaysOnceAndStartsTheNextModel) {
  struct Case {
    const char* what;
    // A member pointer lets the three ways of closing the popup go through the same steps.
    void (PopUpComplete::*collect)();
    double paid;
  };
  const Case cases[] = {
      {"Get", &PopUpComplete::Collect, 100},
      {"video", &PopUpComplete::CollectMultiplied, 300},
      {"back key", &PopUpComplete::CloseWithBackButton, 100},
  };
  int printed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int model = Save().ObjectId;
    popup_->Show(HugeNumber(100), "coin", "print_complete");
    // If this call replaced the first, the caption would read 5000 and the payments below would be
    // wrong.
    popup_->Show(HugeNumber(5000), "coin", "print_complete");  // ignored while shown
    ASSERT_TRUE(popup_->IsShown());
    EXPECT_EQ(popup_->Amount->text, "100");
    EXPECT_EQ(popup_->GetX3Caption->text, "Get X3");
    // Only the difference is compared, as the balance carries over from case to case.
    double before = Balance();
    (popup_->*c.collect)();
    (popup_->*c.collect)();  // a second press pays nothing
    popup_->Collect();
    EXPECT_NEAR(Balance() - before, c.paid, 1e-9);
    EXPECT_FALSE(popup_->IsShown());
    EXPECT_EQ(Save().nbObjectsPrinted, ++printed);
    // The model index wraps: with six printables, model 5 is followed by (5 + 1) % 6 = 0.
    EXPECT_EQ(Save().ObjectId, (model + 1) % static_cast<int>(game_->Printer().Printables.size()));
    EXPECT_TRUE(game_->Printer().IsPrinting());
  }
}

}  // namespace
