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
  app_test::RunResult result = app_test::Run({}, "", binary);
  ::unsetenv("LD_TRACE_LOADED_OBJECTS");
  EXPECT_EQ(result.status, 0) << result.err;
  return result.out;
}

TEST(ProgramSplitTest, TheEntryAloneRunsScriptsAndNamesTheMissingModule) {
  app_test::TempDir dir;
  const fs::path entry = dir.path() / "printer-idle";
  fs::copy_file(PI_APP_BINARY, entry);
  const std::string game = (dir.path() / "printer-idle-game").string();
  const std::string window = (dir.path() / "printer-idle-window").string();
  const std::string missing = "): No such file or directory\n";

  struct Case {
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string out, err;
  };
  const std::vector<Case> cases = {
      {{"script", "run", "-"}, "Console.Write(\"hi\");", 0, "hi", ""},
      {{"script", "check", "-"}, "int a = 1;", 0, "", ""},
      {{"--headless", "--seconds", "0"},
       "",
       1,
       "",
       "printer-idle: cannot load the game module (" + game + missing},
      {{"save", "list"}, "", 1, "", "printer-idle: cannot load the game module (" + game + missing},
      {{"config", "check", "-"},
       "",
       1,
       "",
       "printer-idle: cannot load the game module (" + game + missing},
      {{"--screenshot", "shot.png"},
       "",
       1,
       "",
       "printer-idle: cannot load the window module (" + window + missing},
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
  EXPECT_NE(help.out.find("simulate"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("--screenshot"), std::string::npos) << help.out;
  app_test::RunResult version = app_test::Run({"--version"}, "", entry.string());
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("printer-idle ", 0), 0u) << version.out;
  app_test::RunResult usage = app_test::Run({"save", "bogus"}, "", entry.string());
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.err.find("cannot load"), std::string::npos) << usage.err;
}

TEST(ProgramSplitTest, EachProgramLoadsOnlyTheLibrariesOfItsCommands) {
  const fs::path folder = fs::path(PI_APP_BINARY).parent_path();
  const std::string entry = LoadedLibraries(PI_APP_BINARY);
  const std::string game = LoadedLibraries((folder / "printer-idle-game").string());
  ASSERT_NE(entry.find("libc.so"), std::string::npos) << entry;
  for (const char* library : {"libSDL2", "libepoxy", "libcairo", "libcurl", "librsvg"})
    EXPECT_EQ(entry.find(library), std::string::npos) << library << " in the entry:\n" << entry;
  ASSERT_NE(game.find("libcurl"), std::string::npos) << game;
  for (const char* library : {"libSDL2", "libepoxy", "librsvg"})
    EXPECT_EQ(game.find(library), std::string::npos) << library << " in the game:\n" << game;
}

}  // namespace
