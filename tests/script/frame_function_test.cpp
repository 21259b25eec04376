// Script functions run two ways: on a flat frame of variables when their shape allows, and in
// a chain of contexts otherwise. Nothing a script can see may tell the two apart, so every case
// here runs the same sources once each way, in a fresh script context, and compares all that
// is visible: what the scripts printed, every log line (level and text, in order), which runs
// failed and with what message, and the values and types of the names the case reads back.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/log.h"
#include "script/ast/function_node.h"
#include "script/runtime/console_output.h"
#include "script/runtime/execution_context.h"
#include "script/runtime/frame_function.h"
#include "script/runtime/host_type.h"
#include "script/runtime/run_limits.h"
#include "script/runtime/script.h"
#include "script/runtime/script_context.h"
#include "script/runtime/script_value.h"
#include "script_test_support.h"

namespace qob {
namespace {

// Everything one way of running left behind.
struct Observed {
  // Holds the pieces of text the console sink received, with '\n' added after a piece that came
  // with a newline request. Pieces without one run together, so write("<") followed by print(">")
  // leaves "<>\n".
  std::string output;
  // Filled after the last source has run, in the order the capture holds the lines. A missing,
  // extra or reordered line makes the two ways differ, and so does the same text at another level,
  // since the level letter is part of the string.
  std::vector<std::string> log;    // "E: text", "I: text", ...
  // Every source adds one entry, whether it ends normally or throws, so an entry's index is its
  // source's index. "ok" says only that no exception came out of the run; an error that was merely
  // logged shows up in the log instead.
  std::vector<std::string> runs;   // per source: "ok" or "failed: message"
  // The common names come first and the case's own names after them, so entry 0 is always "$r".
  // CheckCase reads that position directly.
  std::vector<std::string> names;  // per name read back: "name = value (type)"

  // Renders the record for failure messages. The comparison works on the fields and not on this
  // text, so rewording it cannot hide a difference between the two ways.
  std::string Describe() const {
    std::ostringstream out;
    out << "output:\n" << output << "\nlog:\n";
    for (const std::string& l : log) out << "  " << l << "\n";
    out << "runs:\n";
    for (const std::string& r : runs) out << "  " << r << "\n";
    out << "names:\n";
    for (const std::string& n : names) out << "  " << n << "\n";
    return out.str();
  }
  // The defaulted comparison goes through the four fields and, for the lists, through length and
  // order too. A field added later takes part by itself, so it must not hold anything that may
  // rightly differ between the two ways, such as how deep a recursion got.
  bool operator==(const Observed&) const = default;
};

// The names every case reads back after its runs, besides its own.
const std::vector<std::string> kCommonNames = {"$r", "$a", "$b", "$c", "$n", "$s", "$t"};

// Turns a level into the first character of a recorded log line. The checks in CheckCase and the
// expectations of some cases spell this letter out, as in "W: Script Syntex error" and "X:
// Unhandled string operator", so changing a letter here means changing those texts too.
char LevelLetter(engine::LogLevel level) {
  switch (level) {
    case engine::LogLevel::Info:
      return 'I';
    case engine::LogLevel::Warning:
      return 'W';
    case engine::LogLevel::Error:
      return 'E';
    case engine::LogLevel::Exception:
      return 'X';
  }
  // Reached for a value outside the four handled above. The switch has no default label, which
  // lets a compiler that warns about unhandled enumerators point here when a level is added.
  return '?';
}

// Restores the way of running, the console and the step budget whatever a case does.
class WayGuard {
 public:
  // The initializer list runs before the body, so _budget takes the budget in force before this
  // guard replaces it. Reading it after SetStepBudget would save the case's own small budget, and
  // every later test would then run under it.
  WayGuard(bool frame, int64_t stepBudget) : _budget(RunLimits::StepBudget()) {
    FrameFunction::SetEnabled(frame);
    RunLimits::SetStepBudget(stepBudget);
    // The lines are compared, not read: hundreds of failing programs would flood the output.
    engine::Log::SetConsoleEnabled(false);
  }
  // Only the step budget goes back to a saved value; the console and the frame switch are set to
  // on, and the sink is emptied. Guards must therefore not be nested: the end of an inner guard
  // would turn the frame way on and remove the sink while the outer one still needed its own
  // settings.
  ~WayGuard() {
    engine::Log::SetConsoleEnabled(true);
    FrameFunction::SetEnabled(true);
    RunLimits::SetStepBudget(_budget);
    ConsoleOutput::SetSink({});
  }
  // A copy would run the destructor a second time and reset the global settings while the first
  // guard was still in use.
  WayGuard(const WayGuard&) = delete;
  WayGuard& operator=(const WayGuard&) = delete;

