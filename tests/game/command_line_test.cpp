// `printer-idle` as a person runs it: a child process, its exit status, and what it prints on
// stdout (results only) and stderr (messages and log).
#include "child_process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Gives each test its own folder, named from the process id and the test name, so that test
// processes running at the same time stay apart. Tests start the real binary through Run, then
// judge it by the exit status, the two captured streams and the files left in the folder.
class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("printer-idle-cli-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier process with the same id would otherwise bring its old save into
    // this test.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Takes the arguments without the program, since the binary's path is put in front as argv[0],
  // and returns once the child has exited.
  ChildResult Run(std::vector<std::string> args, ChildOptions options = {}) {
    args.insert(args.begin(), PI_GAME_BINARY);
    // Never the player's own data directory, whatever the test forgets.
    options.env.emplace_back("XDG_DATA_HOME", (dir_ / "xdg").string());
    return RunChild(args, options);
  }
  // Returns the file's exact bytes. A file that cannot be opened reads as an empty string, just as
  // an empty one does.
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  fs::path dir_;
};

TEST_F(CommandLineTest, NonsenseOptionsAreUsageErrorsNamingTheOption) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // The first four cases give --seconds an unusable value; the last two leave out the --headless
  // that the option depends on.
  const std::vector<Case> cases = {
      {{"--headless", "--seconds", "nan"}, "--seconds: Value nan must be a finite number"},
      {{"--headless", "--seconds", "inf"}, "--seconds: Value inf must be a finite number"},
      {{"--headless", "--seconds", "-5"}, "--seconds: Value -5 must be a finite number"},
      {{"--headless", "--seconds", "ten"}, "--seconds: Value ten is not a number"},
      {{"--seconds", "10"}, "--seconds requires --headless"},
      {{"--console", "Help"}, "--console requires --headless"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    // Every case gets a known data folder, so the check for save.json below looks where the run
    // would have saved.
    args.push_back("--data-dir");
    args.push_back((dir_ / "data").string());
    ChildResult r = Run(args);
    EXPECT_EQ(r.status, 2) << c.message;
    // A substring is enough here, because stderr carries log lines as well as the message.
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << c.message;
    EXPECT_FALSE(fs::exists(dir_ / "data" / "save.json")) << c.message;
  }
}

TEST_F(CommandLineTest, ADataDirectoryThatCannotHoldTheSaveIsRefusedWithStatus2) {
  // The unnamed stream is destroyed at the end of this statement, so the text is on file before
  // the child starts.
  std::ofstream(dir_ / "a-file") << "not a folder";
  ChildResult r = Run({"--headless", "--data-dir", (dir_ / "a-file").string()});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find((dir_ / "a-file").string() + " is not a directory"), std::string::npos)
      << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(Read(dir_ / "a-file"), "not a folder");
}

TEST_F(CommandLineTest, AHeadlessRunPrintsOnlyItsSummaryAndSaves) {
  ChildResult r = Run({"--headless", "--seconds", "5", "--data-dir", (dir_ / "data").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  // The parser throws on extra text before or after the object, so a single log line on stdout
  // fails the test.
  nlohmann::json summary = nlohmann::json::parse(r.out);  // stdout is exactly the summary
  EXPECT_TRUE(summary["saved"].get<bool>());
  EXPECT_TRUE(fs::exists(dir_ / "data" / "save.json"));
}

TEST_F(CommandLineTest, WithoutADataDirectoryTheRunPlaysInATemporaryFolderItNames) {
  ChildResult r = Run({"--headless", "--seconds", "2"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::smatch m;
  // The match holds iterators into r.err, so that string must stay alive and unchanged until the
  // folder name is copied out.
  ASSERT_TRUE(std::regex_search(r.err, m, std::regex("temporary data folder (\\S+)"))) << r.err;
  fs::path folder = m[1].str();
  EXPECT_TRUE(fs::exists(folder / "save.json"));
  // The player's own save is left alone.
  EXPECT_FALSE(fs::exists(dir_ / "xdg" / "printer-idle" / "save.json"));
  // TearDown removes only dir_, and this folder lies outside it.
  fs::remove_all(folder);
}

TEST_F(CommandLineTest, AFullDiskKeepsTheOldSaveSaysSoOnceAndExits3) {
  fs::create_directories(dir_ / "data");
  // An unlimited run first makes a real save, whose bytes are the reference for the limited run.
  ChildResult first = Run({"--headless", "--seconds", "1", "--data-dir", (dir_ / "data").string()});
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string before = Read(dir_ / "data" / "save.json");

  // A file-size limit below the save's size makes every write fail as a full disk does.
  ChildOptions full;
  full.fileSizeLimit = 64;
  ChildResult r =
      Run({"--headless", "--seconds", "100", "--data-dir", (dir_ / "data").string()}, full);
  // Being killed by the signal for exceeding the limit would give 128 or more, so 3 shows that the
  // program handled the failed write and exited by itself.
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_FALSE(nlohmann::json::parse(r.out)["saved"].get<bool>());
  EXPECT_NE(r.err.find("the progress of this run is not saved"), std::string::npos);
  // One error line for the whole run, not one per save attempt.
  size_t errors = 0;
  // Each search resumes one character past the last hit: a lone message at offset 40 is counted,
  // the search from 41 finds nothing, and the count stays 1.
  for (size_t at = r.err.find("Could not write the save file"); at != std::string::npos;
       at = r.err.find("Could not write the save file", at + 1))
    ++errors;
  EXPECT_EQ(errors, 1u) << r.err;
  EXPECT_EQ(Read(dir_ / "data" / "save.json"), before);
  // A failed write must not leave its partly written temporary file beside the save.
  for (const auto& entry : fs::directory_iterator(dir_ / "data"))
    EXPECT_EQ(entry.path().filename().string().find("save.json.tmp-"), std::string::npos)
        << entry.path();
}

}  // namespace
