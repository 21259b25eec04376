// printer-idle --screenshot: the whole game, drawn once off-screen into a PNG.
#include "desktop_fixture.h"

#include <stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

struct GameRun {
  int exit;
  std::string out, err;
};

// Blocks until the game exits. The environment text goes before the quoted binary, so it can be
// variable settings or a wrapping command such as timeout. Arguments reach the shell as they are,
// so callers quote their own paths.
GameRun Game(const std::string& arguments, const std::string& environment = "") {
  const auto dir =
      std::filesystem::temp_directory_path() / ("pi_shot_" + std::to_string(::getpid()));
  // Runs within one process share these output files; each run overwrites them, which is why they
  // are read before returning.
  std::filesystem::create_directories(dir);
  const std::string out = (dir / "out").string(), err = (dir / "err").string();
  const std::string command = environment + " '" + std::string(PI_GAME_BINARY) + "' " + arguments +
                              " >'" + out + "' 2>'" + err + "'";
  const int status = std::system(command.c_str());
  auto read = [](const std::string& f) {
    std::ifstream in(f);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  // std::system gives a wait status, not an exit code. A shell ended by a signal has no exit code
  // and yields -1, which no test expects.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(out), read(err)};
}

// Needs only the display, not the window and renderer of DesktopTest, because the game opens its
// own in a child process that inherits DISPLAY.
class ScreenshotCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!TestDisplay::Ensure(why)) GTEST_SKIP() << "no X server for the screenshot tests: " << why;
    dir = std::filesystem::temp_directory_path() / ("pi_shot_data_" + std::to_string(::getpid()));
    // A save.json left by an earlier run would satisfy the checks for a saved game, so each test
    // starts with an empty directory.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

TEST_F(ScreenshotCommandTest, WritesAPngOfTheAskedSizeAfterTheSimulatedSeconds) {
  const auto png = dir / "shot.png";
  GameRun r = Game("--screenshot '" + png.string() + "' --size 360x640 --seconds 3 --data-dir '" +
                   (dir / "data").string() + "'");
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_NE(r.out.find("\"width\":360"), std::string::npos) << r.out;
  int w = 0, h = 0, channels = 0;
  ASSERT_TRUE(stbi_info(png.c_str(), &w, &h, &channels)) << "not a PNG: " << png;
  EXPECT_EQ(w, 360);
  EXPECT_EQ(h, 640);
  // The game ran and saved as the app's pause does.
  EXPECT_TRUE(std::filesystem::exists(dir / "data" / "save.json"));
}

TEST_F(ScreenshotCommandTest, BadSizesAndAMissingDisplayAreUsageErrors) {
  // One size for each way to be wrong: no separator, a zero side, a missing height, a side too
  // large, no numbers.
  for (const char* size : {"360", "0x640", "360x", "99999x10", "axb"}) {
    SCOPED_TRACE(size);
    GameRun r = Game("--screenshot '" + (dir / "x.png").string() + "' --size " + size +
                     " --data-dir '" + (dir / "data").string() + "'");
    EXPECT_EQ(r.exit, 2);
    EXPECT_NE(r.err.find("--size must be WxH"), std::string::npos) << r.err;
  }
  // The variables are removed for the child only. No --size is given, so the display is the one
  // thing left to complain about.
  GameRun r = Game("--screenshot '" + (dir / "x.png").string() + "' --data-dir '" +
                       (dir / "data").string() + "'",
                   "env -u DISPLAY -u WAYLAND_DISPLAY");
  EXPECT_EQ(r.exit, 2);
  EXPECT_NE(r.err.find("no display found: use --headless, or run under xvfb-run"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "x.png"));
}

TEST_F(ScreenshotCommandTest, AnUnwritableFileFailsWithItsName) {
  // The parent directories do not exist, while size and display are valid, so the run gets as far
  // as writing.
  GameRun r = Game("--screenshot '" + (dir / "no" / "such" / "dir.png").string() +
                   "' --size 100x100 --data-dir '" + (dir / "data").string() + "'");
  EXPECT_EQ(r.exit, 1);
  EXPECT_NE(r.err.find("dir.png"), std::string::npos) << r.err;
}

}  // namespace

namespace {

TEST_F(ScreenshotCommandTest, TheWindowPlaysAndClosingItSavesAndQuitsCleanly) {
  // The first-run tutorial holds every save back while it runs, so the window plays a save
  // that a short headless run took through it.
  const std::string data = "--data-dir '" + (dir / "data").string() + "'";
  // Cuts the text from the key to the first closing brace: {"currencyBalance":{"mantis":5}} gives
  // "currencyBalance":{"mantis":5. A missing file or key gives an empty string.
  auto balance = [&] {
    std::ifstream in(dir / "data" / "save.json");
    std::stringstream text;
    text << in.rdbuf();
    const std::string save = text.str();
    const auto at = save.find("\"currencyBalance\"");
    return at == std::string::npos ? std::string() : save.substr(at, save.find('}', at) - at);
  };
  ASSERT_EQ(Game("--headless --seconds 1 " + data).exit, 0);
  const std::string before = balance();
  ASSERT_NE(before, "");
  // SDL turns the terminate signal into the window's close request.
  GameRun r = Game(data, "timeout --preserve-status -s TERM 4");
  // With --preserve-status, timeout passes on the game's own exit code instead of 124, so 0 means
  // the game handled the signal and quit by itself.
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_NE(r.err.find("window: "), std::string::npos) << r.err;
  // What the seconds of play earned is in the save only if closing saved it.
  const std::string after = balance();
  // A lost balance would also differ from the earlier one, so the currency has to be present
  // before the difference counts.
  EXPECT_NE(after.find("\"mantis\":"), std::string::npos) << after;
  EXPECT_NE(after, before);
}

}  // namespace
