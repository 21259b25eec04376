#include "script/ast/script_parser.h"

#include <optional>

#include "antlr4-runtime.h"
#include "script/ast/ast_nodes.h"
#include "script/ast/build_ast_visitor.h"
#include "script/ast/fast_script_parser.h"
#include "script/gen/CSharpLexer.h"
#include "script/gen/CSharpParser.h"
#include "script/lexer/fast_script_lexer.h"
#include "script/lexer/lexed_token.h"
#include "script/lexer/script_char_stream.h"
#include "script/runtime/script_value.h"

namespace qob {

namespace gen {
// The runtime's exitRule without its dynamic_cast (the generated rules call this one).
void CSharpParser::exitRule() {
  _ctx->stop = _matchedEOF ? _input->LT(1) : _input->LT(-1);
  if (!_parseListeners.empty()) triggerExitRuleEvent();
  setState(_ctx->invokingState);
  _ctx = static_cast<antlr4::ParserRuleContext*>(_ctx->parent);
}
}  // namespace gen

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

uint16_t RecordedType(size_t type) {
  return static_cast<uint16_t>(type == antlr4::Token::EOF ? LexedToken::kEof : type);
}

// The generated lexer, lexing a whole source into records. Its loop is the runtime's token loop
// without the token object made and freed for every token, the std::function guard around each
// and the dynamic_casts of the simulator on the way; lexer errors go to the lexer's listeners
// as they are met, and the grammar's recovery runs as before.
class RecordingLexer : public gen::CSharpLexer {
 public:
  using gen::CSharpLexer::CSharpLexer;

  std::vector<LexedToken> LexAll() {
    std::vector<LexedToken> tokens;
    auto* simulator = getInterpreter<antlr4::atn::LexerATNSimulator>();
    while (true) {
      if (hitEOF) {
        const size_t at = _input->index();
        tokens.push_back(LexedToken{static_cast<uint32_t>(at), static_cast<uint32_t>(at),
                                    static_cast<uint32_t>(simulator->getLine()),
                                    static_cast<uint32_t>(simulator->getCharPositionInLine()),
                                    RecordedType(antlr4::Token::EOF),
                                    static_cast<uint8_t>(antlr4::Token::DEFAULT_CHANNEL)});
        break;
      }
      channel = antlr4::Token::DEFAULT_CHANNEL;
      tokenStartCharIndex = _input->index();
      tokenStartCharPositionInLine = simulator->getCharPositionInLine();
      tokenStartLine = simulator->getLine();
      bool skipped = false;
      do {
        type = antlr4::Token::INVALID_TYPE;
        size_t matched;
        try {
          matched = simulator->match(_input, mode);
        } catch (antlr4::LexerNoViableAltException& e) {
          notifyListeners(e);
          recover(e);
          matched = SKIP;
        }
        if (_input->LA(1) == antlr4::Token::EOF) hitEOF = true;
        if (type == antlr4::Token::INVALID_TYPE) type = matched;
        if (type == SKIP) skipped = true;
      } while (!skipped && type == MORE);
      if (skipped) continue;
      tokens.push_back(LexedToken{static_cast<uint32_t>(tokenStartCharIndex),
                                  static_cast<uint32_t>(_input->index()),
                                  static_cast<uint32_t>(tokenStartLine),
                                  static_cast<uint32_t>(tokenStartCharPositionInLine),
                                  RecordedType(type), static_cast<uint8_t>(channel)});
      if (type == antlr4::Token::EOF) break;
    }
    tokens.shrink_to_fit();
    return tokens;
  }
};

size_t TypeOf(const LexedToken& t) {
  return t.type == LexedToken::kEof ? antlr4::Token::EOF : t.type;
}

// Hands the recorded tokens to a token stream one by one, as the lexer would, then EOF forever;
// with [onChannelOnly] only the parser's channel, since the parser never reads the others
// (whitespace alone is two tokens in five). Each token keeps its index among all of them.
// Their text is read from the character stream when asked for.
class ReplayTokenSource : public antlr4::TokenSource {
 public:
  ReplayTokenSource(const std::vector<LexedToken>& tokens, antlr4::CharStream* chars,
                    bool onChannelOnly)
      : _tokens(tokens), _chars(chars), _onChannelOnly(onChannelOnly) {}

