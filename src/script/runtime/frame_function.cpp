// The frame evaluator: the operations a qualifying function's body is turned into, and the
// builder that places its names (see frame_function.h). Each operation does what its node's
// evaluation does, in the same order, and logs the node's error line where the node would.
#include "script/runtime/frame_function.h"

#include <cstdint>
#include <new>
#include <optional>
#include <unordered_set>
#include <utility>

#include "script/ast/ast_nodes.h"
#include "script/runtime/arg_buffer.h"
#include "script/runtime/eval_support.h"
#include "script/runtime/execution_context.h"
#include "script/runtime/run_limits.h"
#include "script/runtime/script_context.h"

namespace qob {

void FrameFunction::SetEnabled(bool enabled) {
  s_enabled = enabled;
}

namespace frame {

// How a statement ends: on to the next, or the break, continue or return that stops the
// statements around it up to the loop or the call that takes it.
enum class Flow : uint8_t { Next, Break, Continue, Return };

// One call's variables and where its outer names are found.
struct Frame {
  LocalVariable* vars;
  ExecutionContext& outer;
  const FunctionNode* function;  // the function running here
  ScriptValue result;            // what a return gave
};

// What a node's Evaluate (or Set) does around its own evaluation: the stack guard, and the
// node's error line as a failure passes.
template <class Body>
[[gnu::always_inline]] inline auto Logged(const ASTNode* node, const char* action, Body&& body)
    -> decltype(body()) {
  try {
    RunLimits::CheckStack();
    return body();
  } catch (...) {
    node->LogFailure(action);
    throw;
  }
}

class Expr {
 public:
  enum class Tag : uint8_t { Literal, Local, Outer, Other };
  explicit Expr(Tag tag) : tag(tag) {}
  virtual ~Expr() = default;

  // The value where it is stored, for a literal, one of the frame's variables or an outer name
  // holding a variable: what the context evaluation reads without evaluating the node.
  [[gnu::always_inline]] const ScriptValue* Peek(Frame& f) const {
    if (tag == Tag::Local) return &f.vars[slot].currentValue;
    if (tag == Tag::Literal) return literal;
    if (tag == Tag::Outer) return name->PeekValue(f.outer);
    return nullptr;
  }
  // A literal or a name: Peek evaluates nothing, so nothing can change between two peeks.
  bool IsOperand() const { return tag != Tag::Other; }
  // The node's Evaluate.
  [[gnu::always_inline]] ScriptValue Evaluate(Frame& f) {
    if (tag == Tag::Other) return Eval(f);
    if (tag == Tag::Local) return f.vars[slot].currentValue;
    if (tag == Tag::Literal) return *literal;
    return name->Evaluate(f.outer);
  }
  // A stored value when there is one, else the evaluation: how arguments, returned values and
  // conditions are taken.
  [[gnu::always_inline]] ScriptValue Quick(Frame& f) {
    if (tag == Tag::Other) return Eval(f);
    if (const ScriptValue* v = Peek(f)) return *v;
    return Evaluate(f);
  }

  const Tag tag;
  const ScriptValue* literal = nullptr;  // Literal
  uint32_t slot = 0;                     // Local
  IdentifierNode* name = nullptr;        // Outer

 protected:
  // The evaluation of the other operations, logging as their node does. Default: an absent
  // part (left by a syntax error) is null, as the context evaluation makes it.
  virtual ScriptValue Eval(Frame&) { return ScriptValue(); }
};

class Stmt {
 public:
  virtual ~Stmt() = default;
  virtual Flow Run(Frame& f) = 0;
};

namespace {

// A name an assignment or a step writes: one of the frame's variables or an outer name.
struct Target {
  IdentifierNode* node = nullptr;
  bool local = false;
  uint32_t slot = 0;

  LocalVariable* Variable(Frame& f) const {
    return local ? &f.vars[slot] : node->VariableFor(f.outer);
  }
  // The name node's Evaluate.
  ScriptValue Read(Frame& f) const {
    return local ? f.vars[slot].currentValue : node->Evaluate(f.outer);
  }
  // The name node's Set: the value converted to the variable's type, stored, and returned.
  ScriptValue Set(Frame& f, const ScriptValue& value) const {
    if (!local) return node->Set(value, f.outer);
    return Logged(node, "Setting", [&]() __attribute__((always_inline)) {
      LocalVariable& v = f.vars[slot];
      ScriptValue converted = eval::ConvertType(value, v.variableType);
      v.SetValue(converted);
      return converted;
    });
  }
  // The name node's Assign: Set, stored as it is when already of the variable's type.
  ScriptValue Assign(Frame& f, const ScriptValue& value) const {
    if (!local) return node->Assign(value, f.outer);
    LocalVariable& v = f.vars[slot];
    if (!value.IsStruct() && (!v.variableType || value.GetType() == v.variableType)) {
      v.currentValue = value;
      return value;
    }
    return Set(f, value);
  }
};

class LiteralExpr final : public Expr {
 public:
  explicit LiteralExpr(const ScriptValue* value) : Expr(Tag::Literal) { literal = value; }
};

class LocalExpr final : public Expr {
 public:
  explicit LocalExpr(uint32_t s) : Expr(Tag::Local) { slot = s; }
};

class OuterExpr final : public Expr {
 public:
  explicit OuterExpr(IdentifierNode* node) : Expr(Tag::Outer) { name = node; }
};

class NullExpr final : public Expr {
 public:
  NullExpr() : Expr(Tag::Other) {}
};

// A node whose evaluation never looks at its context: a type, a function, a no-op.
class ContextFreeExpr final : public Expr {
 public:
  explicit ContextFreeExpr(ASTNode* node) : Expr(Tag::Other), _node(node) {}

