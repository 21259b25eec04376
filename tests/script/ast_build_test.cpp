// Building the syntax tree: node shapes, literal values, lines, type resolution through the
// using table, build failures, and how the forms without a direct node shape come out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "antlr4-runtime.h"
#include "ast_dump.h"
#include "script/ast/ast_nodes.h"
#include "script/ast/build_ast_visitor.h"
#include "script/ast/script_parser.h"
#include "script/runtime/host_type.h"
#include "script/runtime/script_context.h"
#include "script/runtime/script_value.h"
#include "script_test_support.h"

namespace qob {
namespace {

// Goes through the dumper's own type names, so a type expected on its own is spelled as it would
// be inside a dumped tree, for example System.Int64.
std::string TypeName(HostTypeRef t) {
  return TreeDump::TypeName(t);
}

// Turns a tree into one line of text, so a single string comparison checks the whole shape. An
// absent child and an empty block both come out as "_": "if (c) { } else { }" gives If(Id(c) _ _).
std::string Dump(const ASTNodePtr& node) {
  return DumpTree(node);
}

class AstBuildTest : public ::testing::Test {
 protected:
  // The global context sets up the using table (List, Dictionary, Math, ...); the tests that
  // add usings leave it as they found it.
  void SetUp() override { ScriptContext::GlobalContext(); }
  // The using table is static state of ScriptContext and outlives the fixture. Without the reset,
  // a name registered by one test would still resolve in the next one in the same process, and a
  // test that expects TestObject to be unknown would depend on the order of the run.
  void TearDown() override { ScriptContext::ResetUsings(); }