  std::unique_ptr<antlr4::Token> nextToken() override {
    if (_onChannelOnly) {
      while (_tokens[_next].channel != antlr4::Token::DEFAULT_CHANNEL) ++_next;  // EOF is on it
    }
    const size_t index = _next;
    const LexedToken& t = _tokens[index];
    if (_next + 1 < _tokens.size()) ++_next;
    auto token = std::make_unique<antlr4::CommonToken>(
        std::make_pair(static_cast<antlr4::TokenSource*>(this), _chars), TypeOf(t), t.channel,
        t.start, static_cast<size_t>(t.end) - 1);
    token->setLine(t.line);
    token->setCharPositionInLine(t.column);
    token->setTokenIndex(index);
    return token;
  }
  size_t getLine() const override { return _tokens[_next].line; }
  size_t getCharPositionInLine() override { return _tokens[_next].column; }
  antlr4::CharStream* getInputStream() override { return _chars; }
  std::string getSourceName() override { return _chars->getSourceName(); }
  antlr4::TokenFactory<antlr4::CommonToken>* getTokenFactory() override {
    return antlr4::CommonTokenFactory::DEFAULT.get();
  }

 private:
  const std::vector<LexedToken>& _tokens;
  antlr4::CharStream* _chars;
  const bool _onChannelOnly;
  size_t _next = 0;
};

// The parser's token stream over a ReplayTokenSource, able to free the tokens the parser has
// left behind. Positions in the stream are those of the tokens it holds; each token keeps its
// index in the whole source, which the adjacency predicates compare, and texts of token ranges
// (in error messages) come from the records, whitespace and comments included. Nothing reads
// before the last on-channel token kept: lookahead starts at the current token and error
// recovery looks one token back at most.
class ReleasingTokenStream : public antlr4::CommonTokenStream {
 public:
  ReleasingTokenStream(ReplayTokenSource* source, const std::vector<LexedToken>& records,
                       antlr4::CharStream* chars, bool onChannelOnly)
      : antlr4::CommonTokenStream(source),
        _records(records),
        _chars(chars),
        _onChannelOnly(onChannelOnly) {}

  // The parser asks for the current and the previous token at every rule it enters and leaves;
  // when the stream holds its channel only they are the neighbours in the buffer.
  antlr4::Token* LT(ssize_t k) override {
    if (_onChannelOnly && isInitialized() && _p < _tokens.size()) {
      if (k == 1) return _tokens[_p].get();
      if (k == -1 && _p > _released) return _tokens[_p - 1].get();
    }
    return CommonTokenStream::LT(k);
  }

  // Frees every token before the one before the current one.
  void ReleaseBehind() {
    if (_p == 0) return;
    const ssize_t previous = previousTokenOnChannel(_p - 1, channel);
    if (previous <= 0) return;
    const auto end = std::min(static_cast<size_t>(previous), _tokens.size());
    for (; _released < end; ++_released) _tokens[_released].reset();
  }

  void seek(size_t index) override { CommonTokenStream::seek(std::max(index, _released)); }

  // [interval] in token indexes of the whole source.
  std::string getText(const antlr4::misc::Interval& interval) override {
    if (interval.a < 0 || interval.b < interval.a) return {};
    std::string text;
    const size_t last = std::min(static_cast<size_t>(interval.b), _records.size() - 1);
    for (size_t i = static_cast<size_t>(interval.a); i <= last; ++i) {
      const LexedToken& t = _records[i];
      if (TypeOf(t) == antlr4::Token::EOF) break;
      text += _chars->getText(
          antlr4::misc::Interval(static_cast<ssize_t>(t.start), static_cast<ssize_t>(t.end) - 1));
    }
    return text;
  }
  std::string getText() override {
    return getText(antlr4::misc::Interval(0, static_cast<ssize_t>(_records.size()) - 1));
  }

 protected:
  // The runtime's fetch, except that a token keeps the index its source gave it.
  size_t fetch(size_t n) override {
    if (_fetchedEOF) return 0;
    size_t i = 0;
    while (i < n) {
      _tokens.push_back(_tokenSource->nextToken());
      ++i;
      if (_tokens.back()->getType() == antlr4::Token::EOF) {
        _fetchedEOF = true;
        break;
      }
    }
    return i;
  }

  ssize_t previousTokenOnChannel(size_t i, size_t channel) override {
    sync(i);
    if (i >= size()) return static_cast<ssize_t>(size()) - 1;  // EOF is on every channel
    while (i >= _released) {
      antlr4::Token* token = _tokens[i].get();
      if (token->getType() == antlr4::Token::EOF || token->getChannel() == channel) {
        return static_cast<ssize_t>(i);
      }
      if (i == 0) break;
      --i;
    }
    return -1;
  }

