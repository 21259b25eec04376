// `printer-idle script run|check|test FILE...`: the live-ops tools for checking QobScript outside
// the game. All run headless and touch no save. What a script prints (Console.Write/WriteLine)
// and the tools' results go to stdout; the game's log goes to stderr. "-" reads standard input.
//
// Exit codes: 0 when everything compiled cleanly and ran (or passed); 1 when a file could not be
// read, had a syntax error, failed while running or failed a test; CLI11's usage errors
// otherwise. A run has the game's step budget and, here, a wall-time limit too (--timeout).
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "platform/engine/log.h"
#include "script/runtime/console_output.h"
#include "script/runtime/run_limits.h"
#include "script/runtime/script.h"
#include "script/runtime/script_context.h"
#include "script/runtime/script_value.h"

namespace {

struct LimitOptions {
  double timeoutSeconds = 10;
  int64_t steps = qob::RunLimits::kDefaultStepBudget;
};

// The source named [path] ("-": standard input); false when it cannot be read.
bool ReadSource(const std::string& path, std::string& text) {
  if (path == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return !std::cin.bad();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return !in.bad();
}

std::string DisplayName(const std::string& path) {
  return path == "-" ? "<stdin>" : path;
}

// ReadSource, saying on [out] when the file cannot be read.
bool ReadOrReport(const std::string& path, const std::string& name, std::string& text,
                  std::FILE* out) {
  if (ReadSource(path, text)) return true;
  std::fprintf(out, "%s: error: cannot read the file\n", name.c_str());
  return false;
}

// Calls [each](name, source) for every file of [files] that reads; reports the others on [out].
// Returns 1 when a file could not be read or [each] returned non-zero for one, else 0.
template <class F>
int ForEachSource(const std::vector<std::string>& files, std::FILE* out, F&& each) {
  int status = 0;
  for (const std::string& file : files) {
    const std::string name = DisplayName(file);
    std::string source;
    if (!ReadOrReport(file, name, source, out) || each(name, source) != 0) status = 1;
  }
  return status;
}

// A script is text: no NUL bytes (a binary file handed in by mistake).
bool LooksLikeText(const std::string& text) {
  return text.find('\0') == std::string::npos;
}

std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

void ApplyLimits(const LimitOptions& limits) {
  qob::RunLimits::SetStepBudget(limits.steps);
  qob::RunLimits::SetTimeLimit(limits.timeoutSeconds);
}

void PrintSyntaxErrors(std::FILE* out, const std::string& name,
                       const std::vector<qob::SyntaxIssue>& issues) {
  for (const qob::SyntaxIssue& issue : issues)
    std::fprintf(out, "%s:%zu:%zu: error: %s\n", name.c_str(), issue.line, issue.column,
                 issue.text.c_str());
}

int RunFiles(const std::vector<std::string>& files, bool strict, const LimitOptions& limits) {
  ApplyLimits(limits);
  qob::ConsoleOutput::SetSink([](const std::string& text, bool newline) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (newline) std::fputc('\n', stdout);
  });
  int status =
      ForEachSource(files, stderr, [strict](const std::string& name, const std::string& source) {
        int result = 0;
        try {
          // Compiled quietly: the syntax errors are reported once, below, with their column.
          qob::Script script(source, qob::CompileOptions::LastMinute);
          {
            engine::LogCapture quiet;
            engine::Log::SetConsoleEnabled(false);
            try {
              script.Compile();
            } catch (...) {
              engine::Log::SetConsoleEnabled(true);
              throw;
            }
            engine::Log::SetConsoleEnabled(true);
          }
          if (!script.syntaxErrors().empty()) {
            PrintSyntaxErrors(stderr, name, script.syntaxErrors());
            result = 1;
            if (strict) {
              std::fprintf(stderr, "%s: not run (--strict): it has syntax errors\n", name.c_str());
              return result;
            }
          }
          script.Run(&qob::ScriptContext::GlobalContext());
        } catch (const std::exception& e) {
          std::fflush(stdout);
          std::fprintf(stderr, "%s: error: %s\n", name.c_str(), qob::ScriptError::Chain(e, " <- ").c_str());
          result = 1;
        }
        return result;
      });
  std::fflush(stdout);
  qob::ConsoleOutput::SetSink(nullptr);
  return status;
}

int CheckFiles(const std::vector<std::string>& files) {
  engine::Log::SetConsoleEnabled(false);
  int status = ForEachSource(files, stdout, [](const std::string& name, const std::string& source) {
    engine::LogCapture quiet;
    try {
      qob::Script script(source, qob::CompileOptions::LastMinute);
      script.Compile();
      PrintSyntaxErrors(stdout, name, script.syntaxErrors());
      return script.syntaxErrors().empty() ? 0 : 1;
    } catch (const std::exception& e) {
      std::printf("%s: error: %s\n", name.c_str(), qob::ScriptError::Chain(e, " <- ").c_str());
      return 1;
    }
  });
  engine::Log::SetConsoleEnabled(true);
  return status;
}

// One stdout line per test ("FILE:LINE: verdict") and a summary per file; the log lines of the
// failing nodes go to stderr.
int TestFiles(const std::vector<std::string>& files, const LimitOptions& limits,
              bool sharedResult) {
  ApplyLimits(limits);
  return ForEachSource(
      files, stderr, [sharedResult](const std::string& name, const std::string& source) {
        if (!LooksLikeText(source)) {
          std::fprintf(stderr, "%s: error: not a text file\n", name.c_str());
          return 1;
        }
        engine::Log::SetConsoleEnabled(false);
        engine::LogCapture capture;
        qob::ScriptTestSummary summary;
        bool stopped = false;
        try {
          summary = qob::ScriptContext::GlobalContext().RunTests(source, !sharedResult);
        } catch (const std::exception& e) {
          engine::Log::SetConsoleEnabled(true);
          std::fprintf(stderr, "%s: error: %s\n", name.c_str(), e.what());
          stopped = true;
        }
        engine::Log::SetConsoleEnabled(true);
        for (const engine::LogLine& line : capture.Lines()) {
          bool verdict = line.text == "Test OK" || line.text.rfind("Test Failed", 0) == 0;
          bool syntax = line.text.rfind("Script Syntex error", 0) == 0;
          if (!verdict && !syntax) std::fprintf(stderr, "%s\n", line.text.c_str());
        }
        for (const qob::ScriptTestRecord& test : summary.tests) {
          for (const std::string& issue : test.syntaxErrors)
            std::printf("%s:%s\n", name.c_str(), issue.c_str());
          std::printf("%s:%zu: %s\n", name.c_str(), test.line, OneLine(test.verdict).c_str());
        }
        bool empty = !stopped && summary.tests.empty();
        if (empty)
          std::fprintf(stderr, "%s: error: no test in the file (a test ends with an EXPECT line)\n",
                       name.c_str());
        else
          std::printf("%s: %d passed, %d failed\n", name.c_str(), summary.passed, summary.failed);
        return stopped || empty || summary.failed > 0 ? 1 : 0;
      });
}

void AddLimitOptions(CLI::App* command, LimitOptions& limits) {
  command
      ->add_option("--timeout", limits.timeoutSeconds,
                   "Wall-time limit of each run in seconds (0: none)")
      ->capture_default_str()
      ->envname("PRINTER_IDLE_SCRIPT_TIMEOUT")
      ->check(CLI::Range(0.0, 86400.0));
  command
      ->add_option("--steps", limits.steps, "Step budget of each run (loop iterations and calls)")
      ->capture_default_str()
      ->envname("PRINTER_IDLE_SCRIPT_STEPS")
      ->check(CLI::Range(int64_t{1}, int64_t{1} << 50));
}

// A readable file or "-" (standard input).
const CLI::Validator& SourceFile() {
  static const CLI::Validator validator(
      [](std::string& path) -> std::string {
        if (path == "-") return {};
        return CLI::ExistingFile(path);
      },
      "FILE or -");
  return validator;
}

}  // namespace