  // Parses and builds in one go. Syntax errors do not raise here, and the parser's diagnostics are
  // ignored, so a broken source still yields a tree with parts absent. A ScriptError from the
  // build itself passes through to the caller.
  static ASTNodePtr Build(const std::string& source,
                          ScriptStartRule rule = ScriptStartRule::StatementList) {
    // The parse result stays in a local until the build has returned, because the build walks the
    // tree reached through it.
    auto parsed = ScriptParser::Parse(source, rule);
    return ScriptParser::BuildSyntaxTree(parsed->tree());
  }
  // Starts at the expression rule, so the dump is the bare expression, without the List[...] that
  // surrounds statements, and the source needs no closing semicolon.
  static std::string Expr(const std::string& source) {
    return Dump(Build(source, ScriptStartRule::Expression));
  }
  // Starts at the statement list rule, so even one statement comes out wrapped: "x = 1;" gives
  // List[Assign(= Id(x) Lit(1))].
  static std::string Stmt(const std::string& source) { return Dump(Build(source)); }
  // The message of the error building [source] raises, or "" when it builds.
  static std::string BuildError(const std::string& source) {
    // Only ScriptError is turned into text; another exception escapes and fails the test. The tree
    // is dropped, but usings registered while building stay in the table until it is reset.
    try {
      Build(source);
    } catch (const ScriptError& e) {
      return e.what();
    }
    return "";
  }
};

// A source and the exact dump expected of it. The dump is compared character by character, so a
// change to the dump format breaks these tables even when the trees are right.
struct Case {
  const char* source;
  const char* tree;
};

TEST_F(AstBuildTest, OperatorsBuildLeftLeaningChainsAndPrefixPostfixNodes) {
  const std::vector<Case> cases = {
      {"1 + 2 + 3", "Bin(+ Bin(+ Lit(1) Lit(2)) Lit(3))"},
      {"1 - 2 * 3 % 4", "Bin(- Lit(1) Bin(% Bin(* Lit(2) Lit(3)) Lit(4)))"},
      {"a ^ b", "Bin(^ Id(a) Id(b))"},
      {"a || b && c | d & e", "Bin(|| Id(a) Bin(&& Id(b) Bin(| Id(c) Bin(& Id(d) Id(e)))))"},
      {"a == b != c", "Bin(!= Bin(== Id(a) Id(b)) Id(c))"},
      {"a < b >= c", "Bin(>= Bin(< Id(a) Id(b)) Id(c))"},
      {"a << 1 >> 2", "Bin(>> Bin(<< Id(a) Lit(1)) Lit(2))"},
      {"a ?? b ?? c", "Bin(?? Id(a) Bin(?? Id(b) Id(c)))"},
      {"c ? 1 : 2", "Cond(Id(c) Lit(1) Lit(2))"},
      {"x++", "Post(++ Id(x))"},
      {"x--", "Post(-- Id(x))"},
      {"++x", "Un(++ Id(x))"},
      {"-x", "Un(- Id(x))"},
      {"!+x", "Un(! Un(+ Id(x)))"},
      {"(int)x", "Cast(System.Int32 Id(x))"},
      {"(double)(x)", "Call(Type(System.Double) Id(x))"},
      {"((x))", "Id(x)"},
      {"a = b = 3", "Assign(= Id(a) Assign(= Id(b) Lit(3)))"},
      {"x += 2", "Assign(+= Id(x) Lit(2))"},
      {"x >>= 1", "Assign(>>= Id(x) Lit(1))"},
      {"x is int", "Bin(is Id(x) Type(System.Int32))"},
      // "is" looks its type up by the text as written: no generics, arrays or nullables.
      {"x is int?", "Bin(is Id(x) Type(null))"},
      {"x is List<int>", "Bin(is Id(x) Type(null))"},
      {"x as string", "Bin(as Id(x) Type(System.String))"},
  };
  // The source is added to each failure message because all rows share this one line. EXPECT
  // rather than ASSERT lets the remaining rows run after a mismatch.
  for (const Case& c : cases) EXPECT_EQ(Expr(c.source), c.tree) << c.source;
}

// The part written first ends up innermost. For "a.b(c)[d]++" the member access is wrapped by the
// call, the call by the index, and the index by the increment. An unknown name in typeof builds to
// a plain identifier, whereas the same name in a declaration fails the build.
TEST_F(AstBuildTest, PostfixChainsWrapInSourceOrder) {
  const std::vector<Case> cases = {
      {"a.b(c)[d]++", "Post(++ Index(Call(Member(Id(a) b) Id(c)) Id(d)))"},
      {"Math.Max(1, 2)", "Call(Member(Id(Math) Max) Lit(1) Lit(2))"},
      {"f()", "Call(Id(f))"},
      {"m[1, 2]", "Index(Id(m) Lit(1) Lit(2))"},
      {"$score", "Id($score)"},
      {"@Hud/Panel.Visible", "Member(Id(@Hud/Panel) Visible)"},
      {"obj.GenericMethod<int>()", "Call(Member(Id(obj) GenericMethod<System.Int32>))"},
      {"int.Parse(s)", "Call(Member(Type(System.Int32) Parse) Id(s))"},
      {"5.ToString()", "Call(_)"},
      // A type argument list after a plain name builds to that list (evaluating it fails).
      {"Get<int>(x)", "Call(Exprs[Type(System.Int32)] Id(x))"},
      {"typeof(Foo)", "Id(Foo)"},
      {"typeof(int)", "Type(System.Int32)"},
      {"typeof(List<int>)", "Type(System.Collections.Generic.List`1[System.Int32])"},
      {"typeof(void)", "_"},
  };
  for (const Case& c : cases) EXPECT_EQ(Expr(c.source), c.tree) << c.source;
}

// The node holds a finished value, so the type is fixed at build time: whole numbers, hexadecimal
// ones included, become Int64, and 2.5f becomes a Double just like 1.5.
TEST_F(AstBuildTest, LiteralsAreConvertedOnceWhenBuilding) {
  struct LiteralCase {
    const char* source;
    // The value as its ToString gives it, not as written in the source: 0x1F is expected as 31 and
    // true as True.
    const char* text;
    const char* type;
  };
  const std::vector<LiteralCase> cases = {
      {"5", "5", "System.Int64"},
      {"0x1F", "31", "System.Int64"},
      {"1.5", "1.5", "System.Double"},
      {"2.5f", "2.5", "System.Double"},
      {"'c'", "c", "System.Char"},
      {"\"a\\tb\"", "a\tb", "System.String"},
      {"@\"a\"\"b\"", "a\"\"b", "System.String"},
      {"true", "True", "System.Boolean"},
  };
  for (const LiteralCase& c : cases) {
    auto literal =
        std::dynamic_pointer_cast<LitteralNode>(Build(c.source, ScriptStartRule::Expression));
    // ASSERT ends the test here when the cast gave null, since the next lines dereference the
    // node.
    ASSERT_TRUE(literal) << c.source;
    EXPECT_EQ(literal->value.ToString(), c.text) << c.source;
    EXPECT_EQ(TypeName(literal->value.GetType()), c.type) << c.source;
  }
  auto null = std::dynamic_pointer_cast<LitteralNode>(Build("null", ScriptStartRule::Expression));
  ASSERT_TRUE(null);
  // The word null builds to a literal node holding a null value, which the dumps show as
  // Lit(null). That differs from an absent node, shown as "_".
  EXPECT_TRUE(null->value.IsNull());
  // Texts the conversion refuses fail the build instead of reaching evaluation.
  const std::vector<std::pair<const char*, const char*>> refused = {
      {"x = 5L;", "Input string was not in a correct format."},
      {"x = 5u;", "Input string was not in a correct format."},
      {"x = 1e5;", "Input string was not in a correct format."},
      {"x = 99999999999999999999999;", "Value was either too large or too small for an Int64."},
  };
  // BuildError returns an empty string for a source that builds, so a literal that began to be
  // accepted would show up here as a mismatch.
  for (const auto& [source, message] : refused) EXPECT_EQ(BuildError(source), message) << source;
}

// Empty blocks and lone semicolons leave no entry in a list, so "{ } ; x();" holds just the call.
// A braced body with statements is a List, while an unbraced one is the bare node. An else-if has
// no form of its own: it is a second If in the else place of the first.
TEST_F(AstBuildTest, StatementsAndTheirParts) {
  const std::vector<Case> cases = {
      {"x = 1; y = 2;", "List[Assign(= Id(x) Lit(1)); Assign(= Id(y) Lit(2))]"},
      {"{ } ; x();", "List[Call(Id(x))]"},
      {"if (c) { } else { }", "List[If(Id(c) _ _)]"},
      {"if (c) a(); else if (d) b();", "List[If(Id(c) Call(Id(a)) If(Id(d) Call(Id(b)) _))]"},
      {"while (a) { b(); }", "List[While(Id(a) List[Call(Id(b))])]"},
      {"do b(); while (a);", "List[Do(Call(Id(b)) Id(a))]"},
      {"for (int i = 0; i < 3; i++) { }",
       "List[For(Var(System.Int32 i Lit(0)) Bin(< Id(i) Lit(3)) Post(++ Id(i)) _)]"},
      {"for (;;) break;", "List[For(_ _ _ Break)]"},
      {"foreach (int v in list) continue;",
       "List[Foreach(Var(System.Int32 v _) Id(list) Continue)]"},
      {"return;", "List[Return(_)]"},
      {"return a + 1;", "List[Return(Bin(+ Id(a) Lit(1)))]"},
      {"switch (x) { case 1: a(); break; default: b(); }",
       "List[Switch(Id(x) [case Lit(1): List[Call(Id(a)); Break]] [default: List[Call(Id(b))]])]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Stmt(c.source), c.tree) << c.source;
}

// One declaration with several variables becomes a list inside the statement list, while a single
// variable stands there directly. Type names are resolved while building, so List<int> already
// shows its full generic name. A brace initializer without "new" is kept as a plain expression
// list, and the array type is known only from the variable that holds it.
TEST_F(AstBuildTest, DeclarationsResolveTheirTypes) {
  const std::vector<Case> cases = {
      {"int x = 1, y;", "List[List[Var(System.Int32 x Lit(1)); Var(System.Int32 y _)]]"},
      {"int x = 1;", "List[Var(System.Int32 x Lit(1))]"},
      {"string s;", "List[Var(System.String s _)]"},
      {"object o;", "List[Var(System.Object o _)]"},
      {"function f = null;", "List[Var(QobScript.ICallable f Lit(null))]"},
      {"string[] names = new string[2];",
       "List[Var(System.String[] names New(System.String[] dims=[Lit(2)]))]"},
      {"int[][] jagged;", "List[Var(System.Int32[][] jagged _)]"},
      {"int[,] grid;", "List[Var(System.Int32[,] grid _)]"},
      {"List<int> l;", "List[Var(System.Collections.Generic.List`1[System.Int32] l _)]"},
      {"Dictionary<string, List<int>> d;",
       "List[Var(System.Collections.Generic.Dictionary`2[System.String,System.Collections."
       "Generic.List`1[System.Int32]] d _)]"},
      {"List<int>[] lists;",
       "List[Var(System.Collections.Generic.List`1[System.Int32][] lists _)]"},
      {"System.Int32 n;", "List[Var(System.Int32 n _)]"},
      {"Test.TestObject o;", "List[Var(Test.TestObject o _)]"},
      {"int where = 3;", "List[Var(System.Int32 where Lit(3))]"},
      {"int[] a = { 1, 2 };", "List[Var(System.Int32[] a Exprs[Lit(1), Lit(2)])]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Stmt(c.source), c.tree) << c.source;
}

// Constructor arguments, initializer items and array sizes are kept apart in the node. An empty
// initializer is still recorded, as init=[], unlike a missing one. Sizes and items are not
// compared when building: "new int[5] { 1, 2 }" keeps the size 5 next to two items. A jagged "new
// int[2][]" carries just the outer size.
TEST_F(AstBuildTest, ObjectCreation) {
  const std::vector<Case> cases = {
      {"new int[2, 3]", "New(System.Int32[,] dims=[Lit(2), Lit(3)])"},
      {"new int[] { 1, 2 }", "New(System.Int32[] init=[Lit(1), Lit(2)])"},
      {"new int[] { }", "New(System.Int32[] init=[])"},
      {"new int[5] { 1, 2 }", "New(System.Int32[] init=[Lit(1), Lit(2)] dims=[Lit(5)])"},
      {"new int[,] { { 1, 2 }, { 3, 4 } }",
       "New(System.Int32[,] init=[Exprs[Lit(1), Lit(2)], Exprs[Lit(3), Lit(4)]])"},
      {"new int[2][]", "New(System.Int32[][] dims=[Lit(2)])"},
      {"new List<int> { 1, 2 }",
       "New(System.Collections.Generic.List`1[System.Int32] init=[Lit(1), Lit(2)])"},
      {"new List<int>()", "New(System.Collections.Generic.List`1[System.Int32])"},
      {"new List<int>() { 3 }",
       "New(System.Collections.Generic.List`1[System.Int32] init=[Lit(3)])"},
      {"new Test.TestStruct(1, 2, Test.TestEnum.A)",
       "New(Test.TestStruct args=[Lit(1), Lit(2), Member(Member(Id(Test) TestEnum) A)])"},
  };
  for (const Case& c : cases) EXPECT_EQ(Expr(c.source), c.tree) << c.source;
}

// A named function is a variable of type ICallable whose initial value is the function node, so it
// is declared by the same kind of node as other variables. The return type is null for void
// functions and for lambdas. An expression lambda keeps the bare expression as its body, while a
// block body is a list with its own Return. A missing body and an empty one look the same, "_".
TEST_F(AstBuildTest, FunctionsAndLambdas) {
  const std::vector<Case> cases = {
      {"int F(int a) { return a; }",
       "List[Var(QobScript.ICallable F Fn(System.Int32 (System.Int32 a) List[Return(Id(a))]))]"},
      {"void G(string s, int n = 2, __arglist) { }",
       "List[Var(QobScript.ICallable G Fn(null (System.String s, System.Int32 n=Lit(2)) _))]"},
      {"void H();", "List[Var(QobScript.ICallable H Fn(null () _))]"},
      {"function f = x => x + 1;",
       "List[Var(QobScript.ICallable f Fn(null () Bin(+ Id(x) Lit(1))))]"},
      {"function f = (int x) => x + 1;",
       "List[Var(QobScript.ICallable f Fn(null (System.Int32 x) Bin(+ Id(x) Lit(1))))]"},
      {"function g = (int a, double b = 0.5) => { return a; };",
       "List[Var(QobScript.ICallable g Fn(null (System.Int32 a, System.Double b=Lit(0.5)) "
       "List[Return(Id(a))]))]"},
      {"function h = () => { };", "List[Var(QobScript.ICallable h Fn(null () _))]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Stmt(c.source), c.tree) << c.source;
}

// The forms C# has and the tree has no single node for.
TEST_F(AstBuildTest, ChoicesForFormsWithoutANodeOfTheirOwn) {
  // The null guard is spelled out with ordinary nodes, so the receiver stands in the tree twice,
  // once in the comparison and once in the guarded branch. For "a.b?[0].c" the trailing .c belongs
  // to the guarded branch, so a null a.b makes the whole chain null instead of failing at .c.
  const std::vector<Case> cases = {
      // Several for initializers or iterators run in order as one list.
      {"for (i = 0, j = 9; i < j; i++, j--) { }",
       "List[For(List[Assign(= Id(i) Lit(0)); Assign(= Id(j) Lit(9))] Bin(< Id(i) Id(j)) "
       "List[Post(++ Id(i)); Post(-- Id(j))] _)]"},
      {"for (int i = 0, j = 1; ; ) { }",
       "List[For(List[Var(System.Int32 i Lit(0)); Var(System.Int32 j Lit(1))] _ _ _)]"},
      // x?[i] guards the rest of the chain against a null receiver.
      {"y = x?[0];",
       "List[Assign(= Id(y) Cond(Bin(!= Id(x) Lit(null)) Index(Id(x) Lit(0)) "
       "Lit(null)))]"},
      {"y = a.b?[0].c;",
       "List[Assign(= Id(y) Cond(Bin(!= Member(Id(a) b) Lit(null)) Member(Index(Member(Id(a) b) "
       "Lit(0)) c) Lit(null)))]"},
      // Stacked labels: one section per label, the bodies on the last.
      {"switch (x) { case 1: case 2: a(); break; default: case 3: b(); }",
       "List[Switch(Id(x) [case Lit(1): _] [case Lit(2): List[Call(Id(a)); Break]] [default: _] "
       "[case Lit(3): List[Call(Id(b))]])]"},
      // The arrow form of a declaration returns its expression, unless it is void.
      {"int One() => 1;", "List[Var(QobScript.ICallable One Fn(System.Int32 () Return(Lit(1))))]"},
      {"void Log() => Print(1);",
       "List[Var(QobScript.ICallable Log Fn(null () Call(Id(Print) Lit(1))))]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Stmt(c.source), c.tree) << c.source;
}

TEST_F(AstBuildTest, ChoicesBehaveAsInCSharpWhenRun) {
  struct RunCase {
    const char* source;
    const char* result;
  };
  const std::vector<RunCase> cases = {
      {"$result = null ?? \"b\";", "b"},
      {"$result = \"a\" ?? \"b\";", "a"},
      {"int n = 0; function f = () => { n = n + 1; return \"f\"; }; "
       "$result = \"a\" ?? f(); $result = $result + n;",
       "a0"},
      {"int s = 0; int i; int j; for (i = 0, j = 3; i < j; i++, j--) { s = s + 1; } "
       "$result = s + \":\" + i + \":\" + j;",
       "2:2:1"},
      {"int[] a = null; $result = a?[0] ?? \"none\";", "none"},
      {"int[] a = new int[] { 7 }; $result = a?[0];", "7"},
      {"string t = \"\"; foreach (int v in new int[] { 1, 2, 3, 4 }) { switch (v) { "
       "case 1: case 3: t = t + \"odd\"; break; default: t = t + \"even\"; break; } } "
       "$result = t;",
       "oddevenoddeven"},
      {"int Twice(int a) => a * 2; $result = Twice(21);", "42"},
      {"int k = 0; void Bump() => k = 5; Bump(); $result = k;", "5"},
  };
  for (const RunCase& c : cases) {
    testing::RunResult r = testing::Run(c.source);
    // Checked before the result so that the script's own error text appears in the output, not
    // just an unexpected result.
    EXPECT_FALSE(r.failed) << c.source << " : " << r.error;
    EXPECT_EQ(r.result, c.result) << c.source;
  }
}

TEST_F(AstBuildTest, NodesCarryTheLineOfTheirConstruct) {
  auto root = std::dynamic_pointer_cast<StatementsListNode>(
      Build("x = 1;\n\ny = a.b()\n  .c();\nint p = 1,\n  q;"));
  ASSERT_TRUE(root);
  // The statements are indexed below, so a wrong count has to end the test here.
  ASSERT_EQ(root->statements.size(), 3u);
  EXPECT_EQ(root->statements[0]->_lineNumber, 1);
  auto assign = std::dynamic_pointer_cast<AssignmentNode>(root->statements[1]);
  ASSERT_TRUE(assign);
  EXPECT_EQ(assign->_lineNumber, 3);
  // Every node of the chain a.b().c() carries the line of a.
  auto outerCall = std::dynamic_pointer_cast<MethodCallNode>(assign->expression);
  ASSERT_TRUE(outerCall);
  // The chain is walked from the outside in: the outer call's method is the access to c, and the
  // object of that access is the inner call a.b().
  auto member = std::dynamic_pointer_cast<MemberAccessNode>(outerCall->method);
  ASSERT_TRUE(member);
  auto innerCall = std::dynamic_pointer_cast<MethodCallNode>(member->variable);
  ASSERT_TRUE(innerCall);
  // The casts give the list a single pointer type. Its last entry is the access a.b itself, the
  // innermost node checked.
  for (const ASTNode* n :
       {static_cast<ASTNode*>(outerCall.get()), static_cast<ASTNode*>(member.get()),
        static_cast<ASTNode*>(innerCall.get()), innerCall->method.get()}) {
    EXPECT_EQ(n->_lineNumber, 3) << n->ClassName();
  }
  // Both variables of one declaration carry the declaration's line.
  auto declarations = std::dynamic_pointer_cast<StatementsListNode>(root->statements[2]);
  ASSERT_TRUE(declarations);
  ASSERT_EQ(declarations->statements.size(), 2u);
  EXPECT_EQ(declarations->statements[0]->_lineNumber, 5);
  EXPECT_EQ(declarations->statements[1]->_lineNumber, 5);
}

TEST_F(AstBuildTest, UsingIsRegisteredWhenBuildingEvenIfNeverRun) {
  // A name that is not in the table resolves to itself, which is how the lookup shows that nothing
  // has been registered yet.
  EXPECT_EQ(ScriptContext::ResolveUsing("FrontProbe"), "FrontProbe");
  EXPECT_EQ(Stmt("using Zeta.Front.FrontProbe;"), "List[NoOp]");
  EXPECT_EQ(ScriptContext::ResolveUsing("FrontProbe"), "Zeta.Front.FrontProbe");
  // A using of a real type makes its short name a type for later builds.
  EXPECT_EQ(BuildError("TestObject o;"), "Failed parsing Namespace or Type TestObject");
  // The tree is thrown away on purpose: registration happens during the build, so the next
  // statement can resolve the short name although nothing was run.
  Build("using Test.TestObject;");
  EXPECT_EQ(Stmt("TestObject o;"), "List[Var(Test.TestObject o _)]");
}

// The wording depends on how the name fails. A plain unknown name, also as a generic argument,
// gives "Failed parsing Namespace or Type", while a dotted one gives a message naming the place
// where it stood. There is no type inference, so var is refused both in a declaration and in
// foreach. Source text quoted in a message has lost its whitespace, as in new[]{1,2}.
TEST_F(AstBuildTest, WhatCannotBeBuiltRaises) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"Foo x;", "Failed parsing Namespace or Type Foo"},
      {"x = new Foo();", "Failed parsing Namespace or Type Foo"},
      {"List<Foo> x;", "Failed parsing Namespace or Type Foo"},
      {"var x = 1;", "Unknown variable type var"},
      {"foreach (var i in list) { }", "Unknown loop variable type var"},
      {"foreach (function f in list) { }", "Unknown loop variable type function"},
      {"A.B x;", "Unknown variable type A.B"},
      {"x = new [] { 1, 2 };", "Unknown type in new expression new[]{1,2}"},
      {"x = (A.B)y;", "Unknown cast type A.B"},
      {"int F(Foo.Bar a) { }", "Unknown parameter type Foo.Bar"},
      {"x = o.M<A.B>();", "Unknown type argument A.B"},
      {"A.B[] arr;", "Unknown array element type A.B"},
  };
  for (const auto& [source, message] : cases) EXPECT_EQ(BuildError(source), message) << source;
}

// The build works with whatever the parser recovered. A missing semicolon costs nothing, as "y =
// 2" still gives the full assignment, but an unclosed parenthesis loses the value, so "y = (2;"
// assigns an absent node.
TEST_F(AstBuildTest, SyntaxErrorsLeaveTheBrokenPartsAbsent) {
  const std::vector<Case> cases = {
      {"if (a) ", "List[If(Id(a) _ _)]"},
      {"y = 2", "List[Assign(= Id(y) Lit(2))]"},
      {"while (a) { b() }", "List[While(Id(a) List[Call(Id(b))])]"},
      {"y = (2;", "List[Assign(= Id(y) _)]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Stmt(c.source), c.tree) << c.source;
}

// Tokens the parser had to invent are error nodes too; they carry a text such as <missing ';'> and
// a line number, so they can be listed beside the real ones. The search stops at each match: in
// the nested source it finds the if statement and d();, but not b(); or c();.
TEST_F(AstBuildTest, FindChildrenCollectsInTreeOrderWithoutDescending) {
  auto parsed = ScriptParser::Parse("#one\nx = (1;\ny = 2");
  std::vector<std::string> found;
  for (auto* error : BuildAstVisitor::FindChildren<antlr4::tree::ErrorNode>(parsed->tree())) {
    found.push_back(error->getText() + "@" + std::to_string(error->getSymbol()->getLine()));
  }
  EXPECT_EQ(found,
            (std::vector<std::string>{"#@1", "<missing ';'>@2", "(@2", "1@2", "<missing ';'>@3"}));
  // A collected statement's inner statements are not collected again.
  auto nested = ScriptParser::Parse("if (a) { b(); c(); } d();");
  EXPECT_EQ(
      BuildAstVisitor::FindChildren<gen::CSharpParser::StatementContext>(nested->tree()).size(),
      2u);
}

// The compiler parses and builds a top-level statement at a time and frees each as it goes;
// what it builds and reports must be what building the whole parse tree gives, including
// where the fast first pass gives up part way and the source is parsed again from there.
TEST_F(AstBuildTest, StreamedBuildMatchesTheWholeTreeBuild) {
  // All that one way of building yields, as plain text, so the two ways can be compared after
  // their parse trees are gone. When the build raises, tree and lines stay empty and buildError is
  // set; error nodes and diagnostics are filled in either case.
  struct Outcome {
    std::string tree;
    std::string lines;  // the root's line, then each top-level node's
    std::vector<std::string> errorNodes;
    std::vector<std::string> diagnostics;
    std::string buildError;
  };
  auto describe = [](const ASTNodePtr& root, Outcome& out) {
    out.tree = Dump(root);
    // Lines are gathered separately because the dump does not show them. A root that is not a
    // statement list leaves them empty.
    if (auto* list = dynamic_cast<StatementsListNode*>(root.get())) {
      out.lines = std::to_string(list->_lineNumber);
      for (const auto& n : list->statements) out.lines += " " + std::to_string(n->_lineNumber);
    }
  };
  // The column is included so that two error nodes with the same text on one line can be told
  // apart.
  auto errorText = [](antlr4::tree::ErrorNode* e) {
    return e->getText() + "@" + std::to_string(e->getSymbol()->getLine()) + ":" +
           std::to_string(e->getSymbol()->getCharPositionInLine());
  };
  auto diagnosticTexts = [](const std::vector<SyntaxDiagnostic>& all) {
    std::vector<std::string> out;
    for (const auto& d : all) out.push_back(std::to_string(d.line) + ":" + d.message);
    return out;
  };
  // The reference result. Error nodes and diagnostics are collected before the build, outside the
  // try, so a source that fails to build still reports them.
  auto whole = [&](const std::string& source) {
    Outcome out;
    auto parsed = ScriptParser::Parse(source);
    for (auto* e : BuildAstVisitor::FindChildren<antlr4::tree::ErrorNode>(parsed->tree())) {
      out.errorNodes.push_back(errorText(e));
    }
    out.diagnostics = diagnosticTexts(parsed->diagnostics());
    try {
      describe(ScriptParser::BuildSyntaxTree(parsed->tree()), out);
    } catch (const ScriptError& e) {
      out.buildError = e.what();
    }
    return out;
  };
  auto streamed = [&](const std::string& source) {
    Outcome out;
    // Error nodes are turned into text inside the callback. The pointers must not be kept for
    // later, since the statement they belong to is freed as the build moves on.
    BuiltScript built = ScriptParser::ParseAndBuild(
        source, ScriptStartRule::StatementList,
        [&](antlr4::tree::ErrorNode* e) { out.errorNodes.push_back(errorText(e)); });
    out.diagnostics = diagnosticTexts(built.diagnostics);
    // A failed build is handed back as a stored exception instead of being thrown, so what the
    // parser reported after the failing statement is still available. Rethrowing it is the way to
    // reach its message.
    if (built.buildFailure) {
      try {
        std::rethrow_exception(built.buildFailure);
      } catch (const ScriptError& e) {
        out.buildError = e.what();
      }
    } else {
      describe(built.root, out);
    }
    return out;
  };

  // Some rows depend on order or on tokens. The TestObject source builds only if the using is
  // registered before the following statement is built. In another, >> has to close two type
  // argument lists on one line and be a shift on the next.
  const std::string sources[] = {
      "int a = 1;\n\nint F(int x) { return x * 2; }\nfor (int i = 0; i < 3; i++) { a += F(i); }",
      "x = 1;\ny = (2;\nz = 3;\nif (x > 1) { y = 2 }\nw = 4;",  // errors after clean statements
      "#region Setup\nx = 1;\ny = 2;",  // the start rule drops the "#" itself
      "x = 1; ) y = 2;",                // the parse ends without a report
      "x = 1;\n#region late\ny = 2;",   // ends the parse after the first statement
      "Foo f;\ny = (;\nz = 1;",         // a build failure, and an error after it
      "a = 1;\nb = c ? d : ;\nswitch (a) { case 1: b = 2; break; default: break; }\nq = 5;",
      "using Test.TestObject;\nTestObject o = new TestObject();\no.a = 3;",
      "  \n\n  v = List<List<int>>();\nx = a >> 2;\nf = (int n) => n + 1;",
      "while (",
      ";;;",
      // Error texts that span several tokens, whitespace and comments between them.
      "x = 1;\nint /* c */ y z = 2;\nq = (a /* c */ b);\nr = a > > 2;",
      "f = (int x) = > x * 2;\ng = 1;",
  };
  for (const std::string& source : sources) {
    Outcome expected = whole(source);
    // Building registers usings in the static table. Without this reset, the using left by the
    // whole build would let the streamed one resolve TestObject even if it had registered nothing
    // itself. The second reset gives the next source the same starting point.
    ScriptContext::ResetUsings();
    Outcome got = streamed(source);
    ScriptContext::ResetUsings();
    // Each field is compared on its own, so a failure tells whether the tree, the lines, the error
    // nodes, the diagnostics or the raised error differ.
    EXPECT_EQ(got.tree, expected.tree) << source;
    EXPECT_EQ(got.lines, expected.lines) << source;
    EXPECT_EQ(got.errorNodes, expected.errorNodes) << source;
    EXPECT_EQ(got.diagnostics, expected.diagnostics) << source;
    EXPECT_EQ(got.buildError, expected.buildError) << source;
  }
}

}  // namespace
}  // namespace qob
