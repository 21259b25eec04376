// The limits that keep one script run from hanging or crashing the game: a budget of evaluation
// steps, an optional wall-time limit, and a guard on the native stack the evaluation uses.
//
// A step is one loop iteration (while, do, for, foreach) or one script function call: the only
// constructs that repeat, so every run that does not exceed the budget ends. The budget is
// RunLimits::kDefaultStepBudget (10,000,000) steps per run; a run is the outermost Script::Run
// or a host's call of a script function (an event or hook callback); calls nested inside a run
// share its budget. Exceeding it raises ScriptAbort "Script aborted: step budget exceeded".
//
// The stack guard compares the evaluator's frame address with a limit taken from the thread's
// real stack bounds, so it holds whatever one level of evaluation costs (optimised builds,
// sanitizers, a host frame in between). Passing it raises ScriptAbort "Script call depth
// exceeded ...". Invariant: RunScope objects nest strictly (they live on the C++ stack).
#pragma once

#include <cstdint>
#include <string>

#include "script/runtime/script_value.h"

namespace qob {

// A failure that ends the whole run. The call nodes on the way out pass it on unwrapped and only
// the innermost node logs its error line: every frame above it would repeat the same cause.
class ScriptAbort : public ScriptError {
 public:
  using ScriptError::ScriptError;
  bool logged = false;  // set by the first node that logged it
};

namespace detail {
inline int64_t g_stepsInChunk = 1 << 30;  // steps left before the slow path looks again
inline thread_local const void* g_stackLimit = nullptr;  // lowest frame address allowed
inline int g_callDepth = 0;                              // script function calls in progress
}  // namespace detail

class RunLimits {
 public:
  static constexpr int64_t kDefaultStepBudget = 10'000'000;

  // Steps allowed per run (at least 1); process-wide, read when a run starts.
  static void SetStepBudget(int64_t steps);
  static int64_t StepBudget();
  // Wall time allowed per run in seconds; 0 (the default) means none.
  static void SetTimeLimit(double seconds);
  static double TimeLimit();

  // Starts a fresh budget when it is the outermost scope; nested scopes share it.
  class RunScope {
   public:
    RunScope();
    ~RunScope();
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;
  };

  // Counts one step; raises ScriptAbort once the run's budget or time is spent.
  static void Step() {
    if (--detail::g_stepsInChunk < 0) [[unlikely]]
      StepsSpent();
  }
  // Raises ScriptAbort when the native stack is nearly full. [callDepth] names the depth in
  // the message.
  static void CheckStack(int callDepth = -1) {
    if (__builtin_frame_address(0) < detail::g_stackLimit) [[unlikely]]
      StackFull(callDepth);
  }
  // The current depth of script function calls (maintained by the call's guard).
  static int& CallDepth() { return detail::g_callDepth; }

  // Each script call nests a few native frames; a script that recurses without end would run
  // out of native stack long before it ran out of patience, so the depth is capped. The count
  // is the readable limit; the stack guard behind it catches calls whose every level nests
  // deep expressions. A script function call holds one for its length.
  static constexpr int kMaxCallDepth = 1000;
  class CallGuard {
   public:
    CallGuard() {
      int& depth = detail::g_callDepth;
      if (depth >= kMaxCallDepth) [[unlikely]]
        TooDeep();
      CheckStack(depth);
      ++depth;
    }
    ~CallGuard() { --detail::g_callDepth; }
    CallGuard(const CallGuard&) = delete;
    CallGuard& operator=(const CallGuard&) = delete;
  };

 private:
  [[gnu::cold, gnu::noinline]] static void StepsSpent();
  [[noreturn, gnu::cold, gnu::noinline]] static void StackFull(int callDepth);
  [[noreturn, gnu::cold, gnu::noinline]] static void TooDeep();
};

}  // namespace qob
