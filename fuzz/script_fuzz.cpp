// The QobScript compiler and evaluator, fed any bytes a configuration might carry: compile, then
// run in a fresh context under a step budget. Script errors are the expected
// answer to bad input; only a crash, a sanitizer report, a hang or runaway memory is a finding.
#include "script/runtime/script.h"
#include "script/runtime/script_context.h"
#include "script_fuzz_setup.h"

#include <cstdint>
#include <exception>
#include <string>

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
