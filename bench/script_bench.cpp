// Speed of the QobScript interpreter on the shapes live configuration code takes: recursive
// script calls, a tight arithmetic loop, member reads and writes on a bound object, calls of a
// bound method, and compiling a long script. Each program is compiled once outside the timed
// loop (except the compile benchmark) and run in its own script context.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/engine/log.h"
#include "script/ast/script_parser.h"
#include "script/runtime/frame_function.h"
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

using qob::BuiltScript;
using qob::Script;
using qob::ScriptContext;
using qob::ScriptParser;
using qob::ScriptStartRule;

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

// The plain loop in a context that already holds 10,000 globals: a variable read should cost
// what it costs in an empty one.
std::string TenThousandGlobals() {
  std::string setup;
  for (int i = 0; i < 10000; ++i)
    setup += "int g" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
  return setup;
}
void BM_LoopAfter10000Globals(benchmark::State& state) {
  static const std::string setup = TenThousandGlobals();
  RunProgram(state, setup.c_str(),
             "long s = 0; for (int i = 0; i < 100000; i++) { s = s + i; } $result = s;");
}
BENCHMARK(BM_LoopAfter10000Globals)->Unit(benchmark::kMillisecond);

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

// --- Side by side with the peers. Each program is timed inside its own interpreter (the
// peers measure themselves with their own clocks, so process start-up is not counted): the
// median of five runs, in milliseconds. The ratio is ours over the peer's: below 1 is faster.

struct PeerProgram {
  const char* name;
  const char* qobSetup;
  const char* qob;
  const char* lua;     // a chunk; the timed part is what it runs
  const char* python;  // the same as a statement
};

