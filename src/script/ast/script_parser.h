// The QobScript front end: source text -> parse tree -> syntax tree.
//
// ScriptParser::Parse lexes and parses a whole source with one start rule and never prints:
// lexer and parser errors are collected, with their line and column, into the result's
// diagnostics, while the parser recovers by itself (skipped and conjured tokens stay in the tree
// as error nodes). The result owns everything the parse tree points into (character stream,
// lexer, token stream, parser), so the tree is valid exactly as long as the ParsedScript.
//
// Limits. The parser and the tree builder recurse once per grammar level and the parser's
// lookahead can read far ahead, so a source is refused as a whole (ScriptError, never a crash
// or a stall) when it passes one of these:
//   - kMaxBracketDepth: "(", "[" and "{" nested inside each other, a run of prefix operators
//     (- - - x) or a stretch of "<" that could be nested type arguments (a<b<c<...), checked
//     on the tokens before parsing.
//   - kMaxRuleDepth nested grammar rules while parsing. A level of parentheses costs about 18
//     rules, an "else if", a chained assignment or a "??" 2; so about 55 nested parentheses or
//     500 chained else-ifs, far beyond real scripts (nested blocks stop at the bracket limit).
//   - kMaxLookaheadDepth levels of the lookahead's own recursion, and a budget of lookahead
//     work proportional to the number of tokens (ordinary scripts use a few percent of it).
//   - kMaxSyntaxErrors grammar errors, or as many tokens skipped by the parser's recovery:
//     recovery costs far more per token than parsing, and such a source is not a script.
// Within these limits parsing and building a tree fit in one megabyte of stack (measured on an
// optimised build; the main thread has eight).
//
// Memory. A parse tree costs about a hundred bytes per grammar level per token (a lone literal
// sits under seventeen expression levels), ten times the syntax tree built from it, and the
// runtime's tokens cost about 130 bytes each, whitespace included. So ParseAndBuild, the
// compiler's path, never holds either for the whole source: the lexer's output is kept as
// compact records (one pass, before parsing, which the nesting check and the lookahead budget
// need anyway), the parser's tokens are made from them as it reads and released behind it, and
// each top-level statement is turned into its syntax tree and freed as soon as the parser has
// left it. Parse keeps the whole tree and every token for the tools and tests that look at them.
//
// Fast path. For a statement list or an assignment, ParseAndBuild first tries a hand-written
// lexer and recursive-descent parser (script/lexer/fast_script_lexer.h,
// script/ast/fast_script_parser.h) that build the same syntax tree straight from the token
// records, several times faster and with no parse tree at all. They decline every source they
// are not sure of, every source with a lexer or syntax error among them, and then the generated
// lexer and parser run as described above, so diagnostics, recovery, limits and build failures
// are all theirs. The nesting check runs on the records either way.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/ast/ast_node.h"
#include "script/lexer/lexed_token.h"

namespace antlr4 {
class CommonTokenStream;
class ParserRuleContext;
namespace tree {
class ErrorNode;
}
}  // namespace antlr4

namespace qob {

namespace gen {
class CSharpParser;
}

// The three entry points of the grammar.
enum class ScriptStartRule { StatementList, Expression, Assignment };

// One lexer or parser error, in source order of detection.
struct SyntaxDiagnostic {
  bool fromLexer = false;  // a character no token matches (skipped) vs. a grammar error
  size_t line = 0;         // from 1
  size_t column = 0;       // from 0, in UTF-16 code units
  std::string message;     // the runtime's text, e.g. "extraneous input ')' expecting ..."
};

class ParsedScript {
 public:
  ~ParsedScript();
  ParsedScript(const ParsedScript&) = delete;
  ParsedScript& operator=(const ParsedScript&) = delete;