 private:
  ScriptValue Eval(Frame& f) override { return _node->Evaluate(f.outer); }
  ASTNode* _node;
};

class BinaryExpr final : public Expr {
 public:
  BinaryExpr(BinaryOperatorNode* node, Expr* a, Expr* b, const TypeNode* type,
             std::optional<Target> appendTarget)
      : Expr(Tag::Other),
        _node(node),
        _kind(node->kind()),
        _op(node->op()),
        _operands(_kind == BinaryOperatorNode::Kind::Other && a->IsOperand() && b &&
                  b->IsOperand()),
        _a(a),
        _b(b),
        _type(type),
        _append(appendTarget) {
    switch (_op) {
      case BinaryOp::Less:
      case BinaryOp::Greater:
      case BinaryOp::LessEqual:
      case BinaryOp::GreaterEqual:
      case BinaryOp::Equal:
      case BinaryOp::NotEqual:
        _comparison = _operands;
        break;
      default:
        break;
    }
    if (_operands && b->tag == Tag::Literal && IsInteger(b->literal->Kind())) {
      _rightIsInteger = true;
      _rightInteger = b->literal->AsInt64Bits();
      _localAndInteger = a->tag == Tag::Local;
    }
  }

  // Both operands stored primitives, read where they are: the caller applies op() itself.
  [[gnu::always_inline]] bool PrimitiveOperands(Frame& f, const ScriptValue*& x,
                                                const ScriptValue*& y) const {
    if (!_operands) return false;
    x = _a->Peek(f);
    if (!x || !x->IsPrimitive()) return false;
    y = _b->Peek(f);
    return y && y->IsPrimitive();
  }
  BinaryOp op() const { return _op; }

  // A comparison of two stored integers (a loop's or a recursion's test), answered in
  // [holds] without making a Boolean; false, with nothing done, for other operands.
  [[gnu::always_inline]] bool CompareIntegers(Frame& f, bool& holds) const {
    if (!_comparison) return false;
    const ScriptValue* x = _a->Peek(f);
    if (!x || !IsInteger(x->Kind())) return false;
    int64_t b = _rightInteger;
    if (!_rightIsInteger) {
      const ScriptValue* y = _b->Peek(f);
      if (!y || !IsInteger(y->Kind())) return false;
      b = y->AsInt64Bits();
    }
    const int64_t a = x->AsInt64Bits();
    switch (_op) {
      case BinaryOp::Less:
        holds = a < b;
        return true;
      case BinaryOp::Greater:
        holds = a > b;
        return true;
      case BinaryOp::LessEqual:
        holds = a <= b;
        return true;
      case BinaryOp::GreaterEqual:
        holds = a >= b;
        return true;
      case BinaryOp::Equal:
        holds = a == b;
        return true;
      case BinaryOp::NotEqual:
        holds = a != b;
        return true;
      default:
        return false;
    }
  }

 private:
  ScriptValue Eval(Frame& f) override {
    return Logged(_node, "Evaluating", [&]() __attribute__((always_inline)) { return Compute(f); });
  }
  [[gnu::always_inline]] ScriptValue Compute(Frame& f) {
    if (_localAndInteger) {
      // n - 1 and the like: Apply's integer arithmetic, without its dispatch.
      const ScriptValue& x = f.vars[_a->slot].currentValue;
      if (IsInteger(x.Kind()))
        return IntegerArithmetic(x.AsInt64Bits(), _rightInteger, _op, [&] {
          return TypeConversions::Operation(x, *_b->literal, _op);
        });
    }
    switch (_kind) {
      case BinaryOperatorNode::Kind::And:
        return ScriptValue::Boolean(eval::TruthValue(_a->Evaluate(f)) &&
                                    eval::TruthValue(_b->Evaluate(f)));
      case BinaryOperatorNode::Kind::Or:
        return ScriptValue::Boolean(eval::TruthValue(_a->Evaluate(f)) ||
                                    eval::TruthValue(_b->Evaluate(f)));
      case BinaryOperatorNode::Kind::Coalesce: {
        ScriptValue a = _a->Evaluate(f);
        return a.IsNull() ? _b->Evaluate(f) : a;
      }
      case BinaryOperatorNode::Kind::Is:
      case BinaryOperatorNode::Kind::As: {
        ScriptValue a = _a->Evaluate(f);
        if (!_type)
          throw ScriptError("The right side of '" + _node->operatorStr + "' must be a type");
        const int score = eval::ConversionScore(a.GetType(), _type->baseType);
        if (_kind == BinaryOperatorNode::Kind::Is) return ScriptValue::Boolean(score < 6);
        return score > 5 ? ScriptValue() : eval::ConvertType(a, _type->baseType);
      }
      case BinaryOperatorNode::Kind::Other:
        break;
    }
    if (const ScriptValue * x, *y; PrimitiveOperands(f, x, y)) return eval::Apply(*x, *y, op());
    const ScriptValue* peekA = _a->Peek(f);
    ScriptValue a = peekA ? *peekA : _a->Evaluate(f);
    const ScriptValue* peekB = _b->Peek(f);
    ScriptValue b = peekB ? *peekB : _b->Evaluate(f);
    if (_append && a.IsString()) {
      // x = x + e, x still holding the text read as a: x's own buffer takes the piece.
      LocalVariable* v = _append->Variable(f);
      if (v && v->currentValue.SameReference(a) && eval::AppendInPlace(*v, 1, b))
        return v->currentValue;
    }
    return eval::Apply(a, b, op());
  }

