// What every script fuzz target sets up once: no log on the console (the lines of thousands of
// failing inputs would drown the fuzzer's own), the global script context made before the
// first input, so its one-time registration is not counted against any input, and a smaller
// step budget.
//
// The budget: a loop without end is an ordinary input here, and it runs until the budget stops
// it. The game's 10,000,000 steps take about 0.4 s in a release build but 15-35 s under the
// sanitizers, past the fuzzer's 10 s timeout, so every such input would be a false finding.
// 200,000 steps end the same inputs the same way; a step that costs far more than it should
// still shows as a timeout, at any budget.
#pragma once

#include "platform/engine/log.h"
#include "script/runtime/run_limits.h"
#include "script/runtime/script_context.h"

namespace qob::fuzz {
inline constexpr int64_t kFuzzStepBudget = 200'000;

struct ScriptFuzzSetup {
  ScriptFuzzSetup() {
    engine::Log::SetConsoleEnabled(false);
    qob::RunLimits::SetStepBudget(kFuzzStepBudget);
    qob::ScriptContext::GlobalContext();
  }
};
inline ScriptFuzzSetup scriptFuzzSetup;
}  // namespace qob::fuzz
