// The hand-written parser against the generated one: on every script the repository ships and on
// a table of forms where the grammar's choices are subtle, the fast path either declines or
// builds exactly the tree the generated parser and the builder make (node classes, operators,
// names, literals with their types, resolved types and every node's line).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ast_dump.h"
#include "script/ast/script_parser.h"
#include "script/runtime/script_context.h"
#include "script/runtime/script_value.h"
#include "shipped_scripts.h"

namespace qob {
namespace {

// Forms where a grammar decision or a builder rule is easy to get wrong. Each one is accepted by
// the fast path (checked), so each comparison below really compares two trees.
const std::vector<std::string>& AcceptedForms() {
  static const std::vector<std::string> forms = {
      // declarations, and the generic-looking forms the grammar reads as declarations
      "int a = 1, b, c = a + 2;",
      "List<int> xs = new List<int>();\nDictionary<string, List<int>> d = null;",
      "int[] a = { 1, 2, 3, };\nint[,] grid = new int[2, 3];\nstring[] none = {};",
      "function f = x => x;\nfunction g = (int a, string b = \"z\") => { return a; };",
      "object o = null; string s = @\"C:\\dir\"\"q\"; char c = '\\n'; float f = 1.5f;",
      "long h = 0x1F; double d = 1.5e3; decimal m = 2.5m; long l = 4; float g = 2f;",
      // functions
      "int F(int a, int b = 2) { return a - b; }\nvoid G() => F(1);\nint H() => 3;\nvoid E();",
      "void Nothing() {}\nstring Name(string s) { ; }",
      // expression precedence, associativity and the joined operators
      "x = 1 + 2 * 3 - 4 / 5 % 6;\ny = a || b && c | d ^ e & f == g != h;",
      "z = a < b && c > d || e <= f && g >= h;\nw = 1 << 2 >> 3;\nw >>= 1; w <<= 2;",
      "a = b = c += 2;\nq = a ?? b ?? c;\nr = a ? b : c ? d : e;\ns = t ? u = 1 : v = 2;",
      "k = -x + +y - !z + ~w;\nm = ++i + --j;\ni++; j--;\nn = a.b.c(1)[2].d++;",
      "e = x is int && y is string[];\nf = o as string;\ng = (o as List<int>).Count;",
      "h = a + b is int == c < d;\ni = a as string ?? \"none\";",
      // parentheses against casts
      "a = (int)x;\nb = (float)-1;\nc = (x) - 1;\nd = (int)(x);\ne = (double)3 / 2;",
      "f = (string)null; g = (List<int>)o; h = (x); i = (int)'a'; j = (bool)!k;",
      // postfix chains and null guards
      "x = a?[0].b;\ny = f()(1)(2);\nz = a[1, 2][3];\nw = m.Get(1, \"two\", 3.0).Length;",
      "Math.Max(1, 2); $global = @Hud/Panel/Button.Visible; int.Parse(\"3\"); string.Empty;",
      // lambdas in calls and initializers
      "list.ForEach(x => { count++; });\nfunction h = () => 1;\nvar2 = s.Select((int i) => i);",
      // object creation
      "o = new TestObject();\np = new List<int> { 1, 2, 3 };\nq = new int[] { 1, 2 };\nr = new "
      "int[3];",
      "s = new int[2][];\nt = new List<string>(10) { \"a\" };\nu = new string[0];",
      // nested initializers: an array initializer's groups take the line of their brace, a
      // collection initializer's the line of their first element
      "int[,] g = {\n { 1, 2 },\n {\n 3 } };\nint[][] j = { new int[] { 1 }, };",
      "x = new int[,] {\n {\n 1, 2 }, { 3, 4 } };\ny = new int[,] {\n {\n 1, 2, }, { 3 } };",
      "z = new int[][,] {\n { {\n 1 } } };\nw = new int[2, 2] {\n {\n 1, 2 }, { 3, 4 } };",
      "l = new List<int[]> {\n {\n 1 } };\nd = new Dictionary<string, int> { { \"a\", 1 } };",
      "e = new int[,] { {\n a = 1 } };\nf = new int[] { a = 1 };\ng = new int[,] { {} };",
      // type arguments of a member right before a call
      "x = obj.GenericMethod<string>();\ny = a.M<int>(b).N<List<int>, string>(c, d);",
      "z = a.b < c;\nw = a.b < c && d > e;",
      // statements
      "if (a) b(); else if (c) d(); else { e(); }\nif (x) { } else ;",
      "while (i < 10) i++;\ndo { i--; } while (i > 0);\nfor (;;) break;",
      "for (int i = 0, j = 1; i < 3; i++, j++) { continue; }\nfor (i = 0; i < 3; i++) x();",
      "foreach (int v in values) { total += v; }\nforeach (string s in names) print(s);",
      "switch (x) { case 1: case 2: a(); break; case \"three\": b(); break; default: c(); }",
      "switch (x % 3) { default: ; }\nreturn;\nreturn a + 1;",
      "{ int scoped = 1; { scoped++; } }\n;\n{ ; }",
      // lines: every node keeps the line of the construct it was made from
      "x =\n  a\n  +\n  b;\nint\nF(int a)\n{\n  return\n    a;\n}\nif\n(a)\n  b();",
      "int[] a = {\n 1,\n 2 };\nnew List<int> {\n 1 };\nf(\n  x\n  =>\n  x);",
      // non-ASCII text keeps its bytes, whichever lexer read it
      "string t = \"\xc3\xbc \xf0\x9f\x98\x80\"; /* \xc3\xa9 */ char e = '\xc3\xa9'; u = t + "
      "\"\xe2\x82\xac\";",
      "string s = \"\xc3\xbc\xe2\x82\xac\"; char c = '\xc3\xa9';\n$\xc3\xa9t\xc3\xa9 = 1;",
  };
  return forms;
}

// Forms the fast path must hand back: either grammar readings are close, or the builder fails,
// or there is a syntax error. Declining is the safe answer; this checks it is given.
const std::vector<std::string>& DeclinedForms() {
  static const std::vector<std::string> forms = {
      "var x = 1;",      // a contextual word
      "x = F<int>(1);",  // a name before what may be type arguments
      "x = (T)++y;",     // cast or increment
      "x = (T)-y = 3;",  // only the cast reading assigns
      "x = a is int ? 1 : 2;",
      "x = a is int + 1;",  // a type ends the operand: a syntax error  // "is T?" or a conditional
      "x = a.b < c > d;",   // a member before what may be type arguments
      "v = a.b<int>.c;",
      "x = 1; using Foo;",  // a using after another statement
      "x = 1; }",           // tokens after the last statement
      "x = (1 + 2;",        // a syntax error
      "int x = 1",          // a syntax error at the end
      "Nope n = 1;",        // an unknown type: a build failure
      "x = 1.5#30;",        // a token no rule accepts
      "x = a > > b;",       // split joined operator
      "x = 5.ToString();",  // a member read off an integer
      "x = typeof(int);",
      "if (a) int y = 1;",  // a declaration is not a branch
  };
  return forms;
}

class FastParserTest : public ::testing::Test {
 protected:
  void SetUp() override { ScriptContext::GlobalContext(); }
  // Both paths register the usings they build, mutated ones included: the table goes back to
  // its defaults for the tests after these.
  void TearDown() override { ScriptContext::ResetUsings(); }