  BinaryOperatorNode* _node;
  const BinaryOperatorNode::Kind _kind;
  const BinaryOp _op;
  const bool _operands;  // an operator of Kind::Other on two names or literals
  bool _comparison = false;  // and a comparison
  bool _rightIsInteger = false;  // the right operand an integer literal, _rightInteger
  int64_t _rightInteger = 0;
  bool _localAndInteger = false;  // and the left one of the frame's variables
  static bool IsInteger(ValueKind k) { return k == ValueKind::Int64 || k == ValueKind::Int32; }
  Expr* _a;
  Expr* _b;               // none for "is" and "as"
  const TypeNode* _type;  // the right side of "is" and "as", when it is a type
  std::optional<Target> _append;
};

// The truth of a condition; an integer comparison of two stored operands makes no Boolean.
[[gnu::always_inline]] inline bool Holds(Expr* condition, BinaryExpr* test, Frame& f) {
  if (bool holds; test && test->CompareIntegers(f, holds)) return holds;
  return eval::TruthValue(condition->Quick(f));
}

class UnaryExpr final : public Expr {
 public:
  UnaryExpr(UnaryOperatorNode* node, Expr* operand, std::optional<Target> target)
      : Expr(Tag::Other), _node(node), _operand(operand), _target(target) {}

 private:
  using Op = UnaryOperatorNode::Op;
  ScriptValue Eval(Frame& f) override {
    return Logged(_node, "Evaluating", [&]() __attribute__((always_inline)) -> ScriptValue {
      const Op op = _node->op();
      if ((op == Op::Increment || op == Op::Decrement) && _target) {
        LocalVariable* v = _target->Variable(f);
        if (v && eval::StepInPlace(*v, op == Op::Increment ? 1 : -1)) return v->currentValue;
      }
      ScriptValue v = _operand->Evaluate(f);
      if (op == Op::Increment || op == Op::Decrement) return _target->Set(f, _node->Stepped(v));
      return _node->ValueOf(v);
    });
  }

  UnaryOperatorNode* _node;
  Expr* _operand;
  std::optional<Target> _target;  // the operand when it is a name (always, for ++ and --)
};

class PostExpr final : public Expr {
 public:
  PostExpr(PostOperatorNode* node, int step, Target target)
      : Expr(Tag::Other), _node(node), _step(step), _target(target) {}

  // A loop's step whose old value nobody reads: true when the counter moved in place.
  bool StepCounter(Frame& f) const {
    if (_step == 0) return false;
    LocalVariable* v = _target.Variable(f);
    return v && eval::StepInPlace(*v, _step);
  }

 private:
  ScriptValue Eval(Frame& f) override {
    return Logged(_node, "Evaluating", [&]() __attribute__((always_inline)) {
      if (_step != 0) {
        if (LocalVariable* v = _target.Variable(f)) {
          ScriptValue before = v->currentValue;
          if (eval::StepInPlace(*v, _step)) return before;
        }
      }
      ScriptValue v = _target.Read(f);
      if (_step != 0)
        _target.Set(f, eval::Apply(v, ScriptValue::Int32(1),
                                   _step > 0 ? BinaryOp::Add : BinaryOp::Subtract));
      return v;
    });
  }

  PostOperatorNode* _node;
  int _step;  // +1, -1, or 0 for an operator that writes nothing
  Target _target;
};

class AssignExpr final : public Expr {
 public:
  AssignExpr(AssignmentNode* node, const std::string& binaryOperator, BinaryOp op, Target target,
             Expr* value)
      : Expr(Tag::Other),
        _node(node),
        _plain(binaryOperator == "="),
        _refused(binaryOperator.empty()),
        _op(op),
        _target(target),
        _value(value) {}

 private:
  ScriptValue Eval(Frame& f) override {
    return Logged(_node, "Evaluating", [&]() __attribute__((always_inline)) -> ScriptValue {
      ScriptValue right = _value->Evaluate(f);
      if (_plain) return _target.Assign(f, right);
      if (_refused) throw ScriptError("Unhandled operator " + _node->operatorStr);
      if (_op == BinaryOp::Add) {
        LocalVariable* v = _target.Variable(f);
        if (v && eval::AppendInPlace(*v, 0, right)) return v->currentValue;
      }
      ScriptValue current = _target.Read(f);
      return _target.Set(f, eval::Apply(current, right, _op));
    });
  }

