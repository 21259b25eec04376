// `printer-idle script run FILE...` and `printer-idle script test FILE`: the live-ops tools for
// checking QobScript outside the game. Both run headless and touch no save.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "platform/engine/log.h"
#include "script/runtime/script.h"
#include "script/runtime/script_context.h"
#include "script/runtime/script_value.h"

namespace {

bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return true;
}

// The message of [e] followed by the messages of the errors it wraps.
std::string ErrorChain(const std::exception& e) {
  std::string text = e.what();
  const auto* scriptError = dynamic_cast<const qob::ScriptError*>(&e);
  std::exception_ptr inner = scriptError ? scriptError->Inner() : nullptr;
  while (inner) {
    try {
      std::rethrow_exception(inner);
    } catch (const qob::ScriptError& deeper) {
      text += " <- " + std::string(deeper.what());
      inner = deeper.Inner();
    } catch (const std::exception& deeper) {
      text += " <- " + std::string(deeper.what());
      inner = nullptr;
    }
  }
  return text;
}

int RunFiles(const std::vector<std::string>& files) {
  int status = 0;
  for (const std::string& file : files) {
    std::string source;
    if (!ReadFile(file, source)) {
      engine::Log::Error("Cannot read " + file);
      status = 1;
      continue;
    }
    try {
      qob::Script script(source);
      script.Run(&qob::ScriptContext::GlobalContext());
    } catch (const std::exception& e) {
      engine::Log::Error(file + ": " + ErrorChain(e));
      status = 1;
    }
  }
  return status;
}

std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

// One stdout line per test and the summary; every other log line (the failing nodes) goes to
// stderr so the report stays one line per test.
int RunTestFile(const std::string& file) {
  std::string source;
  if (!ReadFile(file, source)) {
    std::fprintf(stderr, "Cannot read %s\n", file.c_str());
    return 1;
  }
  engine::Log::SetConsoleEnabled(false);
  engine::LogCapture capture;
  qob::ScriptTestSummary summary;
  int status = 0;
  try {
    summary = qob::ScriptContext::GlobalContext().RunTests(source);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    status = 1;
  }
  engine::Log::SetConsoleEnabled(true);
  int number = 0;
  for (const engine::LogLine& line : capture.Lines()) {
    bool verdict = line.text == "Test OK" || line.text.rfind("Test Failed", 0) == 0;
    if (verdict)
      std::printf("%d: %s\n", ++number, OneLine(line.text).c_str());
    else
      std::fprintf(stderr, "%s\n", line.text.c_str());
  }
  std::printf("%d passed, %d failed\n", summary.passed, summary.failed);
  return status != 0 || summary.failed > 0 ? 1 : 0;
}

}  // namespace

void AddScriptCommands(CLI::App& app, int& exitCode) {
  CLI::App* script = app.add_subcommand("script", "Run or test QobScript files (headless)");
  script->require_subcommand(1);

  // CLI11 writes the options after this function returns; they live for the process.
  static std::vector<std::string> files;
  CLI::App* run = script->add_subcommand("run", "Run each file in the global script context");
  run->add_option("FILE", files, "Script files, run in order")
      ->required()
      ->check(CLI::ExistingFile);
  run->callback([&exitCode] { exitCode = RunFiles(files); });

  static std::string testFile;
  CLI::App* test = script->add_subcommand("test", "Run a script test file (EXPECT lines)");
  test->add_option("FILE", testFile, "Test file")->required()->check(CLI::ExistingFile);
  test->callback([&exitCode] { exitCode = RunTestFile(testFile); });
}
