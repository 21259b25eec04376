// `printer-idle script run|check|test` as a person runs them: the real executable in a child
// process, with its stdout, stderr and exit status.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Every test here starts the executable at PI_APP_PATH through RunApp and checks the Outcome that
// comes back. RunApp sends the input down one pipe, drains stdout and stderr from two others until
// both close, and only then collects the exit status. The fixture gives a test its own temporary
// directory, where File writes the scripts whose paths go on the command line. The tests hold the
// command to three statuses: 0 for success, 1 for a script or test that fails, 2 for wrong usage.
extern char** environ;

namespace {

struct Outcome {
  int status = -1;  // exit status; 128 + signal when killed
  std::string out;  // stdout
  std::string err;  // stderr
};

// Runs the game's executable with [args], feeding [input] to its stdin.
Outcome RunApp(const std::vector<std::string>& args, const std::string& input = "") {
  // Index 0 of a pipe is its read end and index 1 its write end, so the child gets in[0], out[1]
  // and err[1] and the parent works with the other three.
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  // File actions run in the order they were added, so these closes must follow the dup2 calls. If
  // the child kept in[1], it would hold its own stdin open and never see end of file.
  for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
    posix_spawn_file_actions_addclose(&actions, fd);
  std::vector<std::string> all = {PI_APP_PATH};
  all.insert(all.end(), args.begin(), args.end());
  // The pointers lead into the strings of `all`, so that vector must be complete before this loop
  // and stay unchanged until the spawn. The list has to end with a null pointer.
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  int spawned = posix_spawn(&pid, PI_APP_PATH, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its copies of the child's ends. With out[1] or err[1] still open here,
  // the reads below would not reach end of file after the child exits.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  Outcome o;
  // A failed spawn keeps status -1, which no test expects.
  if (spawned != 0) return o;
  if (!input.empty() && write(in[1], input.data(), input.size()) < 0) {
    // The child may exit before reading; its outcome below tells.
  }
  // This is the end of file for the child's stdin, needed with empty input too. With "-" as the
  // file it marks the end of the script.
  close(in[1]);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&o.out, &o.err};
  int open = 2;
  // Both streams are drained together, because a child that fills one pipe blocks while the parent
  // waits on the other. A poll that sees nothing for 60 seconds ends the loop.
  while (open > 0 && poll(fds, 2, 60000) > 0) {
    for (int i = 0; i < 2; ++i) {
      // POLLHUP can come without POLLIN when the child has closed a stream that holds no more
      // data. The read then returns 0 and the stream is retired below.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[4096];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else {
        // End of file and a read error both end the stream. poll skips an entry whose descriptor
        // is -1, and the loop stops once both are retired.
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by signal 9 gives 137, so a crash cannot pass for the 0, 1 or 2 that the tests
  // expect.
  o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return o;
}

class ScriptCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep test processes that run side by side out of each
    // other's files.
    dir_ = std::filesystem::temp_directory_path() /
           ("printer-idle-script-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string File(const std::string& name, const std::string& text) {
    std::string path = (dir_ / name).string();
    // Binary mode writes the bytes as given, zeros included. The unnamed stream closes at the end
    // of this statement, so the text is on file before a child opens it.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  size_t Count(const std::string& haystack, const std::string& needle) {
    size_t n = 0;
    // The search moves on by one character, so overlapping matches count: "aa" is found twice in
    // "aaa".
    for (size_t p = haystack.find(needle); p != std::string::npos; p = haystack.find(needle, p + 1))
      ++n;
    return n;
  }
  std::filesystem::path dir_;
};

TEST_F(ScriptCommandTest, RunWritesWhatTheScriptPrintsExactlyToStdout) {
  std::string file =
      File("a.qs", "Console.Write(\"a\"); Console.WriteLine(\"b\"); Console.Write(1);");
  Outcome o = RunApp({"script", "run", file});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, "ab\n1");
  Outcome piped = RunApp({"script", "run", "-"}, "Console.WriteLine(6 * 7);");
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, "42\n");
}

