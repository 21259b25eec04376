// The QobScript compiler and evaluator, fed any bytes a configuration might carry: compile, then
// run in a fresh context under the interpreter's step budget. Script errors are the expected
// answer to bad input; only a crash, a sanitizer report, a hang or runaway memory is a finding.
#include "platform/engine/log.h"
#include "script/runtime/run_limits.h"
#include "script/runtime/script.h"
#include "script/runtime/script_context.h"

#include <cstdint>
#include <exception>
#include <string>

namespace {
// A smaller step budget than the game's, so each input ends in milliseconds: the fuzzer hunts
// crashes and unbounded memory, and the game's budget is the same code with a larger count.
// (Text built a character at a time costs quadratic time within the game's budget; that is a
// known slowness of text concatenation, kept out of the fuzzer's way here.)
struct Setup {
  Setup() {
    engine::Log::SetConsoleEnabled(false);
    qob::RunLimits::SetStepBudget(20'000);
  }
} setup;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string source(reinterpret_cast<const char*>(data), size);
  try {
    qob::Script script(source);
    qob::ScriptContext context;
    script.Run(&context);
  } catch (const std::exception&) {
  }
  return 0;
}