 private:
  const std::vector<LexedToken>& _records;
  antlr4::CharStream* _chars;
  const bool _onChannelOnly;
  size_t _released = 0;
};

// Frees a parse subtree, iteratively (a tree is as deep as the rules nest).
void FreeParseTree(antlr4::tree::ParseTree* root) {
  std::vector<antlr4::tree::ParseTree*> pending{root};
  while (!pending.empty()) {
    antlr4::tree::ParseTree* node = pending.back();
    pending.pop_back();
    if (node == nullptr) continue;
    pending.insert(pending.end(), node->children.begin(), node->children.end());
    delete node;
  }
}

// The generated parser with a cap on rule nesting and a parse tree it frees as it goes.
//
// Rule depth: open rule contexts are tracked as a stack that is unwound lazily: a newly entered
// rule's parent is always on it, so everything above the parent has exited. Amortised O(1) per
// rule.
//
// Ownership: the runtime keeps every node it makes until the parser goes. Here a node belongs
// to the tree it is in instead: the start rule's context owns all below it, and the context a
// labelled alternative replaces is freed at once. The runtime's list of made nodes becomes a
// log that is emptied whenever the tree is cut, and never frees anything itself.
//
// Streaming: with a top-level sink set, each child of the start rule's context (a top-level
// statement, or an error node the start rule's own recovery made) is handed to the sink and
// freed when the parser enters the next one, and at Drain() for the last. The tokens before the
// one before it are then released.
class DepthLimitedParser : public gen::CSharpParser {
 public:
  using TopLevelSink = std::function<void(antlr4::tree::ParseTree*)>;

  DepthLimitedParser(ReleasingTokenStream* input, size_t tokenCount)
      : gen::CSharpParser(input), _tokens(input) {
    // setInterpreter deletes the generated simulator; the generated destructor deletes ours.
    auto* generated = getInterpreter<antlr4::atn::ParserATNSimulator>();
    setInterpreter(new GuardedSimulator(this, getATN(), generated->decisionToDFA,
                                        generated->getSharedContextCache(), tokenCount));
  }
  ~DepthLimitedParser() override { FreeTree(); }

  void SetTopLevelSink(TopLevelSink sink) { _sink = std::move(sink); }
  // The line of the first start rule's first token (0 when there was none).
  size_t FirstRootLine() const { return _firstRootLine; }
  // The stream position where the top-level child being parsed began.
  size_t TopLevelStart() const { return _topLevelStart; }

  void enterRule(antlr4::ParserRuleContext* localctx, size_t state, size_t ruleIndex) override {
    auto* parent = static_cast<antlr4::ParserRuleContext*>(localctx->parent);
    while (!_open.empty() && _open.back() != parent) _open.pop_back();
    // What the runtime's enterRule does (this parser has no parse listeners), without its
    // dynamic_cast. The node is in the tree before any check can refuse the parse.
    setState(state);
    _ctx = localctx;
    _ctx->start = _input->LT(1);
    if (parent != nullptr) {
      parent->addChild(localctx);
    } else {
      _root = localctx;
      if (_firstRootLine == 0 && _ctx->start) _firstRootLine = _ctx->start->getLine();
    }
    if (parent != nullptr && parent == _root) {
      _topLevelStart = _input->index();
      if (_sink) DrainBefore(parent->children.size() - 1);
    }
    (void)ruleIndex;
    if (_open.size() >= ScriptParser::kMaxRuleDepth) {
      throw ParseRefused{_input->LT(1)->getLine(), "rules"};
    }
    _open.push_back(localctx);
  }

  // A labelled alternative replaces the rule's context by its own subclass instance, which has
  // already taken over the error nodes of the one it replaces.
  void enterOuterAlt(antlr4::ParserRuleContext* localctx, size_t altNum) override {
    antlr4::ParserRuleContext* replaced = _ctx;
    if (!_open.empty() && _open.back() == _ctx) _open.back() = localctx;
    // The runtime's enterOuterAlt, without its dynamic_cast.
    localctx->setAltNumber(altNum);
    if (replaced != localctx && replaced != nullptr) {
      if (auto* parent = static_cast<antlr4::ParserRuleContext*>(replaced->parent)) {
        parent->removeLastChild();
        parent->addChild(localctx);
      }
      if (replaced == _root) _root = localctx;
      replaced->children.clear();
      delete replaced;
    }
    _ctx = localctx;
  }

