// Evaluation of scripts end to end: text in, the value of $result (and its type) out, plus the
// exact error and log lines of the failures.
#include <gtest/gtest.h>

#include <random>

#include "script_test_support.h"

namespace qob {
namespace {

using qob::testing::RunIn;
// Runs script text and compares the outcome with expected text. Two parameterized fixtures work
// through tables: ResultTest wants a run that succeeds with a given $result, ErrorTest one that
// fails with a given message and log; both go through RunScript, which hands back the outcome of
// good and failed runs alike. The single EvalTest cases build their own ScriptContext, and three
// of them run several scripts in it to see what one run leaves for the next. The malformed-input
// tests compare no values: RunMalformed looks only at the kind of exception that comes out.
qob::testing::RunResult RunScript(const std::string& s) {
  return qob::testing::Run(s);
}

// Holds bare pointers, because the tables are built from string literals, which live as long as
// the program. The cases are stored when the tests are registered and read much later, so a
// pointer into a temporary std::string would dangle by then.
struct ResultCase {
  // A script shows its order of evaluation by collecting text. In the $log case, l[Idx("i")] +=
  // V() appends v for the right side, then i for the read and i for the write; l[Idx("p")]++
  // appends p twice. The element goes from 1 to 3 to 4, so the expected text is "viipp4".
  const char* script;
  // The value is compared as text: null reads "null" and booleans read "True" and "False".
  // Conversions to int send halves to the even neighbour, so (int)2.5 gives 2 and (int)3.5 gives
  // 4. Twice(2.5) converts its argument before the body runs and gives 4, not 5, while Twice(2.6)
  // gives 6.
  const char* result;
  // Equal texts can hide different types: 7 / 2 on plain literals gives "3" as System.Int64, while
  // the int variable that goes 1, 3, 2, 12, 3 through compound assignments gives "3" as
  // System.Int32. A null value has the type text "null", which is checked like any other; it is
  // not the same as leaving this pointer null.
  const char* type;  // nullptr: do not check
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of ResultCase. Without it a failing case would be shown as the raw bytes of the struct instead
// of its script.
void PrintTo(const ResultCase& c, std::ostream* os) {
  *os << c.script;
}

// The leading :: is needed. Inside qob, a plain testing:: finds the project's own qob::testing
// first, which holds Run and RunIn but not the GoogleTest classes. The fixture has no members; it
// only ties the parameter type to the tests, and every table that names it runs the body below
// once per row.
class ResultTest : public ::testing::TestWithParam<ResultCase> {};

// The table's prefix and the row's index become part of the test name, as in
// Operators/ResultTest.GivesResult/0, counted from zero. Putting a row in the middle of a table
// therefore shifts the names of the rows after it, which matters when one case is picked with a
// filter.
TEST_P(ResultTest, GivesResult) {
  const ResultCase& c = GetParam();
  // One call is the whole run, so a case that needs the same node read twice brings its own loop
  // or recursion. With x = 1 outside and int x = 10 declared at the end of the loop body, s = s +
  // x adds 1 on the first pass and 10 on the next two, which gives 21. With $g unset at first, the
  // passes add 100, then 0, then 1, which gives 101.
  auto r = RunScript(c.script);
  // Stops the case here, because a failed run can still carry a $result from an earlier statement,
  // and comparing it could pass by chance or hide the real cause. The script's error goes into the
  // message.
  ASSERT_FALSE(r.failed) << r.error;
  // An expectation rather than an assertion, so that a wrong value does not keep the type from
  // being checked and reported in the same run.
  EXPECT_EQ(r.result, c.result);
  // The pointer has to be tested before it is compared: reading a null pointer as a C string is
  // undefined behaviour. Rows pass nullptr where the value alone settles the case.
  if (c.type) {
    EXPECT_EQ(r.resultType, c.type);
  }
}

// Arithmetic, comparison and the truth of values.
INSTANTIATE_TEST_SUITE_P(
    Operators, ResultTest,
    ::testing::Values(ResultCase{"$result = 1 + 2 * 3;", "7", "System.Int64"},
                      ResultCase{"$result = 1 + 2 + 3 - 10;", "-4", "System.Int64"},
                      ResultCase{"$result = 7 / 2;", "3", "System.Int64"},
                      ResultCase{"$result = 7 / 2.0;", "3.5", "System.Double"},
                      ResultCase{"$result = 7 / 0;", "0", "System.Int64"},
                      ResultCase{"$result = 7 % 0;", "7", "System.Int64"},
                      ResultCase{"$result = -7 % 3;", "-1", "System.Int64"},
                      ResultCase{"int x = 3; $result = -x;", "-3", "System.Int64"},
                      ResultCase{"$result = ~0;", "-1", "System.Int64"},
                      ResultCase{"$result = !true;", "False", "System.Boolean"},
                      ResultCase{"$result = \"a\" + 1;", "a1", "System.String"},
                      ResultCase{"$result = 1 + \"a\";", "1a", "System.String"},
                      ResultCase{"$result = \"1\" == 1;", "True", "System.Boolean"},
                      ResultCase{"$result = 1 < 2 && 2 < 3;", "True", "System.Boolean"},
                      ResultCase{"$result = 1 > 2 || \" TRUE \";", "True", "System.Boolean"},
                      ResultCase{"$result = 1 == 1 ? \"yes\" : \"no\";", "yes", nullptr},
                      ResultCase{"$result = null ?? \"fallback\";", "fallback", nullptr},
                      ResultCase{"$result = \"set\" ?? \"fallback\";", "set", nullptr},
                      ResultCase{"$result = (int)2.5;", "2", "System.Int32"},
                      ResultCase{"$result = (int)3.5;", "4", "System.Int32"},
                      ResultCase{"$result = 5 is int;", "True", nullptr},
                      ResultCase{"$result = \"abc\" is int;", "False", nullptr},
                      ResultCase{"$result = null is string;", "True", nullptr},
                      ResultCase{"$result = 5 as string;", "null", "null"},
                      ResultCase{"$result = \"abc\" as string;", "abc", "System.String"}));

// Variables, scopes, assignment order and increments.
INSTANTIATE_TEST_SUITE_P(
    Variables, ResultTest,
    ::testing::Values(ResultCase{"int x = 5; { int y = 1; } y = 2; $result = x + y;", "7", nullptr},
                      ResultCase{"int x; int y; x = y = 3; $result = x * 10 + y;", "33", nullptr},
                      ResultCase{"int x = 1; x += 2; x -= 1; x *= 6; x /= 4; $result = x;", "3",
                                 "System.Int32"},
                      ResultCase{"int x = 6; x &= 3; x |= 8; $result = x;", "10", "System.Int32"},
                      ResultCase{"int i = 1; int j = i++; $result = j * 10 + i;", "12", nullptr},
                      ResultCase{"int i = 1; int j = ++i; $result = j * 10 + i;", "22", nullptr},
                      ResultCase{"int i = 1; i--; --i; $result = i;", "-1", "System.Int32"},
                      ResultCase{"int x = 1; int x = 2; $result = x;", "2", nullptr},
                      ResultCase{"int x = 1; { int x = x + 1; $result = x; }", "2", nullptr},
                      ResultCase{"string s; $result = s;", "null", "null"},
                      ResultCase{"bool b; $result = b;", "False", "System.Boolean"},
                      ResultCase{"$result = $missing;", "null", "null"},
                      // The right side first, then the target: read once and written once, so its
                      // index expression runs twice.
                      ResultCase{"List<int> l = new List<int> { 1 }; $log = \"\"; "
                                 "int Idx(string s) { $log = $log + s; return 0; } "
                                 "int V() { $log = $log + \"v\"; return 2; } "
                                 "l[Idx(\"i\")] += V(); l[Idx(\"p\")]++; $result = $log + l[0];",
                                 "viipp4", nullptr},
                      ResultCase{"$calls = 0; bool F() { $calls = $calls + 1; return true; } "
                                 "bool a = false && F(); bool b = true || F(); $result = $calls;",
                                 "0", nullptr}));

// Loops, switch and flow control.
INSTANTIATE_TEST_SUITE_P(
    Flow, ResultTest,
    ::testing::Values(
        ResultCase{"string s = \"\"; for (int i = 0; i < 3; i++) { if (i == 1) continue; s += i; } "
                   "$result = s;",
                   "02", nullptr},
        ResultCase{"int i = 0; for (;;) { i++; if (i == 5) break; } $result = i;", "5", nullptr},
        ResultCase{"int i = 0; while (i < 10) { i++; if (i > 3) break; } $result = i;", "4",
                   nullptr},
        // A branch that only returns leaves every loop and ends the call with its value.
        ResultCase{"int F(int k) { for (int i = 0; i < 5; i++) { while (true) { if (i == k) return "
                   "i; else break; } } return -1; } $result = F(2) + \",\" + F(7);",
                   "2,-1", nullptr},
        ResultCase{"int i = 0; do { i++; } while (i < 3); $result = i;", "3", nullptr},
        ResultCase{"int i = 10; do { i++; } while (false); $result = i;", "11", nullptr},
        ResultCase{"int n = 0; for (int i = 0; i < 3; i++) { for (int j = 0; j < 3; j++) { "
                   "if (j == 1) break; n++; } } $result = n;",
                   "3", nullptr},
        ResultCase{"string s = \"\"; switch (2) { case 1: s += \"a\"; case 2: s += \"b\"; "
                   "case 3: s += \"c\"; } $result = s;",
                   "bc", nullptr},
        ResultCase{"string s = \"\"; switch (2) { case 1: s += \"a\"; break; case 2: s += \"b\"; "
                   "break; case 3: s += \"c\"; } $result = s;",
                   "b", nullptr},
        ResultCase{"string s = \"\"; switch (5) { default: s += \"d\"; case 1: s += \"a\"; break; "
                   "case 2: s += \"b\"; } $result = s;",
                   "da", nullptr},
        ResultCase{"string s = \"\"; switch (\"x\") { case \"y\": s = \"y\"; break; } $result = s;",
                   "", nullptr},
        ResultCase{"string s = \"\"; switch (2) { case 1: case 2: s += \"12\"; break; "
                   "case 3: s += \"3\"; break; } $result = s;",
                   "12", nullptr},
        ResultCase{
            "string s = \"\"; for (int i = 0; i < 2; i++) { switch (i) { case 0: continue; } "
            "s += i; } $result = s;",
            "01", nullptr},
        ResultCase{"int F() { for (int i = 0; i < 10; i++) { if (i == 4) return i; } return -1; } "
                   "$result = F();",
                   "4", nullptr},
        ResultCase{"int n = 0; if (n == 0) { } else { n = 9; } $result = n;", "0", nullptr}));

// Functions and lambdas.
INSTANTIATE_TEST_SUITE_P(
    Functions, ResultTest,
    ::testing::Values(
        ResultCase{"int Twice(int a) { return a * 2; } $result = Twice(2.6);", "6", "System.Int32"},
        ResultCase{"int Twice(int a) { return a * 2; } $result = Twice(2.5);", "4", "System.Int32"},
        ResultCase{"function f = (int a) => a + 1; $result = f(1);", "null", "null"},
        ResultCase{"function g = (int a) => { return a + 1; }; $result = g(1);", "2", nullptr},
        ResultCase{"int F(int a, int b = 10) { return a + b; } $result = F(1);", "11", nullptr},
        ResultCase{"int F(int a, int b = 10) { return a + b; } $result = F(1, 2, 3);", "3",
                   nullptr},
        ResultCase{"int F(int a, int b = a * 3) { return a + b; } $result = F(2);", "8", nullptr},
        ResultCase{"int Fib(int n) { if (n < 2) return n; return Fib(n - 1) + Fib(n - 2); } "
                   "$result = Fib(15);",
                   "610", nullptr},
        ResultCase{"int top = 7; int F() { return top; } $result = F();", "7", nullptr},
        ResultCase{"void F() { $inside = 3; } F(); $result = $inside;", "3", nullptr},
        ResultCase{"int F() { int k = 1; break; return 5; } $result = F();", "null", "null"},
        ResultCase{"function f = (int a) => { return a + 1; }; function g = f; $result = g(4);",
                   "5", nullptr},
        // Parameters that are not simply added to the call's own scope.
        ResultCase{"int F(int a, int a) { return a; } $result = F(1, 2);", "2", nullptr},
        ResultCase{"void G(int $p) { } G(5); $result = $p;", "5", nullptr},
        ResultCase{"int F(int a0, int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8, "
                   "int a9, int b0, int b1, int b2, int b3, int b4, int b5, int b6, int b7) "
                   "{ return a0 + b7 * 10; } $result = F(1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
                   "0, 0, 0, 4);",
                   "41", nullptr}));

// Host objects: fields, methods, statics, generics, structures and collections.
INSTANTIATE_TEST_SUITE_P(
    Host, ResultTest,
    ::testing::Values(
        ResultCase{"using Test.TestObject; TestObject o = new TestObject(); o.a = 3; o.b = 4; "
                   "$result = o.a + o.b;",
                   "7", nullptr},
        ResultCase{"using Test.TestObject; TestObject o = new TestObject(); $result = o.foo(2, 3);",
                   "5", "System.Int32"},
        ResultCase{"using Test.TestObject; $result = new TestObject().BaseMethod();",
                   "TestObjectBase.BaseMethod", nullptr},
        ResultCase{"using Test.TestObject; $result = new TestObject().VirtualMethod();",
                   "TestObject.VirtualMethod", nullptr},
        ResultCase{"using Test.TestObject; $result = new TestObject().GenericMethod<int>();",
                   "System.Int32", nullptr},
        ResultCase{"using Test.TestObject; $result = TestObject.StaticMethod();",
                   "TestObjectBase.StaticMethod", nullptr},
        ResultCase{"using Test.TestObject; $result = TestObject.StaticBaseMethod();",
                   "TestObjectBase.StaticBaseMethod", nullptr},
        ResultCase{"using Test.TestObject; TestObject.StaticField = \"f\"; "
                   "TestObject.StaticProperty = \"p\"; "
                   "$result = TestObject.StaticField + TestObject.StaticProperty;",
                   "fp", nullptr},
        ResultCase{
            "using Test.TestObject; TestObject o = new TestObject(); o.t = new TestObject(); "
            "o.t.a = 9; $result = o.t.a;",
            "9", nullptr},
        ResultCase{"using Test.TestObject; TestObject o = new TestObject(); object m = o.foo; "
                   "$result = m(1, 2);",
                   "3", nullptr},
        ResultCase{"using Test.TestStruct; using Test.TestEnum; "
                   "TestStruct a = new TestStruct(1, 2, TestEnum.A); TestStruct b = a; b.a = 5; "
                   "$result = a.a + \",\" + b.a;",
                   "1,5", nullptr},
        ResultCase{"using Test.TestStruct; using Test.TestEnum; "
                   "$result = new TestStruct(1, 2, TestEnum.B);",
                   "(1,2,B)", "Test.TestStruct"},
        ResultCase{"using Test.TestStruct; TestStruct[] arr = new TestStruct[2]; arr[1].a = 5; "
                   "$result = arr[1].a + arr[0].a;",
                   "5", nullptr},
        ResultCase{"using Test.TestStruct; using Test.TestEnum; List<TestStruct> l = "
                   "new List<TestStruct>(); l.Add(new TestStruct(1, 2, TestEnum.A)); l[0].a = 7; "
                   "$result = l[0].a;",
                   "7", nullptr},
        ResultCase{"using Test.TestStruct; using Test.TestEnum; "
                   "TestStruct a = new TestStruct(1, 2, TestEnum.A); "
                   "TestStruct b = new TestStruct(1, 2, TestEnum.A); $result = a == b;",
                   "True", nullptr},
        ResultCase{"using Test.TestObject; $result = new TestObject() == new TestObject();",
                   "False", nullptr},
        ResultCase{"using Test.TestEnum; $result = TestEnum.A | TestEnum.B;", "3", "System.Int64"},
        ResultCase{
            "List<int> l = new List<int> { 1, 2, 3 }; int s = 0; foreach (int v in l) s += v; "
            "$result = s;",
            "6", nullptr},
        ResultCase{"List<int> l = new List<int> { 1, 2 }; $result = l[1];", "2", "System.Int32"},
        ResultCase{"List<long> l = new List<long> { 4 }; foreach (int v in l) { $result = v; }",
                   "4", "System.Int64"},
        ResultCase{"List<int> l = new List<int> { 1, 2 }; l[1] = 5; $result = l[0] + l[1];", "6",
                   nullptr},
        ResultCase{"int[,] a = new int[2, 3]; $result = a[1, 2];", "0", "System.Int32"},
        ResultCase{
            "int[,] a = new int[,] { { 1, 2 }, { 3, 4 } }; $result = a[1, 0] * 10 + a[0, 1];", "32",
            nullptr},
        ResultCase{
            "int[] a = new int[5] { 1, 2 }; int n = 0; foreach (int v in a) n++; $result = n;", "2",
            nullptr},
        ResultCase{"int[] a = new int[] { 1, 2, 3 }; a[0] = 7.4; $result = a[0];", "7",
                   "System.Int32"},
        ResultCase{"int[][] a = new int[2][]; a[1] = new int[] { 4 }; $result = a[1][0];", "4",
                   nullptr},
        ResultCase{"int n = 0; foreach (int v in new int[] { 1, 2, 3, 4 }) { if (v == 3) break; "
                   "n += v; } $result = n;",
                   "3", nullptr},
        ResultCase{"$result = Math.Abs(-3);", "3", nullptr},
        // A group value read in another context runs on the object of this context's last
        // lookup, also when lookups alternate between objects.
        ResultCase{"List<int> l1 = new List<int>(); List<int> l2 = new List<int>(); "
                   "object add = null; if (true) { add = l1.Add; } "
                   "l1.Contains(0); l2.Contains(0); l2.Contains(1); add(5); "
                   "string first = l1.Count + \",\" + l2.Count; l1.Contains(0); add(6); "
                   "$result = first + \" \" + l1.Count + \",\" + l2.Count;",
                   "0,1 1,1", nullptr}));

// A name read again in the same scope is answered from the node without a search: each case
// changes what the name means between two reads of the same node (a declaration that
// shadows it, a global that appears, a recursion, a scope left and entered again).
INSTANTIATE_TEST_SUITE_P(
    NameReuse, ResultTest,
    ::testing::Values(
        ResultCase{"int x = 1; int s = 0; for (int i = 0; i < 3; i++) { s = s + x; int x = 10; } "
                   "$result = s;",
                   "21", nullptr},
        ResultCase{"int s = 0; for (int i = 0; i < 3; i++) { if ($g == null) s = s + 100; "
                   "else s = s + $g; $g = i; } $result = s;",
                   "101", nullptr},
        ResultCase{"int Depth(int n) { int here = n; if (n > 0) Depth(n - 1); return here; } "
                   "$result = Depth(5);",
                   "5", nullptr},
        ResultCase{"int n = 0; int F(int n) { return n * 2; } int s = 0; "
                   "for (int i = 0; i < 3; i++) { s = s + F(i) + n; n = n + 1; } $result = s;",
                   "9", nullptr},
        ResultCase{"long s = 0; for (int i = 0; i < 2; i++) { for (int j = 0; j < 3; j++) "
                   "{ s = s * 10 + j; } } $result = s;",
                   "12012", nullptr},
        ResultCase{"int s = 0; for (int k = 0; k < 3; k++) { int t = k; s = s + t; } "
                   "for (int k = 5; k < 7; k++) { s = s + k; } $result = s;",
                   "14", nullptr},
        ResultCase{"int s = 0; int i = 0; while (i < 4) { i++; if (i == 2) continue; s = s + i; "
                   "} $result = s;",
                   "8", nullptr},
        ResultCase{"double d = 0; for (double x = 0; x < 3; x++) { d = d + x / 2; } $result = d;",
                   "1.5", "System.Double"},
        ResultCase{"int x = 0; for (int i = 0; i < 3; i++) { x = i * 2.6; } $result = x;", "5",
                   "System.Int32"},
        // Counters step in place: the kind, the sign and the long wrap-around stay.
        ResultCase{"int i = 2147483646; i++; $result = i;", "2147483647", "System.Int32"},
        ResultCase{"int j = -5; j--; j--; $result = j == -7;", "True", nullptr},
        ResultCase{"long l = 9223372036854775807; l++; $result = l;", "-9223372036854775808",
                   "System.Int64"},
        ResultCase{"string s = \"\"; for (int k = -3; k < 0; k++) { s = s + k; } $result = s;",
                   "-3-2-1", nullptr},
        ResultCase{
            "using Test.TestStruct; using Test.TestEnum; "
            "TestStruct a = new TestStruct(1, 2, TestEnum.A); TestStruct b = a; "
            "for (int i = 0; i < 2; i++) { b = a; b.a = b.a + 5; } $result = a.a + \",\" + b.a;",
            "1,6", nullptr}));

// Failures: the error the run raises and the lines logged on the way out, innermost first.
struct ErrorCase {
  const char* script;
  // The message of the outermost error. When an argument fails, as in F(t - 1), the call has not
  // begun and the operator's own message arrives here. When the body of a script function fails,
  // as in G(), the call wraps it, so this field says "Script function call failed" and the cause
  // can be seen only from the first log lines.
  const char* error;
  // One entry for each node the failure passes on its way out. For "missing = 1;" these are the
  // identifier, logged as "Setting" because it was the target of a write, and then the assignment,
  // logged as "Evaluating". The text after the colon depends on the node: an operator, an
  // identifier, or a method with its argument count.
  std::vector<std::string> log;
};

// A second overload is needed because the lookup goes by the parameter type. It prints the script
// alone; the expected message and log appear in the failed comparisons anyway.
void PrintTo(const ErrorCase& c, std::ostream* os) {
  *os << c.script;
}

// Separate from ResultTest because a test body belongs to one fixture and its parameter type. The
// three tables below share it, so they all get the same strict comparison of message and log.
class ErrorTest : public ::testing::TestWithParam<ErrorCase> {};

// The loop counter case shows what a row has to spell out. The counter starts at 2147483646, steps
// to 2147483647 and still passes the condition; the next step would be 2147483648, which an Int32
// cannot hold. The failure is logged by the identifier being set, then by the ++ operator, then by
// the loop.
TEST_P(ErrorTest, RaisesAndLogs) {
  const ErrorCase& c = GetParam();
  auto r = RunScript(c.script);
  // If the script unexpectedly succeeds there is no failure to describe, so the two comparisons
  // below would only add noise.
  ASSERT_TRUE(r.failed);
  // The whole text has to match, with type names, argument lists and blanks. Rewording a message
  // in the engine means changing the rows that quote it.
  EXPECT_EQ(r.error, c.error);
  // Compares the vectors as a whole, so an extra line, a lost line and a changed order each fail
  // the case. This is what holds an evaluation shortcut to the same log as the ordinary node
  // calls.
  EXPECT_EQ(r.log, c.log);
}

// The method part of a call's log line tells how far the call got. "Unresolved Method" stands
// where no host overload was chosen, which includes calls of script functions. In the m(1, 2) case
// the line gives the full signature of foo, since the overload was already known when the call
// failed. The case that calls F above its definition shows that a function exists only once its
// definition has been executed.
INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorTest,
    ::testing::Values(
        ErrorCase{"int x = 1;\n$result = +x;",
                  "Unknown unary operator +",
                  {"Script error at line 2 Evaluating UnaryOperatorNode : Operator: +",
                   "Script error at line 2 Evaluating AssignmentNode : Operator: ="}},
        ErrorCase{"missing = 1;",
                  "Cannot set missing",
                  {"Script error at line 1 Setting IdentifierNode : Identifier: missing",
                   "Script error at line 1 Evaluating AssignmentNode : Operator: ="}},
        ErrorCase{"if (true) { int z = 1; }\nz = 2;",
                  "Cannot set z",
                  {"Script error at line 2 Setting IdentifierNode : Identifier: z",
                   "Script error at line 2 Evaluating AssignmentNode : Operator: ="}},
        ErrorCase{"int x = 4; x %= 3;",
                  "Unhandled operator %=",
                  {"Script error at line 1 Evaluating AssignmentNode : Operator: %="}},
        ErrorCase{
            "F();\nint F() { return 1; }",
            "Invalid identifier F",
            {"Script error at line 1 Evaluating IdentifierNode : Identifier: F",
             "Script error at line 1 Evaluating MethodCallNode : Unresolved Method Params(0)"}},
        ErrorCase{"$result = null + \"a\";",
                  "Unhandled null operation",
                  {"Script error at line 1 Evaluating BinaryOperatorNode : Operator: +",
                   "Script error at line 1 Evaluating AssignmentNode : Operator: ="}},
        ErrorCase{
            "object n = null; n(1);",
            "Unresolved Method on null with parametters (System.Int64)",
            {"Script error at line 1 Evaluating MethodCallNode : Unresolved Method Params(1)"}},
        ErrorCase{
            "using Test.TestObject; TestObject o = new TestObject(); o.foo(\"a\", true);",
            "Unresolved Signature Test.TestObject.foo (1 overloads) with parametters "
            "(System.String, System.Boolean)",
            {"Script error at line 1 Evaluating MethodCallNode : Unresolved Method Params(2)"}},
        ErrorCase{"using Test.TestObject; TestObject o = new TestObject(); $result = o.nothing;",
                  "Invalid Member nothing on Test.TestObject",
                  {"Script error at line 1 Evaluating MemberAccessNode : nothing",
                   "Script error at line 1 Evaluating AssignmentNode : Operator: ="}},
        ErrorCase{"using Test.TestObject; TestObject o = new TestObject(); o.BaseMethod = 1;",
                  "Cannot set member BaseMethod of Test.TestObject",
                  {"Script error at line 1 Setting MemberAccessNode : BaseMethod",
                   "Script error at line 1 Evaluating AssignmentNode : Operator: ="}},
        ErrorCase{"using Test.TestStruct; object s = new TestStruct(\"a\");",
                  "Unresolved constructor Test.TestStruct(System.String)",
                  {"Script error at line 1 Evaluating ObjectCreationNode : Test.TestStruct",
                   "Script error at line 1 Evaluating LocalVariableDefinition"}},
        ErrorCase{
            "using Test.TestObject; object o = new TestObject(); object m = o.foo;\n"
            "if (true) { m(1, 2); }",
            "Method call failed Test.TestObject.foo (1 overloads) with parametters "
            "(System.Int64, System.Int64)",
            {"Script error at line 2 Evaluating MethodCallNode : System.Int32 foo(System.Int32, "
             "System.Int32) Params(2)",
             "Script error at line 2 Evaluating ConditionalNode"}},
        ErrorCase{
            "int F(int a) { return a; }\nF(\"x\");",
            "Script function call failed System.Int32 function(System.Int32 a) with "
            "parametters (System.String)",
            {"Script error at line 2 Evaluating MethodCallNode : Unresolved Method Params(1)"}},
        ErrorCase{
            "int F(int a) { return a; } F();",
            "Script function call failed System.Int32 function(System.Int32 a) with "
            "parametters ()",
            {"Script error at line 1 Evaluating MethodCallNode : Unresolved Method Params(0)"}}));

// A loop's condition, counter and one-statement body taken without their node calls still
// fail with the lines of those nodes.
INSTANTIATE_TEST_SUITE_P(
    LoopParts, ErrorTest,
    ::testing::Values(
        ErrorCase{"int s = 0;\nfor (int i = 2147483646; i < 2147483648; i++) { s = s + 1; }",
                  "Value was either too large or too small for an Int32.",
                  {"Script error at line 2 Setting IdentifierNode : Identifier: i",
                   "Script error at line 2 Evaluating PostOperatorNode : Operator: ++",
                   "Script error at line 2 Evaluating LoopNode"}},
        ErrorCase{"int s = 0;\nwhile (s < \"x\") { s = 1; }",
                  "Unhandled string operator",
                  {"Script error at line 2 Evaluating BinaryOperatorNode : Operator: <",
                   "Script error at line 2 Evaluating LoopNode"}},
        ErrorCase{"int s = 0;\nfor (int i = 0; i < 3; i++) {\n s = s + 2147483647; }",
                  "Value was either too large or too small for an Int32.",
                  {"Script error at line 3 Setting IdentifierNode : Identifier: s",
                   "Script error at line 3 Evaluating AssignmentNode : Operator: =",
                   "Script error at line 2 Evaluating LoopNode"}}));

// The same for an operator read without its node call as an argument, a condition or a
// returned value: its failure still logs its own line first.
INSTANTIATE_TEST_SUITE_P(
    OperandParts, ErrorTest,
    ::testing::Values(
        ErrorCase{
            "int F(int a) { return a; }\nbool t = true;\nF(t - 1);",
            "Invalid - operation between System.Boolean and System.Int64",
            {"Script error at line 3 Evaluating BinaryOperatorNode : Operator: -",
             "Script error at line 3 Evaluating MethodCallNode : Unresolved Method Params(1)"}},
        ErrorCase{"bool t = true;\nif (t - 1) { }",
                  "Invalid - operation between System.Boolean and System.Int64",
                  {"Script error at line 2 Evaluating BinaryOperatorNode : Operator: -",
                   "Script error at line 2 Evaluating ConditionalNode"}},
        ErrorCase{
            "using Test.TestObject; TestObject o = new TestObject();\nbool t = true;\n"
            "o.foo(t - 1, 2);",
            "Invalid - operation between System.Boolean and System.Int64",
            {"Script error at line 3 Evaluating BinaryOperatorNode : Operator: -",
             "Script error at line 3 Evaluating MethodCallNode : Unresolved Method Params(2)"}},
        ErrorCase{
            "int G() { bool b = true;\n return b - 1; }\nG();",
            "Script function call failed System.Int32 function() with parametters ()",
            {"Script error at line 2 Evaluating BinaryOperatorNode : Operator: -",
             "Script error at line 2 Evaluating ReturnNode",
             "Script error at line 3 Evaluating MethodCallNode : Unresolved Method Params(0)"}}));

// The function has to stay alive while its own body runs, even though the first statement of that
// body clears the variable holding it. The two runs share one context, because f has to outlast
// the script that defined it.
TEST(EvalTest, AFunctionThatDropsItsOwnVariableFinishesItsCall) {
  // Once its script is gone, the variable is the function's only owner.
  ScriptContext context;
  // This run only defines the function; the body, and with it f = null, does not execute until the
  // call in the second script. If the definition failed, the rest would test nothing, so it is
  // asserted.
  ASSERT_FALSE(
      testing::RunIn(context, "function f = (int a) => { f = null; return a + 1; };").failed);
  // The call clears f and then still has to evaluate a + 1 with a = 1, which gives 2. The second
  // statement reads f after the call has ended and finds null, so the text becomes "2,True".
  auto r = testing::RunIn(context, "$result = f(1); $result = $result + \",\" + (f == null);");
  EXPECT_FALSE(r.failed) << r.error;
  // Both halves count: the 2 proves that the body ran to its return, the True proves that the
  // assignment inside it reached the outer variable and not a local copy.
  EXPECT_EQ(r.result, "2,True");
}

// Covers both sides of a failure within one context: values that were set before it are not rolled
// back, and the error itself does not carry over into the next run.
TEST(EvalTest, FailureKeepsEarlierAssignmentsAndTheNextRunStartsClean) {
  ScriptContext context;
  // The statements execute in order. The first stores 1, the second fails while computing its
  // right side and so never assigns, and the third is not reached. A result of 3 would mean that
  // the run went on after the error; null would mean that the first assignment was undone.
  auto failed = testing::RunIn(context, "$result = 1; $result = null + 1; $result = 3;");
  EXPECT_TRUE(failed.failed);
  EXPECT_EQ(failed.result, "1");
  // Reads the 1 that the failed run left behind, so 2 is reached only if the variable survived and
  // the context accepts another script.
  auto next = testing::RunIn(context, "$result = $result + 1;");
  EXPECT_FALSE(next.failed) << next.error;
  EXPECT_EQ(next.result, "2");
}

// All three runs have to go through the same Math.Max node. That is why the call sits inside Pick,
// which stays in the context between runs; writing Math.Max directly into each script would create
// a new call site each time.
TEST(EvalTest, CallSiteKeepsTheOverloadOfItsFirstCall) {
  // Math.Max has several overloads; the site resolves once, for the first argument types, and
  // later texts are converted to that overload's parameters.
  ScriptContext context;
  // The parameters are declared as object so that Pick accepts numbers and texts alike and passes
  // them on with their own types. The literals 2 and 5 arrive as System.Int64, which settles the
  // overload for this site.
  auto first = testing::RunIn(context,
                              "object Pick(object a, object b) { return Math.Max(a, b); }\n"
                              "$result = Pick(2, 5);");
  ASSERT_FALSE(first.failed) << first.error;
  EXPECT_EQ(first.result, "5");
  // The arguments are strings now, but the site keeps its Int64 overload, so "7" and "3" become 7
  // and 3 before the comparison and the larger one comes back.
  auto texts = testing::RunIn(context, "$result = Pick(\"7\", \"3\");");
  ASSERT_FALSE(texts.failed) << texts.error;
  EXPECT_EQ(texts.result, "7");
  // The text "x" is no number, so it cannot become the Int64 that the kept overload wants. Pick
  // itself accepts it, since its parameters are objects; the failure arises one level further in.
  auto bad = testing::RunIn(context, "$result = Pick(\"x\", \"3\");");
  ASSERT_TRUE(bad.failed);
  // The message comes from the outer call, so it names Pick's declared System.Object parameters
  // together with the actual System.String arguments. The cause has to be looked up in the log.
  EXPECT_EQ(bad.error,
            "Script function call failed System.Object function(System.Object a, System.Object "
            "b) with parametters (System.String, System.String)");
  // The node lines name the cached overload: the text reached it and failed to convert.
  EXPECT_EQ(bad.log.front(),
            "Script error at line 1 Evaluating MethodCallNode : System.Int64 Max(System.Int64, "
            "System.Int64) Params(2)");
}

// R has no end condition, so only the engine's limit on nested calls can stop it. The script is
// run directly instead of through RunIn, because the test needs the exception object to walk down
// its chain of causes.
TEST(EvalTest, RunawayRecursionIsAnErrorNotACrash) {
  ScriptContext context;
  // Every level writes log lines while the error passes through it, and with about a thousand
  // nested calls that would flood the test output. The switch is global, so it has to be turned on
  // again below.
  engine::Log::SetConsoleEnabled(false);
  // Declared outside the try block so that it can be checked afterwards. If nothing is thrown it
  // stays empty, and the final expectation then fails, so a run that ends normally does not pass
  // unnoticed.
  std::string innermost;
  try {
    Script("int R(int n) { return R(n + 1); } R(0);").Run(&context);
  } catch (const ScriptError& e) {
    // Each call level wraps the failure of the level below; the cause is at the bottom.
    innermost = ScriptError::Messages(e).back();
  }
  // Placed after the handler, so that it is reached whether the script threw a ScriptError or
  // simply returned.
  engine::Log::SetConsoleEnabled(true);
  // Searching backwards from position 0 can match only at the very start, so this is a test for a
  // prefix. Whatever the engine adds after these words is left open, and the full text is printed
  // when the check fails.
  EXPECT_EQ(innermost.rfind("Script call depth exceeded 1000 nested calls", 0), 0u) << innermost;
}

// Compiling and running malformed text ends in a ScriptError or in a normal run, never in a
// crash or another kind of failure. Loop keywords stay out of the generated soup, so every
// input finishes.
void RunMalformed(const std::string& source) {
  // A new context for each input, so variables and functions left by one piece of text cannot
  // change how the next one behaves.
  ScriptContext context;
  try {
    // Construction belongs inside the try block, because text that does not compile can fail here,
    // before there is anything to run.
    Script script(source);
    script.Run(&context);
  } catch (const ScriptError&) {
    // The expected outcome of most inputs.
  } catch (const std::exception& e) {
    // Records the failure and returns normally, so the caller's loop goes on and one test run can
    // report several bad inputs. The handler for ScriptError has to stay above this one: handlers
    // are tried in order, and a general one placed first would also take every error type derived
    // from std::exception.
    ADD_FAILURE() << "not a script error: " << e.what();
  }
}

// Each entry aims at one kind of damage: brackets without a partner, operators without operands,
// array sizes and indices out of range, numbers too large for their type, unknown names and
// half-written statements. An input that happens to run normally passes as well; only another kind
// of exception or a crash counts against it.
TEST(MalformedRunTest, FixedCasesFailCleanly) {
  engine::Log::SetConsoleEnabled(false);
  // The elements are std::string because the last few are built at run time. Thousands of opening
  // brackets or braces and hundreds of minus signs put pressure on nested parsing, while the very
  // long string literal is well formed and tests length alone. The recursive R belongs here too,
  // since it ends through the limit on nested calls.
  const std::vector<std::string> cases = {"(((((",
                                          ")))))",
                                          "{{{{",
                                          "}}}}",
                                          "[[[",
                                          "]]]",
                                          "x = ;",
                                          "= 5;",
                                          "1 = 2;",
                                          "new ;",
                                          "new int[",
                                          "new int[-1];",
                                          "int[] a = new int[2]; a[5] = 1;",
                                          "int[] a = new int[2]; a[0, 1] = 1;",
                                          "99999999999999999999;",
                                          "1e400;",
                                          "$r = 1.0e400 * 10;",
                                          "\"unterminated",
                                          "'",
                                          "@",
                                          "@/",
                                          "$",
                                          "a.b.c.d;",
                                          "null.x;",
                                          "null();",
                                          "((int)) 5;",
                                          "switch (1) { case : }",
                                          "if () {}",
                                          "int F( { }",
                                          "$r = typeof(Nope.Missing);",
                                          "Nope.Missing x;",
                                          "$r = Nope.Missing.Deeper;",
                                          "System.Nope.x = 1;",
                                          "F(1,,2);",
                                          "x => => x;",
                                          "using ;",
                                          "using A.;",
                                          "typeof();",
                                          "int R(int n) { return R(n); } R(1);",
                                          "int[,] g = new int[,] { { 1 }, { 1, 2 } };",
                                          std::string(5000, '('),
                                          std::string(5000, '{') + std::string(5000, '}'),
                                          std::string(300, '-') + "1;",
                                          "$r = \"" + std::string(100000, 'x') + "\";"};
  for (const std::string& source : cases) {
    // Adds the input to any failure reported in this pass of the loop. It is cut to 60 characters
    // because some entries are thousands of characters long; substr returns shorter texts whole.
    SCOPED_TRACE(source.substr(0, 60));
    RunMalformed(source);
  }
  // The console setting outlives this test, so leaving it off would silence the log output of
  // tests that run later in the same process.
  engine::Log::SetConsoleEnabled(true);
}

// Works in two stages that reach different depths. Random bytes mostly test how text is split into
// tokens, while the soup is made of valid tokens and so gets further, into the parser and
// sometimes into evaluation.
TEST(MalformedRunTest, RandomBytesAndTokenSoupFailCleanly) {
  engine::Log::SetConsoleEnabled(false);
  // A constant seed gives the same inputs in every run, and the standard fixes the output of
  // mt19937, so a failure can be repeated on another platform. Both loops draw from this one
  // generator: adding or removing a draw, or changing the token list, changes the inputs that
  // follow.
  std::mt19937 random(20261222);
  for (int i = 0; i < 200; ++i) {
    // The remainder lies between 0 and 119, so the length runs from 1 to 120 and the input is
    // never empty. The blanks are only filler and are all overwritten next.
    std::string bytes(1 + random() % 120, ' ');
    // Covers all 256 byte values, including zero and bytes that are not valid UTF-8. A std::string
    // keeps its own length, so a zero byte in the middle does not cut the input short.
    for (char& c : bytes) c = static_cast<char>(random() % 256);
    RunMalformed(bytes);
  }
  // Some entries are longer pieces, such as a whole function definition, List<int> or
  // Test.TestObject. Blind choice of single symbols would hardly ever form these, and with them a
  // soup can define F and call it later. A token added here must not make an endless run possible.
  const std::vector<std::string> tokens = {"x",
                                           "y",
                                           "$g",
                                           "=",
                                           "+=",
                                           "(",
                                           ")",
                                           "{",
                                           "}",
                                           "[",
                                           "]",
                                           "1",
                                           "2.5",
                                           "\"s\"",
                                           "null",
                                           "+",
                                           "-",
                                           "*",
                                           "/",
                                           "%",
                                           "==",
                                           "&&",
                                           "!",
                                           "?",
                                           ":",
                                           ";",
                                           ",",
                                           ".",
                                           "if",
                                           "else",
                                           "switch",
                                           "case",
                                           "default",
                                           "break",
                                           "continue",
                                           "return",
                                           "new",
                                           "int",
                                           "string",
                                           "List<int>",
                                           "function",
                                           "=>",
                                           "int F(int a) { return a; }",
                                           "F",
                                           "Math",
                                           "Abs",
                                           "is",
                                           "as",
                                           "@HUD",
                                           "using",
                                           "Test.TestObject",
                                           "typeof",
                                           "++",
                                           "--",
                                           "~"};
  for (int i = 0; i < 300; ++i) {
    std::string soup;
    // Gives 1 to 30 tokens, so there is at least one, and the soup stays short enough to read in a
    // failure message.
    int length = 1 + random() % 30;
    // The blank after each token keeps neighbours apart: without it, two "=" drawn in a row would
    // turn into "==", and "x" before "1" would become the name "x1".
    for (int t = 0; t < length; ++t) soup += tokens[random() % tokens.size()] + " ";
    // The soup is short, printable text, so it is shown whole and can be copied into the list of
    // chosen cases above when it uncovers a problem.
    SCOPED_TRACE(soup);
    RunMalformed(soup);
  }
  engine::Log::SetConsoleEnabled(true);
}

}  // namespace
}  // namespace qob
