// Faults found in review and by hostile inputs: call sites that must stay right when the types
// change, structures stored into arrays, text counted in UTF-16 units, and the limits that end
// every run (step budget, time limit, native stack, text and collection sizes, long chains).
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "script/ast/build_ast_visitor.h"
#include "script/runtime/run_limits.h"
#include "script_test_support.h"

namespace qob {
namespace {

std::string Repeat(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct ResultCase {
  const char* name;
  std::string script;
  const char* result;
};

void PrintTo(const ResultCase& c, std::ostream* os) {
  *os << c.name;
}

class FaultResultTest : public ::testing::TestWithParam<ResultCase> {};

// A test name from a case's description.
std::string CaseName(const ::testing::TestParamInfo<ResultCase>& info) {
  std::string name = info.param.name;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

TEST_P(FaultResultTest, GivesResult) {
  const ResultCase& c = GetParam();
  engine::Log::SetConsoleEnabled(false);
  testing::RunResult r = testing::Run(c.script);
  engine::Log::SetConsoleEnabled(true);
  ASSERT_FALSE(r.failed) << r.error;
  EXPECT_EQ(r.result, c.result);
}

INSTANTIATE_TEST_SUITE_P(
    CallSites, FaultResultTest,
    ::testing::Values(
        // One call site inside a function meets List<int>.Add, then List<string>.Add.
        ResultCase{"overload chosen again for another type",
                   "int Put(object l, object v) { l.Add(v); return 0; }\n"
                   "List<int> a = new List<int>(); List<string> b = new List<string>();\n"
                   "Put(a, 1); Put(b, \"x\"); Put(a, 2);\n"
                   "$result = a.Count + \" \" + b.Count + \" \" + b[0] + \" \" + a[1];",
                   "2 1 x 2"},
        // The same group with other argument types keeps its overload (a text converts).
        ResultCase{"same group keeps its overload",
                   "using Test.TestObject; TestObject o = new TestObject();\n"
                   "int Call(object x) { return o.foo(x, 1); }\n"
                   "$result = Call(1) + Call(\"2\");",
                   "5"},
        // Two method values read in one context each keep the object they were read off.
        ResultCase{"method values keep their receivers",
                   "List<int> a = new List<int>(); List<int> b = new List<int>();\n"
                   "object ma = a.Add; object mb = b.Add; ma(1); mb(2);\n"
                   "$result = \"a=\" + a.Count + \" b=\" + b.Count;",
                   "a=1 b=1"},
        // A direct call runs on its own object whatever its arguments looked up before it.
        ResultCase{"direct call on its own object",
                   "List<int> a = new List<int>(); List<int> b = new List<int>();\n"
                   "a.Add(b.IndexOf(5)); b.Add(a.Count);\n"
                   "$result = \"a=\" + a.Count + \" b=\" + b.Count + \" \" + a[0] + \" \" + b[0];",
                   "a=1 b=1 -1 1"}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    StructuresInArrays, FaultResultTest,
    ::testing::Values(
        ResultCase{"typed array",
                   "using Test.TestStruct; using Test.TestEnum;\n"
                   "TestStruct sv = new TestStruct(1, 2, TestEnum.A);\n"
                   "TestStruct[] sa = new TestStruct[2]; sa[0] = sv; sa[1] = sv; sa[0].a = 5;\n"
                   "$result = sa[0].a + \",\" + sa[1].a + \",\" + sv.a;",
                   "5,1,1"},
        ResultCase{"object array",
                   "using Test.TestStruct; using Test.TestEnum;\n"
                   "TestStruct sv = new TestStruct(1, 2, TestEnum.A);\n"
                   "object[] oa = new object[2]; oa[0] = sv; oa[1] = sv; oa[0].a = 5;\n"
                   "$result = oa[0].a + \",\" + oa[1].a + \",\" + sv.a;",
                   "5,1,1"},
        ResultCase{"array initializer",
                   "using Test.TestStruct; using Test.TestEnum;\n"
                   "TestStruct sv = new TestStruct(1, 2, TestEnum.A);\n"
                   "TestStruct[] si = new TestStruct[] { sv, sv }; si[0].a = 7; sv.b = 9;\n"
                   "$result = si[0].a + \",\" + si[1].a + \",\" + si[1].b + \",\" + sv.a;",
                   "7,1,2,1"},
        ResultCase{"element written through stays in the array",
                   "using Test.TestStruct; TestStruct[] sa = new TestStruct[1];\n"
                   "sa[0].a = 3; sa[0].b = 4; $result = sa[0].a + \",\" + sa[0].b;",
                   "3,4"}),
    CaseName);

// Texts count UTF-16 code units: "ü" is one, an emoji outside the BMP is two.
INSTANTIATE_TEST_SUITE_P(
    Utf16Text, FaultResultTest,
    ::testing::Values(
        ResultCase{"length", "$result = \"ü\".Length + \" \" + \"a😀b\".Length;", "1 4"},
        ResultCase{"indexer", "$result = \"üa\"[1] + \"\" + \"äöü\"[2];", "aü"},
        ResultCase{"substring", "$result = \"xüy\".Substring(1, 1) + \"|\" + \"xüy\".Substring(2);",
                   "ü|y"},
        ResultCase{"index of",
                   "$result = \"xüy\".IndexOf(\"y\") + \" \" + \"😀x\".IndexOf(\"x\") + \" \" + "
                   "\"üüa\".IndexOf(\"ü\", 1) + \" \" + \"üü\".LastIndexOf(\"ü\") + \" \" + "
                   "\"äb\".IndexOf('b');",
                   "2 2 1 1 1"},
        ResultCase{"insert and remove",
                   "$result = \"äb\".Insert(1, \"-\") + \" \" + \"äbc\".Remove(1, 1) + \" \" + "
                   "\"äbc\".Remove(2);",
                   "ä-b äc äb"},
        ResultCase{"pad and characters",
                   "$result = \"ü\".PadLeft(3, '.') + \" \" + \"aü😀\".ToCharArray().Length;",
                   "..ü 4"}),
    CaseName);

TEST(Utf16TextTest, PositionsPastTheEndCountUnitsNotBytes) {
  engine::Log::SetConsoleEnabled(false);
  testing::RunResult r = testing::Run("$result = \"ü\".Substring(2);");
  engine::Log::SetConsoleEnabled(true);
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.innermost,
            "startIndex cannot be larger than length of string. (Parameter 'startIndex')");
}

// --- Limits. A small budget keeps the runaway cases quick.

class LimitTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Log::SetConsoleEnabled(false); }
  void TearDown() override {
    RunLimits::SetStepBudget(RunLimits::kDefaultStepBudget);
    RunLimits::SetTimeLimit(0);
    engine::Log::SetConsoleEnabled(true);
  }
};

struct AbortCase {
  const char* name;
  std::string script;
  const char* error;  // the run's error starts with this
};

void PrintTo(const AbortCase& c, std::ostream* os) {
  *os << c.name;
}

class AbortTest : public LimitTest, public ::testing::WithParamInterface<AbortCase> {};

TEST_P(AbortTest, EndsWithTheError) {
  RunLimits::SetStepBudget(20000);
  const AbortCase& c = GetParam();
  testing::RunResult r = testing::Run(c.script);
  ASSERT_TRUE(r.failed);
  EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << r.error;
}

INSTANTIATE_TEST_SUITE_P(
    Runaways, AbortTest,
    ::testing::Values(
        AbortCase{"while_true", "while (true) {}", "Script aborted: step budget exceeded"},
        // Error recovery conjures the missing condition and body of these.
        AbortCase{"unfinished_while", "while (", "Script aborted: step budget exceeded"},
        AbortCase{"for_ever", "for (;;) { int x = 1; }", "Script aborted: step budget exceeded"},
        AbortCase{"do_forever", "do { } while (1 == 1);", "Script aborted: step budget exceeded"},
        AbortCase{"foreach_inside_while",
                  "List<int> l = new List<int> { 1, 2 }; while (true) { foreach (int i in l) {} }",
                  "Script aborted: step budget exceeded"},
        // Inside a function the abort is not wrapped by every call on the way out.
        AbortCase{"loop_in_a_function", "int F() { while (true) {} return 1; } F();",
                  "Script aborted: step budget exceeded"},
        AbortCase{"plain_recursion", "int R(int n) { return R(n + 1); } R(0);",
                  "Script call depth exceeded"},
        // Every level nests 30 parentheses: the stack fills before the call count does.
        AbortCase{"recursion_inside_nested_expressions",
                  "int R(int n) { return " + Repeat("(1 + ", 30) + "R(n + 1)" + Repeat(")", 30) +
                      "; } R(0);",
                  "Script call depth exceeded"},
        AbortCase{"doubling_text", "string s = \"x\"; while (true) { s = s + s; }",
                  "Text too long"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LimitTest, TheBudgetCountsLoopIterationsAndCalls) {
  RunLimits::SetStepBudget(1000);
  // 1000 iterations fit exactly; one more is refused.
  testing::RunResult fits = testing::Run("for (int i = 0; i < 1000; i++) {} $result = 1;");
  EXPECT_FALSE(fits.failed) << fits.error;
  testing::RunResult over = testing::Run("for (int i = 0; i < 1001; i++) {} $result = 1;");
  EXPECT_TRUE(over.failed);
  EXPECT_EQ(over.error, "Script aborted: step budget exceeded");
  // 600 iterations and 600 calls.
  testing::RunResult mixed =
      testing::Run("int F() { return 1; } for (int i = 0; i < 600; i++) { F(); } $result = 2;");
  EXPECT_TRUE(mixed.failed);
  // Each run has a budget of its own: the same context runs again after an abort.
  ScriptContext context;
  EXPECT_TRUE(testing::RunIn(context, "while (true) {}").failed);
  testing::RunResult again =
      testing::RunIn(context, "for (int i = 0; i < 900; i++) {} $result = 3;");
  EXPECT_FALSE(again.failed) << again.error;
  EXPECT_EQ(again.result, "3");
}

TEST_F(LimitTest, TheDefaultBudgetEndsAnEndlessLoop) {
  testing::RunResult r = testing::Run("$n = 0; while (true) { $n = $n + 1; }");
  ASSERT_TRUE(r.failed);
  EXPECT_EQ(r.error, "Script aborted: step budget exceeded");
  ScriptContext context;
  testing::RunIn(context, "$n = 0; while (true) { $n = $n + 1; }");
  EXPECT_EQ(context.GetVariable("$n").ToString(), std::to_string(RunLimits::kDefaultStepBudget));
}

TEST_F(LimitTest, TheTimeLimitEndsARunThatTheBudgetWouldLetGoOn) {
  RunLimits::SetStepBudget(int64_t{1} << 50);
  RunLimits::SetTimeLimit(0.05);
  testing::RunResult r = testing::Run("while (true) {}");
  ASSERT_TRUE(r.failed);
  EXPECT_EQ(r.error.rfind("Script aborted: time limit of 0.05 s exceeded", 0), 0u) << r.error;
}

TEST_F(LimitTest, AnAbortIsLoggedOnceNotByEveryFrame) {
  testing::RunResult r = testing::Run("int R(int n) {\n return R(n + 1);\n}\nR(0);");
  ASSERT_TRUE(r.failed);
  ASSERT_EQ(r.log.size(), 1u) << ::testing::PrintToString(r.log);
  EXPECT_EQ(r.log[0].rfind("Script error at line 2 Evaluating ", 0), 0u) << r.log[0];
}

TEST_F(LimitTest, ListsStopAtTheCollectionCap) {
  RunLimits::SetStepBudget(int64_t{1} << 40);
  testing::RunResult r = testing::Run("List<int> l = new List<int>(); while (true) { l.Add(1); }");
  ASSERT_TRUE(r.failed);
  EXPECT_EQ(r.innermost.rfind("Collection too large: 4194305 elements", 0), 0u) << r.innermost;
  testing::RunResult array = testing::Run("int[] a = new int[5000000];");
  EXPECT_TRUE(array.failed);
}

// A script evaluated on a thread with a small stack still ends in the error: the guard reads
// the thread's own stack bounds, and a stack smaller than the usual reserve keeps half of it.
TEST_F(LimitTest, DeepRecursionOnASmallStackIsAnErrorNotACrash) {
  const std::string programs[] = {
      "int R(int n) { return " + Repeat("(1 + ", 30) + "R(n + 1)" + Repeat(")", 30) + "; } R(0);",
      "int R(int n) { $n = n; return R(n + 1); } R(0);"};
  for (size_t stack : {size_t{256} << 10, size_t{512} << 10, size_t{1} << 20}) {
    for (const std::string& program : programs) {
      std::string error;
      std::function<void()> job = [&] { error = testing::Run(program).error; };
      testing::RunWithStack(stack, job);
      EXPECT_EQ(error.rfind("Script call depth exceeded", 0), 0u)
          << (stack >> 10) << " KiB: " << program << "\n"
          << error;
    }
  }
}

// Chains that lean one node per link are refused while building, naming their line; shorter
// ones still run.
TEST_F(LimitTest, LongChainsAreRefusedWithTheirLine) {
  const std::vector<std::string> chains = {
      "object y = 1;\n$x = " + Repeat("y + ", 30000) + "1;",
      "object a = null;\n$x = a" + Repeat(".b", 30000) + ";",
      "object a = null;\n$x = a" + Repeat("[0]", 30000) + ";",
      "object f = null;\n$x = f" + Repeat("()", 30000) + ";",
  };
  for (const std::string& source : chains) {
    try {
      Script script(source);
      ADD_FAILURE() << "compiled: " << source.substr(0, 40);
    } catch (const ScriptError& e) {
      EXPECT_EQ(std::string(e.what()), "Failed Building Script AST");
      EXPECT_EQ(e.InnerMessage().rfind("Expression too deep at line 2: more than ", 0), 0u)
          << e.InnerMessage();
    }
  }
  testing::RunResult sum = testing::Run("$result = " + Repeat("1 + ", 1500) + "1;");
  ASSERT_FALSE(sum.failed) << sum.error;
  EXPECT_EQ(sum.result, "1501");
}

// Text built a piece at a time, the shape the fuzzer found stalling a run for seconds: each
// of these appends 200,000 pieces well inside the default budget and keeps its meaning.
TEST_F(LimitTest, TextBuiltPieceByPieceFinishesWithEveryPiece) {
  const ResultCase cases[] = {
      {"compound",
       "string s = \"\"; for (int i = 0; i < 200000; i++) { s += \"x\"; }\n"
       "$result = s.Length;",
       "200000"},
      {"sum",
       "string s = \"\"; for (int i = 0; i < 200000; i++) { s = s + \"ab\"; }\n"
       "$result = s.Length + s.Substring(399996);",
       "400000abab"},
      {"global with numbers",
       "$s = \"\"; for (int i = 0; i < 200000; i++) { $s += i % 10; }\n"
       "$result = $s.Length + \" \" + $s.Substring(0, 12);",
       "200000 012345678901"},
      {"inside a function",
       "string Build(int n) { string s = \"\"; for (int i = 0; i < n; i++) { s = s + \"y\"; }\n"
       "return s; } $result = Build(200000).Length;",
       "200000"},
  };
  for (const ResultCase& c : cases) {
    testing::RunResult r = testing::Run(c.script);
    EXPECT_FALSE(r.failed) << c.name << ": " << r.error;
    EXPECT_EQ(r.result, c.result) << c.name;
  }
}

// The text grows in the variable's own buffer: the variable keeps one text object through
// every append, instead of receiving a fresh copy of the whole text each time.
TEST_F(LimitTest, AppendingKeepsTheVariablesTextObject) {
  const char* appends[] = {"s += \"x\";", "s = s + \"x\";", "$g += 'x';", "$g = $g + 1;"};
  for (const char* append : appends) {
    ScriptContext context;
    std::string name = append[0] == '$' ? "$g" : "s";
    testing::RunIn(context, "string s = \"\"; $g = \"\"; " + std::string(append));
    // A weak reference leaves the text unshared, and unlike an address it cannot be fooled by
    // the allocator handing a freed block out again.
    std::weak_ptr<void> before = context.GetVariable(name).Ref();
    testing::RunResult r =
        testing::RunIn(context, "for (int i = 0; i < 1000; i++) { " + std::string(append) + " }");
    ASSERT_FALSE(r.failed) << r.error;
    EXPECT_FALSE(before.expired()) << append;
    EXPECT_EQ(context.GetVariable(name).Ref(), before.lock()) << append;
    EXPECT_EQ(context.GetVariable(name).AsString().size(), 1001u) << append;
  }
}

// Appending in place never shows through another value: copies, literals and the text read
// before a piece that reassigns the variable keep what they held.
INSTANTIATE_TEST_SUITE_P(
    TextAppends, FaultResultTest,
    ::testing::Values(
        ResultCase{"copy keeps its text",
                   "string s = \"ab\"; string t = s; s += \"c\"; object o = s; s = s + \"d\";\n"
                   "$result = s + \"|\" + t + \"|\" + o;",
                   "abcd|ab|abc"},
        ResultCase{"literal keeps its text",
                   "$result = \"\"; for (int i = 0; i < 3; i++) { string s = \"a\"; s += \"b\"; "
                   "s = s + \"c\"; $result = $result + s; }",
                   "abcabcabc"},
        ResultCase{"text added to itself",
                   "string s = \"a\" + \"b\"; s = s + s; s += s; $result = s;", "abababab"},
        ResultCase{"piece that reassigns the variable",
                   "string s = \"a\" + \"\"; string G() { s = \"z\" + \"\"; return \"b\"; }\n"
                   "s = s + G(); string first = s; s += G(); $result = first + \"|\" + s;",
                   "ab|zb"},
        ResultCase{"pieces of every kind",
                   "string s = \"n\" + \"\"; s += 1; s += 2.5; s += true; s = s + 'c';\n"
                   "object o = \"o\" + \"\"; o += 1; $result = s + \"|\" + o;",
                   "n12.5Truec|o1"}),
    CaseName);

// A failing append leaves the variable as it was: a null piece, and a text kept in a number
// variable (a foreach variable takes its elements unconverted) that the sum cannot go back to.
TEST_F(LimitTest, AFailedAppendChangesNothing) {
  const char* scripts[] = {
      "string s = \"a\" + \"\"; $result = s; s += null;",
      "string s = \"a\" + \"\"; $result = s; s = s + null;",
      "List<string> l = new List<string> { \"a\" }; $result = \"a\";\n"
      "foreach (int i in l) { i += \"b\"; $result = i; }",
  };
  for (const char* script : scripts) {
    testing::RunResult r = testing::Run(script);
    EXPECT_TRUE(r.failed) << script;
    EXPECT_EQ(r.result, "a") << script;
  }
}

// Each test block starts without a result.
TEST(RunTestsTest, ABlockThatSetsNoResultFails) {
  engine::LogCapture capture;
  ScriptContext context;
  ScriptTestSummary summary =
      context.RunTests("$result = \"2\";\nEXPECT \"2\"\nint x = 2;\nEXPECT \"2\"\n", true);
  EXPECT_EQ(summary.passed, 1);
  EXPECT_EQ(summary.failed, 1);
  EXPECT_EQ(capture.Texts().back(), "Test Failed 2\n Incorrect Output : null");
}

// A scope with many names finds them through an index: declaring again replaces in place,
// and every name still reads its own value.
TEST(ScopeIndexTest, ManyNamesInOneScopeKeepTheirValues) {
  std::string script;
  // Enough names that the index grows several times.
  for (int i = 0; i < 300; ++i)
    script += "int g" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
  script +=
      "int g5 = 500; g39 += 1; $result = g0 + \",\" + g5 + \",\" + g17 + \",\" + g39 + "
      "\",\" + g299;\n";
  script +=
      "int F() { int a = 1; int b = 2; return a + b + g20; }\n$result = $result + \",\" + F();";
  testing::RunResult r = testing::Run(script);
  ASSERT_FALSE(r.failed) << r.error;
  EXPECT_EQ(r.result, "0,500,17,40,299,23");
}

// A host asking an indexed scope for a name no script ever used gets nothing, not the first
// variable.
TEST(ScopeIndexTest, ANameNeverSeenFindsNoVariable) {
  ScriptContext context;
  std::string script = "int first = 7;\n";
  for (int i = 0; i < 20; ++i)
    script += "int n" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
  Script(script).Run(&context);
  EXPECT_EQ(context.GetVariable("first").ToString(), "7");
  EXPECT_TRUE(context.GetVariable("aNameNoScriptHasUsed").IsNull());
}

}  // namespace
}  // namespace qob
