// The QobScript compiler and evaluator, fed any bytes a configuration might carry: compile, then
// run in a fresh context under the interpreter's step budget. Script errors are the expected
// answer to bad input; only a crash, a sanitizer report, a hang or runaway memory is a finding.
#include "platform/engine/log.h"
#include "script/runtime/script.h"
#include "script/runtime/script_context.h"

#include <cstdint>
#include <exception>
#include <string>

namespace {
// The game's own step budget: an input that runs long under it would stall a start the same way.
struct Setup {
  Setup() { engine::Log::SetConsoleEnabled(false); }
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
