#include "script/ast/fast_script_parser.h"

#include <algorithm>
#include <optional>

#include "script/ast/ast_nodes.h"
#include "script/ast/build_ast_visitor.h"
#include "script/gen/CSharpLexer.h"
#include "script/lexer/script_char_stream.h"
#include "script/runtime/host_type.h"
#include "script/runtime/script_context.h"
#include "script/runtime/script_value.h"
#include "script/runtime/type_conversions.h"

namespace qob {
namespace {

using L = gen::CSharpLexer;

// Thrown to give the source back to the generated parser; never leaves TryBuild.
struct Decline {};

constexpr size_t kEnd = static_cast<size_t>(-1);

// Grammar levels charged per nesting: at least what the generated parser opens for it.
constexpr size_t kExpressionLevels = 30;  // expression down to a primary's start, and its parent
constexpr size_t kStatementLevels = 8;    // statement, embedded, if body, block, list
constexpr size_t kUnaryLevels = 2;
constexpr size_t kTypeLevels = 6;  // type_, base, class, name, argument list
constexpr size_t kTypeArgumentScan = 256;

bool IsSimpleTypeKeyword(size_t type) {
  switch (type) {
    case L::SBYTE:
    case L::BYTE:
    case L::SHORT:
    case L::USHORT:
    case L::INT:
    case L::UINT:
    case L::LONG:
    case L::ULONG:
    case L::CHAR:
    case L::FLOAT:
    case L::DOUBLE:
    case L::DECIMAL:
    case L::BOOL:
      return true;
    default:
      return false;
  }
}

bool IsPredefinedType(size_t type) {
  return IsSimpleTypeKeyword(type) || type == L::OBJECT || type == L::STRING;
}

bool IsLiteral(size_t type) {
  switch (type) {
    case L::TRUE:
    case L::FALSE:
    case L::REGULAR_STRING:
    case L::VERBATIUM_STRING:
    case L::INTEGER_LITERAL:
    case L::HEX_INTEGER_LITERAL:
    case L::REAL_LITERAL:
    case L::CHARACTER_LITERAL:
    case L::NULL_:
      return true;
    default:
      return false;
  }
}

// Tokens this parser leaves to the generated one wherever they stand: names the grammar also
// reads as keywords, and forms it never builds a tree for.
bool IsDeclinedEverywhere(size_t type) {
  switch (type) {
    case L::ARGLIST:
    case L::BY:
    case L::SELECT:
    case L::VAR:
    case L::WHEN:
    case L::WHERE:
    case L::TYPEOF:
    case L::LITERAL_ACCESS:
      return true;
    default:
      return false;
  }
}

// After "(T)", a token that no expression can continue with but a unary expression can start
// with: only the cast reading is left.
bool OnlyACastCanFollow(size_t type) {
  return type == L::IDENTIFIER || IsLiteral(type) || IsPredefinedType(type) || type == L::NEW ||
         type == L::BANG || type == L::TILDE;
}

const char* AssignmentOperator(size_t type) {
  switch (type) {
    case L::ASSIGNMENT:
      return "=";
    case L::OP_ADD_ASSIGNMENT:
      return "+=";
    case L::OP_SUB_ASSIGNMENT:
      return "-=";
    case L::OP_MULT_ASSIGNMENT:
      return "*=";
    case L::OP_DIV_ASSIGNMENT:
      return "/=";
    case L::OP_MOD_ASSIGNMENT:
      return "%=";
    case L::OP_AND_ASSIGNMENT:
      return "&=";
    case L::OP_OR_ASSIGNMENT:
      return "|=";
    case L::OP_XOR_ASSIGNMENT:
      return "^=";
    case L::OP_LEFT_SHIFT_ASSIGNMENT:
      return "<<=";
    default:
      return nullptr;
  }
}

// Binary precedence levels, loosest first; the relational and shift levels have extra forms.
enum Level { kOr, kAnd, kBitOr, kXor, kBitAnd, kEquality, kRelational, kShift, kAdditive, kMul };

const char* LevelOperator(Level level, size_t type) {
  switch (level) {
    case kOr:
      return type == L::OP_OR ? "||" : nullptr;
    case kAnd:
      return type == L::OP_AND ? "&&" : nullptr;
    case kBitOr:
      return type == L::BITWISE_OR ? "|" : nullptr;
    case kXor:
      return type == L::CARET ? "^" : nullptr;
    case kBitAnd:
      return type == L::AMP ? "&" : nullptr;
    case kEquality:
      return type == L::OP_EQ ? "==" : type == L::OP_NE ? "!=" : nullptr;
    case kRelational:
      return type == L::LT ? "<" : type == L::OP_LE ? "<=" : type == L::OP_GE ? ">=" : nullptr;
    case kShift:
      return type == L::OP_LEFT_SHIFT ? "<<" : nullptr;
    case kAdditive:
      return type == L::PLUS ? "+" : type == L::MINUS ? "-" : nullptr;
    case kMul:
      return type == L::STAR ? "*" : type == L::DIV ? "/" : type == L::PERCENT ? "%" : nullptr;
  }
  return nullptr;
}

class Parser {
 public:
  Parser(std::string_view source, const std::vector<LexedToken>& records, ScriptCharStream* stream,
         const std::vector<uint32_t>* byteStarts)
      : _source(source), _records(records), _stream(stream) {
    if (byteStarts != nullptr && byteStarts->size() == records.size()) _byteStarts = byteStarts;
    _ascii = std::all_of(source.begin(), source.end(),
                         [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!_ascii && _stream == nullptr && _byteStarts == nullptr) throw Decline{};
    _tokens.reserve(records.size() / 2 + 1);
    for (size_t i = 0; i < records.size(); ++i) {
      if (records[i].channel != 0) continue;
      if (IsDeclinedEverywhere(records[i].type)) throw Decline{};
      _tokens.push_back(static_cast<uint32_t>(i));
      if (records[i].type == LexedToken::kEof) break;
    }
    if (_tokens.empty() || records[_tokens.back()].type != LexedToken::kEof) throw Decline{};
  }

  // The assignment start rule (a configuration's patch line): target, operator, value, and then
  // at most a ";" (the rule ends where the value does, so what follows is never read).
  ASTNodePtr AssignmentRule() {
    const int32_t line = Line(0);
    ASTNodePtr target = Unary();
    std::string op = TakeAssignmentOperator();
    if (op.empty()) throw Decline{};
    ASTNodePtr value = Expression();
    if (La(0) == L::SEMICOLON) ++_pos;
    if (La(0) != LexedToken::kEof || _height > FastScriptParser::kMaxHeight) throw Decline{};
    return At<AssignmentNode>(line, std::move(op), std::move(target), std::move(value));
  }

  ASTNodePtr StatementList() {
    const int32_t line = Line(0);
    ASTNodeList statements;
    bool beforeOthers = true;
    while (La(0) != LexedToken::kEof) {
      if (La(0) == L::USING) {
        // Registered while building, as the builder does; only ahead of every other statement,
        // so that a decline further on reparses with the using table it would have met.
        if (!beforeOthers) throw Decline{};
        statements.push_back(Using());
        continue;
      }
      beforeOthers = false;
      if (ASTNodePtr node = Statement()) statements.push_back(std::move(node));
      if (_height > FastScriptParser::kMaxHeight) throw Decline{};
    }
    if (statements.empty()) throw Decline{};
    return At<StatementsListNode>(line, std::move(statements));
  }

 private:
  // ---------------------------------------------------------------------------- tokens

  const LexedToken& Tok(size_t k) const {
    const size_t i = std::min(_pos + k, _tokens.size() - 1);
    return _records[_tokens[i]];
  }
  size_t La(size_t k) const { return Tok(k).type; }
  int32_t Line(size_t k) const { return static_cast<int32_t>(Tok(k).line); }
  // Whether token k+1 follows token k with nothing between them, not even whitespace.
  bool Touching(size_t k) const {
    const size_t i = std::min(_pos + k, _tokens.size() - 1);
    return i + 1 < _tokens.size() && _tokens[i] + 1 == _tokens[i + 1];
  }
  std::string Text(size_t k) const {
    const LexedToken& t = Tok(k);
    if (_ascii) return std::string(_source.substr(t.start, t.end - t.start));
    if (_byteStarts != nullptr) {
      const size_t i = _tokens[std::min(_pos + k, _tokens.size() - 1)];
      const uint32_t from = (*_byteStarts)[i];
      const uint32_t to = i + 1 < _byteStarts->size() ? (*_byteStarts)[i + 1] : from;
      return std::string(_source.substr(from, to - from));
    }
    return _stream->getText(
        antlr4::misc::Interval(static_cast<ssize_t>(t.start), static_cast<ssize_t>(t.end) - 1));
  }
  // The texts of tokens [from, to) joined, as the builder reads a rule's text.
  std::string TextBetween(size_t from, size_t to) const {
    std::string text;
    for (size_t i = from; i < to; ++i) text += Text(i - _pos);
    return text;
  }
  void Expect(size_t type) {
    if (La(0) != type) throw Decline{};
    ++_pos;
  }
  std::string ExpectName() {
    if (La(0) != L::IDENTIFIER) throw Decline{};
    std::string name = Text(0);
    ++_pos;
    return name;
  }
  // "=>": the two tokens it is lexed as, touching.
  bool AtArrow(size_t k) const {
    return La(k) == L::ASSIGNMENT && La(k + 1) == L::GT && Touching(k);
  }

  template <class T, class... Args>
  static std::shared_ptr<T> At(int32_t line, Args&&... args) {
    auto node = std::make_shared<T>(std::forward<Args>(args)...);
    node->_lineNumber = line;
    return node;
  }

  class Nest {
   public:
    Nest(Parser& parser, size_t levels) : _levels(parser._levels), _cost(levels) {
      _levels += _cost;
      if (_levels > FastScriptParser::kMaxLevels) throw Decline{};
    }
    ~Nest() { _levels -= _cost; }
    Nest(const Nest&) = delete;
    Nest& operator=(const Nest&) = delete;

   private:
    size_t& _levels;
    size_t _cost;
  };

  // Opens a height frame as the builder's visit does: what is built inside counts from zero,
  // and the frame's total goes back as the larger of it and what was there.
  class HeightFrame {
   public:
    explicit HeightFrame(Parser& parser) : _height(parser._height), _outer(parser._height) {
      _height = 0;
    }
    void Add(size_t links) {
      _height += links;
      if (_height > FastScriptParser::kMaxHeight) throw Decline{};
    }
    ~HeightFrame() { _height = std::max(_outer, _height + 1); }
    HeightFrame(const HeightFrame&) = delete;
    HeightFrame& operator=(const HeightFrame&) = delete;

   private:
    size_t& _height;
    size_t _outer;
  };

  // ---------------------------------------------------------------------------- types

  // The end of a type_ starting at [at] (an index into the tokens), or kEnd when none does.
  size_t ScanType(size_t at, size_t depth = 0) const {
    if (depth > 16 || at >= _tokens.size()) return kEnd;
    auto type = [&](size_t i) -> size_t {
      return i < _tokens.size() ? _records[_tokens[i]].type : LexedToken::kEof;
    };
    size_t i = at;
    if (IsPredefinedType(type(i))) {
      ++i;
    } else if (type(i) == L::IDENTIFIER) {
      while (true) {
        ++i;
        if (type(i) == L::LT) {
          do {
            i = ScanType(i + 1, depth + 1);
            if (i == kEnd) return kEnd;
          } while (type(i) == L::COMMA);
          if (type(i) != L::GT) return kEnd;
          ++i;
        }
        if (type(i) != L::DOT) break;
        if (type(i + 1) != L::IDENTIFIER) return kEnd;
        ++i;
      }
    } else {
      return kEnd;
    }
    while (type(i) == L::OPEN_BRACKET) {
      size_t j = i + 1;
      while (type(j) == L::COMMA) ++j;
      if (type(j) != L::CLOSE_BRACKET) break;
      i = j + 1;
    }
    return i;
  }

  // Whether the "<" at token k may open a type argument list: it closes before any token that no
  // type argument list holds. A superset of the grammar's own test, so "no" is certain.
  // A long stretch is taken as a yes, which keeps the test linear.
  bool MayOpenTypeArguments(size_t k) const {
    size_t depth = 0;
    const size_t first = _pos + k;
    for (size_t i = first; i < _tokens.size(); ++i) {
      if (i - first > kTypeArgumentScan) return true;
      const size_t type = _records[_tokens[i]].type;
      if (type == L::LT) {
        ++depth;
      } else if (type == L::GT) {
        if (--depth == 0) return true;
      } else if (!(type == L::IDENTIFIER || IsPredefinedType(type) || type == L::DOT ||
                   type == L::COMMA || type == L::OPEN_BRACKET || type == L::CLOSE_BRACKET ||
                   type == L::INTERR)) {
        return false;
      }
    }
    return false;
  }

  static ASTNodeList TypeNodes(const std::vector<HostTypeRef>& types, int32_t line) {
    ASTNodeList nodes;
    nodes.reserve(types.size());
    for (HostTypeRef t : types) nodes.push_back(At<TypeNode>(line, t));
    return nodes;
  }

  // The type of the type_ at the current token, resolved as the builder resolves it where a type
  // is required; declines where the builder would fail or build something else than a type.
  HostTypeRef Type(bool* hadRanks = nullptr) {
    Nest nest(*this, kTypeLevels);
    const size_t start = _pos;
    const int32_t line = Line(0);
    enum class Base { Simple, Keyword, Name } base;
    std::string path;
    std::vector<HostTypeRef> arguments;
    if (IsSimpleTypeKeyword(La(0))) {
      base = Base::Simple;
      ++_pos;
    } else if (La(0) == L::OBJECT || La(0) == L::STRING) {
      base = Base::Keyword;
      ++_pos;
    } else {
      base = Base::Name;
      while (true) {
        if (!path.empty()) path += '.';
        path += ExpectName();
        if (La(0) == L::LT) {
          ++_pos;
          arguments.push_back(Type());
          while (La(0) == L::COMMA) {
            ++_pos;
            arguments.push_back(Type());
          }
          Expect(L::GT);
        }
        if (La(0) != L::DOT) break;
        ++_pos;
      }
    }
    const size_t baseEnd = _pos;
    std::vector<int> ranks;
    while (La(0) == L::OPEN_BRACKET && (La(1) == L::COMMA || La(1) == L::CLOSE_BRACKET)) {
      ++_pos;
      int rank = 1;
      while (La(0) == L::COMMA) {
        ++rank;
        ++_pos;
      }
      Expect(L::CLOSE_BRACKET);
      ranks.push_back(rank);
    }
    if (hadRanks) *hadRanks = !ranks.empty();
    const std::string baseText = TextBetween(start, baseEnd);
    HostTypeRef type = nullptr;
    if (ranks.empty()) {
      type = _builder.ResolveType(TextBetween(start, _pos), {});
    } else {
      type = _builder.ResolveType(baseText, {});
    }
    if (type == nullptr) {
      // What the builder falls back to: the base type's own rule.
      switch (base) {
        case Base::Simple:
          type = TypeConversions::ResolveType(baseText);
          break;
        case Base::Keyword:
          break;
        case Base::Name:
          type = _builder.ResolveType(path, TypeNodes(arguments, line));
          break;
      }
    }
    if (type == nullptr) throw Decline{};
    for (int rank : ranks) type = type->MakeArrayType(rank);
    return type;
  }

  // ---------------------------------------------------------------------------- statements

  ASTNodePtr Using() {
    const int32_t line = Line(0);
    ++_pos;
    const size_t start = _pos;
    ExpectName();
    while (La(0) == L::DOT) {
      ++_pos;
      ExpectName();
    }
    const std::string path = TextBetween(start, _pos);
    Expect(L::SEMICOLON);
    ScriptContext::AddUsing(path);
    return At<NoOpNode>(line);
  }

  // Whether the statement here declares: a type followed by a name. Where an expression could
  // read the same tokens (List<int> x;) the grammar prefers the declaration as well.
  bool AtDeclaration() const {
    if (La(0) == L::FUNCTION) return true;
    const size_t end = ScanType(_pos);
    return end != kEnd && end < _tokens.size() && _records[_tokens[end]].type == L::IDENTIFIER;
  }

  ASTNodePtr Statement() {
    Nest nest(*this, kStatementLevels);
    switch (La(0)) {
      case L::VOID:
        return FunctionDeclaration();
      case L::USING:
        throw Decline{};
      default:
        break;
    }
    if (AtDeclaration()) {
      const size_t end = ScanType(_pos);
      if (La(0) != L::FUNCTION && La(end - _pos + 1) == L::OPEN_PARENS) {
        return FunctionDeclaration();
      }
      ASTNodePtr declaration = Declaration();
      Expect(L::SEMICOLON);
      return declaration;
    }
    return Embedded();
  }

  ASTNodePtr Declaration() {
    const int32_t line = Line(0);
    HostTypeRef type;
    if (La(0) == L::FUNCTION) {
      type = TypeTable::Core().ICallable;
      ++_pos;
    } else {
      type = Type();
    }
    ASTNodeList definitions;
    while (true) {
      std::string name = ExpectName();
      ASTNodePtr initializer;
      if (La(0) == L::ASSIGNMENT && !AtArrow(0)) {
        ++_pos;
        initializer = La(0) == L::OPEN_BRACE ? ArrayInitializer() : Expression();
      }
      definitions.push_back(
          At<LocalVariableDefinition>(line, type, std::move(name), std::move(initializer)));
      if (La(0) != L::COMMA) break;
      ++_pos;
    }
    if (definitions.size() == 1) return definitions.front();
    return At<StatementsListNode>(line, std::move(definitions));
  }

  ASTNodePtr FunctionDeclaration() {
    const int32_t line = Line(0);
    HostTypeRef returnType = nullptr;
    const bool isVoid = La(0) == L::VOID;
    if (isVoid) {
      ++_pos;
    } else {
      returnType = Type();
    }
    std::string name = ExpectName();
    Expect(L::OPEN_PARENS);
    std::vector<FunctionParam> params;
    if (La(0) != L::CLOSE_PARENS) {
      while (true) {
        params.push_back(Parameter());
        if (La(0) != L::COMMA) break;
        ++_pos;
      }
    }
    Expect(L::CLOSE_PARENS);
    ASTNodePtr body;
    if (La(0) == L::OPEN_BRACE) {
      body = Block();
    } else if (La(0) == L::SEMICOLON) {
      ++_pos;
    } else if (AtArrow(0)) {
      _pos += 2;
      const int32_t expressionLine = Line(0);
      ASTNodePtr value = Expression();
      Expect(L::SEMICOLON);
      body = isVoid ? std::move(value) : At<ReturnNode>(expressionLine, std::move(value));
    } else {
      throw Decline{};
    }
    auto function = At<FunctionNode>(line, returnType, std::move(params), std::move(body));
    return At<LocalVariableDefinition>(line, TypeTable::Core().ICallable, std::move(name),
                                       std::move(function));
  }

  FunctionParam Parameter() {
    FunctionParam param;
    param.paramType = Type();
    param.identifier = ExpectName();
    if (La(0) == L::ASSIGNMENT && !AtArrow(0)) {
      ++_pos;
      param.defaultValue = Expression();
    }
    return param;
  }

  // { statement* }: none when empty, else the list, on the line of its first statement.
  ASTNodePtr Block() {
    Expect(L::OPEN_BRACE);
    if (La(0) == L::CLOSE_BRACE) {
      ++_pos;
      return nullptr;
    }
    const int32_t line = Line(0);
    ASTNodeList statements;
    while (La(0) != L::CLOSE_BRACE) {
      if (La(0) == LexedToken::kEof) throw Decline{};
      if (ASTNodePtr node = Statement()) statements.push_back(std::move(node));
    }
    ++_pos;
    return At<StatementsListNode>(line, std::move(statements));
  }

  // A block or a statement that is neither a declaration nor a function.
  ASTNodePtr Embedded() {
    Nest nest(*this, kStatementLevels);
    const int32_t line = Line(0);
    switch (La(0)) {
      case L::OPEN_BRACE:
        return Block();
      case L::SEMICOLON:
        ++_pos;
        return nullptr;
      case L::IF: {
        ++_pos;
        Expect(L::OPEN_PARENS);
        ASTNodePtr condition = Expression();
        Expect(L::CLOSE_PARENS);
        ASTNodePtr thenStatement = Embedded();
        ASTNodePtr elseStatement;
        if (La(0) == L::ELSE) {
          ++_pos;
          elseStatement = Embedded();
        }
        return At<ConditionalNode>(line, std::move(condition), std::move(thenStatement),
                                   std::move(elseStatement));
      }
      case L::SWITCH:
        return Switch();
      case L::WHILE: {
        ++_pos;
        Expect(L::OPEN_PARENS);
        ASTNodePtr condition = Expression();
        Expect(L::CLOSE_PARENS);
        ASTNodePtr body = Embedded();
        return At<LoopNode>(line, LoopType::WhileLoop, nullptr, std::move(condition), nullptr,
                            std::move(body));
      }
      case L::DO: {
        ++_pos;
        ASTNodePtr body = Embedded();
        Expect(L::WHILE);
        Expect(L::OPEN_PARENS);
        ASTNodePtr condition = Expression();
        Expect(L::CLOSE_PARENS);
        Expect(L::SEMICOLON);
        return At<LoopNode>(line, LoopType::DoWhileLoop, nullptr, std::move(condition), nullptr,
                            std::move(body));
      }
      case L::FOR:
        return For();
      case L::FOREACH: {
        ++_pos;
        Expect(L::OPEN_PARENS);
        HostTypeRef type = Type();
        std::string name = ExpectName();
        Expect(L::IN);
        ASTNodePtr collection = Expression();
        Expect(L::CLOSE_PARENS);
        ASTNodePtr body = Embedded();
        auto variable = At<LocalVariableDefinition>(line, type, std::move(name), nullptr);
        return At<ForeachLoopNode>(line, std::move(variable), std::move(collection),
                                   std::move(body));
      }
      case L::BREAK:
        ++_pos;
        Expect(L::SEMICOLON);
        return At<BreakNode>(line);
      case L::CONTINUE:
        ++_pos;
        Expect(L::SEMICOLON);
        return At<ContinueNode>(line);
      case L::RETURN: {
        ++_pos;
        ASTNodePtr value;
        if (La(0) != L::SEMICOLON) value = Expression();
        Expect(L::SEMICOLON);
        return At<ReturnNode>(line, std::move(value));
      }
      default: {
        ASTNodePtr expression = Expression();
        Expect(L::SEMICOLON);
        return expression;
      }
    }
  }

  ASTNodePtr Switch() {
    const int32_t line = Line(0);
    ++_pos;
    Expect(L::OPEN_PARENS);
    ASTNodePtr condition = Expression();
    Expect(L::CLOSE_PARENS);
    Expect(L::OPEN_BRACE);
    std::vector<SwitchSection> sections;
    while (La(0) != L::CLOSE_BRACE) {
      const size_t firstLabel = sections.size();
      while (La(0) == L::CASE || La(0) == L::DEFAULT) {
        SwitchSection section;
        section.isDefault = La(0) == L::DEFAULT;
        ++_pos;
        if (!section.isDefault) section.label = Expression();
        Expect(L::COLON);
        sections.push_back(std::move(section));
      }
      if (sections.size() == firstLabel) throw Decline{};
      const int32_t bodyLine = Line(0);
      ASTNodeList statements;
      bool any = false;
      while (La(0) != L::CASE && La(0) != L::DEFAULT && La(0) != L::CLOSE_BRACE) {
        if (La(0) == LexedToken::kEof) throw Decline{};
        any = true;
        if (ASTNodePtr node = Statement()) statements.push_back(std::move(node));
      }
      if (!any) throw Decline{};
      sections.back().statements = At<StatementsListNode>(bodyLine, std::move(statements));
    }
    ++_pos;
    return At<SwitchBlockNode>(line, std::move(condition), std::move(sections));
  }

  // Comma-separated expressions of a for initializer or iterator: one builds to itself.
  ASTNodePtr ExpressionSequence() {
    const int32_t line = Line(0);
    ASTNodeList expressions;
    expressions.push_back(Expression());
    while (La(0) == L::COMMA) {
      ++_pos;
      expressions.push_back(Expression());
    }
    if (expressions.size() == 1) return expressions.front();
    return At<StatementsListNode>(line, std::move(expressions));
  }

  ASTNodePtr For() {
    const int32_t line = Line(0);
    ++_pos;
    Expect(L::OPEN_PARENS);
    ASTNodePtr initialization, condition, increment;
    if (La(0) != L::SEMICOLON) {
      initialization = AtDeclaration() ? Declaration() : ExpressionSequence();
    }
    Expect(L::SEMICOLON);
    if (La(0) != L::SEMICOLON) condition = Expression();
    Expect(L::SEMICOLON);
    if (La(0) != L::CLOSE_PARENS) increment = ExpressionSequence();
    Expect(L::CLOSE_PARENS);
    ASTNodePtr body = Embedded();
    return At<LoopNode>(line, LoopType::ForLoop, std::move(initialization), std::move(condition),
                        std::move(increment), std::move(body));
  }

  // ---------------------------------------------------------------------------- expressions

  // The index of the ")" that closes the "(" at token k, or kEnd.
  size_t MatchingParen(size_t k) const {
    size_t depth = 0;
    for (size_t i = _pos + k; i < _tokens.size(); ++i) {
      const size_t type = _records[_tokens[i]].type;
      if (type == L::OPEN_PARENS) {
        ++depth;
      } else if (type == L::CLOSE_PARENS) {
        if (--depth == 0) return i;
      } else if (type == LexedToken::kEof) {
        return kEnd;
      }
    }
    return kEnd;
  }

  ASTNodePtr Expression(bool allowAssignment = true) {
    Nest nest(*this, kExpressionLevels);
    if (La(0) == L::IDENTIFIER && AtArrow(1)) return Lambda();
    if (La(0) == L::OPEN_PARENS) {
      const size_t close = MatchingParen(0);
      if (close != kEnd && AtArrow(close - _pos + 1)) return Lambda();
    }
    const int32_t line = Line(0);
    bool bareUnary = true;
    ASTNodePtr left = Conditional(bareUnary);
    _builtAssignment = false;
    std::string op = TakeAssignmentOperator();
    if (op.empty()) return left;
    // Only a unary expression is assigned to; anything else is the generated parser's to judge.
    if (!bareUnary || !allowAssignment) throw Decline{};
    ASTNodePtr value = Expression();
    _builtAssignment = true;
    return At<AssignmentNode>(line, std::move(op), std::move(left), std::move(value));
  }

  // The assignment operator here, consumed, or "" when there is none.
  std::string TakeAssignmentOperator() {
    if (const char* simple = AssignmentOperator(La(0))) {
      if (AtArrow(0)) throw Decline{};
      ++_pos;
      return simple;
    }
    if (La(0) == L::GT && La(1) == L::OP_GE) {
      if (!Touching(0)) throw Decline{};
      _pos += 2;
      return ">>=";
    }
    return {};
  }

  // x => body, () => body, (T a, U b = 1) => body. A bare name declares no parameter.
  ASTNodePtr Lambda() {
    const int32_t line = Line(0);
    std::vector<FunctionParam> params;
    if (La(0) == L::IDENTIFIER) {
      ++_pos;
    } else {
      Expect(L::OPEN_PARENS);
      if (La(0) != L::CLOSE_PARENS) {
        while (true) {
          params.push_back(Parameter());
          if (La(0) != L::COMMA) break;
          ++_pos;
        }
      }
      Expect(L::CLOSE_PARENS);
    }
    if (!AtArrow(0)) throw Decline{};
    _pos += 2;
    ASTNodePtr body = La(0) == L::OPEN_BRACE ? Block() : Expression();
    _builtAssignment = false;
    return At<FunctionNode>(line, nullptr, std::move(params), std::move(body));
  }

  ASTNodePtr Conditional(bool& bareUnary) {
    const int32_t line = Line(0);
    ASTNodePtr condition = NullCoalescing(bareUnary);
    if (La(0) != L::INTERR) return condition;
    bareUnary = false;
    ++_pos;
    ASTNodePtr whenTrue = Expression();
    Expect(L::COLON);
    ASTNodePtr whenFalse = Expression();
    return At<ConditionalExpression>(line, std::move(condition), std::move(whenTrue),
                                     std::move(whenFalse));
  }

  // a ?? b ?? c is a ?? (b ?? c).
  ASTNodePtr NullCoalescing(bool& bareUnary) {
    const int32_t line = Line(0);
    ASTNodePtr left = Binary(kOr, bareUnary);
    if (La(0) != L::OP_COALESCING) return left;
    Nest nest(*this, 3);
    bareUnary = false;
    ++_pos;
    bool ignored = false;
    ASTNodePtr right = NullCoalescing(ignored);
    return At<BinaryOperatorNode>(line, "??", std::move(left), std::move(right));
  }

  // The binary operator at the current token: its level, text and width in tokens.
  bool BinaryOperatorHere(Level& level, const char*& text, size_t& width) const {
    width = 1;
    const size_t type = La(0);
    if (type == L::GT) {
      // ">" ">" is a shift, ">" ">=" a compound assignment, whatever stands between them.
      if (La(1) == L::GT) {
        if (!Touching(0)) throw Decline{};
        level = kShift;
        text = ">>";
        width = 2;
        return true;
      }
      if (La(1) == L::OP_GE) return false;
      level = kRelational;
      text = ">";
      return true;
    }
    if (type == L::IS || type == L::AS) {
      level = kRelational;
      text = type == L::IS ? "is" : "as";
      return true;
    }
    for (int l = kOr; l <= kMul; ++l) {
      if (const char* simple = LevelOperator(static_cast<Level>(l), type)) {
        level = static_cast<Level>(l);
        text = simple;
        return true;
      }
    }
    return false;
  }

  // operand (operator operand)* over the operators of [minLevel] and above, by precedence:
  // chains lean left, and every node takes the line of the first operand of its chain.
  ASTNodePtr Binary(Level minLevel, bool& bareUnary) {
    const int32_t line = Line(0);
    HeightFrame frame(*this);
    ASTNodePtr chain = Unary();
    size_t operators = 0;
    Level level;
    const char* text;
    size_t width;
    // After "is T" or "as T" only a comparison or a looser operator may follow: the type ends
    // its operand, where an expression operand would have taken the tighter ones itself.
    bool afterType = false;
    while (minLevel <= kMul && BinaryOperatorHere(level, text, width) && level >= minLevel) {
      if (afterType && level > kRelational) throw Decline{};
      bareUnary = false;
      _pos += width;
      ++operators;
      const std::string op = text;
      ASTNodePtr operand;
      if (op == "is") {
        const int32_t typeLine = Line(0);
        const size_t end = ScanType(_pos);
        if (end == kEnd) throw Decline{};
        const size_t start = _pos;
        _pos = end;
        // "is T?" could also open a conditional.
        if (La(0) == L::INTERR) throw Decline{};
        operand = At<TypeNode>(typeLine, TypeConversions::ResolveType(TextBetween(start, end)));
        afterType = true;
      } else if (op == "as") {
        const int32_t typeLine = Line(0);
        operand = At<TypeNode>(typeLine, Type());
        afterType = true;
      } else {
        operand = Binary(static_cast<Level>(level + 1), bareUnary);
        afterType = false;
      }
      chain = At<BinaryOperatorNode>(line, op, std::move(chain), std::move(operand));
    }
    frame.Add(operators);
    return chain;
  }

  ASTNodePtr Unary() {
    Nest nest(*this, kUnaryLevels);
    const int32_t line = Line(0);
    switch (La(0)) {
      case L::PLUS:
      case L::MINUS:
      case L::BANG:
      case L::TILDE:
      case L::OP_INC:
      case L::OP_DEC:
      case L::AMP:
      case L::STAR: {
        std::string op = Text(0);
        ++_pos;
        ASTNodePtr operand = Unary();
        return At<UnaryOperatorNode>(line, std::move(op), std::move(operand));
      }
      case L::OPEN_PARENS: {
        // "(T) x" casts only where the parenthesised reading cannot go on; "(T) -x" subtracts
        // and "(T)(x)" calls, as the grammar orders them.
        const size_t close = MatchingParen(0);
        if (close != kEnd && ScanType(_pos + 1) == close && close + 1 < _tokens.size()) {
          const size_t after = _records[_tokens[close + 1]].type;
          if (after == L::OP_INC || after == L::OP_DEC) throw Decline{};
          if (OnlyACastCanFollow(after)) {
            ++_pos;
            HostTypeRef type = Type();
            Expect(L::CLOSE_PARENS);
            ASTNodePtr operand = Unary();
            return At<CastOperatorNode>(line, type, std::move(operand));
          }
        }
        return Primary();
      }
      default:
        return Primary();
    }
  }

  ASTNodeList Arguments(size_t close) {
    ASTNodeList arguments;
    if (La(0) != close) {
      while (true) {
        arguments.push_back(Expression());
        if (La(0) != L::COMMA) break;
        ++_pos;
      }
    }
    Expect(close);
    return arguments;
  }

  // The end of the type argument list opening at token index [at], or kEnd.
  size_t TypeArgumentsEnd(size_t at) const {
    if (at >= _tokens.size() || _records[_tokens[at]].type != L::LT) return kEnd;
    size_t i = at;
    do {
      i = ScanType(i + 1);
      if (i == kEnd) return kEnd;
    } while (_records[_tokens[i]].type == L::COMMA);
    return _records[_tokens[i]].type == L::GT ? i + 1 : kEnd;
  }

  // a.M<T>(...): type arguments right before a call. Read as comparisons instead (a.M < T >
  // (...)) the tokens could only mean the same or nothing, and the grammar takes the type
  // arguments; any other "<" that may open some is left to the generated parser.
  std::vector<HostTypeRef> MemberTypeArguments() {
    std::vector<HostTypeRef> arguments;
    if (La(0) != L::LT) return arguments;
    const size_t end = TypeArgumentsEnd(_pos);
    if (end == kEnd || end >= _tokens.size() || _records[_tokens[end]].type != L::OPEN_PARENS) {
      if (MayOpenTypeArguments(0)) throw Decline{};
      return arguments;
    }
    ++_pos;
    arguments.push_back(Type());
    while (La(0) == L::COMMA) {
      ++_pos;
      arguments.push_back(Type());
    }
    Expect(L::GT);
    return arguments;
  }

  ASTNodePtr PrimaryStart() {
    const int32_t line = Line(0);
    const size_t type = La(0);
    if (IsLiteral(type)) {
      ScriptValue value = TypeConversions::ParseLitteral(Text(0));
      ++_pos;
      return At<LitteralNode>(line, std::move(value));
    }
    if (type == L::IDENTIFIER) {
      if (La(1) == L::LT && MayOpenTypeArguments(1)) throw Decline{};
      std::string name = Text(0);
      ++_pos;
      return At<IdentifierNode>(line, std::move(name));
    }
    if (type == L::OPEN_PARENS) {
      ++_pos;
      ASTNodePtr inner = Expression();
      Expect(L::CLOSE_PARENS);
      return inner;
    }
    if (IsPredefinedType(type)) {
      HostTypeRef resolved = _builder.ResolveType(Text(0), {});
      ++_pos;
      return At<TypeNode>(line, resolved);
    }
    if (type == L::NEW) return New();
    throw Decline{};
  }

  // The start, then its postfix parts in source order, every node on the start's line.
  ASTNodePtr Primary() {
    const int32_t line = Line(0);
    HeightFrame frame(*this);
    ASTNodePtr node = PrimaryStart();
    ASTNodeList nullGuards;
    size_t parts = 0;
    while (true) {
      const size_t type = La(0);
      if (type == L::OPEN_BRACKET || (type == L::INTERR && La(1) == L::OPEN_BRACKET)) {
        if (type == L::INTERR) {
          nullGuards.push_back(node);
          ++_pos;
        }
        ++_pos;
        ASTNodeList indices = Arguments(L::CLOSE_BRACKET);
        if (indices.empty()) throw Decline{};
        node = At<IndexerAccessNode>(line, std::move(node), std::move(indices));
      } else if (type == L::DOT) {
        ++_pos;
        std::string name = ExpectName();
        node = At<MemberAccessNode>(line, std::move(node), std::move(name), MemberTypeArguments());
      } else if (type == L::OPEN_PARENS) {
        ++_pos;
        node = At<MethodCallNode>(line, std::move(node), Arguments(L::CLOSE_PARENS));
      } else if (type == L::OP_INC || type == L::OP_DEC) {
        node = At<PostOperatorNode>(line, Text(0), std::move(node));
        ++_pos;
      } else {
        break;
      }
      ++parts;
    }
    frame.Add(1 + parts + nullGuards.size());
    for (auto guard = nullGuards.rbegin(); guard != nullGuards.rend(); ++guard) {
      auto isSet = At<BinaryOperatorNode>(line, "!=", *guard, At<LitteralNode>(line, nullptr));
      node = At<ConditionalExpression>(line, std::move(isSet), std::move(node),
                                       At<LitteralNode>(line, nullptr));
    }
    return node;
  }

  // What an initializer in braces held, read as an array initializer (which nests freely), and
  // whether the grammar's collection initializer could read the same tokens: one level of
  // nesting, no empty group, no assignment at the top, no trailing comma inside a group.
  struct Braced {
    ASTNodeList elements;
    bool collectionFits = true;
    // The groups' list nodes and the line of their first element, which is the line a group
    // takes when read as a collection initializer's element (an array initializer's group
    // takes the line of its brace).
    std::vector<std::pair<ExpressionsListNode*, int32_t>> groups;
  };

  void BracedInto(Braced& braced, ASTNodeList& elements, size_t depth) {
    Nest nest(*this, kExpressionLevels);
    Expect(L::OPEN_BRACE);
    bool trailingComma = false;
    while (La(0) != L::CLOSE_BRACE) {
      trailingComma = false;
      if (La(0) == L::OPEN_BRACE) {
        const int32_t braceLine = Line(0);
        const int32_t firstLine = Line(1);
        if (depth > 0) braced.collectionFits = false;
        auto group = At<ExpressionsListNode>(braceLine, ASTNodeList{});
        BracedInto(braced, group->expressions, depth + 1);
        if (group->expressions.empty()) braced.collectionFits = false;
        braced.groups.emplace_back(group.get(), firstLine);
        elements.push_back(std::move(group));
      } else {
        elements.push_back(Expression());
        if (depth == 0 && _builtAssignment) braced.collectionFits = false;
      }
      if (La(0) != L::COMMA) break;
      ++_pos;
      trailingComma = true;
    }
    Expect(L::CLOSE_BRACE);
    if (depth > 0 && trailingComma) braced.collectionFits = false;
    if (depth == 0 && elements.empty()) braced.collectionFits = false;
  }

  enum class Reading { Array, Collection, EitherPreferringCollection };

  // The elements of the initializer in braces here. Where both readings fit, the grammar takes
  // the collection initializer; only the lines of the groups tell them apart.
  ASTNodeList InitializerElements(Reading reading) {
    Braced braced;
    BracedInto(braced, braced.elements, 0);
    if (reading == Reading::Collection && !braced.collectionFits) throw Decline{};
    if (reading != Reading::Array && braced.collectionFits) {
      for (auto& [group, firstLine] : braced.groups) group->_lineNumber = firstLine;
    }
    return std::move(braced.elements);
  }

  // A declaration's { ... }: the list node on the line of its brace.
  ASTNodePtr ArrayInitializer() {
    const int32_t line = Line(0);
    return At<ExpressionsListNode>(line, InitializerElements(Reading::Array));
  }

  ASTNodePtr New() {
    const int32_t line = Line(0);
    ++_pos;
    if (La(0) == L::OPEN_BRACKET) throw Decline{};
    bool hasRanks = false;
    HostTypeRef type = Type(&hasRanks);
    std::optional<ASTNodeList> parametters;
    std::optional<ASTNodeList> arrayInitializer;
    std::optional<ASTNodeList> arrayDimentions;
    if (La(0) == L::OPEN_PARENS) {
      ++_pos;
      ASTNodeList arguments = Arguments(L::CLOSE_PARENS);
      if (!arguments.empty()) parametters = std::move(arguments);
      if (La(0) == L::OPEN_BRACE) arrayInitializer = InitializerElements(Reading::Collection);
    } else if (La(0) == L::OPEN_BRACE) {
      // With ranks both readings may fit; without, only a collection initializer does.
      arrayInitializer =
          InitializerElements(hasRanks ? Reading::EitherPreferringCollection : Reading::Collection);
    } else if (La(0) == L::OPEN_BRACKET && !hasRanks) {
      ++_pos;
      ASTNodeList dimensions = Arguments(L::CLOSE_BRACKET);
      if (dimensions.empty()) throw Decline{};
      type = type->MakeArrayType(static_cast<int>(dimensions.size()));
      arrayDimentions = std::move(dimensions);
      while (La(0) == L::OPEN_BRACKET) {
        ++_pos;
        int rank = 1;
        while (La(0) == L::COMMA) {
          ++rank;
          ++_pos;
        }
        Expect(L::CLOSE_BRACKET);
        type = type->MakeArrayType(rank);
      }
      if (La(0) == L::OPEN_BRACE) arrayInitializer = InitializerElements(Reading::Array);
    } else {
      throw Decline{};
    }
    return At<ObjectCreationNode>(line, type, std::move(parametters), std::move(arrayInitializer),
                                  std::move(arrayDimentions));
  }

  std::string_view _source;
  const std::vector<LexedToken>& _records;
  ScriptCharStream* _stream;
  const std::vector<uint32_t>* _byteStarts = nullptr;
  bool _ascii = false;
  std::vector<uint32_t> _tokens;  // indices of the parser channel's records, the end token last
  size_t _pos = 0;
  size_t _levels = 0;
  size_t _height = 0;
  bool _builtAssignment = false;  // whether the expression just parsed was an assignment
  BuildAstVisitor _builder;       // for its type resolution only
};

}  // namespace

ASTNodePtr FastScriptParser::TryBuild(std::string_view source,
                                      const std::vector<LexedToken>& tokens,
                                      ScriptCharStream* stream,
                                      const std::vector<uint32_t>* byteStarts, Rule rule) {
  try {
    Parser parser(source, tokens, stream, byteStarts);
    return rule == Rule::StatementList ? parser.StatementList() : parser.AssignmentRule();
  } catch (const Decline&) {
    return nullptr;
  } catch (const std::exception&) {
    // A type or literal that does not build: the generated path reports it as it always has.
    return nullptr;
  }
}

}  // namespace qob