  AssignmentNode* _node;
  bool _plain;    // "="
  bool _refused;  // an operator that parses but does not evaluate
  BinaryOp _op;   // the operator of a compound form
  Target _target;
  Expr* _value;
};

class ConditionalExpr final : public Expr {
 public:
  ConditionalExpr(ConditionalExpression* node, Expr* condition, Expr* whenTrue, Expr* whenFalse)
      : Expr(Tag::Other), _node(node), _condition(condition), _true(whenTrue), _false(whenFalse) {}

 private:
  ScriptValue Eval(Frame& f) override {
    return Logged(_node, "Evaluating", [&]() __attribute__((always_inline)) {
      return eval::TruthValue(_condition->Evaluate(f)) ? _true->Evaluate(f) : _false->Evaluate(f);
    });
  }
  ConditionalExpression* _node;
  Expr* _condition;
  Expr* _true;
  Expr* _false;
};

class CastExpr final : public Expr {
 public:
  CastExpr(CastOperatorNode* node, Expr* operand)
      : Expr(Tag::Other), _node(node), _operand(operand) {}

 private:
  ScriptValue Eval(Frame& f) override {
    return Logged(_node, "Evaluating", [&]() __attribute__((always_inline)) { return eval::ConvertType(_operand->Evaluate(f), _node->castType); });
  }
  CastOperatorNode* _node;
  Expr* _operand;
};

// callee(args) with a name as the callee: the arguments first, then the name's value. A
// function is called straight away; anything else goes the call node's own way, in a scratch
// context of the outer one.
class CallExpr final : public Expr {
 public:
  CallExpr(MethodCallNode* node, Expr* callee, std::vector<Expr*> arguments)
      : Expr(Tag::Other), _node(node), _callee(callee), _arguments(std::move(arguments)) {}

 private:
  ScriptValue Eval(Frame& f) override {
    return Logged(_node, "Evaluating", [&]() __attribute__((always_inline)) {
      const size_t count = _arguments.size();
      ArgBuffer evaluated(count, [&](size_t i) { return _arguments[i]->Quick(f); });
      const std::span<const ScriptValue> args(evaluated.data, count);
      const ScriptValue* held = _callee->Peek(f);
      if (!held || !held->IsFunction()) return CallOther(f, args);
      // A callee is held for the call, in case its body assigns the name again; a function
      // calling itself is held already, by the call that runs it.
      auto* callable = static_cast<ICallable*>(held->RawPointer());
      FunctionNode* script = callable->AsScriptFunction();
      if (script && script == f.function) return CallScript(*script, f, args);
      const std::shared_ptr<void> keep = held->Ref();
      if (script) return CallScript(*script, f, args);
      return _node->CallCallee(*held, f.outer, args);
    });
  }
  // What the call node does with a script function, a failure inside wrapped as it wraps it.
  [[gnu::always_inline]] ScriptValue CallScript(FunctionNode& script, Frame& f,
                                                std::span<const ScriptValue> args) {
    try {
      ExecutionContext& root = f.outer.scriptContext()->RootContext();
      if (FrameFunction* frame = script.Frame()) {
        // What the function's own Call does first.
        RunLimits::Step();
        RunLimits::CallGuard depth;
        return frame->Run(root, args);
      }
      return script.Call(root, args);
    } catch (const ScriptAbort&) {
      throw;
    } catch (...) {
      MethodCallNode::ThrowCallFailed(script, args);
    }
  }
  // Out of line: the scratch context would take its room on the native stack at every call.
  [[gnu::noinline]] ScriptValue CallOther(Frame& f, std::span<const ScriptValue> args) {
    ExecutionContext scratch(&f.outer, false, false);
    return _node->CallCallee(_callee->Quick(f), scratch, args);
  }

  MethodCallNode* _node;
  Expr* _callee;
  std::vector<Expr*> _arguments;
};

class ExprStmt final : public Stmt {
 public:
  explicit ExprStmt(Expr* expr) : _expr(expr) {}
  Flow Run(Frame& f) override {
    _expr->Evaluate(f);
    return Flow::Next;
  }

 private:
  Expr* _expr;
};

class BlockStmt final : public Stmt {
 public:
  BlockStmt(StatementsListNode* node, std::vector<Stmt*> statements)
      : _node(node), _statements(std::move(statements)) {}
  Flow Run(Frame& f) override {
    return Logged(_node, "Evaluating", [&]() __attribute__((always_inline)) {
      for (Stmt* s : _statements)
        if (const Flow flow = s->Run(f); flow != Flow::Next) return flow;
      return Flow::Next;
    });
  }

 private:
  StatementsListNode* _node;
  std::vector<Stmt*> _statements;
};

class DeclStmt final : public Stmt {
 public:
  DeclStmt(LocalVariableDefinition* node, const std::string* name, uint32_t slot, Expr* initializer)
      : _node(node), _name(name), _slot(slot), _initializer(initializer) {}
  Flow Run(Frame& f) override {
    return Logged(_node, "Evaluating", [&]() __attribute__((always_inline)) {
      const HostType* type = _node->variableType;
      ScriptValue value;
      if (_initializer)
        value = eval::ConvertType(_initializer->Evaluate(f), type);
      else if (type && type->IsValueType())
        value = type->CreateDefault();
      // Declaring again where the name is declared replaces the variable.
      f.vars[_slot] = LocalVariable(_name, type, std::move(value));
      return Flow::Next;
    });
  }

