#include "script/ast/script_parser.h"

#include "antlr4-runtime.h"
#include "script/ast/build_ast_visitor.h"
#include "script/gen/CSharpLexer.h"
#include "script/gen/CSharpParser.h"
#include "script/lexer/script_char_stream.h"
#include "script/runtime/script_value.h"

namespace qob {
namespace {

// Raised from inside the parser when a limit is passed. Not a RecognitionException, so
// the generated rules' error recovery lets it through to Parse.
struct ParseRefused {
  size_t line;
  const char* limit;  // which cap: "rules", "lookahead", "complexity" or "errors"
};

// Collects errors instead of printing them; past kMaxDiagnostics it only counts them, so a
// megabyte of garbage does not become a megabyte of messages. The parser's recovery costs far
// more per error than lexing, so past kMaxSyntaxErrors grammar errors the parse is abandoned.
class CollectingErrorListener : public antlr4::BaseErrorListener {
 public:
  CollectingErrorListener(std::vector<SyntaxDiagnostic>& sink, size_t& dropped, bool fromLexer)
      : _sink(sink), _dropped(dropped), _fromLexer(fromLexer) {}

  void syntaxError(antlr4::Recognizer*, antlr4::Token*, size_t line, size_t charPositionInLine,
                   const std::string& msg, std::exception_ptr) override {
    if (!_fromLexer && ++_errors > ScriptParser::kMaxSyntaxErrors) {
      throw ParseRefused{line, "errors"};
    }
    if (_sink.size() >= ScriptParser::kMaxDiagnostics) {
      ++_dropped;
      return;
    }
    _sink.push_back(SyntaxDiagnostic{_fromLexer, line, charPositionInLine, msg});
  }

 private:
  std::vector<SyntaxDiagnostic>& _sink;
  size_t& _dropped;
  bool _fromLexer;
  size_t _errors = 0;
};

// Prediction with caps of its own. Lookahead runs before the parser enters the rules it looks
// into, so the rule cap cannot protect it: the closure over epsilon edges recurses once per
// rule it leaves at the same token, and some inputs make every decision read far ahead
// (a<a<a<... without a closing ">" reads to the end from each name, with ever deeper
// contexts). So the closure recursion is capped, and the total lookahead work of one parse,
// counted both in tokens read ahead and in closure steps, is capped at a multiple of the
// parse's length: ordinary scripts use a tenth of it, a pathological one stops in linear time.
class GuardedSimulator : public antlr4::atn::ParserATNSimulator {
 public:
  GuardedSimulator(antlr4::Parser* parser, const antlr4::atn::ATN& atn,
                   std::vector<antlr4::dfa::DFA>& decisionToDFA,
                   antlr4::atn::PredictionContextCache& sharedContextCache, size_t tokenCount)
      : ParserATNSimulator(parser, atn, decisionToDFA, sharedContextCache),
        _parser(parser),
        _stepBudget(ScriptParser::kLookaheadStepsPerToken * tokenCount +
                    ScriptParser::kLookaheadStepsBase),
        _closureBudget(ScriptParser::kClosureStepsPerToken * tokenCount +
                       ScriptParser::kClosureStepsBase) {}

  void closureCheckingStopState(Ref<antlr4::atn::ATNConfig> const& config,
                                antlr4::atn::ATNConfigSet* configs,
                                antlr4::atn::ATNConfig::Set& closureBusy, bool collectPredicates,
                                bool fullCtx, int depth, bool treatEofAsEpsilon) override {
    if (_closureDepth >= ScriptParser::kMaxLookaheadDepth) Refuse("lookahead");
    if (++_closureSteps > _closureBudget) Refuse("complexity");
    ++_closureDepth;
    struct Leave {
      size_t& depth;
      ~Leave() { --depth; }
    } leave{_closureDepth};
    ParserATNSimulator::closureCheckingStopState(config, configs, closureBusy, collectPredicates,
                                                 fullCtx, depth, treatEofAsEpsilon);
  }

  // A second pass over the same tokens starts with the whole budget again.
  void ResetBudgets() {
    _closureDepth = 0;
    _closureSteps = 0;
    _steps = 0;
  }

  antlr4::dfa::DFAState* getExistingTargetState(antlr4::dfa::DFAState* previousD,
                                                size_t t) override {
    if (++_steps > _stepBudget) Refuse("complexity");
    return ParserATNSimulator::getExistingTargetState(previousD, t);
  }

 private:
  [[noreturn]] void Refuse(const char* limit) const {
    throw ParseRefused{_parser->getCurrentToken()->getLine(), limit};
  }

