#include "script/ast/script_parser.h"

#include "antlr4-runtime.h"
#include "script/ast/build_ast_visitor.h"
#include "script/gen/CSharpLexer.h"
#include "script/gen/CSharpParser.h"
#include "script/lexer/script_char_stream.h"
#include "script/runtime/script_value.h"

namespace qob {
namespace {

// Raised from inside a rule when the nesting limit is passed. Not a RecognitionException, so
// the generated rules' error recovery lets it through to Parse.
struct NestingTooDeep {
  size_t line;
};

// Collects errors instead of printing them.
class CollectingErrorListener : public antlr4::BaseErrorListener {
 public:
  CollectingErrorListener(std::vector<SyntaxDiagnostic>& sink, bool fromLexer)
      : _sink(sink), _fromLexer(fromLexer) {}

  void syntaxError(antlr4::Recognizer*, antlr4::Token*, size_t line, size_t charPositionInLine,
                   const std::string& msg, std::exception_ptr) override {
    _sink.push_back(SyntaxDiagnostic{_fromLexer, line, charPositionInLine, msg});
  }

 private:
  std::vector<SyntaxDiagnostic>& _sink;
  bool _fromLexer;
};

// The generated parser with a cap on rule nesting. Open rule contexts are tracked as a stack
// that is unwound lazily: a newly entered rule's parent is always on it, so everything above
// the parent has exited. Amortised O(1) per rule.
class DepthLimitedParser : public gen::CSharpParser {
 public:
  using gen::CSharpParser::CSharpParser;

  void enterRule(antlr4::ParserRuleContext* localctx, size_t state, size_t ruleIndex) override {
    auto* parent = localctx->parent;
    while (!_open.empty() && _open.back() != parent) _open.pop_back();
    if (_open.size() >= ScriptParser::kMaxRuleDepth) throw NestingTooDeep{_input->LT(1)->getLine()};
    _open.push_back(localctx);
    gen::CSharpParser::enterRule(localctx, state, ruleIndex);
  }

  // A labelled alternative replaces the rule's context by its own subclass instance.
  void enterOuterAlt(antlr4::ParserRuleContext* localctx, size_t altNum) override {
    if (!_open.empty() && _open.back() == _ctx) _open.back() = localctx;
    gen::CSharpParser::enterOuterAlt(localctx, altNum);
  }

 private:
  std::vector<antlr4::tree::ParseTree*> _open;
};

// The first opening bracket at which [tokens] nest deeper than the limit, or null.
antlr4::Token* FirstTooDeepBracket(antlr4::CommonTokenStream& tokens) {
  size_t depth = 0;
  for (antlr4::Token* t : tokens.getTokens()) {
    if (t->getChannel() != antlr4::Token::DEFAULT_CHANNEL) continue;
    switch (t->getType()) {
      case gen::CSharpLexer::OPEN_PARENS:
      case gen::CSharpLexer::OPEN_BRACKET:
      case gen::CSharpLexer::OPEN_BRACE:
        if (++depth > ScriptParser::kMaxBracketDepth) return t;
        break;
      case gen::CSharpLexer::CLOSE_PARENS:
      case gen::CSharpLexer::CLOSE_BRACKET:
      case gen::CSharpLexer::CLOSE_BRACE:
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return nullptr;
}

}  // namespace

struct ParsedScript::Parts {
  explicit Parts(std::string_view source, std::vector<SyntaxDiagnostic>& sink)
      : stream(source),
        lexer(&stream),
        tokens(&lexer),
        parser(&tokens),
        lexerErrors(sink, true),
        parserErrors(sink, false) {
    lexer.removeErrorListeners();
    lexer.addErrorListener(&lexerErrors);
    parser.removeErrorListeners();
    parser.addErrorListener(&parserErrors);
  }

  ScriptCharStream stream;
  gen::CSharpLexer lexer;
  antlr4::CommonTokenStream tokens;
  DepthLimitedParser parser;
  CollectingErrorListener lexerErrors;
  CollectingErrorListener parserErrors;
};

ParsedScript::ParsedScript() = default;
ParsedScript::~ParsedScript() = default;

antlr4::CommonTokenStream& ParsedScript::tokens() const { return _parts->tokens; }
gen::CSharpParser& ParsedScript::parser() const { return _parts->parser; }

std::unique_ptr<ParsedScript> ScriptParser::Parse(std::string_view source, ScriptStartRule rule) {
  std::unique_ptr<ParsedScript> result(new ParsedScript());
  result->_parts = std::make_unique<ParsedScript::Parts>(source, result->_diagnostics);
  auto& parts = *result->_parts;

  // Lexing everything first costs nothing extra (the parser buffers every token anyway) and
  // lets the bracket check run before any lookahead.
  parts.tokens.fill();
  if (antlr4::Token* deep = FirstTooDeepBracket(parts.tokens)) {
    throw ScriptError("Script nesting too deep at line " + std::to_string(deep->getLine()) +
                      ": more than " + std::to_string(kMaxBracketDepth) + " nested brackets");
  }

  try {
    switch (rule) {
      case ScriptStartRule::StatementList:
        result->_tree = parts.parser.statement_list();
        break;
      case ScriptStartRule::Expression:
        result->_tree = parts.parser.expression();
        break;
      case ScriptStartRule::Assignment:
        result->_tree = parts.parser.assignment();
        break;
    }
  } catch (const NestingTooDeep& e) {
    throw ScriptError("Script nesting too deep at line " + std::to_string(e.line) +
                      ": more than " + std::to_string(kMaxRuleDepth) + " grammar levels");
  }
  return result;
}

ASTNodePtr ScriptParser::BuildSyntaxTree(antlr4::ParserRuleContext* tree) {
  if (tree == nullptr) return nullptr;
  BuildAstVisitor visitor;
  return visitor.Visit(tree);
}

const std::vector<std::string>& ScriptParser::RuleNames() {
  // The generated class keeps its table private behind the virtual getter.
  static const std::vector<std::string> names = [] {
    ScriptCharStream stream("");
    gen::CSharpLexer lexer(&stream);
    antlr4::CommonTokenStream tokens(&lexer);
    gen::CSharpParser parser(&tokens);
    return parser.getRuleNames();
  }();
  return names;
}

}  // namespace qob