 private:
  LocalVariableDefinition* _node;
  const std::string* _name;
  uint32_t _slot;
  Expr* _initializer;  // none without one
};

class ReturnStmt final : public Stmt {
 public:
  ReturnStmt(ReturnNode* node, Expr* value) : _node(node), _value(value) {}
  // The value when it is a literal or one of the frame's variables: a return that cannot fail.
  const Expr* StoredValue() const {
    return _value && (_value->tag == Expr::Tag::Literal || _value->tag == Expr::Tag::Local)
               ? _value
               : nullptr;
  }
  Flow Run(Frame& f) override {
    return Logged(_node, "Evaluating", [&]() __attribute__((always_inline)) {
      f.result = _value ? _value->Quick(f) : ScriptValue();
      return Flow::Return;
    });
  }

 private:
  ReturnNode* _node;
  Expr* _value;  // none for a bare return
};

class IfStmt final : public Stmt {
 public:
  IfStmt(ConditionalNode* node, Expr* condition, BinaryExpr* test, Stmt* whenTrue,
         Stmt* whenFalse)
      : _node(node), _condition(condition), _test(test), _true(whenTrue), _false(whenFalse) {
    if (auto* ret = dynamic_cast<ReturnStmt*>(whenTrue)) _returns = ret->StoredValue();
  }
  Flow Run(Frame& f) override {
    return Logged(_node, "Evaluating", [&]() __attribute__((always_inline)) {
      const bool holds = Holds(_condition, _test, f);
      if (holds && _returns) {
        // if (...) return n; the return, which nothing can make fail, done here.
        f.result = *_returns->Peek(f);
        return Flow::Return;
      }
      Stmt* branch = holds ? _true : _false;
      return branch ? branch->Run(f) : Flow::Next;
    });
  }

 private:
  ConditionalNode* _node;
  Expr* _condition;
  BinaryExpr* _test;  // the condition when it is an operator
  Stmt* _true;
  Stmt* _false;
  const Expr* _returns = nullptr;  // the value _true returns, when that return cannot fail
};

class LoopStmt final : public Stmt {
 public:
  LoopStmt(LoopNode* node, Stmt* init, Expr* condition, BinaryExpr* test, Expr* increment,
           PostExpr* counter, Stmt* body)
      : _node(node),
        _init(init),
        _condition(condition),
        _test(test),
        _increment(increment),
        _counter(counter),
        _body(body) {}
  Flow Run(Frame& f) override {
    return Logged(_node, "Evaluating", [&]() __attribute__((always_inline)) {
      // A for without a condition loops until break or return.
      auto holds = [&] { return !_condition || Holds(_condition, _test, f); };
      auto body = [&] {
        RunLimits::Step();
        return _body ? _body->Run(f) : Flow::Next;
      };
      switch (_node->loopType) {
        case LoopType::WhileLoop:
          while (holds()) {
            const Flow flow = body();
            if (flow == Flow::Return) return flow;
            if (flow == Flow::Break) break;
          }
          break;
        case LoopType::ForLoop:
          if (_init) _init->Run(f);
          while (holds()) {
            const Flow flow = body();
            if (flow == Flow::Return) return flow;
            if (flow == Flow::Break) break;
            if (_increment && !(_counter && _counter->StepCounter(f))) _increment->Evaluate(f);
          }
          break;
        case LoopType::DoWhileLoop:
          for (;;) {
            const Flow flow = body();
            if (flow == Flow::Return) return flow;
            if (flow == Flow::Break || !holds()) break;
          }
          break;
      }
      return Flow::Next;
    });
  }

 private:
  LoopNode* _node;
  Stmt* _init;
  Expr* _condition;
  BinaryExpr* _test;
  Expr* _increment;
  PostExpr* _counter;  // the increment when it is a step of a name
  Stmt* _body;
};


class FlowStmt final : public Stmt {
 public:
  FlowStmt(ASTNode* node, Flow flow) : _node(node), _flow(flow) {}
  Flow Run(Frame&) override {
    return Logged(_node, "Evaluating", [&]() __attribute__((always_inline)) { return _flow; });
  }

 private:
  ASTNode* _node;
  Flow _flow;
};

// The frame's variables on the native stack (most functions have few), constructed in order
// and destroyed together, also when a failure leaves the call.
class Variables {
 public:
  explicit Variables(size_t n)
      : data(n <= kInline ? reinterpret_cast<LocalVariable*>(_inline)
                          : static_cast<LocalVariable*>(::operator new(n * sizeof(LocalVariable)))) {}
  ~Variables() {
    for (size_t i = 0; i < _count; ++i) data[i].~LocalVariable();
    if (data != reinterpret_cast<LocalVariable*>(_inline)) ::operator delete(data);
  }
  Variables(const Variables&) = delete;
  Variables& operator=(const Variables&) = delete;
  template <class... Args>
  void Add(Args&&... args) {
    new (data + _count) LocalVariable(std::forward<Args>(args)...);
    ++_count;
  }