 private:
  // The budget found at construction, written back by the destructor.
  int64_t _budget;
};

// Runs the sources one after another in a single new context, so a later source sees the variables
// and functions of the earlier ones. An exception from one source is recorded and the next source
// still runs. Afterwards the common names and the case's names are read from that same context.
// Nothing from the other way's run is reused, because context, guard, sink and capture are all
// local to this call.
Observed RunOneWay(const std::vector<std::string>& sources, const std::vector<std::string>& names,
                   bool frame, int64_t stepBudget) {
  Observed seen;
  // Declared after the record and before the context. Locals are destroyed in reverse order, so
  // the sink that refers to the record is removed while the record still exists.
  WayGuard guard(frame, stepBudget);
  // The sink holds the record by reference and appends to it while scripts run. It stays installed
  // until the guard's destructor clears it, so printing from several sources ends up in one text.
  ConsoleOutput::SetSink([&](const std::string& text, bool newline) {
    seen.output += text;
    if (newline) seen.output += '\n';
  });
  ScriptContext context;
  {
    // The capture lives in a block of its own and its lines are copied out at the end of that
    // block. Whatever the later reading of the names might log is therefore not part of the
    // comparison.
    engine::LogCapture capture;
    for (const std::string& source : sources) {
      try {
        // Construction stands inside the try as well, so a source that is refused before it runs
        // becomes a failed run in the record and does not end the whole test.
        Script script(source);
        script.Run(&context);
        seen.runs.push_back("ok");
      } catch (const std::exception& e) {
        // The whole chain of nested errors goes into one string, with " <- " between them. The two
        // ways must then agree on the inner causes too, and an expected text may come from any
        // link of the chain.
        seen.runs.push_back("failed: " + ScriptError::Chain(e, " <- "));
      }
    }
    for (const engine::LogLine& line : capture.Lines())
      seen.log.push_back(std::string(1, LevelLetter(line.level)) + ": " + line.text);
  }
  std::vector<std::string> all = kCommonNames;
  // Appended after the common names, never before them, so that "$r" keeps position 0.
  all.insert(all.end(), names.begin(), names.end());
  for (const std::string& name : all) {
    // Looked up by the interned name, as a script's own read would: a name that no script
    // ever used is not interned yet, and a large root then answers for another variable.
    ExecutionContext::InternName(name);
    ScriptValue v = context.GetVariable(name);
    // The value and its type are written separately and each has its own null check. A value of
    // 610 held as an int gives "$r = 610 (System.Int32)", while no value and no type give "$r =
    // null (null)". With the type in the text, an int 7 and a long 7 do not pass for equal.
    seen.names.push_back(name + " = " + (v.IsNull() ? "null" : v.ToString()) + " (" +
                         (v.GetType() ? v.GetType()->FullName() : "null") + ")");
  }
  return seen;
}

// The outcome of the same sources under both ways. It keeps the full records so that a failure can
// print them next to each other.
struct Both {
  Observed frame;
  Observed contexts;
};

// Runs the frame way first and the context way second. The order is fixed, since the elements of a
// braced list are evaluated from left to right, and the first call's guard has restored the global
// settings before the second call starts. Both get the same step budget, so a script that runs out
// of steps has to do so visibly alike.
Both RunBothWays(const std::vector<std::string>& sources,
                 const std::vector<std::string>& names = {},
                 int64_t stepBudget = RunLimits::kDefaultStepBudget) {
  return {RunOneWay(sources, names, true, stepBudget),
          RunOneWay(sources, names, false, stepBudget)};
}

// Part of a case: what it must also show (so that a case cannot agree by both ways failing
// to run at all). Empty fields are not checked.
struct Expect {
  // Not marked explicit, and each argument has a default, so a table entry can write just {"610
  // (System.Int32)"} for a result. To check only a later field, the earlier ones are given as
  // nullptr, as in {nullptr, "Cannot set missing"}.
  Expect(const char* result = nullptr, const char* shows = nullptr, const char* outputIs = nullptr)
      : result(result), shows(shows), outputIs(outputIs) {}
  // Compared in full against entry 0 of the names, after "$r = " is put in front. The type belongs
  // to the text: "9 (System.Int32)" does not match a long 9. To expect no value, write "null
  // (null)"; a null pointer here skips the check.
  const char* result;    // "$r = ..." line as read back, without the name
  // Found as a plain, case-sensitive part of a line. Log lines start with their level letter, so a
  // text such as "X: Unhandled string operator" settles the level as well. A text that starts with
  // "Syntex" also tells CheckCase that the script is meant to be refused.
  const char* shows;     // a text some log line or failure message contains
  // Must match exactly, final newline included. An empty string here is a real check that nothing
  // was printed, unlike nullptr.
  const char* outputIs;  // the whole printed output
};

struct DiffCase {
  // Only the name and the sources are required. A case with its own step budget must also give its
  // list of names, if only as {}, since the budget comes last; the loop shadowing cases with
  // 10'000 steps do this.
  DiffCase(const char* name, std::vector<std::string> sources, Expect expect = {},
           std::vector<std::string> names = {}, int64_t stepBudget = RunLimits::kDefaultStepBudget)
      : name(name),
        sources(std::move(sources)),
        expect(expect),
        names(std::move(names)),
        stepBudget(stepBudget) {}
  // Also becomes the test's name through CaseName, so it has to be made of letters, digits or
  // underscores and be unique within its suite. The pointer is kept as it is, which suits the
  // string literals the tables use.
  const char* name;
  // Each entry is a script and a run of its own, all in one context. Cases use several entries to
  // check what is left for a later run, for example after an earlier one has failed.
  std::vector<std::string> sources;
  Expect expect;
  std::vector<std::string> names;
  // Applies to either way alike. Small values such as 150 make a script run out in the middle of
  // its calls and loops. Values such as 10'000 only keep a loop from going on for long if its
  // condition never turns false.
  int64_t stepBudget;
};

// GoogleTest finds this function through the namespace of DiffCase and uses it to print the
// parameter. Without it the printed parameter would be the raw bytes of the object, pointers
// included.
void PrintTo(const DiffCase& c, std::ostream* os) {
  *os << c.name;
}

// Compares the two records first, then checks one of them against what the case expects. The
// second part is needed because two ways that go wrong in the same manner are equal as well.
void CheckCase(const DiffCase& c) {
  const Both both = RunBothWays(c.sources, c.names, c.stepBudget);
  EXPECT_EQ(both.frame, both.contexts) << "frame way:\n"
                                       << both.frame.Describe() << "\ncontext way:\n"
                                       << both.contexts.Describe();
  // One record is enough for the remaining checks: if the two differ, the comparison above has
  // already failed the test, and if they are equal, a result for one holds for both.
  const Observed& seen = both.contexts;
  // Every case is meant to run: two ways that agree on a script that never compiled would
  // compare nothing.
  const bool syntaxExpected = c.expect.shows && std::string(c.expect.shows).find("Syntex") == 0;
  if (!syntaxExpected) {
    // Calling rfind with position 0 can only match at the very start, so it returns 0 exactly when
    // the line begins with this text. The same words in the middle of a printed or quoted message
    // do not count.
    for (const std::string& l : seen.log) EXPECT_NE(l.rfind("W: Script Syntex error", 0), 0u) << l;
    for (const std::string& r : seen.runs) {
      // Searched for anywhere in the entry, because the text may stand in any link of the error
      // chain that follows "failed: ".
      EXPECT_EQ(r.find("Failed Parsing"), r.npos) << r;
      EXPECT_EQ(r.find("Failed Building"), r.npos) << r;
    }
  }
  if (c.expect.result) {
    // Relies on "$r" being the first of the common names.
    EXPECT_EQ(seen.names[0], std::string("$r = ") + c.expect.result);
  }
  if (c.expect.shows) {
    bool found = false;
    // Walks through both lists by pointer, so neither is copied. A hit in either will do, since
    // the same error may be logged in one case and thrown out of the run in another, and a case
    // need not say which.
    for (const auto* lines : {&seen.log, &seen.runs})
      for (const std::string& l : *lines) found = found || l.find(c.expect.shows) != l.npos;
    EXPECT_TRUE(found) << "nothing shows \"" << c.expect.shows << "\"\n" << seen.Describe();
  }
  if (c.expect.outputIs) {
    EXPECT_EQ(seen.output, c.expect.outputIs);
  }
}

// Holds no state of its own. Each suite below instantiates it with a table of cases, and every
// entry in a table becomes a separate test that can be run alone.
class FrameAgrees : public ::testing::TestWithParam<DiffCase> {};

TEST_P(FrameAgrees, WithContexts) {
  CheckCase(GetParam());
}

// Passed to each suite so that a failing test carries the name of its case and not just its index
// in the table.
std::string CaseName(const ::testing::TestParamInfo<DiffCase>& info) {
  return info.param.name;
}

// The host's console as a value, so that a qualifying function (no member access) can print.
const char* kPrint = "object print = Console.WriteLine; object write = Console.Write;";

// Recursion, parameters and their defaults, missing and extra arguments.
INSTANTIATE_TEST_SUITE_P(
    Calls, FrameAgrees,
    ::testing::Values(
        DiffCase{"Fib",
                 {"int fib(int n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }"
                  "$r = fib(15);"},
                 {"610 (System.Int32)"}},
        DiffCase{"Factorial",
                 {"long fact(long n) { if (n <= 1) return 1; return n * fact(n - 1); }"
                  "$r = fact(20);"},
                 {"2432902008176640000 (System.Int64)"}},
        DiffCase{"DefaultUsesEarlierParameter",
                 {"int f(int p, int q = p * 2) { return p + q; } $r = f(3); $a = f(3, 1);"},
                 {"9 (System.Int32)"}},
        // A default is stored as it evaluates; only an argument is converted.
        DiffCase{"ADefaultKeepsItsOwnType",
                 {"double f(int p = 2.5) { return p / 4; } $r = f();"},
                 {"0.625 (System.Double)"}},
        DiffCase{"AnArgumentTakesTheParameterType",
                 {"double f(int p = 2.5) { return p / 4; } $r = f(2.5);"},
                 {"0 (System.Double)"}},
        DiffCase{"ADefaultTextStaysText",
                 {"string g(int p = \"7\") { return p + p; } $r = g();"},
                 {"77 (System.String)"}},
        DiffCase{"DefaultReadsLaterParameterFromOutside",
                 {"int q = 40; int f(int p = q, int q = 1) { return p + q; } $r = f();"},
                 {"41 (System.Int32)"}},
        DiffCase{"DefaultReadsBodyNameFromOutside",
                 {"int g = 5; int f(int p = g) { int g = 1; return p + g; } $r = f();"},
                 {"6 (System.Int32)"}},
        DiffCase{"DefaultFails", {"int f(int p = 1 / \"x\") { return p; } $r = f();"}},
        DiffCase{"MissingArgument",
                 {"int f(int a, int b) { return a + b; } $r = f(1);"},
                 {"null (null)", "No argument given for parameter b"}},
        DiffCase{"ExtraArgumentsAreEvaluatedAndIgnored",
                 {"int f(int a) { return a; } $n = 0; $r = f(1, $n = 5, $n + 1);"},
                 {"1 (System.Int32)"}},
        DiffCase{"ArgumentConverts",
                 {"int twice(int a) { return a * 2; } $r = twice(2.5); $a = twice(2.6);"
                  "$b = twice(\"21\");"},
                 {"4 (System.Int32)"}},
        DiffCase{"ArgumentDoesNotConvert",
                 {"int twice(int a) { return a * 2; } $r = twice(\"abc\");"},
                 {"null (null)", "Script function call failed"}},
        DiffCase{"ReturnConverts",
                 {"int f() { return 2.5; } string g() { return 7; } object h() { return 7; }"
                  "$r = f(); $a = g(); $b = h();"},
                 {"2 (System.Int32)"}},
        DiffCase{"ReturnDoesNotConvert", {"int f() { return \"no\"; } $r = f();"}},
        DiffCase{"NoReturnGivesNull",
                 {"int f(int a) { a = a + 1; } object g() { } $r = f(1); $a = g();"}},
        DiffCase{"VoidWithBareReturn",
                 {"void f(int a) { if (a > 0) return; $n = a; } f(1); $a = $n; f(-1); $r = $n;"},
                 {"-1 (System.Int32)"}},
        DiffCase{"NestedFunctionSeesOnlyTheRoot",
                 {"int x = 100; int outer() { int x = 1; int inner() { return x; }"
                  " return inner() + x; } $r = outer();"},
                 {"101 (System.Int32)"}},
        DiffCase{"NestedFunctionCannotRecurseByLocalName",
                 {"int outer() { int fact(int n) { if (n < 2) return 1; return n * fact(n - 1); }"
                  " return fact(5); } $r = outer();"},
                 {"null (null)", "Invalid identifier fact"}},
        DiffCase{"LambdaExpressionBodyGivesNull",
                 {"int f() { function g = (int a) => a + 1; function h = (int a) => { return a "
                  "* 3; }; $a = g(1); return h(2); } $r = f();"},
                 {"6 (System.Int32)"}},
        DiffCase{"LambdaWithSideEffect",
                 {"void f() { function g = (int a) => $n = a * 2; g(21); } f(); $r = $n;"},
                 {"42 (System.Int64)"}},
        DiffCase{"FunctionHeldByParameter",
                 {"int Apply(object fn, int v) { return fn(v, v); } int add(int a, int b) { "
                  "return a + b; } $r = Apply(add, 21); $a = Apply((int a, int b) => { return "
                  "a * b; }, 5);"},
                 {"42 (System.Int32)"}},
        DiffCase{"HostMethodGroupHeldByVariable",
                 {kPrint,
                  "void show(object w, int v) { w(v); write(\"<\"); print(\">\"); }"
                  " show(print, 7); object p = print; void again() { p(8); } again();"},
                 {nullptr, nullptr, "7\n<>\n8\n"}},
        DiffCase{"InstanceMethodGroupHeldByVariable",
                 {"using Test.TestObject; TestObject o = new TestObject(); object m = o.foo;"
                  " $a = m(1, 2); int call(object fn) { return fn(3, 4); } $r = call(m);"}},
        DiffCase{"CallingANumber",
                 {"int five = 5; int f() { return five(1); } $r = f();"},
                 {"null (null)", "Unresolved Method on 5"}},
        DiffCase{"CallingNull",
                 {"object nothing = null; int f() { return nothing(1, \"a\"); } $r = f();"},
                 {"null (null)", "Unresolved Method on null"}},
        DiffCase{"CallingALocalHoldingNull",
                 {"int f() { object g = null; return g(1); } $r = f();"},
                 {"null (null)", "Unresolved Method on null"}},
        DiffCase{"CallingAnUnknownName",
                 {"int f() { return nosuch(1); } $r = f();"},
                 {"null (null)", "Invalid identifier nosuch"}},
        DiffCase{"CallingAType", {"int f() { return Console(1); } $r = f();"}},
        DiffCase{"FunctionReplacesItselfWhileRunning",
                 {"int g(int n) { return n * 10; }"
                  "int f(int n) { f = g; if (n > 0) return f(n - 1) + 1; return n; }"
                  "$r = f(3); $a = f(3);"},
                 {"21 (System.Int32)"}},
        DiffCase{"FunctionClearsItsOwnNameWhileRunning",
                 {"int f(int n) { f = null; return n + 1; } $r = f(1); $a = f;"},
                 {"2 (System.Int32)"}},
        DiffCase{"RunawayRecursion",
                 {"int down(int n) { return down(n + 1); } $r = down(0);"},
                 {"null (null)", "Script call depth exceeded"}},
        DiffCase{"RunawayRecursionThroughTwoFunctions",
                 {"int a(int n) { $n = n; return b(n + 1); } int b(int n) { return a(n + 1); }"
                  " $r = a(0);"},
                 {"null (null)", "Script call depth exceeded"}},
        DiffCase{"NullArgumentForAnIntParameter",
                 {"int f(int a, string s) { return a; } $r = f(null, null);"}},
        DiffCase{"CalledByAnEvent",
                 {kPrint,
                  "void twice(object w, int v) { int d = v * 2; w(d); }"
                  "void bad(object w, int v) { w(v / \"x\"); }"
                  "ScriptEvent e = new ScriptEvent(); e.AddCallback(twice); e.AddCallback(bad);"
                  "e.AddCallback(twice); e.Call(new object[] { print, 21 });"},
                 {nullptr, "X: Unhandled string operator", "42\n42\n"}},
        DiffCase{"DefaultAssignsAnEarlierParameter",
                 {"int f(int p, int q = p = 5) { return p * 10 + q; } $r = f(1); $a = f(1, 2);"},
                 {"55 (System.Int32)"}},
        DiffCase{"VoidFunctionReturningAValue", {"void f() { return 5; } $r = f();"}},
        DiffCase{"LambdaWithABareNameReadsTheRoot",
                 {"int x = 100; int f() { function h = x => x + 1; $a = h(5); function k = x => "
                  "{ return x * 2; }; return k(5); } $r = f();"},
                 {"200 (System.Int32)"}},
        DiffCase{"NestedFunctionReturnedAndCalledLater",
                 {"object mk(int a) { int inner(int b) { return b * 3; } return inner; }"
                  "object h = mk(1); $r = h(7); object h2 = mk(2); $a = h2(h(1));"},
                 {"21 (System.Int32)"}},
        DiffCase{"TypesAndUsingsInsideAFunction",
                 {"object f() { using Test.TestEnum; object t = typeof(int); $a = t; $b = "
                  "typeof(TestEnum); $c = Math; return int; } $r = f();"}},
        DiffCase{"CallSiteKeepsItsOverload",
                 {kPrint, "void f(object v) { print(v); } f(5); f(2.5); f(\"x\");"}},
        DiffCase{"CallSiteSeesAnotherGroup",
                 {"object p = Console.WriteLine; object f(object v) { return p(v); } $a = f(1);"
                  " p = Math.Abs; $r = f(-3); p = Math.Max; $b = f(2);"}},
        DiffCase{"FunctionDeclaredInABranchSeesOnlyTheRoot",
                 {"if (true) { int local = 5; int f() { return local; } $a = 1; $r = f(); }"},
                 {"null (null)", "Invalid identifier local"}},
        DiffCase{"RecursionThroughADefault",
                 {"int f(int n, int d = n > 0 ? f(n - 1) : 0) { return d + 1; } $r = f(5);"},
                 {"6 (System.Int32)"}},
        DiffCase{"ManyArguments",
                 {"string many(int a, long b, double c, string d, int e, int f, int g, int h, "
                  "int i, object j, int k = 11) { return a + \",\" + b + \",\" + c + \",\" + d + "
                  "\",\" + e + f + g + h + i + \",\" + j + \",\" + k; }"
                  "string call(int x) { return many(x, x, x, x, 2.5, 3, 4, 5, \"6\", \"J\"); }"
                  "$r = call(1); $a = many(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13);"
                  "$b = call(2147483647);"},
                 {"1,1,1,1,23456,J,11 (System.String)"}},
        DiffCase{"FunctionDeclaredAfterItsCall",
                 {"int f() { return later(); } $r = f(); int later() { return 1; } $a = f();"},
                 {"null (null)", "Invalid identifier later"}},
        DiffCase{"FunctionCalledFromALaterRun",
                 {"int g = 1; int f() { return g; } $a = f();", "int g = 2; $r = f();",
                  "g = 3; $b = f();"},
                 {"2 (System.Int32)"}},
        DiffCase{"GlobalsDeclaredWhileAFunctionReadsAnother",
                 {[] {
                   // h declares many "$" globals while f holds a reading of g.
                   std::string s = "int g = 7; void h() {";
                   // Adds $v0 to $v299, each holding its own number, for 300 new globals made in
                   // one call of h. Function f reads g before that call and twice after it, so the
                   // expected result is 7 + 7 + 7 = 21. A reading of g that went stale while the
                   // globals were added would change the sum or fail.
                   for (int i = 0; i < 300; ++i)
                     s += " object $v" + std::to_string(i) + " = " + std::to_string(i) + ";";
                   // Reading $v299 back into $a shows that the last declaration was really made
                   // and holds 299, so the case cannot pass with the loop of declarations cut
                   // short.
                   s += " } int f() { int a = g; h(); return a + g + g; } $r = f(); $a = $v299;";
                   return s;
                 }()},
                 {"21 (System.Int32)"}}),
    CaseName);

// Declarations, scopes and the names that a frame must leave to contexts.
INSTANTIATE_TEST_SUITE_P(
    Locals, FrameAgrees,
    ::testing::Values(
        DiffCase{"WithAndWithoutInitializers",
                 {"object f() { int a; long b = 2; double c; string s; bool t; object o; "
                  "$a = a; $b = b; $c = c; $s = s; $t = t; return o; } $r = f();"}},
        DiffCase{"InitializerConverts",
                 {"object f() { int a = 2.5; byte b = 255; float c = 1; $a = a; $b = b; $c = "
                  "c; return a; } $r = f();"},
                 {"2 (System.Int32)"}},
        DiffCase{"InitializerDoesNotConvert",
                 {"object f() { int a = \"x\"; return a; } $r = f();"}},
        DiffCase{"RedeclaredInTheSameScope",
                 {"object f() { int x = 1; int x = x + 10; string x = x + \"!\"; return x; }"
                  " $r = f();"},
                 {"11! (System.String)"}},
        DiffCase{"DeclarationListSeesEarlierNames",
                 {"int f() { int a = 2, b = a * 3; return a + b; } $r = f();"},
                 {"8 (System.Int32)"}},
        DiffCase{"ShadowedInABranch",
                 {"int f(int p) { int x = 1; if (p > 0) { $a = x; int x = 5; $b = x; int p = "
                  "p * 2; $c = p; } else { int x = 9; $b = x; } return x + p; }"
                  "$r = f(3); $n = f(-3);"},
                 {"4 (System.Int32)"}},
        DiffCase{"BranchDeclarationEndsWithIt",
                 {"int z = 50; int f() { if (true) { int z = 1; } z = z + 2; return z; }"
                  "$r = f(); $a = z;"},
                 {"52 (System.Int32)"}},
        DiffCase{"BranchDeclarationWithoutOuterName",
                 {"int f() { if (true) { int w = 1; } w = 2; return w; } $r = f();"},
                 {"null (null)", "Cannot set w"}},
        DiffCase{"BlockMakesNoScope",
                 {"int f() { { int y = 1; } y = y + 2; { int k = y; y = k * 10; } return y; }"
                  "$r = f();"},
                 {"30 (System.Int32)"}},
        DiffCase{"ShadowedInALoop",
                 {"int f() { int x = 1; for (int i = 0; i < 3; i++) { int x = 10 + i; $a = x; }"
                  " return x; } $r = f();"},
                 {"1 (System.Int32)"}},
        DiffCase{"LoopBodyNameReadInTheNextIteration",
                 {"int x = 1000; int f() { int s = 0; for (int i = 0; i < 3; i++) { if (i > 0) "
                  "{ s = s + x; } int x = i * 10; } return s; } $r = f();"},
                 {"10 (System.Int32)"}},
        DiffCase{"LoopBodyNameReadInTheCondition",
                 {"int k = 0; int f() { int n = 0; while (k < 3) { n++; int k = n * 2; } return "
                  "n; } $r = f();"},
                 {"2 (System.Int32)"}},
        DiffCase{"LoopBodyNameReadInTheStep",
                 {"int step = 100; int f() { int n = 0; for (int i = 0; i < 10; i = i + step) { "
                  "n++; int step = 4; } return n; } $r = f();"},
                 {"3 (System.Int32)"}},
        DiffCase{"DoBodyNameReadInTheCondition",
                 {"int f() { int n = 0; do { n++; int k = n; } while (k < 4); return n; }"
                  "$r = f();"},
                 {"4 (System.Int32)"}},
        DiffCase{"LoopBodyRedeclaresItsCounter",
                 {"int f() { int n = 0; for (int i = 0; i < 3; i++) { n++; int i = 10; } return "
                  "n; } $r = f();"},
                 {"1 (System.Int32)"}},
        DiffCase{"LoopBodyInitializerReadsItsOwnName",
                 {"int x = 5; int f() { int s = 0; for (int i = 0; i < 3; i++) { int x = x + 1; "
                  "s = s + x; } return s; } $r = f();"},
                 {"21 (System.Int32)"}},
        DiffCase{"ReadBeforeItsDeclaration",
                 {"int v = 7; int f() { int a = v; int v = 1; return a + v; } $r = f();"},
                 {"8 (System.Int32)"}},
        DiffCase{"WrittenBeforeItsDeclaration",
                 {"int v = 7; int f() { v = 8; int v = 1; return v; } $r = f(); $a = v;"},
                 {"1 (System.Int32)"}},
        DiffCase{"ForCounterUsedAfterTheLoop",
                 {"int i = 42; int f() { int n = 0; for (int i = 0; i < 3; i++) n = n + i; "
                  "return n * 100 + i; } $r = f();"},
                 {"342 (System.Int32)"}},
        DiffCase{"ForCounterUsedAfterTheLoopWithoutOuterName",
                 {"int f() { for (int j = 0; j < 3; j++) { } return j; } $r = f();"},
                 {"null (null)", "Invalid identifier j"}},
        DiffCase{"NameOnlyDeclaredInANestedFunction",
                 {"int y = 3; int f() { function g = (int q) => { int y = 1; return y + q; };"
                  " return g(10) + y; } $r = f();"},
                 {"14 (System.Int32)"}},
        DiffCase{"GlobalDeclaredInAFunction",
                 {"int f() { object $made = 5; $made = $made + 1; return $made; } $r = f();"
                  "$a = $made;"},
                 {"6 (System.Int32)"}},
        DiffCase{"GlobalAssignedInAFunction",
                 {"void f() { $count = 1; $count++; $missingRead = $nothing; } f(); $r = "
                  "$count; $a = $missingRead;"},
                 {"2 (System.Int64)"}},
        DiffCase{"AssignmentDoesNotConvert",
                 {"int g = 1; int f() { int x = 0; x = 2.5; $a = x; g = 3.5; $b = g; x = \"abc\";"
                  " return x; } $r = f();"},
                 {"null (null)", "Setting IdentifierNode"}},
        DiffCase{"AssignmentToAGlobalDoesNotConvert",
                 {"int g = 1; void f() { g = \"abc\"; } f();", "$r = g;"},
                 {"1 (System.Int32)", "Setting IdentifierNode"}},
        DiffCase{"DollarParameterIsAGlobal",
                 {"int f(int $p) { $p = $p + 1; return $p; } $r = f(1); $a = $p;"}},
        DiffCase{"NotQualifyingFunctionKeepsTheLoopScope",
                 // The body of the known loop shadowing difference, with a member access that
                 // leaves the function to contexts even with the frame on.
                 {"int f() { int x = 1; int s = 0; for (int i = 0; i < 3; i++) { s = s + x; int "
                  "x = 10 + Math.Abs(0); } return s; } $r = f();"},
                 {"21 (System.Int32)"}},
        DiffCase{"RedeclaredParameter",
                 {"object f(int a) { string a = a + \"!\"; return a; } $r = f(4);"},
                 {"4! (System.String)"}},
        DiffCase{"DeclarationAsABranchWithoutBraces",
                 {"int x = 3; int f(bool c) { if (c) int x = 1; return x; } $r = f(true);"},
                 {nullptr, "Syntex error line 1"}},
        DiffCase{"CommaListsInAFor",
                 {"int f() { int i; int j; int s = 0; for (i = 0, j = 10; i < 3; i++, j--) s = s "
                  "+ j; return s; } $r = f();"}},
        DiffCase{"AssigningAnUndeclaredName",
                 {"void f() { missing = 1; } f();"},
                 {nullptr, "Cannot set missing"}},
        DiffCase{"DeclaredInAnUntakenBranchThenReadOutside",
                 {"int t = 9; int f(bool b) { if (b) { int t = 1; $a = t; } return t; }"
                  "$r = f(false); $b = f(true);"},
                 {"9 (System.Int32)"}},
        DiffCase{"NestedLoopsWithTheirOwnNames",
                 {"int f() { int s = 0; for (int i = 0; i < 3; i++) { int row = i * 10;"
                  " for (int j = 0; j < 3; j++) { int cell = row + j; s = s + cell; } } return "
                  "s; } $r = f();"},
                 {"99 (System.Int32)"}}),
    CaseName);

// A loop's context keeps the variables its body declares from one iteration to the next, so a
// name of the function that the body declares again, read in the body before that
// declaration, in the loop's condition or in its step, finds the body's variable from the
// second iteration on.
INSTANTIATE_TEST_SUITE_P(
    LoopShadowing, FrameAgrees,
    ::testing::Values(
        DiffCase{"LoopBodyShadowsALocalAfterReadingIt",
                 {"int f() { int x = 1; int s = 0; for (int i = 0; i < 3; i++) { s = s + x; int "
                  "x = 10; } return s; } $r = f();"},
                 {"21 (System.Int32)"}},
        DiffCase{"LoopBranchReadsALocalTheBodyShadowsLater",
                 {"int f(int x) { int s = 0; int i = 0; while (i < 3) { i++; if (true) { s = s +"
                  " x; } int x = 10; } return s; } $r = f(1);"},
                 {"21 (System.Int32)"}},
        DiffCase{"LoopConditionReadsAShadowedParameter",
                 {"int f(int n) { int c = 0; while (n > 0) { c++; int n = 0; } return c; }"
                  "$r = f(5);"},
                 {"1 (System.Int32)"},
                 {},
                 10'000},
        DiffCase{"LoopStepReadsAShadowedLocal",
                 {"int f() { int k = 1; int n = 0; for (int i = 0; i < 10; i = i + k) { n++; int"
                  " k = 5; } return n; } $r = f();"},
                 {"2 (System.Int32)"}},
        DiffCase{"DoConditionReadsAShadowedLocal",
                 {"int f() { int k = 0; int n = 0; do { n++; int k = n; } while (k < 3); return "
                  "n; } $r = f();"},
                 {"3 (System.Int32)"},
                 {},
                 10'000}),
    CaseName);

// Operators on every primitive kind, their errors, steps and compound assignments.
INSTANTIATE_TEST_SUITE_P(
    Operators, FrameAgrees,
    ::testing::Values(
        DiffCase{"OverflowAtIntMax",
                 {"int f() { int x = 2147483647; x = x + 1; return x; } $r = f();"},
                 {"null (null)"}},
        DiffCase{"PrefixStepOverflow",
                 {"int f() { int x = 2147483646; ++x; $a = x; ++x; return x; } $r = f();"}},
        DiffCase{"PostfixStepOverflow",
                 {"int f() { int x = -2147483647; x--; $a = x; x--; return x; } $r = f();"}},
        DiffCase{"ForCounterOverflows",
                 {"int f() { int n = 0; for (int i = 2147483645; i > 0; i++) n++; return n; }"
                  "$r = f(); "}},
        DiffCase{"LongWrapsOnStep",
                 {"long f() { long x = 9223372036854775807; x++; return x; } $r = f();"}},
        DiffCase{"StepsOnEveryKind",
                 {"object f() { double d = 0.5; d++; float g = 1.5; g--; byte b = 254; b++;"
                  " char c = 'a'; c++; object o = 5; o++; object t = \"a\"; t++; string s = "
                  "\"z\"; s++; long l = 3; ++l; $a = d; $b = g; $c = b; $n = c; $s = o + \"|\" +"
                  " t + \"|\" + s; $t = l; return o; } $r = f();"}},
        DiffCase{"StepOfByteOverflows", {"int f() { byte b = 255; b++; return b; } $r = f();"}},
        DiffCase{"StepResults",
                 {"object f() { int i = 5; int a = i++; int b = ++i; int c = i--; int d = --i;"
                  " return a + \",\" + b + \",\" + c + \",\" + d + \",\" + i; } $r = f();"},
                 {"5,7,7,5,5 (System.String)"}},
        DiffCase{"StepsOnGlobals",
                 {"$n = 0; $s = \"s\"; int g = 1; long h = 2; object f() { g++; ++g; h--; $n++; "
                  "$n++; ++$s; return g + h; } $r = f(); $a = g; $b = h;"},
                 {"4 (System.Int64)"}},
        DiffCase{"StepOfANonName",
                 {"int one() { return 1; } int f() { return ++one(); } $r = f();"},
                 {"null (null)", "Cannot set"}},
        DiffCase{"PostStepOfANonName",
                 {"int one() { return 1; } int f() { return one()++; } $r = f();"},
                 {"null (null)", "Cannot set"}},
        DiffCase{"AssignToANonName",
                 {"int one() { return 1; } int f() { one() = 2; return 3; } $r = f();"}},
        DiffCase{"CompoundAssignments",
                 {"object f() { int a = 10; a += 5; a -= 3; a *= 4; a /= 6; a &= 7; a |= 8;"
                  " long l = 1; l += 2.7; double d = 1; d /= 4; string s = \"x\"; s += 1; s += "
                  "true; s += 'c'; s += 2.5; $a = l; $b = d; $s = s; return a; } $r = f();"},
                 {"8 (System.Int32)"}},
        DiffCase{"RefusedCompoundOperators",
                 {"int calls = 0; int side() { calls++; return 2; }"
                  "int f() { int a = 5; a %= side(); return a; } $r = f(); $a = calls;"},
                 {"null (null)", "Unhandled operator %="}},
        DiffCase{"RefusedShiftAndXorAssignments",
                 {"int f() { int a = 5; a ^= 1; return a; } int g() { int a = 5; a <<= 1; "
                  "return a; } $r = f(); $a = g();"}},
        DiffCase{"CompoundOverflows",
                 {"int f() { int a = 2147483600; a += 100; return a; } $r = f();"}},
        DiffCase{"CompoundOnGlobals",
                 {"int g = 3; string t = \"a\"; void f() { g += 4; g *= 2; t += \"b\"; t += g; "
                  "$s += \"x\"; } $s = \"\"; f(); f(); $r = g; $a = t;"},
                 {"36 (System.Int32)"}},
        DiffCase{"StringAppendInALoop",
                 {"string f(int n) { string s = \"\"; for (int i = 0; i < n; i++) { s += i; s = "
                  "s + \",\"; } return s; } $r = f(12); string keep = f(3); $a = keep + f(2);"},
                 {"0,1,2,3,4,5,6,7,8,9,10,11, (System.String)"}},
        DiffCase{"StringAppendSeesAliasing",
                 {"string g = \"a\"; string t = \"\"; string tail() { g += \"z\"; return \"b\"; }"
                  "string f() { string s = g; t = s; s += \"q\"; g = g + tail(); return s; }"
                  "$r = f(); $a = g; $b = t;"}},
        DiffCase{"StringDoublingHitsTheCap",
                 {"string f() { string s = \"x\"; while (true) { s += s; } return s; } $r = f();"},
                 {"null (null)"}},
        DiffCase{"StringDoublingByPlusHitsTheCap",
                 {"int f() { string s = \"x\"; int n = 0; while (true) { s = s + s; n++; $n = "
                  "n; } return n; } $r = f();"},
                 {"null (null)"}},
        DiffCase{"ConditionsOnOtherKinds",
                 {"int f(char c, double d, object o, long l) { int n = 0; if (c < 'b') n += 1; "
                  "if (d == 2) n += 10; if (o != null) n += 100; if (l >= 2147483648) n += 5; "
                  "while (c < 'e') { c++; n += 1000; } while (d < 4.5) d += 1; return n + (int)d;"
                  " } $r = f('a', 2, null, 2147483648); $a = f('z', 2.5, 1, 1);"}},
        DiffCase{"AppendWhileTheRightSideChangesTheTarget",
                 {"string f() { string s = \"a\"; s = s + (s += \"q\"); s = s + (s = \"zz\"); "
                  "s += (s = \"y\"); return s; } $r = f();"}},
        DiffCase{"IsWithoutAType", {"int t = 1; bool f(object a) { return a is t; } $r = f(1);"}},
        DiffCase{"ConditionalEvaluatesOneSide",
                 {"int f(bool c) { return c ? ($a = 1) : ($b = 2); } $r = f(true);"
                  "$n = f(false);"}},
        DiffCase{"ShortCircuit",
                 {"int calls = 0; bool side() { calls++; return true; }"
                  "bool f() { bool x = false && side(); bool y = true || side(); bool z = true &&"
                  " side(); return x || y && z; } $r = f(); $a = calls;"},
                 {"True (System.Boolean)"}},
        DiffCase{"CastFails", {"int f(string s) { return (int)s; } $r = f(\"twelve\");"}},
        DiffCase{"TruthOfConditions",
                 {"int f(object c) { if (c) return 1; return 0; } $r = f(\" TRUE \"); $a = f(0);"
                  " $b = f(2.5); $c = f(null); $n = f(\"maybe\");"}},
        DiffCase{"EvaluationOrder",
                 {"int x = 1; int f() { int y = 2; int s = x + (x = 5) * 10 + x; y += (y = 7);"
                  " int z = y = 3; return s * 1000 + y * 10 + z; } $r = f();"}},
        DiffCase{"AssignmentResultIsConverted",
                 {"object f() { int a = 0; double d = a = 2.6; return d; } $r = f();"}}),
    CaseName);

// Every operator on every pair of kinds, each expression in a run of its own so that one
// failure hides nothing: once with the operands read where they are stored, once with each
// operand the value of a call, which takes the general way.
TEST(FrameAgreesOnOperators, EveryOperatorOnEveryKind) {
  // The function id hands its argument back unchanged. Wrapping an operand in it turns a stored
  // variable into the result of a call without changing its value, which is how the second form of
  // each expression below is made.
  const std::string prelude =
      std::string(kPrint) + " using Test.TestEnum; object id(object v) { return v; }";
  // The names here are used in three places: as parameters of t, as the entries of the kinds list
  // and, by position, for the values in args. Adding a kind means extending all three in the same
  // order.
  const std::string params =
      "int i, long l, double d, string s, bool b, object n, char c, object e";
  // Matched to the parameters by position: i is 7, l is 10, d is 2.5, s is the text "7", b is
  // true, n is null, c is 'x' and e is an enumeration value. The string is numeric on purpose to
  // the test, so operators between it and the numbers are tried on text that could be read as a
  // number.
  const std::string args = "7, 10, 2.5, \"7\", true, null, 'x', TestEnum.B";
  const std::vector<std::string> kinds = {"i", "l", "d", "s", "b", "n", "c", "e"};
  std::vector<std::string> bodies;
  for (const char* op : {"+", "-", "*", "/", "%", "&", "|", "^", "<<", ">>", "<", ">",
                         "<=", ">=", "==", "!=", "&&", "||", "??"})
    for (const std::string& a : kinds)
      for (const std::string& b : kinds) {
        // With 19 operators, 8 left kinds and 8 right kinds this loop makes 1216 pairs and, with
        // the two forms of each, 2432 bodies. The pairs include a kind with itself and both orders
        // of two different kinds.
        bodies.push_back("print(" + a + " " + op + " " + b + ");");
        bodies.push_back("print(id(" + a + ") " + op + " id(" + b + "));");
      }
  for (const char* op : {"+=", "-=", "*=", "/=", "&=", "|=", "%="})
    for (const std::string& a : kinds)
      for (const std::string& b : kinds)
        bodies.push_back(a + " " + op + " " + b + "; print(" + a + ");");
  for (const std::string& a : kinds) {
    for (const char* form :
         {"-#",          "!#",        "~#",       "++#",         "#++",         "--#",
          "#--",         "# ? 1 : 2", "# is int", "# is string", "# is object", "# as string",
          "# as object", "(int)#",    "(long)#",  "(double)#",   "(string)#",   "(bool)#",
          "(char)#",     "(byte)#",   "(float)#", "(object)#"}) {
      // Each form contains a single '#', and the first one found is replaced by the variable's
      // name: "# is int" with l becomes "l is int", and "++#" becomes "++l". A form with two marks
      // would keep the second and no longer be a script expression.
      std::string expression = form;
      expression.replace(expression.find('#'), 1, a);
      // Prints the variable once more after the expression. For "i++" the first print shows the
      // result of the step and the second the stored value, so a step that returned the right
      // value but failed to store it would be noticed.
      bodies.push_back("print(" + expression + "); print(" + a + ");");
    }
  }
  // Guards against a test that agrees only because nearly all bodies fail. It is counted over
  // every body and checked once at the end.
  int agreedWithoutError = 0;
  for (const std::string& body : bodies) {
    // The body is placed in a function that takes all the operands as parameters. For i + l the
    // script reads "void t(int i, long l, ...) { print(i + l); } t(7, 10, ...);". The call stands
    // in the same source, so declaration and use make up one run.
    const std::string source = "void t(" + params + ") { " + body + " } t(" + args + ");";
    // The prelude is a source of its own in front of the body, so print and id exist before t is
    // declared. Both start from a new context for each body, which keeps a failed expression from
    // affecting the next.
    const Both both = RunBothWays({prelude, source});
    EXPECT_EQ(both.frame, both.contexts) << body << "\nframe way:\n"
                                         << both.frame.Describe() << "\ncontext way:\n"
                                         << both.contexts.Describe();
    // Two entries are expected because the prelude and the body are separate runs. The context
    // way's record is used for the count; if the frame way differed, the check above has already
    // reported it.
    if (both.contexts.runs == std::vector<std::string>{"ok", "ok"}) ++agreedWithoutError;
  }
  // Many pairs of kinds are refused (null, Boolean, enumeration operands), but a good part
  // must run, or the comparison would mostly compare the same failure.
  EXPECT_GT(agreedWithoutError, static_cast<int>(bodies.size()) / 3);
}

// Break, continue and return through loops and branches.
INSTANTIATE_TEST_SUITE_P(
    Flow, FrameAgrees,
    ::testing::Values(
        DiffCase{"NestedLoopsAndBranches",
                 {kPrint,
                  "int f() { int found = -1; for (int i = 0; i < 5; i++) { if (i == 1) "
                  "continue; for (int j = 0; j < 5; j++) { if (j > i) break; if ((i + j) % 2 == "
                  "1) continue; write(i * 10 + j); write(\" \"); if (i * j == 8) { found = i; "
                  "return found; } } } return found; } $r = f(); print(\"\");"},
                 {"4 (System.Int32)", nullptr, "0 20 22 31 33 40 42 \n"}},
        DiffCase{"ReturnFromInsideAWhileInsideAnIf",
                 {"int f(int n) { int i = 0; if (n > 0) { while (true) { i++; if (i == n) "
                  "return i * 100; } } return -1; } $r = f(4); $a = f(0);"},
                 {"400 (System.Int32)"}},
        DiffCase{"DoWhileWithContinue",
                 {"int f() { int i = 0; int s = 0; do { i++; if (i % 2 == 0) continue; s = s + "
                  "i; } while (i < 9); return s; } $r = f();"},
                 {"25 (System.Int32)"}},
        DiffCase{"DoWhileBreakSkipsTheCondition",
                 {"int calls = 0; bool test() { calls++; return true; }"
                  "int f() { int i = 0; do { i++; if (i == 3) break; } while (test()); return "
                  "i; } $r = f(); $a = calls;"},
                 {"3 (System.Int32)"}},
        DiffCase{"ForeverWithBreak",
                 {"int f() { int i = 0; for (;;) { i++; if (i > 6) break; } return i; }"
                  " $r = f();"},
                 {"7 (System.Int32)"}},
        DiffCase{"ForWithoutParts",
                 {"int f() { int i = 0; for (; i < 4;) i++; for (int k = 0;; k++) { if (k == "
                  "2) break; i = i + 10; } return i; } $r = f();"},
                 {"24 (System.Int32)"}},
        DiffCase{"ContinueRunsTheStep",
                 {"int f() { int s = 0; for (int i = 0; i < 3; i++) { if (i == 1) continue; s = "
                  "s * 10 + i + 1; } return s; } $r = f();"},
                 {"13 (System.Int32)"}},
        DiffCase{"BreakAtTheTopLevelOfAFunction",
                 {"int f(int a) { $n = a; break; $n = 99; return 5; } $r = f(1); $a = $n;"},
                 {"null (null)"}},
        DiffCase{"ContinueAtTheTopLevelOfAFunction",
                 {"int f(int a) { if (a > 0) continue; return 5; } $r = f(1); $a = f(0);"},
                 {"null (null)"}},
        DiffCase{"BreakInABranchAtTheTopLevel",
                 {"string f(int a) { if (a > 0) { $n = 1; break; } else { continue; } return "
                  "\"end\"; } $r = f(1); $a = f(-1);"}},
        DiffCase{"LoopWithAnEmptyBody",
                 {"int f() { int i = 0; while (i++ < 5) { } for (int k = 0; k < 3; k++) ; "
                  "return i; } $r = f();"},
                 {"6 (System.Int32)"}},
        DiffCase{"AFunctionInsideALoopStopsItsOwnFlow",
                 {"void stop() { break; } int f() { int n = 0; while (n < 5) { n++; stop(); }"
                  " return n; } $r = f();"},
                 {"5 (System.Int32)"}}),
    CaseName);

// The step budget and errors raised several calls deep.
INSTANTIATE_TEST_SUITE_P(
    Failures, FrameAgrees,
    ::testing::Values(
        DiffCase{"StepBudgetInsideAFrameLoop",
                 {"$n = 0; int f() { while (true) { $n++; } return 1; } $r = f();"},
                 {"null (null)", "Script aborted: step budget exceeded"},
                 {},
                 1000},
        DiffCase{"StepBudgetCountsCallsAndIterations",
                 {"int g(int i) { return i; } int f() { int s = 0; for (int i = 0; i < 100; "
                  "i++) { s = s + g(i); $n = s; } return s; } $r = f();"},
                 {"null (null)", "Script aborted: step budget exceeded"},
                 {},
                 150},
        DiffCase{"StepBudgetInADoLoop",
                 {"void f() { int i = 0; do { i++; $n = i; } while (true); } f();"},
                 {nullptr, "Script aborted: step budget exceeded"},
                 {},
                 500},
        DiffCase{"StepBudgetAcrossRecursion",
                 {"int f(int n) { $n = n; return f(n + 1) + 1; } $r = f(0);"},
                 {nullptr, "Script aborted: step budget exceeded"},
                 {},
                 300},
        DiffCase{"ErrorThreeCallsDeep",
                 {"int c(int v) { int z = 0; return v / \"zero\"; }\n"
                  "int b(int v) {\n  int w = c(v) + 1;\n  return w; }\n"
                  "int a(int v) { if (v > 0) {\n for (int i = 0; i < 2; i++) {\n"
                  " $n = b(v);\n } } return 0; }\n"
                  "$r = a(1);"},
                 {"null (null)", "Script function call failed"}},
        DiffCase{"ErrorInAConditionAndADefault",
                 {"int d(int p, int q = p / \"x\") { return q; }\n"
                  "int f(int v) {\n while (v < d(v)) {\n v++; }\n return v; }\n$r = f(1);"}},
        DiffCase{"ErrorLeavesEarlierAssignments",
                 {"int g = 0; int f() { g = 1; $n = 2; int x = g + \"a\" * 2; g = 3; return x; }"
                  " $r = f(); $a = g;"}},
        DiffCase{"ErrorInAStepAndInAnIf",
                 {"int f() { string s = \"a\"; if (s) { return 1; } return 0; }\n"
                  "int g() { bool b = true; b++; return 1; }\n"
                  "$r = f(); $a = g();"}},
        DiffCase{
            "ErrorThenRunAgain",
            {"int f(int a) { return 10 / a + (a == 0 ? \"x\" * 1 : 0); } $r = f(0);", "$r = f(5);"},
            {"2 (System.Int32)"}}),
    CaseName);

// A structure parameter or local is a copy of its own, whichever way the function runs.
INSTANTIATE_TEST_SUITE_P(
    Structures, FrameAgrees,
    ::testing::Values(
        DiffCase{"ParameterAndLocalAreCopies",
                 {"using Test.TestStruct; using Test.TestEnum;"
                  "TestStruct g = new TestStruct(1, 2, TestEnum.A);"
                  "TestStruct pick(TestStruct s, bool first) { TestStruct c = s; TestStruct d; d ="
                  " c; g = d; if (first) return c; return d; }"
                  "TestStruct r1 = pick(g, true); g.a = 7; TestStruct r2 = pick(g, false);"
                  "r1.b = 40; $a = g; $b = r1; $c = r2; $r = g.a + r1.a + r2.a;"},
                 {"15 (System.Int64)"}},
        DiffCase{"StructureInAnObjectLocal",
                 {"using Test.TestStruct; using Test.TestEnum;"
                  "TestStruct g = new TestStruct(3, 4, TestEnum.B);"
                  "object keep(object o) { object k = o; $s = k; return k; }"
                  "object r1 = keep(g); g.b = 9; $a = r1; $b = $s; $r = g;"},
                 {"(3,9,B) (Test.TestStruct)"}},
        DiffCase{"StructureReturnedFromAGlobal",
                 {"using Test.TestStruct; using Test.TestEnum;"
                  "TestStruct g = new TestStruct(5, 6, TestEnum.A);"
                  "TestStruct get() { return g; } TestStruct copy = get(); copy.a = 50;"
                  "$a = g; $b = copy; object o = get(); $c = o; $r = g.a;"}},
        DiffCase{
            "StructureDefaultAndConversion",
            {"using Test.TestStruct;"
             "object f() { TestStruct z; $a = z; TestStruct w = null; return w; } $r = f();"}}),
    CaseName);

// A function kept by a host and called with another script context runs in that context's
// root, whichever way it runs.
TEST(FrameAgreesOnHostCalls, FunctionCalledWithAnotherScriptContext) {
  // Performs the same three calls under one way of running and returns everything seen as a single
  // string, so the two ways can be compared with one check.
  auto call = [](bool frame) {
    WayGuard guard(frame, RunLimits::kDefaultStepBudget);
    // Three separate roots for one function: x is 1 where f was declared, 20 in the second, and
    // absent in the third. The body reads x from outside, so its result shows which root it looked
    // in.
    ScriptContext declaring, other, empty;
    Script("int x = 1; int f(int a) { int y = a + x; return y * 2; }").Run(&declaring);
    Script("int x = 20;").Run(&other);
    // The function value stays in scope for all three calls below, while the pointer taken from it
    // is a plain one.
    ScriptValue f = declaring.GetVariable("f");
    EXPECT_TRUE(f.IsFunction());
    // The cast is unchecked and depends on the value really being a function, which is why the
    // line before tests IsFunction first.
    auto* callable = static_cast<ICallable*>(f.RawPointer());
    // In the declaring context y is 1 + 1, so the result is 4. In the other context y is 1 + 20,
    // so the result is 42. A function tied to the root where it was declared would give 4 both
    // times.
    std::string seen = callable->Call(declaring, {ScriptValue::Int32(1)}).ToString() + " " +
                       callable->Call(other, {ScriptValue::Int32(1)}).ToString();
    // Started after the two successful calls, so the lines gathered here belong to the third call
    // alone.
    engine::LogCapture capture;
    try {
      // No x can be found in this context, so the call is expected to fail. The result is ignored;
      // the exception's message or the captured lines have to tell what happened.
      callable->Call(empty, {ScriptValue::Int32(1)});
    } catch (const std::exception& e) {
      seen += std::string(" failed: ") + e.what();
    }
    // Log lines are added to the message, so the search for "Invalid identifier x" below succeeds
    // whether that text was thrown or logged.
    for (const std::string& line : capture.Texts()) seen += " | " + line;
    return seen;
  };
  const std::string frame = call(true);
  EXPECT_EQ(frame, call(false));
  // The fifth character is a space in both possible endings, " failed: " and " | ", so the check
  // covers the two results without depending on how the third call reports its error.
  EXPECT_EQ(frame.substr(0, 5), "4 42 ");
  EXPECT_NE(frame.find("Invalid identifier x"), std::string::npos) << frame;
}

// Every level of this recursion nests its call twenty operators deep. The two ways take
// different amounts of native stack per level, so they may stop at different depths; what both
// promise is that the recursion ends in the depth error, never in a crash.
TEST(FrameAndContexts, DeepRecursionThroughNestedOperatorsEndsInTheDepthError) {
  // The innermost expression is the recursive call, written without an end condition so that only
  // the depth limit can stop it.
  std::string nested = "down(n + 1)";
  // Each pass wraps the text once more: "(0 + down(n + 1))", then "(0 + (0 + down(n + 1)))", and
  // so on up to twenty. The call sits on the right of every addition, so all twenty are still
  // unfinished when the next level begins, and each level takes far more native stack than a plain
  // call.
  for (int i = 0; i < 20; ++i) nested = "(0 + " + nested + ")";
  // Each level stores its argument in $n, which may end with a different value under the two ways.
  // For that reason this test does not compare the two records with each other, as the tables do.
  const std::string source =
      "$n = 0; int down(int n) { $n = n; return " + nested + "; } $r = down(0);";
  // The sizes are 1 MiB and 8 MiB. The small stack makes native space the tighter limit, and the
  // large one leaves more room, so the recursion is tried under both conditions.
  for (size_t stack : {size_t{1} << 20, size_t{8} << 20}) {
    for (bool frame : {true, false}) {
      // Declared outside the lambda so that the record made on the other stack can be read here
      // after the call has returned.
      Observed seen;
      testing::RunWithStack(
          stack, [&] { seen = RunOneWay({source}, {}, frame, RunLimits::kDefaultStepBudget); });
      // The entry must begin with this text, so the depth error has to be the first one in the
      // chain. An error of another kind that only mentioned the depth further on would not pass.
      EXPECT_EQ(seen.runs[0].rfind("failed: Script call depth exceeded", 0), 0u)
          << (stack >> 20) << " MiB, frame " << frame << ": " << seen.runs[0];
    }
  }
}

// The function itself says which way it runs: a qualifying one on a frame, one with a member
// access in contexts.
TEST(FrameIsUsed, ForAQualifyingFunctionOnly) {
  // Runs a source that declares a function named down and tells whether that function offers a
  // frame. The null test covers a function value that is not a script function and answers false
  // for it.
  auto framed = [](const std::string& source) {
    ScriptContext context;
    Script(source).Run(&context);
    const ScriptValue down = context.GetVariable("down");
    EXPECT_TRUE(down.IsFunction());
    FunctionNode* function = down.AsFunction()->AsScriptFunction();
    return function && function->Frame() != nullptr;
  };
  EXPECT_TRUE(framed("int down(int n) { if (n <= 0) return 0; return down(n - 1); } down(3);"));
  // The member access alone decides this. With an argument of 3 the calls go 3, 2, 1, 0 and the
  // branch with Math.Abs is never taken, yet the function still has to run in contexts, because
  // the choice follows from its shape and not from the path a call takes.
  EXPECT_FALSE(framed(
      "int down(int n) { if (n < 0) return Math.Abs(n); return n <= 0 ? 0 : down(n - 1); } "
      "down(3);"));
  // Switched off, no function answers with its frame.
  FrameFunction::SetEnabled(false);
  // The answer is kept in a variable so that the global switch can be turned on again before
  // anything is checked.
  const bool whenOff = framed("int down(int n) { return n; } down(3);");
  // The switch is shared by the whole process; tests that run later in this program count on the
  // frame way being on.
  FrameFunction::SetEnabled(true);
  EXPECT_FALSE(whenOff);
}

// Random small programs of the shapes the frame runs: integer locals and parameters, branches,
// bounded loops with break and continue, steps and compound assignments, and calls of a
// second function. Each runs both ways and must leave the same output, log and results.
class ProgramMaker {
 public:
  // Whether a declaration may declare again a name already in scope, and where.
  enum class Again { Never, OutsideLoopBodies, Anywhere };
  // The generator is seeded once and every choice draws from it in turn. One draw added or removed
  // anywhere changes all that follows, so after such a change a seed from an old report stands for
  // a different program.
  ProgramMaker(uint32_t seed, Again again) : _random(seed), _again(again) {}

  // Builds a whole script: print and the globals, then g, then f, then calls of both. Function g
  // comes first because f may call it, and the globals are printed last to show what the functions
  // left behind in them.
  std::string Make() {
    // Generated without calls of g, so g cannot call itself. Since f never calls itself either,
    // the generated programs contain no recursion.
    std::string g = Function("g", {"a", "b"}, false);
    // Saved at once, because making f overwrites the flag with its own answer.
    const bool gDefaulted = _defaulted;
    std::string f = Function("f", {"n", "m"}, true);
    std::string out =
        std::string(kPrint) + " int G = 3; $h = 1; string T = \"\";\n" + g + "\n" + f + "\n";
    // Three calls with different literals take the same function down different paths, and state
    // left in G, $h and T by one call is seen by the next. Each result is printed because $r keeps
    // only the last.
    for (int i = 0; i < 3; ++i) out += "$r = f(" + Literal() + ", " + Literal() + "); print($r);\n";
    out += "$a = g(" + Literal() + ", " + Literal() + ");\n";
    // The call with a single argument is added only when g has a default for the second. Without
    // one the call would fail with a missing argument and end many programs for the same reason.
    if (gDefaulted) out += "$b = g(" + Literal() + ");\n";
    return out + "print(G); print($h); print(T);\n";
  }

 private:
  // Gives a number from 0 to n - 1, so n has to be at least 1. The C++ standard leaves the
  // distribution's exact method to the library, so a seed repeats its program with the same
  // toolchain but not necessarily with another.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(_random); }
  // Pick(21) gives 0 to 20, so the literals run from -5 to 15. Zero and negative numbers are
  // included, which lets divisions, comparisons and casts meet them.
  std::string Literal() { return std::to_string(Pick(21) - 5); }

  // Makes one function text. It first resets the state that belongs to a single function, then
  // writes the body, and only after that decides on the default. The string variable str never
  // enters _names, so integer expressions neither read nor assign it.
  std::string Function(const std::string& name, std::vector<std::string> params, bool callsG) {
    // A top-level variable and a "$" global, read and written like the function's own.
    _names = params;
    // G and $h are added behind the parameters, so any name drawn may be a parameter, a top-level
    // variable or a "$" global. The list starts with four entries and therefore is never empty
    // when Name draws from it.
    _names.push_back("G");
    _names.push_back("$h");
    _callsG = callsG;
    _loopDepth = 0;
    _counter = 0;
    std::string body = " string str = \"\";";
    const int statements = 2 + Pick(4);
    for (int i = 0; i < statements; ++i) body += Statement(0);
    // Names declared at the top of the body are still in _names here and may appear in the
    // returned expression; those from inner blocks have been removed. Printing str shows the text
    // built up along the path that was taken.
    body += " print(str); return " + Expression(2) + ";";
    std::string out = "int " + name + "(int " + params[0] + ", int " + params[1];
    // One function in three gets a default, made from the first parameter: a call g(4) then runs
    // with a = 4 and b = 5. The flag tells Make whether such a call can be written.
    _defaulted = Pick(3) == 0;
    if (_defaulted) out += " = " + params[0] + " + 1";
    return out + ") {" + body + " }";
  }

  std::string Name() { return _names[Pick(static_cast<int>(_names.size()))]; }

  // An integer expression.
  std::string Expression(int depth) {
    // At depth 0 only a literal or a name can be drawn, which is what ends the recursion. Each
    // nested call passes a smaller depth, so an expression of depth 2 contains at most two levels
    // of operators.
    const int choice = depth <= 0 ? Pick(2) : Pick(9);
    switch (choice) {
      case 0:
        return Literal();
      case 1:
        return Name();
      case 2:
      case 3: {
        // The plus sign appears twice and is drawn twice as often as the others. Division and
        // remainder may meet a zero, and both ways have to show the same outcome for that too.
        static const char* ops[] = {"+", "-", "*", "/", "%", "&", "|", "^", "+"};
        // The parentheses fix the grouping, so precedence plays no part in the result. The spaces
        // around the operator matter as well: a minus followed by the literal -3 is written "-
        // -3", which would otherwise read as a decrement.
        return "(" + Expression(depth - 1) + " " + ops[Pick(9)] + " " + Expression(depth - 1) + ")";
      }
      case 4:
        return "(" + Condition(depth - 1) + " ? " + Expression(depth - 1) + " : " +
               Expression(depth - 1) + ")";
      case 5: {
        static const char* steps[] = {"++", "--"};
        const std::string step = steps[Pick(2)];
        // Steps may fall on any visible name, globals included. Inside a larger expression they
        // make the order in which operands are evaluated visible.
        return Pick(2) ? step + Name() : Name() + step;
      }
      case 6:
        // Both arguments are always given here, so this call does not depend on whether g has a
        // default. In g itself the same draw yields a negated name instead.
        if (_callsG) return "g(" + Expression(depth - 1) + ", " + Expression(depth - 1) + ")";
        return "-" + Name();
      case 7:
        // An assignment used as a value, in parentheses so that it can stand inside any operator.
        // It changes a variable in the middle of an expression that may read it again.
        return "(" + Name() + " = " + Expression(depth - 1) + ")";
      default:
        // The cast to long brings a second integer kind into the arithmetic, so results also
        // depend on how mixed operands are widened and converted back on assignment.
        return Pick(2) ? "(int)" + Name() : "(long)" + Name();
    }
  }

  // A Boolean expression.
  std::string Condition(int depth = 1) {
    static const char* ops[] = {"<", ">", "==", "!=", "<=", ">="};
    // At depth 0 this always takes the comparison, and its operands are then single literals or
    // names, so the recursion ends. The logical operators let one side be skipped, which shows
    // when that side contains a step or an assignment.
    switch (depth <= 0 ? 0 : Pick(4)) {
      case 1:
        return "(" + Condition(depth - 1) + " && " + Condition(depth - 1) + ")";
      case 2:
        return "(" + Condition(depth - 1) + " || " + Condition(depth - 1) + ")";
      case 3:
        return "!(" + Condition(depth - 1) + ")";
      default:
        return Expression(depth) + " " + ops[Pick(6)] + " " + Expression(depth);
    }
  }

  // Writes a braced block of one to three statements. The loop flag and the list of names are put
  // back at the end, so the statements after the block are made under the rules of the scope
  // around it.
  std::string Block(int depth, bool loopBody) {
    const bool wasLoopBody = _inLoopBody;
    // Describes the innermost block only. The body of an if inside a loop therefore counts as
    // outside a loop body, and Again::OutsideLoopBodies allows names to be declared again there.
    _inLoopBody = loopBody;
    std::string out = " {";
    const int n = 1 + Pick(3);
    // New names are only ever added at the back of the list, so cutting it to this size removes
    // exactly those the block introduced. A name that was declared again is not added twice, so
    // its outer entry stays.
    const size_t names = _names.size();
    for (int i = 0; i < n; ++i) out += Statement(depth + 1);
    _names.resize(names);  // the block's declarations end with it (branches and loops)
    _inLoopBody = wasLoopBody;
    return out + " }";
  }

  std::string Statement(int depth) {
    // From depth 3 on only the four simple statements can be drawn, which limits the nesting to
    // three blocks. Function starts at depth 0, and Block raises the depth by one for its
    // contents.
    const int choice = depth >= 3 ? Pick(4) : Pick(10);
    switch (choice) {
      case 0: {
        // When declaring again is allowed at this place, half of the declarations try it. The draw
        // is made only if the rest holds, so the three policies give different programs for the
        // same seed.
        const bool again =
            (_again == Again::Anywhere || (_again == Again::OutsideLoopBodies && !_inLoopBody)) &&
            Pick(2);
        std::string name = again ? Name() : "";
        // A "$" name is replaced by a fresh one, so the declarations made here create variables of
        // the function and not globals. A parameter, G or an earlier local may be declared again,
        // which makes a local G hide the top-level one.
        if (name.empty() || name[0] == '$') name = "v" + std::to_string(_counter++);
        // One declaration in four has no initializer. The initializer is written before a fresh
        // name joins the list, so a fresh variable never reads itself; a name declared again may,
        // as in "int v0 = (v0 + 1);".
        std::string out = " int " + name + (Pick(4) ? " = " + Expression(2) : "") + ";";
        // A name is listed once however often it is declared. A second entry would make it more
        // likely to be drawn and would leave Block's cut removing a duplicate instead of a new
        // name.
        if (std::find(_names.begin(), _names.end(), name) == _names.end()) _names.push_back(name);
        return out;
      }
      case 1: {
        // Plain assignment appears twice and is the most likely. Operators that scripts refuse,
        // such as %=, are left out, since they would end many programs at the same early error;
        // the tables above cover them.
        static const char* ops[] = {"=", "+=", "-=", "*=", "=", "|="};
        return " " + Name() + " " + ops[Pick(6)] + " " + Expression(2) + ";";
      }
      case 2:
        // Covers text: appending to a local string, the longer form s = s + ",", appending to a
        // global string, and printing. The appended values are integers, so each one is converted
        // to text on the way.
        switch (Pick(4)) {
          case 0:
            return " str += " + Expression(1) + ";";
          case 1:
            return " str = str + \",\";";
          case 2:
            return " T += " + Expression(1) + ";";
          default:
            return " print(" + Expression(2) + ");";
        }
      case 3:
        // Break and continue are made only inside a loop, at any depth of branches within it.
        // Outside loops they would end the function at once, which the Flow cases already test.
        if (_loopDepth > 0 && Pick(2)) return Pick(2) ? " break;" : " continue;";
        // An early return is kept to one draw in four so that most functions get further. The
        // other draws copy a name to $n, one of the names read back after the run, which makes a
        // value from the middle of the function visible.
        return Pick(4) == 0 ? " return " + Expression(1) + ";" : " $n = " + Name() + ";";
      case 4:
      case 5: {
        std::string out = " if (" + Condition() + ")" + Block(depth, false);
        if (Pick(2)) out += " else" + Block(depth, false);
        return out;
      }
      case 6:
      case 7: {
        // A counter no body can reach: the name is never offered to expressions.
        const std::string c = "i" + std::to_string(_counter++);
        // Raised before the body is made and lowered after it, so that the statements inside may
        // contain break and continue. A count is used and not a flag, because leaving an inner
        // loop must not forbid them in the outer one.
        ++_loopDepth;
        std::string out = " for (int " + c + " = 0; " + c + " < " + std::to_string(1 + Pick(4)) +
                          "; " + c + "++)" + Block(depth, true);
        --_loopDepth;
        return out;
      }
      case 8: {
        const std::string c = "w" + std::to_string(_counter++);
        ++_loopDepth;
        // The counter is raised before the inner block, so a continue in that block cannot skip it
        // and leave the loop running for good. The inner braces make no scope of their own in
        // these scripts, so what the block declares belongs to the loop's body.
        std::string out = " int " + c + " = 0; while (" + c + " < " + std::to_string(1 + Pick(4)) +
                          ") { " + c + "++;" + Block(depth, true) + " }";
        --_loopDepth;
        return out;
      }
      default: {
        const std::string c = "d" + std::to_string(_counter++);
        ++_loopDepth;
        // As in the while form, the counter is raised ahead of anything that could continue. With
        // a bound of 3 the body runs three times, the counter being 1, 2 and 3 at the checks; with
        // a bound of 1 it runs once.
        std::string out = " int " + c + " = 0; do { " + c + "++;" + Block(depth, true) +
                          " } while (" + c + " < " + std::to_string(1 + Pick(3)) + ");";
        --_loopDepth;
        return out;
      }
    }
  }

  std::mt19937 _random;
  Again _again;
  bool _inLoopBody = false;  // the innermost scope is a loop's
  // The integer names that a statement may read or assign at the point being written. Loop
  // counters, str and T are kept out of it.
  std::vector<std::string> _names;
  bool _callsG = false;
  bool _defaulted = false;  // the last function made has a default for its second parameter
  int _loopDepth = 0;
  // Shared by the prefixes v, i, w and d, so no two fresh names in one function are the same. It
  // starts again at 0 for each function, since these names are local to it.
  int _counter = 0;
};

// Runs [count] programs both ways; the first whose ways differ, described, or empty.
std::string FirstDifference(ProgramMaker::Again again, uint32_t count, int& ranWithoutError) {
  // Cleared here because the caller's variable is only an output. If a difference ends the search
  // early, it holds the count up to that seed, so the caller's second check may then fail as well.
  ranWithoutError = 0;
  for (uint32_t seed = 1; seed <= count; ++seed) {
    // A new maker for each seed, so a program depends on its seed and policy alone and can be made
    // again without the ones before it.
    const std::string program = ProgramMaker(seed, again).Make();
    // The limit of 100,000 steps is far above what loops of at most four iterations, nested three
    // deep, need. It keeps a way that failed to leave a loop from holding up the test.
    const Both both = RunBothWays({program}, {}, 100'000);
    // Compared with == and returned as text, not checked on the spot, so that the search stops at
    // the first difference and reports a single program with both records.
    if (!(both.frame == both.contexts))
      return "seed " + std::to_string(seed) + ":\n" + program + "\nframe way:\n" +
             both.frame.Describe() + "\ncontext way:\n" + both.contexts.Describe();
    // There is one source, so its outcome is the first entry. The context way's record is used,
    // which at this point equals the frame's.
    if (both.contexts.runs[0] == "ok") ++ranWithoutError;
  }
  return "";
}

TEST(FrameAgreesOnRandomPrograms, SmallIntegerFunctions) {
  int ranWithoutError = 0;
  // Has to come before the count is checked, since this call fills it in. A failure prints the
  // seed, the program and both records in place of the expected empty string.
  EXPECT_EQ(FirstDifference(ProgramMaker::Again::Never, 1000, ranWithoutError), "");
  // The programs must mostly run to their end, or the comparison would mostly compare the
  // same early failure.
  EXPECT_GT(ranWithoutError, 500);
}

// Names declared again in the function's own scope and in branches (a branch's context is
// new each time it runs, so nothing carries over from one run of it to the next).
TEST(FrameAgreesOnRandomPrograms, FunctionsThatDeclareNamesAgainOutsideLoops) {
  int ranWithoutError = 0;
  // Uses the same seeds as the test before, but the extra draws for names declared again lead to
  // other programs. Fresh names are still used for the declarations directly in a loop's body.
  EXPECT_EQ(FirstDifference(ProgramMaker::Again::OutsideLoopBodies, 1000, ranWithoutError), "");
  EXPECT_GT(ranWithoutError, 500);
}

// Names declared again in loop bodies too, where the loop's variables carry over from one
// iteration to the next.
TEST(FrameAgreesOnRandomPrograms, FunctionsThatDeclareNamesAgainInLoops) {
  int ranWithoutError = 0;
  // Lifts the last restriction, so a loop's body may declare a parameter, G or an outer local
  // again after reading it. From the second iteration on such a read finds the body's variable,
  // the behaviour the LoopShadowing cases pin down one at a time.
  EXPECT_EQ(FirstDifference(ProgramMaker::Again::Anywhere, 1000, ranWithoutError), "");
  EXPECT_GT(ranWithoutError, 500);
}

}  // namespace
}  // namespace qob