  antlr4::Parser* _parser;
  size_t _closureDepth = 0;
  size_t _closureSteps = 0;
  size_t _steps = 0;
  const size_t _stepBudget;
  const size_t _closureBudget;
};

// The generated parser with a cap on rule nesting. Open rule contexts are tracked as a stack
// that is unwound lazily: a newly entered rule's parent is always on it, so everything above
// the parent has exited. Amortised O(1) per rule.
class DepthLimitedParser : public gen::CSharpParser {
 public:
  DepthLimitedParser(antlr4::TokenStream* input, size_t tokenCount) : gen::CSharpParser(input) {
    // setInterpreter deletes the generated simulator; the generated destructor deletes ours.
    auto* generated = getInterpreter<antlr4::atn::ParserATNSimulator>();
    setInterpreter(new GuardedSimulator(this, getATN(), generated->decisionToDFA,
                                        generated->getSharedContextCache(), tokenCount));
  }

  void enterRule(antlr4::ParserRuleContext* localctx, size_t state, size_t ruleIndex) override {
    auto* parent = localctx->parent;
    while (!_open.empty() && _open.back() != parent) _open.pop_back();
    if (_open.size() >= ScriptParser::kMaxRuleDepth) {
      throw ParseRefused{_input->LT(1)->getLine(), "rules"};
    }
    _open.push_back(localctx);
    gen::CSharpParser::enterRule(localctx, state, ruleIndex);
  }

  // A labelled alternative replaces the rule's context by its own subclass instance.
  void enterOuterAlt(antlr4::ParserRuleContext* localctx, size_t altNum) override {
    if (!_open.empty() && _open.back() == _ctx) _open.back() = localctx;
    gen::CSharpParser::enterOuterAlt(localctx, altNum);
  }

  // Back to the first token for a second pass: the parser's own state, the rule stack and the
  // recovery count as before the first.
  void Restart() {
    reset();
    _open.clear();
    _recoveredTokens = 0;
    static_cast<GuardedSimulator*>(getInterpreter<antlr4::atn::ParserATNSimulator>())
        ->ResetBudgets();
  }

  // A token consumed during recovery becomes an error node, which costs the recovery a
  // follow-set computation and the compiler a warning line; past the cap the source is garbage.
  antlr4::Token* consume() override {
    if (getErrorHandler()->inErrorRecoveryMode(this) &&
        ++_recoveredTokens > ScriptParser::kMaxSyntaxErrors) {
      throw ParseRefused{getCurrentToken()->getLine(), "errors"};
    }
    return gen::CSharpParser::consume();
  }