// Inputs that hung or killed the command end with exit 1 and their error printed once.
TEST_F(ScriptCommandTest, RunawayScriptsEndWithOneError) {
  // Each call of R sits inside 30 open parentheses, so one level of script recursion costs many
  // levels of expression. The call depth limit must still stop it before the process dies.
  std::string nested = "int R(int n) { return ";
  for (int i = 0; i < 30; ++i) nested += "(1 + ";
  nested += "R(n + 1)";
  for (int i = 0; i < 30; ++i) nested += ")";
  nested += "; } R(0);";
  // A flat chain of 30000 additions has no parentheses, yet it must be refused as too deep.
  std::string sum = "$x = ";
  for (int i = 0; i < 30000; ++i) sum += "1 + ";
  sum += "1;";
  struct Case {
    const char* name;
    std::string source;
    const char* error;
  };
  // The unfinished loop has to end on the step budget. In the doubling case 30 passes would
  // already make 2^30 characters, over a billion, so the text limit must act long before the step
  // budget does.
  const std::vector<Case> cases = {
      {"endless", "while (true) {}", "Script aborted: step budget exceeded"},
      {"unfinished", "while (", "Script aborted: step budget exceeded"},
      {"recursion", "int R(int n) { return R(n + 1); } R(0);", "Script call depth exceeded"},
      {"nested", nested, "Script call depth exceeded"},
      {"sum", sum, "Expression too deep at line 1"},
      {"doubling", "string s = \"x\"; while (true) { s = s + s; }", "Text too long"},
  };
  for (const Case& c : cases) {
    Outcome o = RunApp({"script", "run", File(std::string(c.name) + ".qs", c.source)});
    EXPECT_EQ(o.status, 1) << c.name << ": " << o.err;
    EXPECT_EQ(Count(o.err, c.error), 1u) << c.name << ": " << o.err;
    // Recursion unwinds through many calls; a report from each level would go past these 11 lines.
    EXPECT_LT(Count(o.err, "\n"), 12u) << c.name << ": " << o.err;
  }
}

TEST_F(ScriptCommandTest, TheTimeoutEndsARunInsideTheBudget) {
  // The step budget is set so high that 0.2 seconds run out first, which leaves the timeout as the
  // only limit that can act.
  Outcome o = RunApp({"script", "run", "--timeout", "0.2", "--steps", "100000000000",
                      File("slow.qs", "while (true) {}")});
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("Script aborted: time limit of 0.2 s exceeded"), std::string::npos) << o.err;
}

TEST_F(ScriptCommandTest, SyntaxErrorsFailTheRunAndStrictRefusesIt) {
  std::string file = File("bad.qs", "Console.WriteLine(\"before\");\nint x = 1 +;\n");
  // Without --strict the statement before the error still runs and prints, but the exit status is
  // 1. With --strict nothing runs, so stdout stays empty.
  Outcome tolerant = RunApp({"script", "run", file});
  EXPECT_EQ(tolerant.status, 1);
  EXPECT_EQ(tolerant.out, "before\n");
  EXPECT_NE(tolerant.err.find(file + ":2:"), std::string::npos) << tolerant.err;
  Outcome strict = RunApp({"script", "run", "--strict", file});
  EXPECT_EQ(strict.status, 1);
  EXPECT_EQ(strict.out, "");
}

TEST_F(ScriptCommandTest, CheckListsEverySyntaxErrorWithItsPosition) {
  std::string bad = File("bad.qs", "int x = 1;\nx = (2 + ;\n");
  // The endless loop shows that check does not run the script: a run would end in an error, not in
  // status 0.
  std::string good = File("good.qs", "int x = 1;\nwhile (true) {}\n");
  Outcome o = RunApp({"script", "check", good, bad});
  EXPECT_EQ(o.status, 1);
  // rfind with position 0 tests whether the text starts with the prefix. "Syntex" is the program's
  // own spelling and must match it.
  EXPECT_EQ(o.out.rfind(bad + ":2:5: error: Script Syntex error line 2 ", 0), 0u) << o.out;
  EXPECT_EQ(o.out.find(good), std::string::npos) << o.out;
  Outcome clean = RunApp({"script", "check", good});
  EXPECT_EQ(clean.status, 0) << clean.out;
  EXPECT_EQ(clean.out, "");
}

// The lexer skips a character no token starts with, and that has no further effect: the file
// is clean, while a grammar error next to it is still found.
TEST_F(ScriptCommandTest, CheckTakesASkippedCharacterForNoSyntaxError) {
  std::string skipped = File("skipped.qs", "int x = 1;`\nx = x + 2;\n");
  Outcome clean = RunApp({"script", "check", skipped});
  EXPECT_EQ(clean.status, 0) << clean.out;
  EXPECT_EQ(clean.out, "");
  std::string both = File("both.qs", "int x = 1;`\nx = (2 + ;\n");
  Outcome broken = RunApp({"script", "check", both});
  EXPECT_EQ(broken.status, 1);
  EXPECT_EQ(broken.out.rfind(both + ":2:", 0), 0u) << broken.out;
}

