// Compilation and script contexts: persistence of top-level declarations, usings, compile
// options, the cleanup of per-run references, and the test-file runner with its exact lines.
#include <gtest/gtest.h>

#include "script/runtime/execution_context.h"
#include "script_test_support.h"

namespace qob {
namespace {

using testing::RunIn;

// Text of nothing but white space is no error: it leaves no root node and no source, and running
// it must not log anything.
TEST(ScriptContextTest, BlankScriptCompilesToNothingAndRunsQuietly) {
  engine::LogCapture capture;
  Script script("  \n\t ");
  EXPECT_EQ(script.rootNode(), nullptr);
  EXPECT_FALSE(script.hasSource());
  ScriptContext context;
  script.Run(&context);
  EXPECT_TRUE(capture.Texts().empty());
}

TEST(ScriptContextTest, TopLevelDeclarationsPersistAndRedeclarationReplaces) {
  ScriptContext context;
  RunIn(context, "int kept = 4; int Twice(int a) { return a * 2; }");
  // kept is 4 from the run before, so Twice gives 8. The third run then replaces the int with a
  // string, and the type changes along with the value.
  auto second = RunIn(context, "$result = Twice(kept);");
  ASSERT_FALSE(second.failed) << second.error;
  EXPECT_EQ(second.result, "8");
  auto third = RunIn(context, "string kept = \"text\"; $result = kept;");
  EXPECT_EQ(third.result, "text");
  EXPECT_EQ(third.resultType, "System.String");
}

TEST(ScriptContextTest, ContextsDoNotShareVariables) {
  ScriptContext a, b;
  RunIn(a, "int only = 1;");
  // A name declared in one context is unknown in the other, and using it fails the run.
  auto other = RunIn(b, "$result = only;");
  EXPECT_TRUE(other.failed);
  EXPECT_EQ(other.error, "Invalid identifier only");
}

TEST(ScriptContextTest, GlobalsAssignedInAFunctionLandInTheRootContext) {
  ScriptContext context;
  // The assignment happens inside F, yet $count can be read after the call has ended. Asking for a
  // name that was never set gives null and does not throw.
  RunIn(context, "void F() { $count = 1; } F();");
  EXPECT_EQ(context.GetVariable("$count").ToString(), "1");
  EXPECT_TRUE(context.GetVariable("nothing").IsNull());
}

TEST(ScriptContextTest, ATopLevelReturnEndsTheRunAndTheNextRunStartsClean) {
  ScriptContext context;
  // The return keeps the second assignment from running. If that state stayed in the context, the
  // next run would stop early and not reach 3 + 1.
  auto first = RunIn(context, "$result = 1; return; $result = 2;");
  EXPECT_EQ(first.result, "1");
  auto second = RunIn(context, "$result = 3; $result = $result + 1;");
  EXPECT_EQ(second.result, "4");
}

TEST(ScriptContextTest, UsingTableMapsShortNamesUntilReset) {
  // The using table is static and so shared by all contexts in the process. Resetting it before
  // and after keeps this test and its neighbours from seeing each other's entries.
  ScriptContext::ResetUsings();
  EXPECT_EQ(ScriptContext::ResolveUsing("List"), "System.Collections.Generic.List");
  EXPECT_EQ(ScriptContext::ResolveUsing("ScriptHook"), "QobScript.ScriptHook");
  EXPECT_EQ(ScriptContext::ResolveUsing("Vector3"), "Engine.Vector3");
  EXPECT_EQ(ScriptContext::ResolveUsing("Unknown"), "Unknown");
  // The short name is the part after the last dot, so "A.B.C" is found under C until "X.Y.C" takes
  // its place. A name without a dot stands for itself.
  ScriptContext::AddUsing("A.B.C");
  ScriptContext::AddUsing("Plain");
  EXPECT_EQ(ScriptContext::ResolveUsing("C"), "A.B.C");
  EXPECT_EQ(ScriptContext::ResolveUsing("Plain"), "Plain");
  ScriptContext::AddUsing("X.Y.C");
  EXPECT_EQ(ScriptContext::ResolveUsing("C"), "X.Y.C");
  ScriptContext::ResetUsings();
  EXPECT_EQ(ScriptContext::ResolveUsing("C"), "C");
  // Adding or removing a default using means changing this count.
  EXPECT_EQ(ScriptContext::DefaultUsings().size(), 14u);
}

TEST(ScriptContextTest, UsingInACompiledButNeverRunScriptServesLaterScripts) {
  ScriptContext::ResetUsings();
  // This script is compiled and never run, so the using must take effect at compile time for the
  // other script to find TestObject.
  Script declares("using Test.TestObject;");
  ScriptContext context;
  auto later = RunIn(context, "$result = new TestObject().foo(1, 1);");
  ASSERT_FALSE(later.failed) << later.error;
  EXPECT_EQ(later.result, "2");
  ScriptContext::ResetUsings();
}

TEST(ScriptContextTest, LastMinuteDefersCompileFailuresToTheFirstRun) {
  // The constructor must not throw here although the type is unknown. The first Run builds the
  // script and throws a general message, with the cause in the inner error.
  Script script("Unknown x;", CompileOptions::LastMinute);
  EXPECT_TRUE(script.hasSource());
  ScriptContext context;
  try {
    script.Run(&context);
    FAIL() << "the build should have failed";
  } catch (const ScriptError& e) {
    EXPECT_STREQ(e.what(), "Failed Building Script AST");
    EXPECT_EQ(e.InnerMessage(), "Failed parsing Namespace or Type Unknown");
  }
  // The source stays, so running again compiles and fails again.
  EXPECT_TRUE(script.hasSource());
  EXPECT_THROW(script.Run(&context), ScriptError);
}

TEST(ScriptContextTest, ASourceTheParserRefusesFailsParsing) {
  try {
    // Without LastMinute the constructor itself parses and throws, so the object has to be created
    // inside the try. 5000 nested parentheses must end in a ScriptError, not in a crash.
    Script script(std::string(5000, '(') + "1" + std::string(5000, ')') + ";");
    FAIL() << "the parse should have been refused";
  } catch (const ScriptError& e) {
    EXPECT_STREQ(e.what(), "Failed Parsing script");
    EXPECT_NE(e.Inner(), nullptr);
  }
}

TEST(ScriptContextTest, SyntaxErrorsWarnAndTheRestStillRuns) {
  engine::LogCapture capture;
  ScriptContext context;
  Script script("$result = 1;\n$result = ) 2;\n$result = 3;");
  script.Run(&context);
  bool warned = false;
  // Only the start of the warning is compared, up to its line number, and it may be any of the
  // logged lines. The final value 3 shows that the line after the error still ran.
  for (const std::string& line : capture.Texts())
    warned |= line.rfind("Script Syntex error line 2 ", 0) == 0;
  EXPECT_TRUE(warned);
  EXPECT_EQ(context.GetVariable("$result").ToString(), "3");
}

TEST(ScriptContextTest, ExpressionAndAssignmentStartRules) {
  ScriptContext context;
  // Neither source ends with a semicolon. The option selects the rule that parsing starts from,
  // and the expression rule takes an assignment as well.
  Script assignment("$result = 40 + 2", CompileOptions::Assignment);
  assignment.Run(&context);
  EXPECT_EQ(context.GetVariable("$result").ToString(), "42");
  Script expression("$result = 5", CompileOptions::Expression);
  expression.Run(&context);
  EXPECT_EQ(context.GetVariable("$result").ToString(), "5");
}

TEST(ScriptContextTest, DebugCompileLogsTheParseTreeDump) {
  engine::LogCapture capture;
  Script script("x = 1;", CompileOptions::DebugCompile);
  ASSERT_FALSE(capture.Texts().empty());
  // Single-child chains leave no line; tokens sit indented below a rule with several children.
  EXPECT_EQ(capture.Texts().back(),
            "simple_embedded_statement\n    assignment\n        x\n        =\n        1\n    ;\n");
}

TEST(ScriptContextTest, StructureReadThroughAnIndexerIsForgottenAfterTheRun) {
  ScriptContext context;
  // The sum is 3 from the list element and 2 from s. If s shared the element it would be 6, and if
  // the write to l[0].b were lost it would be 4.
  auto r = RunIn(context,
                 "using Test.TestStruct; using Test.TestEnum; List<TestStruct> l = "
                 "new List<TestStruct>(); l.Add(new TestStruct(1, 2, TestEnum.A)); "
                 "TestStruct s = l[0]; l[0].b = 3; $result = l[0].b + s.b;");
  ASSERT_FALSE(r.failed) << r.error;
  EXPECT_EQ(r.result, "5");
}

// --- The test-file runner.

struct TestFileCase {
  // The text of the test file itself, not a path.
  const char* file;
  int passed;
  int failed;
  std::vector<std::string> log;
};

// GoogleTest finds this by the namespace of its argument, so it must stay next to the struct. A
// failing case is then shown by its text.
void PrintTo(const TestFileCase& c, std::ostream* os) {
  *os << c.file;
}

class RunTestsTest : public ::testing::TestWithParam<TestFileCase> {};

TEST_P(RunTestsTest, ReportsEachTest) {
  const TestFileCase& c = GetParam();
  ScriptContext context;
  engine::LogCapture capture;
  ScriptTestSummary summary = context.RunTests(c.file);
  EXPECT_EQ(summary.passed, c.passed);
  EXPECT_EQ(summary.failed, c.failed);
  // The whole log is compared in order, so one extra line fails the case.
  EXPECT_EQ(capture.Texts(), c.log);
}

// A bare 2.5 is reported as null, while "" + 2.5 makes it text, with a decimal comma. Words after
// the closing quote are ignored, but spaces inside the quotes count. The "kept" case passes twice
// because the result carries over by default, and statements after the last EXPECT do not run.
INSTANTIATE_TEST_SUITE_P(
    Files, RunTestsTest,
    ::testing::Values(
        TestFileCase{"$result = \"a\" + 1;\nEXPECT \"a1\"\n", 1, 0, {"Test OK"}},
        TestFileCase{"$result = 2.5;\nEXPECT \" 2,5 \"\n",
                     0,
                     1,
                     {"Test Failed  2,5 \n Incorrect Output : null"}},
        TestFileCase{"$result = \"\" + 2.5;\n  EXPECT \"2,5\" trailing words\n", 1, 0, {"Test OK"}},
        TestFileCase{
            "$result = \"x\";\nEXPECT \"y\"\n", 0, 1, {"Test Failed y\n Incorrect Output : x"}},
        TestFileCase{"$result = \"kept\";\nEXPECT \"kept\"\nint unrelated = 1;\nEXPECT \"kept\"\n",
                     2,
                     0,
                     {"Test OK", "Test OK"}},
        TestFileCase{"\r\n$result = \"crlf\";\r\n\r\nEXPECT \"crlf\"\r\n$result = \"never run\";\n",
                     1,
                     0,
                     {"Test OK"}}));

TEST(RunTestsTest, AFailingScriptIsAFailedTestAndTheRunGoesOn) {
  ScriptContext context;
  engine::LogCapture capture;
  ScriptTestSummary summary =
      context.RunTests("$result = missing;\nEXPECT \"x\"\n$result = \"ok\";\nEXPECT \"ok\"\n");
  EXPECT_EQ(summary.passed, 1);
  EXPECT_EQ(summary.failed, 1);
  std::vector<std::string> lines = capture.Texts();
  // Stops the test here if lines are missing, since the checks below index up to 3.
  ASSERT_EQ(lines.size(), 4u);
  // Errors are logged from the inside out: first the identifier that failed, then the assignment
  // around it. The failed test's own line follows with the expected text and the error, and the
  // next block still runs.
  EXPECT_EQ(lines[0], "Script error at line 1 Evaluating IdentifierNode : Identifier: missing");
  EXPECT_EQ(lines[1], "Script error at line 1 Evaluating AssignmentNode : Operator: =");
  EXPECT_EQ(lines[2].rfind("Test Failed x\nInvalid identifier missing\n", 0), 0u) << lines[2];
  EXPECT_EQ(lines[3], "Test OK");
}

TEST(RunTestsTest, ExpectWithoutQuotesStopsTheRun) {
  ScriptContext context;
  // A malformed EXPECT is not counted as a failed test: the error leaves RunTests, and there is no
  // summary.
  EXPECT_THROW(context.RunTests("$result = \"a\";\nEXPECT a\n"), ScriptError);
}

}  // namespace
}  // namespace qob