 private:
  std::vector<antlr4::tree::ParseTree*> _open;
  size_t _recoveredTokens = 0;
};

bool IsPrefixOperator(size_t type) {
  switch (type) {
    case gen::CSharpLexer::PLUS:
    case gen::CSharpLexer::MINUS:
    case gen::CSharpLexer::BANG:
    case gen::CSharpLexer::TILDE:
    case gen::CSharpLexer::OP_INC:
    case gen::CSharpLexer::OP_DEC:
    case gen::CSharpLexer::AMP:
    case gen::CSharpLexer::STAR:
      return true;
    default:
      return false;
  }
}

// Tokens that can all stand inside one type argument list (List<Dictionary<string, int[]>>).
bool CanBeInTypeArguments(size_t type) {
  switch (type) {
    case gen::CSharpLexer::IDENTIFIER:
    case gen::CSharpLexer::BOOL:
    case gen::CSharpLexer::BYTE:
    case gen::CSharpLexer::CHAR:
    case gen::CSharpLexer::DECIMAL:
    case gen::CSharpLexer::DOUBLE:
    case gen::CSharpLexer::FLOAT:
    case gen::CSharpLexer::INT:
    case gen::CSharpLexer::LONG:
    case gen::CSharpLexer::OBJECT:
    case gen::CSharpLexer::SBYTE:
    case gen::CSharpLexer::SHORT:
    case gen::CSharpLexer::STRING:
    case gen::CSharpLexer::UINT:
    case gen::CSharpLexer::ULONG:
    case gen::CSharpLexer::USHORT:
    case gen::CSharpLexer::DOT:
    case gen::CSharpLexer::COMMA:
    case gen::CSharpLexer::OPEN_BRACKET:
    case gen::CSharpLexer::CLOSE_BRACKET:
    case gen::CSharpLexer::INTERR:
    case gen::CSharpLexer::LT:
    case gen::CSharpLexer::GT:
      return true;
    default:
      return false;
  }
}

// The first token at which [tokens] nest deeper than kMaxBracketDepth, or null: an opening
// bracket inside that many others; the next operator of a run of that many prefix operators
// (each nests the rest of the expression one level deeper); or the next "<" of a stretch that
// could be that many nested type argument lists (a<b<c<... , which the parser's lookahead
// explores as nested generics from every name).
antlr4::Token* FirstTooDeepNesting(antlr4::CommonTokenStream& tokens) {
  size_t depth = 0;
  size_t prefixRun = 0;
  size_t openAngles = 0;
  for (antlr4::Token* t : tokens.getTokens()) {
    if (t->getChannel() != antlr4::Token::DEFAULT_CHANNEL) continue;
    const size_t type = t->getType();
    prefixRun = IsPrefixOperator(type) ? prefixRun + 1 : 0;
    if (prefixRun > ScriptParser::kMaxBracketDepth) return t;
    if (!CanBeInTypeArguments(type)) {
      openAngles = 0;
    } else if (type == gen::CSharpLexer::LT) {
      if (++openAngles > ScriptParser::kMaxBracketDepth) return t;
    } else if (type == gen::CSharpLexer::GT && openAngles > 0) {
      --openAngles;
    }
    switch (type) {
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
  // Lexing everything first costs nothing extra (the parser buffers every token anyway), lets
  // the bracket check run before any lookahead and sizes the lookahead budget.
  Parts(std::string_view source, std::vector<SyntaxDiagnostic>& sink, size_t& dropped)
      : stream(source),
        lexer(&stream),
        tokens(&lexer),
        lexerErrors(sink, dropped, true),
        parserErrors(sink, dropped, false) {
    lexer.removeErrorListeners();
    lexer.addErrorListener(&lexerErrors);
    tokens.fill();
    parser = std::make_unique<DepthLimitedParser>(&tokens, tokens.size());
    parser->removeErrorListeners();
    parser->addErrorListener(&parserErrors);
  }

  ScriptCharStream stream;
  gen::CSharpLexer lexer;
  antlr4::CommonTokenStream tokens;
  CollectingErrorListener lexerErrors;
  CollectingErrorListener parserErrors;
  std::unique_ptr<DepthLimitedParser> parser;
};

ParsedScript::ParsedScript() = default;
ParsedScript::~ParsedScript() = default;

antlr4::CommonTokenStream& ParsedScript::tokens() const {
  return _parts->tokens;
}
gen::CSharpParser& ParsedScript::parser() const {
  return *_parts->parser;
}

std::unique_ptr<ParsedScript> ScriptParser::Parse(std::string_view source, ScriptStartRule rule) {
  std::unique_ptr<ParsedScript> result(new ParsedScript());
  result->_parts = std::make_unique<ParsedScript::Parts>(source, result->_diagnostics,
                                                         result->_droppedDiagnostics);
  auto& parts = *result->_parts;

  if (antlr4::Token* deep = FirstTooDeepNesting(parts.tokens)) {
    throw ScriptError("Script nesting too deep at line " + std::to_string(deep->getLine()) +
                      ": more than " + std::to_string(kMaxBracketDepth) +
                      " nested brackets, type arguments or prefix operators");
  }

  auto runRule = [&]() -> antlr4::ParserRuleContext* {
    switch (rule) {
      case ScriptStartRule::StatementList:
        return parts.parser->statement_list();
      case ScriptStartRule::Expression:
        return parts.parser->expression();
      case ScriptStartRule::Assignment:
        return parts.parser->assignment();
    }
    return nullptr;
  };
  try {
    // Two stages: the simpler SLL prediction parses ordinary scripts in less time, and
    // when it succeeds its tree is the one full LL prediction gives. On its first
    // syntax error (no report, no recovery) the source is parsed again with LL and the usual
    // reporting and recovery, so diagnostics and error nodes come only from that pass.
    auto* simulator = parts.parser->getInterpreter<antlr4::atn::ParserATNSimulator>();
    simulator->setPredictionMode(antlr4::atn::PredictionMode::SLL);
    parts.parser->setErrorHandler(std::make_shared<antlr4::BailErrorStrategy>());
    parts.parser->removeErrorListeners();
    try {
      result->_tree = runRule();
    } catch (const antlr4::ParseCancellationException&) {
      result->_tree = nullptr;
      parts.parser->Restart();
      simulator->setPredictionMode(antlr4::atn::PredictionMode::LL);
      parts.parser->setErrorHandler(std::make_shared<antlr4::DefaultErrorStrategy>());
      parts.parser->addErrorListener(&parts.parserErrors);
      result->_tree = runRule();
    }
  } catch (const ParseRefused& e) {
    const std::string line = std::to_string(e.line);
    if (std::string_view(e.limit) == "complexity") {
      throw ScriptError("Script too complex to parse at line " + line);
    }
    if (std::string_view(e.limit) == "errors") {
      throw ScriptError("Too many syntax errors: more than " + std::to_string(kMaxSyntaxErrors) +
                        ", the last at line " + line);
    }
    throw ScriptError("Script nesting too deep at line " + line + ": more than " +
                      (std::string_view(e.limit) == "rules"
                           ? std::to_string(kMaxRuleDepth) + " grammar levels"
                           : std::to_string(kMaxLookaheadDepth) + " levels of lookahead"));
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