TEST_F(ScriptCommandTest, TestJudgesEachBlockOnItsOwnResult) {
  struct Case {
    const char* name;
    std::string text;
    int status;
    std::string out;  // stdout starts with this
  };
  // The binary case passes its length, 7, because a plain literal would end at the first zero
  // byte. "\x7f" stands apart from "ELF" since E is a hex digit and would join the escape.
  const std::vector<Case> cases = {
      // The second block sets no result: it fails instead of passing on the first's.
      {"carry", "$result = \"2\";\nEXPECT \"2\"\nint x = 2;\nEXPECT \"2\"\n", 1,
       ":2: Test OK\n:4: Test Failed 2  Incorrect Output : null\n: 1 passed, 1 failed\n"},
      {"pass", "\n$result = \"a\";\n\nEXPECT \"a\"\n", 0, ":4: Test OK\n: 1 passed, 0 failed\n"},
      // No test in it: an error on stderr, and no summary that could pass for a result.
      {"none", "int x = 1;\n", 1, ""},
      {"binary",
       std::string("\x7f"
                   "ELF\0\0\x01",
                   7),
       1, ""},
  };
  for (const Case& c : cases) {
    std::string file = File(std::string(c.name) + ".txt", c.text);
    Outcome o = RunApp({"script", "test", file});
    EXPECT_EQ(o.status, c.status) << c.name << ": " << o.err;
    std::string expected;
    // Puts the file's path before each expected line: ":4: Test OK" becomes path:4: Test OK. The
    // text in `out` must end with a newline, and the result is compared with the whole of stdout.
    for (size_t start = 0, p; start < c.out.size(); start = p + 1) {
      p = c.out.find('\n', start);
      expected += file + c.out.substr(start, p - start + 1);
    }
    EXPECT_EQ(o.out, expected) << c.name;
  }
}

// The shipped self-test is written for the in-game runner, whose tests share one result.
TEST_F(ScriptCommandTest, TheShippedSelfTestPassesWithSharedResults) {
  Outcome o = RunApp({"script", "test", "--shared-result", PI_SOURCE_DIR "/assets/scriptTest"});
  EXPECT_EQ(o.status, 0) << o.out;
  EXPECT_EQ(o.out.find("Test Failed"), std::string::npos) << o.out;
  std::string carry =
      File("carry.txt", "$result = \"2\";\nEXPECT \"2\"\nint x = 2;\nEXPECT \"2\"\n");
  Outcome shared = RunApp({"script", "test", "--shared-result", carry});
  EXPECT_EQ(shared.status, 0) << shared.out;
  EXPECT_NE(shared.out.find(": 2 passed, 0 failed"), std::string::npos) << shared.out;
}

TEST_F(ScriptCommandTest, TestShowsSyntaxErrorsAtTheirFileLine) {
  std::string file =
      File("t.txt", "$result = \"1\";\nEXPECT \"1\"\nint y = ;\n$result = \"2\";\nEXPECT \"2\"\n");
  Outcome o = RunApp({"script", "test", file});
  EXPECT_NE(o.out.find(file + ":3:"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("Script Syntex error line 1"), std::string::npos) << o.out;
}

// Usage errors exit 2 with CLI11's message naming the wrong word.
TEST_F(ScriptCommandTest, UsageErrorsExitTwoNamingTheWord) {
  std::string file = File("ok.qs", "int x = 1;");
  struct Case {
    std::vector<std::string> args;
    const char* named;
  };
  // `named` is text that stderr must contain. A script file that does not exist counts as wrong
  // usage with status 2, not as a failed script with status 1.
  const std::vector<Case> cases = {
      {{"script", "run", "--timeout", "-1", file}, "--timeout"},
      {{"script", "run", "--steps", "0", file}, "--steps"},
      {{"script", "test", "--bogus", file}, "--bogus"},
      {{"script", "run", (dir_ / "missing.qs").string()}, "missing.qs"},
      {{"script", "frobnicate"}, "frobnicate"},
      {{"save", "frobnicate"}, "frobnicate"},
      {{"script"}, "A subcommand is required"},
      {{"config"}, "A subcommand is required"},
      {{"script", "check"}, "FILE"},
  };
  for (const Case& c : cases) {
    Outcome o = RunApp(c.args);
    EXPECT_EQ(o.status, 2) << c.named << ": " << o.err;
    EXPECT_NE(o.err.find(c.named), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "") << c.named;
  }
  Outcome help = RunApp({"script", "run", "--help"});
  EXPECT_EQ(help.status, 0);
  // The help text states the defaults, so a change of either limit or of its environment variable
  // has to be made here too.
  EXPECT_NE(help.out.find("=10 (Env:PRINTER_IDLE_SCRIPT_TIMEOUT)"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("=10000000 (Env:PRINTER_IDLE_SCRIPT_STEPS)"), std::string::npos)
      << help.out;
}

}  // namespace
