// Speed of the QobScript interpreter on the shapes live configuration code takes: recursive
// script calls, a tight arithmetic loop, member reads and writes on a bound object, calls of a
// bound method, and compiling a long script. Each program is compiled once outside the timed
// loop (except the compile benchmark) and run in its own script context.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "platform/engine/log.h"
#include "script/runtime/script.h"
#include "script/runtime/script_context.h"
#include "script/runtime/script_value.h"

// Every heap allocation of the process is counted, so each benchmark also reports how many
// allocations one run of its program makes (the interpreter aims at none per loop iteration
// or call once warm).
static std::atomic<long long> allocations{0};

__attribute__((noinline)) void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// The replacement pair allocates with malloc, so free is the matching release. Both stay out
// of line: inlined into a caller, the compiler sees new paired with free and warns.
__attribute__((noinline)) void operator delete(void* p) noexcept {
  std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

using qob::Script;
using qob::ScriptContext;

void RunProgram(benchmark::State& state, const char* setup, const char* program) {
  engine::Log::SetConsoleEnabled(false);
  ScriptContext context;
  Script(setup).Run(&context);
  Script script(program);
  script.Run(&context);  // warm the call-site caches and storage pools
  long long before = allocations.load();
  for (auto _ : state) {
    script.Run(&context);
    benchmark::DoNotOptimize(context.GetVariable("$result"));
  }
  state.counters["allocs/run"] = benchmark::Counter(
      static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations()));
}

void BM_RecursiveFib25(benchmark::State& state) {
  RunProgram(state, "int fib(int n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }",
             "$result = fib(25);");
}
BENCHMARK(BM_RecursiveFib25)->Unit(benchmark::kMillisecond);

void BM_ArithmeticLoop1M(benchmark::State& state) {
  RunProgram(state, "",
             "long s = 0; for (int i = 0; i < 1000000; i++) { s = s + i * 3 % 7; } $result = s;");
}
BENCHMARK(BM_ArithmeticLoop1M)->Unit(benchmark::kMillisecond);

void BM_FloatingLoop1M(benchmark::State& state) {
  RunProgram(
      state, "",
      "double x = 0; for (int i = 0; i < 1000000; i++) { x = x * 0.5 + i / 4.0; } $result = x;");
}
BENCHMARK(BM_FloatingLoop1M)->Unit(benchmark::kMillisecond);

void BM_BoundMemberReadWrite100k(benchmark::State& state) {
  RunProgram(state, "using Test.TestObject; TestObject o = new TestObject();",
             "o.a = 0; for (int i = 0; i < 100000; i++) { o.a = o.a + 1; } $result = o.a;");
}
BENCHMARK(BM_BoundMemberReadWrite100k)->Unit(benchmark::kMillisecond);

void BM_BoundMethodCall100k(benchmark::State& state) {
  RunProgram(state, "using Test.TestObject; TestObject o = new TestObject();",
             "int s = 0; for (int i = 0; i < 100000; i++) { s = o.foo(s, 1); } $result = s;");
}
BENCHMARK(BM_BoundMethodCall100k)->Unit(benchmark::kMillisecond);

// 200 lines of the kind a configuration script holds: declarations, a function, branches,
// loops and calls.
std::string TwoHundredLines() {
  std::string text;
  for (int block = 0; block < 20; ++block) {
    std::string n = std::to_string(block);
    text += "int v" + n + " = " + n + " * 3 + 1;\n";
    text += "int F" + n + "(int a, int b = 2) {\n";
    text += "  if (a > b) { return a - b; }\n";
    text += "  else { return b - a; }\n";
    text += "}\n";
    text += "for (int i = 0; i < 3; i++) {\n";
    text += "  v" + n + " += F" + n + "(i, v" + n + ");\n";
    text += "}\n";
    text += "string s" + n + " = \"value \" + v" + n + " + (v" + n +
            " > 10 ? \" big\" : \" small\");\n";
    text +=
        "switch (v" + n + " % 3) { case 0: v" + n + "++; break; default: v" + n + "--; break; }\n";
  }
  return text;
}

void BM_Compile200Lines(benchmark::State& state) {
  engine::Log::SetConsoleEnabled(false);
  std::string text = TwoHundredLines();
  for (auto _ : state) {
    Script script(text);
    benchmark::DoNotOptimize(script.rootNode());
  }
}
BENCHMARK(BM_Compile200Lines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
