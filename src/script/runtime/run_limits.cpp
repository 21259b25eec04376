// Step budget, time limit and native stack guard of script runs (see run_limits.h).
#include "script/runtime/run_limits.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

namespace qob {

namespace {

using Clock = std::chrono::steady_clock;

// The step counter runs in chunks so that the clock is read once per chunk, not per step.
constexpr int64_t kChunk = 1 << 16;

int64_t budget = RunLimits::kDefaultStepBudget;
double timeLimit = 0;

int scopeDepth = 0;
int64_t stepsLeft = 0;       // of the current run, not counting the current chunk
int64_t chunkSize = 0;       // the chunk handed to g_stepsInChunk
Clock::time_point deadline;  // meaningful when timeLimit > 0

// Room left below the limit for what runs after the last check: a host method, the error's
// own unwinding, a nested parse. Generous, since a sanitizer's frames are several times larger.
constexpr size_t kMinReserve = 512 * 1024;

const void* StackLimitOfThisThread() {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return nullptr;
  void* low = nullptr;
  size_t size = 0;
  int rc = pthread_attr_getstack(&attr, &low, &size);
  pthread_attr_destroy(&attr);
  if (rc != 0 || !low || size == 0) return nullptr;
  size_t reserve = std::max(kMinReserve, size / 4);
  // A small thread keeps half its stack in reserve: runs stop sooner there, but they stop.
  if (reserve >= size) reserve = size / 2;
  return static_cast<const char*>(low) + reserve;
}

void HandOutChunk() {
  chunkSize = std::min(stepsLeft, kChunk);
  stepsLeft -= chunkSize;
  detail::g_stepsInChunk = chunkSize;
}

}  // namespace

void RunLimits::SetStepBudget(int64_t steps) {
  budget = std::max<int64_t>(1, steps);
}
int64_t RunLimits::StepBudget() {
  return budget;
}
void RunLimits::SetTimeLimit(double seconds) {
  timeLimit = seconds > 0 ? seconds : 0;
}
double RunLimits::TimeLimit() {
  return timeLimit;
}

RunLimits::RunScope::RunScope() {
  if (!detail::g_stackLimit) detail::g_stackLimit = StackLimitOfThisThread();
  if (scopeDepth++ > 0) return;
  stepsLeft = budget;
  if (timeLimit > 0)
    deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                  std::chrono::duration<double>(timeLimit));
  HandOutChunk();
}

RunLimits::RunScope::~RunScope() {
  if (--scopeDepth > 0) return;
  // Outside any run (a node evaluated directly by a tool or a test) nothing is counted.
  detail::g_stepsInChunk = int64_t{1} << 62;
}

void RunLimits::StepsSpent() {
  if (scopeDepth == 0) {
    detail::g_stepsInChunk = int64_t{1} << 62;
    return;
  }
  if (timeLimit > 0 && Clock::now() > deadline) {
    detail::g_stepsInChunk = 0;
    throw ScriptAbort(fmt::format("Script aborted: time limit of {} s exceeded", timeLimit));
  }
  if (stepsLeft <= 0) {
    // Stays spent: every later step of this run fails at once, also after a host swallowed
    // the first failure.
    detail::g_stepsInChunk = 0;
    throw ScriptAbort("Script aborted: step budget exceeded");
  }
  HandOutChunk();
  --detail::g_stepsInChunk;  // the step that found the chunk empty is the new chunk's first
}

void RunLimits::TooDeep() {
  throw ScriptAbort(fmt::format(
      "Script call depth exceeded {} nested calls (a function probably calls itself without end)",
      kMaxCallDepth));
}

void RunLimits::StackFull(int callDepth) {
  if (callDepth < 0) callDepth = CallDepth();
  throw ScriptAbort(fmt::format(
      "Script call depth exceeded at {} nested calls: the native stack is nearly full (a "
      "function probably calls itself without end, or an expression nests too deeply)",
      callDepth));
}

}  // namespace qob