  LocalVariable* const data;

 private:
  static constexpr size_t kInline = 6;
  alignas(LocalVariable) unsigned char _inline[kInline * sizeof(LocalVariable)];
  size_t _count = 0;
};

}  // namespace
}  // namespace frame

using frame::Expr;
using frame::Flow;
using frame::Stmt;
using frame::Target;

// Places the names and builds the operations; declines (throws Decline) at the first thing
// the frame cannot run the way contexts would.
class FrameBuilder {
 public:
  explicit FrameBuilder(FrameFunction& out) : _out(out) {}

  bool Build() {
    try {
      FunctionNode& function = _out._function;
      for (const FunctionParam& p : function.parametters) {
        const std::string* id = ExecutionContext::InternName(p.identifier);
        if (IsGlobal(id) || !_declared.insert(id).second) throw Decline{};
      }
      CollectDeclarations(function.statements.get());
      _scopes.emplace_back();
      for (const FunctionParam& p : function.parametters) {
        // A default sees the parameters before its own.
        _out._defaults.push_back(p.defaultValue ? BuildExpr(p.defaultValue.get()) : nullptr);
        const uint32_t slot = Declare(ExecutionContext::InternName(p.identifier));
        _out._slots[slot].type = p.paramType;
      }
      if (auto* list = dynamic_cast<StatementsListNode*>(function.statements.get())) {
        for (const ASTNodePtr& s : list->statements)
          if (s) _out._body.push_back(BuildStmt(s.get()));
      } else if (function.statements) {
        _out._body.push_back(BuildStmt(function.statements.get()));
      }
      _out._paramCount = static_cast<uint32_t>(function.parametters.size());
      _out._slotCount = static_cast<uint32_t>(_out._slots.size());
      _out._returnType = function.returnType;
      return true;
    } catch (const Decline&) {
      return false;
    }
  }

 private:
  struct Decline {};
  using Name = const std::string*;

  static bool IsGlobal(Name id) { return !id->empty() && (*id)[0] == '$'; }

  // Every name a declaration of this function makes, nested functions aside.
  void CollectDeclarations(ASTNode* node) {
    if (!node) return;
    if (auto* list = dynamic_cast<StatementsListNode*>(node)) {
      for (const ASTNodePtr& s : list->statements) CollectDeclarations(s.get());
    } else if (auto* declaration = dynamic_cast<LocalVariableDefinition*>(node)) {
      _declared.insert(ExecutionContext::InternName(declaration->identifier));
    } else if (auto* branch = dynamic_cast<ConditionalNode*>(node)) {
      CollectDeclarations(branch->thenStatement.get());
      CollectDeclarations(branch->elseStatement.get());
    } else if (auto* loop = dynamic_cast<LoopNode*>(node)) {
      CollectDeclarations(loop->initialization.get());
      CollectDeclarations(loop->statements.get());
    }
  }

  // The variable a declaration of [id] makes in the innermost scope: the one already there
  // (declaring again replaces it in place), else a new slot.
  uint32_t Declare(Name id) {
    for (const auto& [name, slot] : _scopes.back().names)
      if (name == id) return slot;
    const auto slot = static_cast<uint32_t>(_out._slots.size());
    _out._slots.push_back({id, nullptr});
    _scopes.back().names.emplace_back(id, slot);
    return slot;
  }
  // The slot [id] names here: the innermost declaration in scope. None for a name the
  // function never declares; a declared name out of its declaration's scope declines, and so
  // does a name found outside a loop that declares it in its own context: from its second
  // iteration (or, in a do-while condition, its first) that context may hold the name.
  std::optional<uint32_t> Resolve(Name id) {
    for (auto scope = _scopes.rbegin(); scope != _scopes.rend(); ++scope) {
      for (const auto& [name, slot] : scope->names)
        if (name == id) return slot;
      if (scope->loopDeclares.count(id)) throw Decline{};
    }
    if (_declared.count(id)) throw Decline{};
    return std::nullopt;
  }
  // The names a declaration in the context of [loop] makes: in its initializer and in its
  // body outside the branches and loops within, which have contexts of their own.
  static void CollectLoopDeclarations(ASTNode* node, std::unordered_set<Name>& names) {
    if (auto* list = dynamic_cast<StatementsListNode*>(node)) {
      for (const ASTNodePtr& s : list->statements) CollectLoopDeclarations(s.get(), names);
    } else if (auto* declaration = dynamic_cast<LocalVariableDefinition*>(node)) {
      names.insert(ExecutionContext::InternName(declaration->identifier));
    }
  }

  // A new operation of type T, owned by the function in [owner].
  template <class T, class Owner, class... Args>
  static T* Make(Owner& owner, Args&&... args) {
    auto op = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = op.get();
    owner.push_back(std::move(op));
    return raw;
  }
  template <class T, class... Args>
  T* MakeExpr(Args&&... args) {
    return Make<T>(_out._expressions, std::forward<Args>(args)...);
  }
  template <class T, class... Args>
  T* MakeStmt(Args&&... args) {
    return Make<T>(_out._statements, std::forward<Args>(args)...);
  }

