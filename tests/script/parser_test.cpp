// The QobScript grammar through the front end: what parses, what does not, the shape of the
// parse tree, and where parsing stops.
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "antlr4-runtime.h"
#include "script/ast/script_parser.h"
#include "script/gen/CSharpLexer.h"
#include "script/gen/CSharpParser.h"
#include "script/lexer/script_char_stream.h"

namespace qob {
namespace {

using gen::CSharpParser;

// Labels a tree node for Shape. Taking typeid of the dereferenced pointer gives the node's runtime
// class, so an alternative with a context class of its own is told apart from others of the same
// rule. A node of class CSharpParser::AssignmentContext comes out as "Assignment", and rule type_,
// whose class is Type_Context, comes out as "Type_" with its underscore kept.
std::string ClassName(const antlr4::tree::ParseTree* tree) {
  int status = 0;
  // With a null output buffer the demangler allocates the result with malloc, or returns null when
  // it fails. The caller owns that memory, so the text is copied into name before it is freed;
  // freeing null does nothing.
  char* demangled = abi::__cxa_demangle(typeid(*tree).name(), nullptr, nullptr, &status);
  std::string name = demangled ? demangled : typeid(*tree).name();
  std::free(demangled);
  // Cuts everything up to and including the last "::", which removes the namespaces and the
  // enclosing parser class.
  name = name.substr(name.rfind("::") + 2);
  // "Context" is seven characters long. The size test comes first so that a class called just
  // "Context" would keep its name instead of becoming empty.
  if (name.size() > 7 && name.ends_with("Context")) name.resize(name.size() - 7);
  return name;
}

// A compact parse tree: a context with one child stands for that child, any other context is
// Class(children), a token is its text and an error node is !text.
std::string Shape(antlr4::tree::ParseTree* tree) {
  // An error node is also a terminal node in the ANTLR runtime, so this test has to come before
  // the next one. In the other order, tokens that recovery skipped would print like ordinary ones
  // and lose their "!".
  if (auto* error = dynamic_cast<antlr4::tree::ErrorNode*>(tree)) return "!" + error->getText();
  if (dynamic_cast<antlr4::tree::TerminalNode*>(tree)) return tree->getText();
  // Expressions pass through one rule per precedence level, so even a lone 1 sits under a long
  // chain of one-child contexts. Dropping these leaves just "1" in Assignment(x = 1). It also
  // means that a list of one statement prints without Statement_list, and a declarator with no
  // initializer prints as its bare name.
  if (tree->children.size() == 1) return Shape(tree->children[0]);
  std::string out = ClassName(tree) + "(";
  // Children are separated by one space, and bracket tokens of the script print as they are. In
  // "Method_invocation(( 1 ))" the outer pair is therefore added here, while the inner pair are
  // tokens of the source. A context with no children at all would print as its name followed by
  // "()".
  for (size_t i = 0; i < tree->children.size(); ++i) {
    if (i) out += ' ';
    out += Shape(tree->children[i]);
  }
  return out + ")";
}

// Counts only what the parser reported. Lexer diagnostics share the same list and are told apart
// by fromLexer, so a source whose only complaint comes from the lexer counts as zero here.
size_t ParserErrors(const ParsedScript& parsed) {
  size_t count = 0;
  for (const SyntaxDiagnostic& d : parsed.diagnostics()) count += d.fromLexer ? 0 : 1;
  return count;
}

struct ParseCase {
  const char* source;
  const char* shape;
};

// Parses every case from the same start rule and checks two things, because neither is enough
// alone: the shape shows what was built, and the error count shows that it was built without the
// parser reporting anything. Both are EXPECT checks, so a mismatch is reported with its source and
// the remaining cases still run.
void ExpectShapes(ScriptStartRule rule, const std::vector<ParseCase>& cases) {
  for (const ParseCase& c : cases) {
    auto parsed = ScriptParser::Parse(c.source, rule);
    EXPECT_EQ(Shape(parsed->tree()), c.shape) << c.source;
    EXPECT_EQ(ParserErrors(*parsed), 0u) << c.source;
  }
}

// Some shapes to know before changing the grammar: words such as where, select, by and function
// still work as variable names. The arrow is two tokens, printed as Right_arrow(= >). A function's
// return type is a sibling of Method_declaration, not a child of it. Two statements appear under
// Statement_list, while a single one stands alone because Shape collapses the list.
TEST(ParserTest, StatementsOfEveryKind) {
  ExpectShapes(
      ScriptStartRule::StatementList,
      {
          {"x = 1; y = 2;",
           "Statement_list(ExpressionStatement(Assignment(x = 1) ;) "
           "ExpressionStatement(Assignment(y "
           "= 2) ;))"},
          {"int x = 1, y;",
           "DeclarationStatement(Local_variable_declaration(int Local_variable_declarator(x = 1) , "
           "y) ;)"},
          {"int where = 3;",
           "DeclarationStatement(Local_variable_declaration(int Local_variable_declarator(where = "
           "3)) "
           ";)"},
          {"var select = by;",
           "DeclarationStatement(Local_variable_declaration(var Local_variable_declarator(select = "
           "by)) ;)"},
          {"function f = (int n) => n + 1;",
           "DeclarationStatement(Local_variable_declaration(function Local_variable_declarator(f = "
           "Lambda_expression(Anonymous_function_signature(( Explicit_anonymous_function_parameter("
           "int n) )) Right_arrow(= >) Additive_expression(n + 1)))) ;)"},
          {"int Add(int a, int b) { return a + b; }",
           "FunctionDeclarationStatement(int Method_declaration(Add ( Fixed_parameters("
           "Arg_declaration(int a) , Arg_declaration(int b)) ) Block({ ReturnStatement(return "
           "Additive_expression(a + b) ;) })))"},
          {"void Log() => Print(1);",
           "FunctionDeclarationStatement(void Method_declaration(Log ( ) Right_arrow(= >) "
           "Primary_expression(Print Method_invocation(( 1 ))) ;))"},
          {"using A.B.C;", "UsingClassDirective(using Namespace_or_type_name(A . B . C) ;)"},
          {"if (a) b(); else { }",
           "IfStatement(if ( a ) ExpressionStatement(Primary_expression(b Method_invocation(( ))) "
           ";) "
           "else Block({ }))"},
          {"switch (x) { case 1: case 2: y = 1; break; default: z = 2; }",
           "SwitchStatement(switch ( x ) { Switch_section(Switch_label(case 1 :) Switch_label(case "
           "2 "
           ":) Statement_list(ExpressionStatement(Assignment(y = 1) ;) BreakStatement(break ;))) "
           "Switch_section(Switch_label(default :) ExpressionStatement(Assignment(z = 2) ;)) })"},
          {"while (go) step();",
           "WhileStatement(while ( go ) ExpressionStatement(Primary_expression(step "
           "Method_invocation(( ))) ;))"},
          {"do { } while (x);", "DoStatement(do Block({ }) while ( x ) ;)"},
          {"for (int i = 0, j = 1; i < 3; i++, j--) ;",
           "ForStatement(for ( Local_variable_declaration(int Local_variable_declarator(i = 0) , "
           "Local_variable_declarator(j = 1)) ; Relational_expression(i < 3) ; For_iterator("
           "Primary_expression(i ++) , Primary_expression(j --)) ) ;)"},
          {"for (;;) { break; }", "ForStatement(for ( ; ; ) Block({ BreakStatement(break ;) }))"},
          {"foreach (int i in list) continue;",
           "ForeachStatement(foreach ( int i in list ) ContinueStatement(continue ;))"},
          {"return;", "ReturnStatement(return ;)"},
          {";", ";"},
      });
}

TEST(ParserTest, ExpressionsFollowCSharpPrecedence) {
  ExpectShapes(
      ScriptStartRule::Expression,
      {
          {"a = b = 3", "Assignment(a = Assignment(b = 3))"},
          {"a || b && c", "Conditional_or_expression(a || Conditional_and_expression(b && c))"},
          {"a ?? b ?? c", "Null_coalescing_expression(a ?? Null_coalescing_expression(b ?? c))"},
          {"c ? x : y", "Conditional_expression(c ? x : y)"},
          {"1 + 2 * 3", "Additive_expression(1 + Multiplicative_expression(2 * 3))"},
          {"a | b ^ c & d",
           "Inclusive_or_expression(a | Exclusive_or_expression(b ^ And_expression(c & d)))"},
          {"a == b < c", "Equality_expression(a == Relational_expression(b < c))"},
          {"a << 1 + 2", "Shift_expression(a << Additive_expression(1 + 2))"},
          {"x is int", "Relational_expression(x is int)"},
          {"x is List<int>[]?",
           "Relational_expression(x is IsType(Type_(Namespace_or_type_name(List "
           "Type_argument_list(< "
           "int >)) Rank_specifier([ ])) ?))"},
          {"x as string", "Relational_expression(x as string)"},
          {"a >> 2", "Shift_expression(a Right_shift(> >) 2)"},
          {"x >>= 1", "Assignment(x Right_shift_assignment(> >=) 1)"},
          {"-x++", "Unary_expression(- Primary_expression(x ++))"},
          {"!~+x", "Unary_expression(! Unary_expression(~ Unary_expression(+ x)))"},
          {"a.b(c)[d]++",
           "Primary_expression(a Member_access(. b) Method_invocation(( c )) Bracket_expression([ "
           "d "
           "]) ++)"},
          {"x?[0]", "Primary_expression(x Bracket_expression(? [ 0 ]))"},
          {"m[1, 2]", "Primary_expression(m Bracket_expression([ 1 , 2 ]))"},
          {"x => x + 1", "Lambda_expression(x Right_arrow(= >) Additive_expression(x + 1))"},
          {"() => { }",
           "Lambda_expression(Anonymous_function_signature(( )) Right_arrow(= >) "
           "Block({ }))"},
          {"5.ToString()", "Primary_expression(5.ToString Method_invocation(( )))"},
          {"typeof(Foo)", "TypeofExpression(typeof ( Foo ))"},
          {"typeof(int)", "TypeofExpression(typeof ( int ))"},
          {"typeof(void)", "TypeofExpression(typeof ( void ))"},
          {"@\"v\" + 'c' + 0x1F + 1.5 + null + true",
           "Additive_expression(@\"v\" + 'c' + 0x1F + 1.5 + null + true)"},
      });
}

// A parenthesised name counts as a cast only if what follows cannot continue an expression. After
// (int) a plain x cannot, so it is a cast. A minus sign can, so (float)-1 has the same shape as
// the subtraction (x) - 1, and (int)(x) has the shape of a call. Code that reads the tree
// therefore meets a type word such as float or int inside ParenthesisExpressions.
TEST(ParserTest, CastsOnlyWhereNothingElseFits) {
  ExpectShapes(ScriptStartRule::Expression,
               {
                   {"(int)x", "Unary_expression(( int ) x)"},
                   {"(Foo)v", "Unary_expression(( Foo ) v)"},
                   {"(x) - 1", "Additive_expression(ParenthesisExpressions(( x )) - 1)"},
                   {"(float)-1", "Additive_expression(ParenthesisExpressions(( float )) - 1)"},
                   {"(int)(x)",
                    "Primary_expression(ParenthesisExpressions(( int )) Method_invocation(( x )))"},
                   {"Get<int>(x)",
                    "Primary_expression(SimpleNameExpression(Get Type_argument_list(< int >)) "
                    "Method_invocation(( x )))"},
                   {"a < b", "Relational_expression(a < b)"},
               });
}

// The place of the brackets and the kind of initializer vary with the form. For new int[] { 1, 2 }
// the empty brackets belong to the type and the braces are a Collection_initializer. With empty
// braces, new int[] { }, the brackets hang directly on the creation node and the braces are an
// Array_initializer, as they also are after a given size such as [5]. Code that walks these nodes
// has to accept each arrangement.
TEST(ParserTest, ObjectCreationForms) {
  ExpectShapes(
      ScriptStartRule::Expression,
      {
          {"new int[3]", "ObjectCreationExpression(new int [ 3 ])"},
          {"new int[] { 1, 2 }",
           "ObjectCreationExpression(new Type_(int Rank_specifier([ ])) Collection_initializer({ 1 "
           ", "
           "2 }))"},
          {"new int[2, 2]", "ObjectCreationExpression(new int [ Expression_list(2 , 2) ])"},
          {"new int[,] { { 1, 2 }, { 3, 4 } }",
           "ObjectCreationExpression(new Type_(int Rank_specifier([ , ])) Collection_initializer({ "
           "Element_initializer({ Expression_list(1 , 2) }) , Element_initializer({ "
           "Expression_list(3 , 4) }) }))"},
          {"new int[5] { 1, 2 }",
           "ObjectCreationExpression(new int [ 5 ] Array_initializer({ 1 , 2 }))"},
          {"new int[] { }",
           "ObjectCreationExpression(new int Rank_specifier([ ]) "
           "Array_initializer({ }))"},
          {"new List<int>() { 1, 2 }",
           "ObjectCreationExpression(new Namespace_or_type_name(List Type_argument_list(< int >)) "
           "Object_creation_expression(( ) Collection_initializer({ 1 , 2 })))"},
          {"new List<int> { 1, 2 }",
           "ObjectCreationExpression(new Namespace_or_type_name(List Type_argument_list(< int >)) "
           "Collection_initializer({ 1 , 2 }))"},
          {"new Foo(1, 2)",
           "ObjectCreationExpression(new Foo Object_creation_expression(( Argument_list(1 , 2) "
           ")))"},
          {"new [] { 1 }",
           "ObjectCreationExpression(new Rank_specifier([ ]) Array_initializer({ 1 "
           "}))"},
      });
}

// The two > characters that end List<List<int>> are separate tokens, so the inner argument list
// can take the first and the outer list the second. Each pair of brackets in int[][] becomes a
// Rank_specifier of its own under one Type_ node.
TEST(ParserTest, TypesCloseNestedArgumentListsAndTakeArrayRanks) {
  ExpectShapes(
      ScriptStartRule::StatementList,
      {
          {"List<List<int>> x;",
           "DeclarationStatement(Local_variable_declaration(Namespace_or_type_name(List "
           "Type_argument_list(< Namespace_or_type_name(List Type_argument_list(< int >)) >)) x) "
           ";)"},
          {"Dictionary<string, int> d;",
           "DeclarationStatement(Local_variable_declaration(Namespace_or_type_name(Dictionary "
           "Type_argument_list(< string , int >)) d) ;)"},
          {"int[][] jagged;",
           "DeclarationStatement(Local_variable_declaration(Type_(int Rank_specifier([ ]) "
           "Rank_specifier([ ])) jagged) ;)"},
          {"A.B c;",
           "DeclarationStatement(Local_variable_declaration(Namespace_or_type_name(A . B) c) ;)"},
      });
}

// Inputs the grammar must refuse: each leaves at least one reported error.
TEST(ParserTest, RejectedForms) {
  // Only the presence of a parser error is checked, not the tree that recovery leaves behind. The
  // empty source is here because a statement list needs at least one statement, and the last two
  // because their first token cannot start the rule that was asked for.
  const std::vector<std::pair<const char*, ScriptStartRule>> cases = {
      {"f = (int x) = > x * 2;", ScriptStartRule::StatementList},  // the arrow must touch
      {"y = a > > 2;", ScriptStartRule::StatementList},            // so must the shift
      {"x > >= 1;", ScriptStartRule::StatementList},
      {"y = x?.z;", ScriptStartRule::StatementList},    // no null-conditional member
      {"y = 1.5#30;", ScriptStartRule::StatementList},  // the big-number form
      {"fixed x;", ScriptStartRule::StatementList},
      {"out x;", ScriptStartRule::StatementList},
      {"ref x;", ScriptStartRule::StatementList},
      {"y = a->b;", ScriptStartRule::StatementList},
      {"x = 1", ScriptStartRule::StatementList},  // missing semicolon
      {"if (x { }", ScriptStartRule::StatementList},
      {"", ScriptStartRule::StatementList},
      {"5", ScriptStartRule::Assignment},
      {")", ScriptStartRule::Expression},
  };
  for (const auto& [source, rule] : cases) {
    auto parsed = ScriptParser::Parse(source, rule);
    EXPECT_GT(ParserErrors(*parsed), 0u) << source;
  }
  // A failed adjacency test is reported with the predicate's own text.
  auto arrow = ScriptParser::Parse("f = (int x) = > x * 2;");
  // Stops the test when nothing was reported, since calling front() on an empty list would be
  // undefined behaviour.
  ASSERT_FALSE(arrow->diagnostics().empty());
  // Whitespace tokens take up an index in the token stream. In "= >" the sign at index i is
  // followed by a space at i + 1 and the > at i + 2, so the test that i + 1 equals the second
  // index fails. Written as "=>" the two indexes are neighbours and it holds.
  EXPECT_NE(arrow->diagnostics().front().message.find("$first.index + 1 == $second.index"),
            std::string::npos)
      << arrow->diagnostics().front().message;
}

// Once a start rule has matched enough, a token that cannot continue it ends the parse without an
// error, and the rest of the source never reaches the tree. An empty diagnostics list therefore
// does not prove that the whole source was parsed. This differs from the lone ")" among the
// rejected forms, where nothing had matched yet.
TEST(ParserTest, ParsingStopsQuietlyAtTheFirstTokenThatCannotContinue) {
  struct Case {
    const char* source;
    ScriptStartRule rule;
    const char* shape;
  };
  // In the first two cases the statement y = 2; is left out of the tree without a word. In the
  // last one the Assignment rule is complete at the semicolon, so y = 6 is not looked at.
  const std::vector<Case> cases = {
      {"x = 1; ) y = 2;", ScriptStartRule::StatementList,
       "ExpressionStatement(Assignment(x = 1) ;)"},
      {"x = 1;\n#region tail\ny = 2;", ScriptStartRule::StatementList,
       "ExpressionStatement(Assignment(x = 1) ;)"},
      {"1 + 2 ) junk", ScriptStartRule::Expression, "Additive_expression(1 + 2)"},
      {"x = 5; y = 6", ScriptStartRule::Assignment, "Assignment(x = 5)"},
  };
  for (const Case& c : cases) {
    auto parsed = ScriptParser::Parse(c.source, c.rule);
    EXPECT_EQ(Shape(parsed->tree()), c.shape) << c.source;
    // Stricter than ParserErrors: the list must hold no lexer entries either.
    EXPECT_TRUE(parsed->diagnostics().empty()) << c.source;
  }
}

// The counterpart of a directive after a statement, which ends the parse. Here no statement has
// been matched yet, so the parser reports the #, recovers by skipping that one token as an error
// node and goes on to x = 1. The words "region Setup" do not appear in the tree.
TEST(ParserTest, ALeadingDirectiveLineLeavesOneErrorNodeForTheSharp) {
  auto parsed = ScriptParser::Parse("#region Setup\nx = 1;");
  EXPECT_EQ(Shape(parsed->tree()), "Statement_list(!# ExpressionStatement(Assignment(x = 1) ;))");
  // The entry at index 0 is read below, so a wrong count must end the test here.
  ASSERT_EQ(parsed->diagnostics().size(), 1u);
  EXPECT_EQ(parsed->diagnostics()[0].line, 1u);
  // The lexer accepts # as a token; it is the parser that has no use for it in this place.
  EXPECT_FALSE(parsed->diagnostics()[0].fromLexer);
}

TEST(ParserTest, DiagnosticsCarryLinesOfLexerAndParserErrors) {
  auto parsed = ScriptParser::Parse("x = 1;\ny = `2;\nz = (3;");
  std::vector<std::string> seen;
  for (const SyntaxDiagnostic& d : parsed->diagnostics()) {
    seen.push_back(std::string(d.fromLexer ? "lexer" : "parser") + "@" + std::to_string(d.line));
  }
  // Comparing whole lists fixes the order and the number of entries as well as their lines, so a
  // follow-on error from recovery would fail the test.
  EXPECT_EQ(seen, (std::vector<std::string>{"lexer@2", "parser@3"}));
}

// In an ANTLR parser a rule's index is its position in this list, so namespace_or_type_name is 0
// and type_ is 1. Adding, removing or moving a rule shifts the index of those after it, and the
// expected list has to change with the grammar. Labels of alternatives, such as IfStatement in the
// shapes above, are not rules and do not appear.
TEST(ParserTest, RuleNamesInGrammarOrder) {
  const std::vector<std::string> expected = {"namespace_or_type_name",
                                             "type_",
                                             "base_type",
                                             "simple_type",
                                             "numeric_type",
                                             "integral_type",
                                             "floating_point_type",
                                             "class_type",
                                             "type_argument_list",
                                             "argument_list",
                                             "argument",
                                             "expression",
                                             "non_assignment_expression",
                                             "assignment",
                                             "assignment_operator",
                                             "conditional_expression",
                                             "null_coalescing_expression",
                                             "conditional_or_expression",
                                             "conditional_and_expression",
                                             "inclusive_or_expression",
                                             "exclusive_or_expression",
                                             "and_expression",
                                             "equality_expression",
                                             "relational_expression",
                                             "shift_expression",
                                             "additive_expression",
                                             "multiplicative_expression",
                                             "unary_expression",
                                             "primary_expression",
                                             "primary_expression_start",
                                             "member_access",
                                             "bracket_expression",
                                             "predefined_type",
                                             "expression_list",
                                             "object_or_collection_initializer",
                                             "initializer_value",
                                             "collection_initializer",
                                             "element_initializer",
                                             "member_declarator_list",
                                             "member_declarator",
                                             "unbound_type_name",
                                             "generic_dimension_specifier",
                                             "isType",
                                             "lambda_expression",
                                             "anonymous_function_signature",
                                             "explicit_anonymous_function_parameter_list",
                                             "explicit_anonymous_function_parameter",
                                             "anonymous_function_body",
                                             "statement",
                                             "embedded_statement",
                                             "simple_embedded_statement",
                                             "block",
                                             "local_variable_declaration",
                                             "local_variable_type",
                                             "local_variable_declarator",
                                             "local_variable_initializer",
                                             "if_body",
                                             "switch_section",
                                             "switch_label",
                                             "statement_list",
                                             "for_initializer",
                                             "for_iterator",
                                             "qualified_identifier",
                                             "type_parameter_list",
                                             "class_base",
                                             "interface_type_list",
                                             "variable_initializer",
                                             "return_type",
                                             "member_name",
                                             "method_body",
                                             "formal_parameter_list",
                                             "fixed_parameters",
                                             "fixed_parameter",
                                             "parameter_array",
                                             "array_type",
                                             "rank_specifier",
                                             "array_initializer",
                                             "right_arrow",
                                             "right_shift",
                                             "right_shift_assignment",
                                             "literal",
                                             "boolean_literal",
                                             "string_literal",
                                             "keyword",
                                             "method_declaration",
                                             "method_member_name",
                                             "arg_declaration",
                                             "method_invocation",
                                             "object_creation_expression",
                                             "identifier"};
  EXPECT_EQ(ScriptParser::RuleNames(), expected);
}

// Whitespace and comments stay in the stream instead of being dropped, and each takes an index.
// The adjacency tests for =>, >> and >>= depend on this, because a skipped space would make "= >"
// look the same as "=>".
TEST(ParserTest, TokensAreKeptOnEveryChannel) {
  auto parsed = ScriptParser::Parse("a /* c */ = 1; // end");
  const auto tokens = parsed->tokens().getTokens();
  // Has to be an ASSERT, since the lines below read the token at index 2 and the last one.
  ASSERT_EQ(tokens.size(), 11u);  // a ws comment ws = ws 1 ; ws comment, then EOF
  // Index 2 is the block comment, after a and a space. Its channel differs from the default
  // channel 0, from which the parser takes its tokens.
  EXPECT_EQ(tokens[2]->getChannel(), 2u);
  EXPECT_EQ(tokens.back()->getType(), antlr4::Token::EOF);
}

// The front end lexes a source once into compact records and remakes the parser's tokens from
// them; every token must come out as the generated lexer itself makes it, lexer errors and
// their recovery included.
TEST(ParserTest, TokensMadeFromTheRecordsAreTheLexersOwn) {
  // The sources cover what could make the two ways of producing tokens drift apart: no text at
  // all, comments running over a line end, escapes and doubled quotes, several number forms, an
  // unterminated string, an unclosed comment and stray characters. They also include a byte order
  // mark, two- and four-byte UTF-8 sequences, and a carriage return with a tab, which put line,
  // column and index counting to the test.
  const std::string sources[] = {
      "",
      "x = 1; // end",
      "a/b + c / d; /* multi\nline */ s = @\"q\"\"q\"; t = \"\\u00e9\\n\";",
      "#region Setup\nint x = 1.5#30 + 0x1F + 5UL + 1e5 + .5 + 1.f;\n#endregion",
      "s = \"unterminated\ny = `2; z = \\\\ /* open",
      "\xEF\xBB\xBFm = 'a'; n = 'ab'; \xC3\xBC = 2; \xF0\x9F\x98\x80",
      "f = (int x) => x >> 2 >>= 1;\r\n\twhile (a) {}",
  };
  // Flattens a token into type/channel@line:column [start,stop] #index text, so that one string
  // comparison covers all of these and a failure shows which differs. For the x in "x = 1; // end"
  // everything after the type number reads "/0@1:0 [0,0] #0 x".
  auto describe = [](antlr4::Token* t) {
    return std::to_string(t->getType()) + "/" + std::to_string(t->getChannel()) + "@" +
           std::to_string(t->getLine()) + ":" + std::to_string(t->getCharPositionInLine()) + " [" +
           std::to_string(t->getStartIndex()) + "," + std::to_string(t->getStopIndex()) + "] #" +
           std::to_string(t->getTokenIndex()) + " " + t->getText();
  };
  for (const std::string& source : sources) {
    // The lexer reads from this stream and the token stream pulls from the lexer, both through
    // pointers. Declaring them in this order destroys them in reverse, so neither outlives what it
    // points to.
    ScriptCharStream stream(source);
    gen::CSharpLexer lexer(&stream);
    // A new lexer prints its errors to the console by default. Several sources contain errors on
    // purpose, and only the resulting tokens matter here.
    lexer.removeErrorListeners();
    antlr4::CommonTokenStream reference(&lexer);
    // The token stream fetches lazily, so without this getTokens would return only what had been
    // buffered so far. After it the list runs through EOF.
    reference.fill();
    std::vector<std::string> expected;
    for (antlr4::Token* t : reference.getTokens()) expected.push_back(describe(t));

    // Diagnostics and tree are ignored here. The token list has to be complete up to EOF even for
    // a source that the parser rejects or stops reading early.
    auto parsed = ScriptParser::Parse(source);
    std::vector<std::string> got;
    for (antlr4::Token* t : parsed->tokens().getTokens()) got.push_back(describe(t));
    EXPECT_EQ(got, expected) << source;
  }
}

}  // namespace
}  // namespace qob
