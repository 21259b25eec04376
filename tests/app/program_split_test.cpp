// The entry program parses every command and runs the script tools itself; the game and the
// window are siblings it hands over to. Without them it still answers what it can, and says
// which module is missing for the rest.
#include "app_run.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// The shared libraries the loader maps for [binary], one line each, without running it.
std::string LoadedLibraries(const std::string& binary) {
  ::setenv("LD_TRACE_LOADED_OBJECTS", "1", 1);
  // The variable reaches the child through the inherited environment and makes the dynamic loader
  // print the libraries and exit, as ldd does. It is unset straight after, or later runs from this
  // process would list libraries instead of running.
  app_test::RunResult result = app_test::Run({}, "", binary);
  ::unsetenv("LD_TRACE_LOADED_OBJECTS");
  EXPECT_EQ(result.status, 0) << result.err;
  return result.out;
}

// Copies the entry alone into a fresh folder, so the modules it looks for beside itself are
// absent.
TEST(ProgramSplitTest, TheEntryAloneRunsScriptsAndNamesTheMissingModule) {
  app_test::TempDir dir;
  const fs::path entry = dir.path() / "printer-idle";
  // copy_file carries the permissions over, so the copy stays executable.
  fs::copy_file(PI_APP_BINARY, entry);
  // The expected text holds the module's full path in the entry's own folder, which pins down
  // where the entry looks for it.
  auto missing = [&dir](const std::string& module, const std::string& file) {
    return "printer-idle: cannot load the " + module + " module (" + (dir.path() / file).string() +
           "): No such file or directory\n";
  };

  struct Case {
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string out, err;
  };
  // The two script rows succeed without siblings; the others exit with 1 and name the module their
  // command needs: game, simulator or window.
  const std::vector<Case> cases = {
      {{"script", "run", "-"}, "Console.Write(\"hi\");", 0, "hi", ""},
      {{"script", "check", "-"}, "int a = 1;", 0, "", ""},
      {{"--headless", "--seconds", "0"}, "", 1, "", missing("game", "printer-idle-game")},
      {{"save", "list"}, "", 1, "", missing("game", "printer-idle-game")},
      {{"config", "check", "-"}, "", 1, "", missing("game", "printer-idle-game")},
      {{"simulate", "--hours", "1"}, "", 1, "", missing("simulator", "printer-idle-simulate")},
      {{"--screenshot", "shot.png"}, "", 1, "", missing("window", "printer-idle-window")},
  };
  for (const Case& c : cases) {
    app_test::RunResult result = app_test::Run(c.args, c.input, entry.string());
    EXPECT_EQ(result.status, c.status) << c.args[0] << " " << result.err;
    EXPECT_EQ(result.out, c.out) << c.args[0];
    EXPECT_EQ(result.err, c.err) << c.args[0];
  }

  // Parsing never leaves the entry: help, version and usage errors need no sibling.
  app_test::RunResult help = app_test::Run({"--help"}, "", entry.string());
  EXPECT_EQ(help.status, 0);
  // Help must still list commands whose modules are absent here.
  EXPECT_NE(help.out.find("simulate"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("--screenshot"), std::string::npos) << help.out;
  app_test::RunResult version = app_test::Run({"--version"}, "", entry.string());
  EXPECT_EQ(version.status, 0);
  // rfind from position 0 matches only at the start, so this checks the prefix and leaves the
  // version number open.
  EXPECT_EQ(version.out.rfind("printer-idle ", 0), 0u) << version.out;
  app_test::RunResult usage = app_test::Run({"save", "bogus"}, "", entry.string());
  // Status 2 rather than 1, and no load message, show that the bad subcommand is refused before
  // the game module is needed.
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.err.find("cannot load"), std::string::npos) << usage.err;
}

TEST(ProgramSplitTest, EachProgramLoadsOnlyTheLibrariesOfItsCommands) {
  const fs::path folder = fs::path(PI_APP_BINARY).parent_path();
  const std::string entry = LoadedLibraries(PI_APP_BINARY);
  const std::string game = LoadedLibraries((folder / "printer-idle-game").string());
  // Shows that the trace worked: an empty listing would pass each absence check below.
  ASSERT_NE(entry.find("libc.so"), std::string::npos) << entry;
  for (const char* library : {"libSDL2", "libepoxy", "libcairo", "libcurl", "librsvg"})
    EXPECT_EQ(entry.find(library), std::string::npos) << library << " in the entry:\n" << entry;
  const std::string simulator = LoadedLibraries((folder / "printer-idle-simulate").string());
  // libcurl is barred from the entry but required here, which also shows that this listing is not
  // empty.
  ASSERT_NE(game.find("libcurl"), std::string::npos) << game;
  for (const char* library : {"libSDL2", "libepoxy", "librsvg", "libcairo"})
    EXPECT_EQ(game.find(library), std::string::npos) << library << " in the game:\n" << game;
  // libcairo is barred from the entry and the game, but the simulator must have it.
  ASSERT_NE(simulator.find("libcairo"), std::string::npos) << simulator;
  for (const char* library : {"libSDL2", "libepoxy", "librsvg"})
    EXPECT_EQ(simulator.find(library), std::string::npos) << library << " in the simulator:\n"
                                                          << simulator;
}

}  // namespace