const PeerProgram kPeerPrograms[] = {
    {"fib(25)", "int fib(int n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }",
     "$result = fib(25);",
     "local function fib(n) if n < 2 then return n end return fib(n-1) + fib(n-2) end "
     "local t = {} for r = 1, 5 do local c = os.clock() fib(25) t[r] = os.clock() - c end",
     "def fib(n):\n  return n if n < 2 else fib(n-1) + fib(n-2)\nrun = lambda: fib(25)"},
    {"loop 1M", "",
     "long s = 0; for (int i = 0; i < 1000000; i++) { s = s + i * 3 % 7; } $result = s;",
     "local t = {} for r = 1, 5 do local c = os.clock() local s = 0 for i = 0, 999999 do "
     "s = s + i * 3 % 7 end t[r] = os.clock() - c end",
     "def run():\n  s = 0\n  for i in range(1000000): s = s + i * 3 % 7\n  return s"},
    {"member r/w 100k", "using Test.TestObject; TestObject o = new TestObject();",
     "o.a = 0; for (int i = 0; i < 100000; i++) { o.a = o.a + 1; } $result = o.a;",
     "local o = {a = 0} local t = {} for r = 1, 5 do local c = os.clock() o.a = 0 "
     "for i = 0, 99999 do o.a = o.a + 1 end t[r] = os.clock() - c end",
     "class O: pass\no = O()\ndef run():\n  o.a = 0\n  for i in range(100000): o.a = o.a + "
     "1\n  return o.a"},
    {"method call 100k", "using Test.TestObject; TestObject o = new TestObject();",
     "int s = 0; for (int i = 0; i < 100000; i++) { s = o.foo(s, 1); } $result = s;",
     "local o = {} function o:foo(a, b) return a + b end local t = {} for r = 1, 5 do "
     "local c = os.clock() local s = 0 for i = 0, 99999 do s = o:foo(s, 1) end "
     "t[r] = os.clock() - c end",
     "class O:\n  def foo(self, a, b): return a + b\no = O()\ndef run():\n  s = 0\n  for i "
     "in range(100000): s = o.foo(s, 1)\n  return s"},
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The median of five timed calls of [run], in milliseconds.
template <class F>
double MedianMilliseconds(F&& run) {
  std::vector<double> times;
  for (int r = 0; r < 5; ++r) {
    auto start = std::chrono::steady_clock::now();
    run();
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  return Median(times);
}

double QobMilliseconds(const PeerProgram& p) {
  ScriptContext context;
  Script(p.qobSetup).Run(&context);
  Script script(p.qob);
  script.Run(&context);
  return MedianMilliseconds([&] { script.Run(&context); });
}

// Runs [command] and reads the one number it prints; negative when it could not run.
double PeerMilliseconds(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char line[128] = {};
  bool read = std::fgets(line, sizeof line, pipe) != nullptr;
  int status = pclose(pipe);
  if (!read || status != 0) return -1;
  return std::atof(line);
}

std::string ShellQuote(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

bool HasCommand(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The same program of [blocks] blocks of ten lines in the three languages, for the compile
// comparison: declarations, a function with a default, branches, a loop and calls.
std::string ProgramOfBlocks(const char* language, int blocks) {
  std::string text;
  for (int block = 0; block < blocks; ++block) {
    std::string n = std::to_string(block);
    if (std::string(language) == "qob") {
      text += "int v" + n + " = " + n + " * 3 + 1;\nint F" + n + "(int a, int b = 2) {\n" +
              "  if (a > b) { return a - b; }\n  else { return b - a; }\n}\n" +
              "for (int i = 0; i < 3; i++) {\n  v" + n + " += F" + n + "(i, v" + n + ");\n}\n" +
              "string s" + n + " = \"value \" + v" + n + " + (v" + n +
              " > 10 ? \" big\" : \" small\");\nswitch (v" + n + " % 3) { case 0: v" + n +
              "++; break; default: v" + n + "--; break; }\n";
    } else if (std::string(language) == "python") {
      text += "v" + n + " = " + n + " * 3 + 1\ndef F" + n + "(a, b=2):\n" +
              "  if a > b: return a - b\n  else: return b - a\n" + "for i in range(3):\n  v" + n +
              " += F" + n + "(i, v" + n + ")\ns" + n + " = \"value \" + str(v" + n +
              ") + (\" big\" if v" + n + " > 10 else \" small\")\nif v" + n + " % 3 == 0: v" + n +
              " += 1\nelse: v" + n + " -= 1\n\n";
    } else {
      // Globals: a Lua function holds at most 200 locals.
      text += "v" + n + " = " + n + " * 3 + 1\nfunction F" + n + "(a, b) b = b or 2\n" +
              "  if a > b then return a - b\n  else return b - a end\nend\n" +
              "for i = 0, 2 do\n  v" + n + " = v" + n + " + F" + n + "(i, v" + n + ")\nend\n" +
              "s" + n + " = \"value \" .. v" + n + " .. (v" + n +
              " > 10 and \" big\" or \" small\")\nif v" + n + " % 3 == 0 then v" + n + " = v" + n +
              " + 1 else v" + n + " = v" + n + " - 1 end\n";
    }
  }
  return text;
}

std::string Program2000(const char* language) {
  return ProgramOfBlocks(language, 200);
}

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"), or -1.
long StatusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
  }
  return -1;
}

// Peak memory of compiling 20,000 lines: the growth of the resident set's high-water mark over
// the resident set before, after the mark is reset to it. The kernel resets the mark when 5 is
// written to clear_refs; where it cannot, the row says so.
void PrintCompileMemoryRow() {
  std::string qob = ProgramOfBlocks("qob", 2000);
  const bool reset = static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5");
  const long before = StatusKilobytes("VmRSS");
  auto start = std::chrono::steady_clock::now();
  {
    Script script(qob);
    benchmark::DoNotOptimize(script.rootNode());
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const long peak = StatusKilobytes("VmHWM");
  if (!reset || before < 0 || peak < 0) {
    std::printf("compile 20000 lines: %.1f ms; peak memory not measurable here\n", ms);
    return;
  }
  std::printf("compile 20000 lines: %.1f ms, peak memory %.1f MB above the %.1f MB before\n", ms,
              static_cast<double>(peak - before) / 1024.0, static_cast<double>(before) / 1024.0);
}

void PrintCompileRow(bool lua, bool python) {
  std::string path = "/tmp/qob-bench-" + std::to_string(::getpid());
  std::string qob = Program2000("qob");
  double ours = MedianMilliseconds([&] { Script script(qob); }), l = -1, py = -1;
  if (python) {
    std::ofstream(path + ".py") << Program2000("python");
    py = PeerMilliseconds("python3 -c " +
                          ShellQuote("import time\nsrc = open('" + path +
                                     ".py').read()\nts = []\nfor _ in range(5):\n  c = "
                                     "time.perf_counter(); compile(src, 'p', 'exec'); "
                                     "ts.append(time.perf_counter() - c)\nts.sort(); "
                                     "print('%.4f' % (ts[2] * 1000))"));
    std::remove((path + ".py").c_str());
  }
  if (lua) {
    std::ofstream(path + ".lua") << Program2000("lua");
    l = PeerMilliseconds(
        "lua5.4 -e " +
        ShellQuote("local f = io.open('" + path +
                   ".lua') local src = f:read('a') f:close() local t = {} for r = 1, 5 do "
                   "local c = os.clock() assert(load(src)) t[r] = os.clock() - c end "
                   "table.sort(t) io.write(string.format('%.4f\\n', t[3] * 1000))"));
    std::remove((path + ".lua").c_str());
  }
  auto cell = [](double v) { return v < 0 ? std::string("-") : fmt::format("{:.2f}", v); };
  auto ratio = [&](double v) {
    return v <= 0 ? std::string("-") : fmt::format("{:.2f}x", ours / v);
  };
  std::printf("%-18s %10s %10s %10s %12s %12s\n", "compile 2000 lines", cell(ours).c_str(),
              cell(l).c_str(), cell(py).c_str(), ratio(l).c_str(), ratio(py).c_str());
  // What a script the fast lexer and parser decline costs: the generated ones alone.
  const double generated = MedianMilliseconds([&] {
    BuiltScript built = ScriptParser::ParseAndBuild(
        qob, ScriptStartRule::StatementList, [](antlr4::tree::ErrorNode*) {},
        ScriptParser::ParsePath::GeneratedOnly);
    benchmark::DoNotOptimize(built.root);
  });
  auto generatedRatio = [&](double v) {
    return v <= 0 ? std::string("-") : fmt::format("{:.2f}x", generated / v);
  };
  std::printf("%-18s %10s %10s %10s %12s %12s\n", " generated only", cell(generated).c_str(),
              cell(l).c_str(), cell(py).c_str(), generatedRatio(l).c_str(),
              generatedRatio(py).c_str());
  std::printf("compile 2000 lines: %s\n", ScriptParser::TryFastBuild(qob)
                                              ? "built by the fast lexer and parser"
                                              : "declined by the fast path");
}

void PrintPeerTable() {
  engine::Log::SetConsoleEnabled(false);
  const bool lua = HasCommand("lua5.4"), python = HasCommand("python3");
  if (!lua) std::printf("lua5.4 not found: the Lua column is left out\n");
  if (!python) std::printf("python3 not found: the CPython column is left out\n");
  std::printf("\n%-18s %10s %10s %10s %12s %12s\n", "program (median 5)", "QobScript", "Lua 5.4",
              "CPython", "ratio/Lua", "ratio/CPy");
  auto cell = [](double v) { return v < 0 ? std::string("-") : fmt::format("{:.2f}", v); };
  double fibLua = -1, fibPython = -1;
  for (const PeerProgram& p : kPeerPrograms) {
    double ours = QobMilliseconds(p);
    double l = -1, py = -1;
    if (lua) {
      std::string chunk =
          std::string(p.lua) + " table.sort(t) io.write(string.format('%.4f\\n', t[3] * 1000))";
      l = PeerMilliseconds("lua5.4 -e " + ShellQuote(chunk));
    }
    if (python) {
      std::string program = std::string(p.python) +
                            "\nimport time\nts = []\nfor _ in range(5):\n  c = "
                            "time.perf_counter(); run(); ts.append(time.perf_counter() - c)\n"
                            "ts.sort(); print('%.4f' % (ts[2] * 1000))";
      py = PeerMilliseconds("python3 -c " + ShellQuote(program));
    }
    auto ratio = [&](double v) {
      return v <= 0 ? std::string("-") : fmt::format("{:.2f}x", ours / v);
    };
    std::printf("%-18s %10s %10s %10s %12s %12s\n", p.name, cell(ours).c_str(), cell(l).c_str(),
                cell(py).c_str(), ratio(l).c_str(), ratio(py).c_str());
    if (&p == &kPeerPrograms[0]) fibLua = l, fibPython = py;
  }
  {
    // The recursion again with every function run in contexts, as all of them ran before
    // frames: the frame's gain, measured in the same run.
    qob::FrameFunction::SetEnabled(false);
    const double contexts = QobMilliseconds(kPeerPrograms[0]);
    qob::FrameFunction::SetEnabled(true);
    auto ratio = [&](double v) {
      return v <= 0 ? std::string("-") : fmt::format("{:.2f}x", contexts / v);
    };
    std::printf("%-18s %10s %10s %10s %12s %12s\n", " in contexts", cell(contexts).c_str(),
                cell(fibLua).c_str(), cell(fibPython).c_str(), ratio(fibLua).c_str(),
                ratio(fibPython).c_str());
  }
  PrintCompileRow(lua, python);
  PrintCompileMemoryRow();
  // A variable read must not get slower with the number of names declared before it. The
  // three contexts are timed in turns, so a change of machine load falls on all three alike.
  const int declaredCounts[] = {0, 1000, 10000};
  std::vector<std::unique_ptr<ScriptContext>> contexts;
  std::vector<std::unique_ptr<Script>> loops;
  for (int declared : declaredCounts) {
    contexts.push_back(std::make_unique<ScriptContext>());
    std::string setup;
    for (int i = 0; i < declared; ++i)
      setup += "int g" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
    Script(setup).Run(contexts.back().get());
    loops.push_back(std::make_unique<Script>(
        "long s = 0; for (int i = 0; i < 100000; i++) { s = s + i; } $result = s;"));
    loops.back()->Run(contexts.back().get());
  }
  std::vector<std::vector<double>> rounds(std::size(declaredCounts));
  for (int round = 0; round < 7; ++round)
    for (size_t k = 0; k < std::size(declaredCounts); ++k)
      rounds[k].push_back(MedianMilliseconds([&] { loops[k]->Run(contexts[k].get()); }));
  for (size_t k = 0; k < std::size(declaredCounts); ++k)
    std::printf("loop iteration after %5d declared globals: %8.1f ns\n", declaredCounts[k],
                Median(rounds[k]) * 1e6 / 100000);
}

}  // namespace

int main(int argc, char** argv) {
  // --no-peers leaves out the side-by-side table: under an instruction counter (callgrind)
  // only the selected benchmarks should run.
  bool peers = true;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--no-peers") {
      peers = false;
      std::copy(argv + i + 1, argv + argc + 1, argv + i);
      --argc;
      break;
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (peers) PrintPeerTable();
  return 0;
}