  // The generated parser's tree, or "<failed>" when it does not build.
  static std::string Generated(const std::string& source, ScriptStartRule rule) {
    try {
      BuiltScript built = ScriptParser::ParseAndBuild(
          source, rule, [](auto*) {}, ScriptParser::ParsePath::GeneratedOnly);
      if (built.buildFailure || built.parserErrors > 0) return "<failed>";
      return DumpTree(built.root, true);
    } catch (const ScriptError&) {
      return "<failed>";
    }
  }

  // Compares the two paths on [source]; true when the fast path took it.
  static bool CompareOn(const std::string& name, const std::string& source,
                        ScriptStartRule rule = ScriptStartRule::StatementList) {
    ASTNodePtr fast;
    try {
      fast = ScriptParser::TryFastBuild(source, rule);
    } catch (const ScriptError&) {
      return false;  // refused before either parser ran
    }
    if (!fast) return false;
    EXPECT_EQ(DumpTree(fast, true), Generated(source, rule)) << name << ":\n" << source;
    return true;
  }

  // With [everyOne], each script must take the fast path: a construct the shipped scripts use
  // that it declined would quietly cost every start the generated parser's time.
  static void CompareCorpus(const char* what, const std::vector<Source>& sources, bool everyOne) {
    ASSERT_FALSE(sources.empty()) << what;
    size_t taken = 0;
    for (const Source& s : sources) {
      const bool took = CompareOn(s.name, s.text);
      taken += took ? 1 : 0;
      if (everyOne) {
        EXPECT_TRUE(took) << "declined " << s.name << ":\n" << s.text;
      }
    }
    std::printf("%s: the fast path built %zu of %zu scripts\n", what, taken, sources.size());
  }
};

TEST_F(FastParserTest, ShippedScriptsBuildTheSameTree) {
  CompareCorpus("assets/scriptTest blocks", SelfTestBlocks(), true);
  CompareCorpus("configuration script blocks", ConfigurationBlocks(), true);
  CompareCorpus("fuzz corpus", FuzzCorpus(), false);
}

// Small edits of the shipped scripts reach the decisions real scripts rarely do; whatever the
// fast path takes of them must still be the generated tree.
TEST_F(FastParserTest, MutantsOfShippedScriptsBuildTheSameTreeOrAreHandedBack) {
  size_t taken = 0;
  const std::vector<Source> mutants = Mutants(ShippedScripts(), 10000);
  for (const Source& s : mutants) taken += CompareOn(s.name, s.text) ? 1 : 0;
  std::printf("mutants: the fast path built %zu of %zu\n", taken, mutants.size());
}

TEST_F(FastParserTest, SubtleFormsBuildTheSameTree) {
  ScriptContext::AddUsing("Test.TestObject");
  for (const std::string& form : AcceptedForms()) {
    EXPECT_TRUE(CompareOn("form", form)) << "declined:\n" << form;
  }
}

TEST_F(FastParserTest, UnsureFormsAreHandedBack) {
  for (const std::string& form : DeclinedForms()) {
    EXPECT_EQ(ScriptParser::TryFastBuild(form), nullptr) << form;
  }
}

// A configuration's patch lines compile from the assignment rule, which ends with the value.
TEST_F(FastParserTest, PatchLinesBuildTheSameAssignment) {
  const std::vector<std::string> accepted = {
      "Economy.SceneUpgradeRatio = 1.25",
      "Upgrades[1].BaseCost *= 3;",
      "a.b.c = \"t\" + 2 * x",
      "(x) = y ?? z",
      "x >>= 2",
      "$flag = !a.Enabled && b > 3",
      "list[0] = new List<int> { 1 }",
      "-x = 1",
  };
  for (const std::string& line : accepted) {
    EXPECT_TRUE(CompareOn("patch", line, ScriptStartRule::Assignment)) << "declined: " << line;
  }
  const std::vector<std::string> declined = {"x = 1; y = 2", "Foo()", "x == 1", "x = 1 2", "x = "};
  for (const std::string& line : declined) {
    EXPECT_EQ(ScriptParser::TryFastBuild(line, ScriptStartRule::Assignment), nullptr) << line;
  }
  std::vector<Source> patches = PatchLines();
  ASSERT_FALSE(patches.empty());
  size_t taken = 0;
  for (const Source& s : patches) taken += CompareOn(s.name, s.text, ScriptStartRule::Assignment);
  std::printf("patch lines: the fast path built %zu of %zu\n", taken, patches.size());
  for (const Source& s : Mutants(patches, 3000)) {
    CompareOn(s.name, s.text, ScriptStartRule::Assignment);
  }
}

// Long chains and deep nesting go back to the generated path, which refuses them with its own
// messages; the fast path itself never recurses far.
TEST_F(FastParserTest, DeepInputIsHandedBackWithoutOverflow) {
  auto repeat = [](const std::string& s, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
  };
  const std::vector<std::string> sources = {
      "x = " + repeat("1 + ", 30000) + "1;",
      "x = a" + repeat(".b", 5000) + ";",
      "x = a" + repeat("[0]", 5000) + ";",
      "x = f" + repeat("()", 5000) + ";",
      repeat("a = ", 100000) + "1;",
      "x = " + repeat("a ?? ", 10000) + "c;",
      "x = " + repeat("a ? b : ", 10000) + "c;",
      "f = " + repeat("x => ", 10000) + "1;",
      repeat("if (a) ", 5000) + "x = 1;",
      "if (a) x = 1;" + repeat(" else if (a) x = 1;", 5000),
  };
  for (const std::string& source : sources) {
    ASTNodePtr fast;
    try {
      fast = ScriptParser::TryFastBuild(source);
    } catch (const ScriptError&) {
    }
    EXPECT_EQ(fast, nullptr) << source.substr(0, 60);
  }
  // Within the limits a long flat chain is still the fast path's.
  EXPECT_TRUE(CompareOn("chain", "x = " + repeat("1 + ", 300) + "1;"));
}

}  // namespace
}  // namespace qob