  Target MakeTarget(IdentifierNode* node) {
    Target target;
    target.node = node;
    if (node->_form == IdentifierNode::Form::Plain) {
      if (std::optional<uint32_t> slot = Resolve(node->_nameId)) {
        target.local = true;
        target.slot = *slot;
      }
    }
    return target;
  }

  Expr* BuildName(IdentifierNode* node) {
    Target target = MakeTarget(node);
    if (target.local) return MakeExpr<frame::LocalExpr>(target.slot);
    return MakeExpr<frame::OuterExpr>(node);
  }

  Expr* BuildExpr(ASTNode* node) {
    using namespace frame;
    if (!node) return MakeExpr<NullExpr>();
    if (auto* literal = dynamic_cast<LitteralNode*>(node))
      return MakeExpr<LiteralExpr>(&literal->value);
    if (auto* name = dynamic_cast<IdentifierNode*>(node)) return BuildName(name);
    if (auto* binary = dynamic_cast<BinaryOperatorNode*>(node)) {
      Expr* a = BuildExpr(binary->expressionA.get());
      const auto kind = binary->kind();
      if (kind == BinaryOperatorNode::Kind::Is || kind == BinaryOperatorNode::Kind::As)
        return MakeExpr<BinaryExpr>(binary, a, nullptr,
                                    dynamic_cast<TypeNode*>(binary->expressionB.get()),
                                    std::nullopt);
      Expr* b = BuildExpr(binary->expressionB.get());
      std::optional<Target> append;
      if (binary->_appendsToOperand)
        append = MakeTarget(static_cast<IdentifierNode*>(binary->expressionA.get()));
      return MakeExpr<BinaryExpr>(binary, a, b, nullptr, append);
    }
    if (auto* unary = dynamic_cast<UnaryOperatorNode*>(node)) {
      Expr* operand = BuildExpr(unary->expression.get());
      std::optional<Target> target;
      if (auto* name = dynamic_cast<IdentifierNode*>(unary->expression.get()))
        target = MakeTarget(name);
      const auto op = unary->op();
      if ((op == UnaryOperatorNode::Op::Increment || op == UnaryOperatorNode::Op::Decrement) &&
          !target)
        throw Decline{};
      return MakeExpr<UnaryExpr>(unary, operand, target);
    }
    if (auto* post = dynamic_cast<PostOperatorNode*>(node)) {
      auto* name = dynamic_cast<IdentifierNode*>(post->expression.get());
      if (!name) throw Decline{};
      return MakeExpr<PostExpr>(post, post->_step, MakeTarget(name));
    }
    if (auto* assignment = dynamic_cast<AssignmentNode*>(node)) {
      if (!assignment->_targetName) throw Decline{};
      Target target = MakeTarget(assignment->_targetName);
      Expr* value = BuildExpr(assignment->expression.get());
      return MakeExpr<AssignExpr>(assignment, assignment->_binaryOperator, assignment->_op, target,
                                  value);
    }
    if (auto* conditional = dynamic_cast<ConditionalExpression*>(node)) {
      Expr* condition = BuildExpr(conditional->condition.get());
      Expr* whenTrue = BuildExpr(conditional->trueExpression.get());
      Expr* whenFalse = BuildExpr(conditional->falseExpression.get());
      return MakeExpr<ConditionalExpr>(conditional, condition, whenTrue, whenFalse);
    }
    if (auto* cast = dynamic_cast<CastOperatorNode*>(node))
      return MakeExpr<CastExpr>(cast, BuildExpr(cast->expression.get()));
    if (auto* call = dynamic_cast<MethodCallNode*>(node)) {
      auto* callee = dynamic_cast<IdentifierNode*>(call->method.get());
      if (!callee) throw Decline{};
      std::vector<Expr*> arguments;
      for (const ASTNodePtr& a : call->parametters) arguments.push_back(BuildExpr(a.get()));
      return MakeExpr<CallExpr>(call, BuildName(callee), std::move(arguments));
    }
    if (dynamic_cast<FunctionNode*>(node) || dynamic_cast<TypeNode*>(node) ||
        dynamic_cast<NoOpNode*>(node))
      return MakeExpr<ContextFreeExpr>(node);
    throw Decline{};
  }

  frame::BinaryExpr* AsTest(Expr* condition, ASTNode* node) {
    return dynamic_cast<BinaryOperatorNode*>(node) ? static_cast<frame::BinaryExpr*>(condition)
                                                   : nullptr;
  }

  // A branch or loop runs in a context of its own: its declarations end with it.
  template <class F>
  auto InScope(F&& build, LoopNode* loop = nullptr) {
    _scopes.emplace_back();
    if (loop) {
      CollectLoopDeclarations(loop->initialization.get(), _scopes.back().loopDeclares);
      CollectLoopDeclarations(loop->statements.get(), _scopes.back().loopDeclares);
    }
    auto built = build();
    _scopes.pop_back();
    return built;
  }