  // The start rule's context; owned by this object.
  antlr4::ParserRuleContext* tree() const { return _tree; }
  // The first kMaxDiagnostics errors; droppedDiagnostics() counts the ones after them.
  const std::vector<SyntaxDiagnostic>& diagnostics() const { return _diagnostics; }
  size_t droppedDiagnostics() const { return _droppedDiagnostics; }
  // Every token of the source, all channels, filled up to EOF.
  antlr4::CommonTokenStream& tokens() const;
  gen::CSharpParser& parser() const;

  // The lexer, parser and tokens behind the tree (defined with the parser).
  struct Parts;

 private:
  friend class ScriptParser;
  ParsedScript();

  std::unique_ptr<Parts> _parts;
  antlr4::ParserRuleContext* _tree = nullptr;
  std::vector<SyntaxDiagnostic> _diagnostics;
  size_t _droppedDiagnostics = 0;
};

// What ParseAndBuild gives: the syntax tree and the parse's errors.
struct BuiltScript {
  ASTNodePtr root;  // none when the source builds to nothing, or after a build failure
  std::vector<SyntaxDiagnostic> diagnostics;
  // How many grammar errors the parser reported (lexer errors are not counted).
  size_t parserErrors = 0;
  // The first failure building the tree (an unknown type, a literal that does not convert, ...).
  // Parsing goes on after it, so every syntax error of the source is still reported.
  std::exception_ptr buildFailure;
};

class ScriptParser {
 public:
  static constexpr size_t kMaxDiagnostics = 100;
  static constexpr size_t kMaxSyntaxErrors = 1000;
  static constexpr size_t kMaxRuleDepth = 1000;
  static constexpr size_t kMaxBracketDepth = 64;
  static constexpr size_t kMaxLookaheadDepth = 4000;
  static constexpr size_t kLookaheadStepsPerToken = 32;
  static constexpr size_t kLookaheadStepsBase = 50000;
  static constexpr size_t kClosureStepsPerToken = 512;
  static constexpr size_t kClosureStepsBase = 250000;

  // Parses [source] (UTF-8; invalid bytes are read as U+FFFD) from [rule]. Raises ScriptError
  // only when the source passes one of the limits above.
  static std::unique_ptr<ParsedScript> Parse(std::string_view source,
                                             ScriptStartRule rule = ScriptStartRule::StatementList);

  // The syntax tree of [tree] (a start rule's context from Parse), or none when it builds to
  // nothing. Runs BuildAstVisitor, so using directives are registered now; raises ScriptError
  // for what cannot be built (an unknown type, a literal that does not convert, ...).
  static ASTNodePtr BuildSyntaxTree(antlr4::ParserRuleContext* tree);

  // How ParseAndBuild goes about a statement list or an assignment: the hand-written lexer and
  // parser first (they decline all they are not sure of, see fast_script_parser.h), or the
  // generated ones alone.
  enum class ParsePath { FastFirst, GeneratedOnly };

  // Parses [source] from [rule] and builds its syntax tree, one top-level statement at a time:
  // what the compiler does. [onErrorNode] sees every error node of the parse tree in tree
  // order (the ones Parse's tree would hold), while the node is alive. Raises ScriptError as
  // Parse does; a build failure is returned, not raised. Either path gives the same tree.
  static BuiltScript ParseAndBuild(std::string_view source, ScriptStartRule rule,
                                   const std::function<void(antlr4::tree::ErrorNode*)>& onErrorNode,
                                   ParsePath path = ParsePath::FastFirst);

  // The tree the hand-written parser builds for [source] from [rule], or none when it declines
  // (then ParseAndBuild uses the generated parser; it always does for an expression). Raises
  // ScriptError as Parse does.
  static ASTNodePtr TryFastBuild(std::string_view source,
                                 ScriptStartRule rule = ScriptStartRule::StatementList);

  // The token records the generated lexer makes of [source] (for comparing the two lexers).
  static std::vector<LexedToken> GeneratedLexerRecords(std::string_view source);

  // The grammar's rule names by rule index (for parse-tree dumps).
  static const std::vector<std::string>& RuleNames();
};

}  // namespace qob
