// What every script fuzz target sets up once: no log on the console (the lines of thousands of
// failing inputs would drown the fuzzer's own), and the global script context made before the
// first input, so its one-time registration is not counted against any input.
#pragma once

#include "platform/engine/log.h"
#include "script/runtime/script_context.h"

namespace qob::fuzz {
struct ScriptFuzzSetup {
  ScriptFuzzSetup() {
    engine::Log::SetConsoleEnabled(false);
    qob::ScriptContext::GlobalContext();
  }
};
inline ScriptFuzzSetup scriptFuzzSetup;
}  // namespace qob::fuzz