void AddScriptCommands(CLI::App& app, int& exitCode) {
  CLI::App* script = app.add_subcommand("script", "Run, check or test QobScript files (headless)");
  RequireOneSubcommand(script);

  // CLI11 writes the options after this function returns; they live for the process.
  static std::vector<std::string> runFiles, checkFiles, testFiles;
  static bool strict = false;
  static LimitOptions runLimits, testLimits;

  CLI::App* run = script->add_subcommand(
      "run", "Run each file in the global script context; Console output goes to stdout");
  run->add_option("FILE", runFiles, "Script files, run in order (- reads standard input)")
      ->required()
      ->check(SourceFile());
  run->add_flag("--strict", strict, "Refuse to run a file that has syntax errors")
      ->capture_default_str();
  AddLimitOptions(run, runLimits);
  run->callback([&exitCode] { exitCode = RunFiles(runFiles, strict, runLimits); });

  CLI::App* check =
      script->add_subcommand("check",
                             "Compile each file without running it; print every syntax error as "
                             "FILE:LINE:COLUMN: error: TEXT");
  check->add_option("FILE", checkFiles, "Script files (- reads standard input)")
      ->required()
      ->check(SourceFile());
  check->callback([&exitCode] { exitCode = CheckFiles(checkFiles); });

  CLI::App* test = script->add_subcommand(
      "test", "Run script test files (blocks ending in EXPECT \"result\" lines)");
  test->add_option("FILE", testFiles, "Test files (- reads standard input)")
      ->required()
      ->check(SourceFile());
  static bool sharedResult = false;
  test->add_flag("--shared-result", sharedResult,
                 "Keep $result from one test to the next, as the in-game RunScriptTests does "
                 "(for files written for it, such as assets/scriptTest); by default every test "
                 "starts without a result")
      ->capture_default_str();
  AddLimitOptions(test, testLimits);
  test->callback([&exitCode] { exitCode = TestFiles(testFiles, testLimits, sharedResult); });
}
