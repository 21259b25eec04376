// FastScriptParser: a recursive-descent parser that builds the syntax tree of a well-formed
// statement list straight from the lexer's token records, without a parse tree.
//
// The generated parser stays the authority. This one takes only what it is sure of: the first
// token it does not expect, a construct it does not handle, a grammar decision it cannot settle
// by a short look ahead, a type or literal that does not build, or a source near one of the
// generated parser's nesting limits makes it decline, and the caller parses the whole source
// again the usual way. So syntax errors, their recovery and every build failure keep coming from
// one place, and a tree built here is the tree BuildAstVisitor would build from the generated
// parse: the same node classes, operators, names, literals, types and lines.
//
// What it declines on purpose (all legal, all rare in scripts): the contextual words that are
// also names (var, by, select, when, where, __arglist), a name followed by what could be a type
// argument list (except a member's type arguments right before its call, a.M<T>()), `typeof`,
// `5.Member`, casts followed by "++" or "--", "is T?", a collection initializer that does not
// fit, dotted or generic function names, a `using` after any other statement, and anything
// left after the last statement.
//
// Limits. It charges every nesting it enters at least the grammar levels the generated parser
// would open for it, and declines past a budget well under ScriptParser::kMaxRuleDepth; it also
// keeps an upper bound of the height BuildAstVisitor counts and declines well under
// BuildAstVisitor::kMaxTreeHeight. A source the generated parser or the builder would refuse is
// therefore always handed back to them, and this parser's own recursion stays shallow.
#pragma once

#include <string_view>
#include <vector>

#include "script/ast/ast_node.h"
#include "script/lexer/lexed_token.h"

namespace qob {

class ScriptCharStream;

class FastScriptParser {
 public:
  // The grammar-level budget; every nesting costs at least what the generated parser pays.
  static constexpr size_t kMaxLevels = 900;
  // The builder-height budget (chains of operators, member accesses, indexers and calls).
  static constexpr size_t kMaxHeight = 2000;

  // The StatementsListNode of [tokens] (every channel, ending with the end token, as lexed from
  // [source] into [stream]), or none when this parser declines. Registers the script's leading
  // using directives as it goes, exactly as the builder would. Token texts come from the
  // source's bytes: a source of plain ASCII needs neither [stream] nor [byteStarts] (its
  // character positions are its byte offsets), any other one either of them.
  // With Rule::Assignment it builds the AssignmentNode of a lone assignment instead, followed by
  // nothing but an optional ";".
  enum class Rule { StatementList, Assignment };
  static ASTNodePtr TryBuild(std::string_view source, const std::vector<LexedToken>& tokens,
                             ScriptCharStream* stream,
                             const std::vector<uint32_t>* byteStarts = nullptr,
                             Rule rule = Rule::StatementList);
};

}  // namespace qob