  // Hands every remaining top-level child to the sink and frees it.
  void Drain() {
    if (_sink && _root) DrainBefore(_root->children.size());
  }

  // Back to stream position [position] for a second pass: the tree so far is dropped, and the
  // parser's own state, the rule stack and the recovery count are as before the first.
  void Restart(size_t position) {
    FreeTree();
    _errHandler->reset(this);
    _matchedEOF = false;
    _syntaxErrors = 0;
    _precedenceStack.clear();
    _precedenceStack.push_back(0);
    _ctx = nullptr;
    _open.clear();
    _recoveredTokens = 0;
    static_cast<GuardedSimulator*>(getInterpreter<antlr4::atn::ParserATNSimulator>())
        ->ResetBudgets();
    _input->seek(position);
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
  void FreeTree() {
    FreeParseTree(_root);
    _root = nullptr;
    _tracker = antlr4::tree::ParseTreeTracker();
  }

  // The first [count] children of the root go to the sink, then are freed.
  void DrainBefore(size_t count) {
    auto& children = _root->children;
    for (size_t i = 0; i < count; ++i) _sink(children[i]);
    for (size_t i = 0; i < count; ++i) FreeParseTree(children[i]);
    children.erase(children.begin(), children.begin() + static_cast<ptrdiff_t>(count));
    _tracker = antlr4::tree::ParseTreeTracker();
    _tokens->ReleaseBehind();
  }

  ReleasingTokenStream* _tokens;
  TopLevelSink _sink;
  antlr4::ParserRuleContext* _root = nullptr;
  size_t _firstRootLine = 0;
  size_t _topLevelStart = 0;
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
const LexedToken* FirstTooDeepNesting(const std::vector<LexedToken>& tokens) {
  size_t depth = 0;
  size_t prefixRun = 0;
  size_t openAngles = 0;
  for (const LexedToken& token : tokens) {
    const LexedToken* t = &token;
    if (t->channel != antlr4::Token::DEFAULT_CHANNEL) continue;
    const size_t type = TypeOf(*t);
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
  // Lexing everything first lets the bracket check run before any lookahead and sizes the
  // lookahead budget; the parser's tokens are then made from the records as it reads, those of
  // its channel only. [fill] makes them all, of every channel, at once and keeps them, for the
  // callers that look at them.
  Parts(std::string_view source, std::vector<SyntaxDiagnostic>& sink, size_t& dropped, bool fill)
      : stream(source),
        lexer(&stream),
        lexerErrors(sink, dropped, true),
        parserErrors(sink, dropped, false) {
    lexer.removeErrorListeners();
    lexer.addErrorListener(&lexerErrors);
    lexed = lexer.LexAll();
    replay = std::make_unique<ReplayTokenSource>(lexed, &stream, !fill);
    tokens = std::make_unique<ReleasingTokenStream>(replay.get(), lexed, &stream, !fill);
    if (fill) tokens->fill();
    parser = std::make_unique<DepthLimitedParser>(tokens.get(), lexed.size());
    parser->removeErrorListeners();
    parser->addErrorListener(&parserErrors);
  }

  ScriptCharStream stream;
  RecordingLexer lexer;
  CollectingErrorListener lexerErrors;
  CollectingErrorListener parserErrors;
  std::vector<LexedToken> lexed;
  std::unique_ptr<ReplayTokenSource> replay;
  std::unique_ptr<ReleasingTokenStream> tokens;
  std::unique_ptr<DepthLimitedParser> parser;
};

ParsedScript::ParsedScript() = default;
ParsedScript::~ParsedScript() = default;

antlr4::CommonTokenStream& ParsedScript::tokens() const {
  return *_parts->tokens;
}
gen::CSharpParser& ParsedScript::parser() const {
  return *_parts->parser;
}

namespace {

void RefuseTooDeepNesting(const std::vector<LexedToken>& tokens) {
  if (const LexedToken* deep = FirstTooDeepNesting(tokens)) {
    throw ScriptError("Script nesting too deep at line " + std::to_string(deep->line) +
                      ": more than " + std::to_string(ScriptParser::kMaxBracketDepth) +
                      " nested brackets, type arguments or prefix operators");
  }
}

// Runs [rule] over [parts]: the start rule's context, or ScriptError when a limit is passed.
// With [streaming] the parse resumes at the top-level statement where a second pass starts,
// since the ones before it have gone to the sink already.
antlr4::ParserRuleContext* RunStartRule(ParsedScript::Parts& parts, ScriptStartRule rule,
                                        bool streaming) {
  DepthLimitedParser& parser = *parts.parser;
  auto runRule = [&]() -> antlr4::ParserRuleContext* {
    switch (rule) {
      case ScriptStartRule::StatementList:
        return parser.statement_list();
      case ScriptStartRule::Expression:
        return parser.expression();
      case ScriptStartRule::Assignment:
        return parser.assignment();
    }
    return nullptr;
  };
  try {
    // Two stages: the simpler SLL prediction parses ordinary scripts in less time, and
    // when it succeeds its tree is the one full LL prediction gives. On its first
    // syntax error (no report, no recovery) the source is parsed again with LL and the usual
    // reporting and recovery, so diagnostics and error nodes come only from that pass. A
    // top-level statement depends on nothing before it but where it starts, so a streaming
    // parse starts its second pass at the statement that failed.
    auto* simulator = parser.getInterpreter<antlr4::atn::ParserATNSimulator>();
    simulator->setPredictionMode(antlr4::atn::PredictionMode::SLL);
    parser.setErrorHandler(std::make_shared<antlr4::BailErrorStrategy>());
    parser.removeErrorListeners();
    try {
      return runRule();
    } catch (const antlr4::ParseCancellationException&) {
      parser.Restart(streaming ? parser.TopLevelStart() : 0);
      simulator->setPredictionMode(antlr4::atn::PredictionMode::LL);
      parser.setErrorHandler(std::make_shared<antlr4::DefaultErrorStrategy>());
      parser.addErrorListener(&parts.parserErrors);
      return runRule();
    }
  } catch (const ParseRefused& e) {
    const std::string line = std::to_string(e.line);
    if (std::string_view(e.limit) == "complexity") {
      throw ScriptError("Script too complex to parse at line " + line);
    }
    if (std::string_view(e.limit) == "errors") {
      throw ScriptError("Too many syntax errors: more than " +
                        std::to_string(ScriptParser::kMaxSyntaxErrors) + ", the last at line " +
                        line);
    }
    throw ScriptError(
        "Script nesting too deep at line " + line + ": more than " +
        (std::string_view(e.limit) == "rules"
             ? std::to_string(ScriptParser::kMaxRuleDepth) + " grammar levels"
             : std::to_string(ScriptParser::kMaxLookaheadDepth) + " levels of lookahead"));
  }
}

// The tree the fast lexer and parser build of [source] from [rule], or none; [lexedByHand]
// tells whether the fast lexer took the source (then the generated one would make the same
// records). Expressions are left to the generated parser. Raises what RefuseTooDeepNesting does.
ASTNodePtr HandBuild(std::string_view source, ScriptStartRule rule, bool& lexedByHand) {
  if (rule == ScriptStartRule::Expression) return nullptr;
  std::optional<FastLexed> lexed = FastScriptLexer::Lex(source);
  if (!lexed) return nullptr;
  lexedByHand = true;
  RefuseTooDeepNesting(lexed->tokens);
  return FastScriptParser::TryBuild(source, lexed->tokens, nullptr, &lexed->byteStarts,
                                    rule == ScriptStartRule::Assignment
                                        ? FastScriptParser::Rule::Assignment
                                        : FastScriptParser::Rule::StatementList);
}

bool IsErrorNode(antlr4::tree::ParseTree* tree) {
  return dynamic_cast<antlr4::tree::ErrorNode*>(tree) != nullptr;
}

}  // namespace

std::unique_ptr<ParsedScript> ScriptParser::Parse(std::string_view source, ScriptStartRule rule) {
  std::unique_ptr<ParsedScript> result(new ParsedScript());
  result->_parts = std::make_unique<ParsedScript::Parts>(source, result->_diagnostics,
                                                         result->_droppedDiagnostics, true);
  RefuseTooDeepNesting(result->_parts->lexed);
  result->_tree = RunStartRule(*result->_parts, rule, false);
  return result;
}

BuiltScript ScriptParser::ParseAndBuild(
    std::string_view source, ScriptStartRule rule,
    const std::function<void(antlr4::tree::ErrorNode*)>& onErrorNode, ParsePath path) {
  BuiltScript built;
  auto reportErrorNodes = [&](antlr4::tree::ParseTree* tree) {
    if (auto* error = dynamic_cast<antlr4::tree::ErrorNode*>(tree)) {
      onErrorNode(error);
      return;
    }
    for (auto* error : BuildAstVisitor::FindChildren<antlr4::tree::ErrorNode>(tree)) {
      onErrorNode(error);
    }
  };

  // Well-formed scripts and patch lines, nearly all of them, are lexed by hand and built
  // without a parse tree; the generated lexer and parser take whatever the fast ones decline.
  bool lexedByHand = false;
  if (path == ParsePath::FastFirst) {
    if (ASTNodePtr root = HandBuild(source, rule, lexedByHand)) {
      built.root = std::move(root);
      return built;
    }
  }
  if (rule != ScriptStartRule::StatementList) {
    // One expression or assignment: nothing to stream.
    std::unique_ptr<ParsedScript> parsed = Parse(source, rule);
    if (parsed->tree() && parsed->parser().getNumberOfSyntaxErrors() > 0) {
      reportErrorNodes(parsed->tree());
    }
    built.diagnostics = parsed->diagnostics();
    built.parserErrors = parsed->parser().getNumberOfSyntaxErrors();
    try {
      built.root = BuildSyntaxTree(parsed->tree());
    } catch (...) {
      built.buildFailure = std::current_exception();
    }
    return built;
  }

  size_t dropped = 0;
  ParsedScript::Parts parts(source, built.diagnostics, dropped, false);
  RefuseTooDeepNesting(parts.lexed);
  // When only the fast lexer declined (a name beyond ASCII, say), the fast parser still gets
  // the generated lexer's records, unless they hold an error.
  if (path == ParsePath::FastFirst && !lexedByHand && built.diagnostics.empty() && dropped == 0) {
    if (ASTNodePtr root = FastScriptParser::TryBuild(source, parts.lexed, &parts.stream)) {
      built.root = std::move(root);
      return built;
    }
  }
  BuildAstVisitor visitor;
  ASTNodeList statements;
  // The sink runs inside the parser's rule entry, where a failure of the build must not unwind
  // the parser: it is kept, and building stops. Error nodes are reported to the end.
  std::exception_ptr sinkFailure;
  parts.parser->SetTopLevelSink([&](antlr4::tree::ParseTree* child) {
    if (sinkFailure) return;
    try {
      if (parts.parser->getNumberOfSyntaxErrors() > 0) reportErrorNodes(child);
    } catch (...) {
      sinkFailure = std::current_exception();
      return;
    }
    if (built.buildFailure || IsErrorNode(child)) return;
    try {
      if (ASTNodePtr node = visitor.Visit(child)) statements.push_back(std::move(node));
    } catch (...) {
      built.buildFailure = std::current_exception();
    }
  });
  antlr4::ParserRuleContext* root = RunStartRule(parts, rule, true);
  parts.parser->Drain();
  if (sinkFailure) std::rethrow_exception(sinkFailure);
  built.parserErrors = parts.parser->getNumberOfSyntaxErrors();
  if (root == nullptr || built.buildFailure) return built;
  auto list = std::make_shared<StatementsListNode>(std::move(statements));
  list->_lineNumber = static_cast<int32_t>(parts.parser->FirstRootLine());
  built.root = std::move(list);
  return built;
}

ASTNodePtr ScriptParser::TryFastBuild(std::string_view source, ScriptStartRule rule) {
  bool lexedByHand = false;
  if (ASTNodePtr root = HandBuild(source, rule, lexedByHand)) return root;
  if (lexedByHand || rule != ScriptStartRule::StatementList) return nullptr;
  std::vector<SyntaxDiagnostic> diagnostics;
  size_t dropped = 0;
  ParsedScript::Parts parts(source, diagnostics, dropped, false);
  RefuseTooDeepNesting(parts.lexed);
  if (!diagnostics.empty() || dropped > 0) return nullptr;
  return FastScriptParser::TryBuild(source, parts.lexed, &parts.stream);
}

std::vector<LexedToken> ScriptParser::GeneratedLexerRecords(std::string_view source) {
  std::vector<SyntaxDiagnostic> diagnostics;
  size_t dropped = 0;
  ParsedScript::Parts parts(source, diagnostics, dropped, false);
  return parts.lexed;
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