  Stmt* BuildStmt(ASTNode* node) {
    using namespace frame;
    if (auto* list = dynamic_cast<StatementsListNode*>(node)) {
      // A list makes no scope.
      std::vector<Stmt*> statements;
      for (const ASTNodePtr& s : list->statements)
        if (s) statements.push_back(BuildStmt(s.get()));
      return MakeStmt<BlockStmt>(list, std::move(statements));
    }
    if (auto* declaration = dynamic_cast<LocalVariableDefinition*>(node)) {
      const std::string* id = ExecutionContext::InternName(declaration->identifier);
      if (IsGlobal(id)) throw Decline{};
      // The initializer runs before the variable exists.
      Expr* initializer =
          declaration->initializer ? BuildExpr(declaration->initializer.get()) : nullptr;
      return MakeStmt<DeclStmt>(declaration, id, Declare(id), initializer);
    }
    if (auto* branch = dynamic_cast<ConditionalNode*>(node)) {
      Expr* condition = BuildExpr(branch->conditionExpression.get());
      auto build = [&](const ASTNodePtr& s) -> Stmt* {
        return s ? InScope([&] { return BuildStmt(s.get()); }) : nullptr;
      };
      Stmt* whenTrue = build(branch->thenStatement);
      Stmt* whenFalse = build(branch->elseStatement);
      return MakeStmt<IfStmt>(branch, condition,
                              AsTest(condition, branch->conditionExpression.get()), whenTrue,
                              whenFalse);
    }
    if (auto* loop = dynamic_cast<LoopNode*>(node))
      return InScope([&] { return BuildLoop(loop); }, loop);
    if (auto* ret = dynamic_cast<ReturnNode*>(node))
      return MakeStmt<ReturnStmt>(ret, ret->returnValue ? BuildExpr(ret->returnValue.get())
                                                        : nullptr);
    if (dynamic_cast<BreakNode*>(node)) return MakeStmt<FlowStmt>(node, Flow::Break);
    if (dynamic_cast<ContinueNode*>(node)) return MakeStmt<FlowStmt>(node, Flow::Continue);
    return MakeStmt<ExprStmt>(BuildExpr(node));
  }

  Stmt* BuildLoop(LoopNode* loop) {
    using namespace frame;
    // Built in the order that keeps the body's declarations out of the condition and the step:
    // those run again after the body, where a context would find the body's variables (or,
    // after a continue skipped a declaration, an outer one).
    Stmt* init = loop->initialization ? BuildStmt(loop->initialization.get()) : nullptr;
    Expr* condition = loop->condition ? BuildExpr(loop->condition.get()) : nullptr;
    Expr* increment = loop->increment ? BuildExpr(loop->increment.get()) : nullptr;
    // A body of one statement runs that statement, as the loop node does.
    ASTNode* bodyNode = loop->statements.get();
    if (auto* list = dynamic_cast<StatementsListNode*>(bodyNode);
        list && list->statements.size() == 1 && list->statements[0])
      bodyNode = list->statements[0].get();
    Stmt* body = bodyNode ? BuildStmt(bodyNode) : nullptr;
    auto* counter = dynamic_cast<PostOperatorNode*>(loop->increment.get())
                        ? static_cast<PostExpr*>(increment)
                        : nullptr;
    return MakeStmt<LoopStmt>(loop, init, condition,
                              condition ? AsTest(condition, loop->condition.get()) : nullptr,
                              increment, counter, body);
  }

  FrameFunction& _out;
  std::unordered_set<Name> _declared;
  // The scopes open where the builder is: the function's own, then one per branch and loop.
  struct Scope {
    std::vector<std::pair<Name, uint32_t>> names;  // declared so far, with their slots
    std::unordered_set<Name> loopDeclares;         // a loop's: what its context declares
  };
  std::vector<Scope> _scopes;
};

std::unique_ptr<FrameFunction> FrameFunction::Build(FunctionNode& function) {
  std::unique_ptr<FrameFunction> built(new FrameFunction(function));
  if (!FrameBuilder(*built).Build()) return nullptr;
  return built;
}

FrameFunction::FrameFunction(FunctionNode& function) : _function(function) {}
FrameFunction::~FrameFunction() = default;

ScriptValue FrameFunction::Run(ExecutionContext& outer, std::span<const ScriptValue> arguments) {
  frame::Variables vars(_slotCount);
  frame::Frame f{vars.data, outer, &_function, ScriptValue()};
  const Slot* slot = _slots.data();
  for (uint32_t i = 0; i < _paramCount; ++i, ++slot) {
    if (i < arguments.size()) [[likely]]
      vars.Add(slot->name, slot->type, eval::ConvertType(arguments[i], slot->type));
    else
      vars.Add(slot->name, slot->type, Default(f, i));
  }
  // The body's variables exist from the start; each use comes after its declaration.
  for (uint32_t i = _paramCount; i < _slotCount; ++i, ++slot)
    vars.Add(slot->name, nullptr, ScriptValue());
  for (frame::Stmt* statement : _body)
    if (statement->Run(f) != Flow::Next) break;
  if (_returnType) return eval::ConvertType(f.result, _returnType);
  return std::move(f.result);
}

ScriptValue FrameFunction::Default(frame::Frame& f, uint32_t parameter) const {
  // A default is stored as it evaluates; only an argument is converted to the parameter's type.
  if (frame::Expr* value = _defaults[parameter]) return value->Evaluate(f);
  throw ScriptError("No argument given for parameter " + _function.parametters[parameter].identifier);
}

}  // namespace qob
