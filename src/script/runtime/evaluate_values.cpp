// Evaluation of the value-producing nodes: literals, names, declarations, assignments and
// operators. Each body follows the evaluation order the language promises: right side before
// target, left operand before right, operand before a failing operator is reported.
#include <algorithm>
#include <cctype>

#include "script/ast/ast_nodes.h"
#include "script/runtime/eval_support.h"
#include "script/runtime/execution_context.h"
#include "script/runtime/script_context.h"

namespace qob {

namespace eval {

namespace {
// Returns a trimmed copy. Text made only of whitespace gives an empty string, because the first
// loop stops at e and the second then has nothing left to remove. The casts to unsigned char
// matter: std::isspace is undefined for negative char values, which bytes above 127 can be.
std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}
bool EqualsNoCase(std::string_view a, std::string_view b) {
  // The size test must come first, since std::equal walks b for as many characters as a has and
  // would run past a shorter b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}
}  // namespace

// Conditions, && and || and the ! operator need a plain bool. Null counts as false, numbers and
// enums are true when nonzero, and a kind without a case throws instead of defaulting to false.
bool TruthValueOf(const ScriptValue& v) {
  switch (v.Kind()) {
    case ValueKind::Null:
      return false;
    case ValueKind::Boolean:
      return v.AsBool();
    case ValueKind::SByte:
    case ValueKind::Byte:
    case ValueKind::Int16:
    case ValueKind::UInt16:
    case ValueKind::Int32:
    case ValueKind::UInt32:
    case ValueKind::Int64:
    case ValueKind::UInt64:
    case ValueKind::Enum:
      return v.AsInt64Bits() != 0;
    case ValueKind::Single:
    case ValueKind::Double:
      // NaN compares unequal to 0 and so counts as true, while negative zero counts as false.
      return v.AsDouble() != 0;
    case ValueKind::Decimal:
      return v.AsDecimal() != Decimal(0);
    case ValueKind::String: {
      // Only the trimmed copy is compared, so " TRUE " is true. The error quotes the text as it
      // was given. Numeric text such as "1" is not accepted and throws.
      std::string t = Trim(v.AsString());
      if (EqualsNoCase(t, "true")) return true;
      if (EqualsNoCase(t, "false")) return false;
      throw ScriptError("String '" + v.AsString() + "' was not recognized as a valid Boolean.");
    }
    default:
      throw ScriptError("Cannot convert " + v.GetType()->FullName() + " to System.Boolean");
  }
}

// Null reads as 0. An Int32 is returned directly, and only other kinds go through the conversion.
int64_t IntegerValue(const ScriptValue& v) {
  if (v.IsNull()) return 0;
  if (v.Kind() == ValueKind::Int32) return v.AsInt64Bits();
  return TypeConversions::ToInt32(v);
}

int64_t Int64Value(const ScriptValue& v) {
  if (v.IsNull()) return 0;
  if (v.Kind() == ValueKind::Int64) return v.AsInt64Bits();
  return TypeConversions::ToInt64(v);
}

namespace {
bool IsInt32Or64(ValueKind k) {
  return k == ValueKind::Int64 || k == ValueKind::Int32;
}
bool IsFloating(ValueKind k) {
  return k == ValueKind::Double || k == ValueKind::Single;
}
}  // namespace

ScriptValue ApplyGeneral(const ScriptValue& a, const ScriptValue& b, BinaryOp op) {
  const ValueKind ka = a.Kind(), kb = b.Kind();
  // Wrapped in a lambda so that the general operation runs only if FloatingArithmetic asks for it.
  auto general = [&] { return TypeConversions::Operation(a, b, op); };
  if ((IsFloating(ka) || IsInt32Or64(ka)) && (IsFloating(kb) || IsInt32Or64(kb))) {
    // At least one floating operand of these kinds: Operation's floating branch, in double;
    // the operators it refuses go the general way for their message.
    const double x = IsFloating(ka) ? a.AsDouble() : static_cast<double>(a.AsInt64Bits());
    // Integers are widened to double, so an Int64 beyond 2^53 may be rounded: 9007199254740993
    // becomes 9007199254740992.
    const double y = IsFloating(kb) ? b.AsDouble() : static_cast<double>(b.AsInt64Bits());
    return FloatingArithmetic(x, y, op, general);
  }
  return TypeConversions::Operation(a, b, op);
}

// Grows the variable's own text buffer instead of building a new string. The parameter copies says
// how many further references to the text the caller itself holds. A false result means nothing
// was changed and the caller has to combine and store the values the ordinary way.
bool AppendInPlace(LocalVariable& v, long copies, const ScriptValue& piece) {
  const HostType* type = v.variableType;
  // A variable with another declared type would need its value converted on assignment, which
  // appending directly would skip. A missing declared type is accepted.
  if (piece.IsNull() || (type && type != Core().String && type != Core().Object)) return false;
  // One reference belongs to the variable and the rest are the caller's. If another value shared
  // this text, appending would change that value too.
  std::string* text = v.currentValue.TextIfHeldBy(1 + copies);
  if (!text) return false;
  if (piece.IsString()) {
    const std::string& more = piece.AsString();
    // Checked before the append, so the variable's text is still untouched when the limit is
    // exceeded. A total of exactly kMaxTextBytes is allowed.
    if (text->size() + more.size() > kMaxTextBytes) TextTooLong(text->size() + more.size());
    text->append(more);
  } else {
    std::string more = piece.ToString();
    if (text->size() + more.size() > kMaxTextBytes) TextTooLong(text->size() + more.size());
    text->append(more);
  }
  return true;
}
// Adds step directly to an integer variable, or returns false with the variable unchanged so that
// the caller takes the general route.
bool StepInPlace(LocalVariable& v, int step) {
  ScriptValue& value = v.currentValue;
  // The held type must be the declared type. A variable declared as Object that holds an Int32 is
  // therefore not stepped here.
  if (value.GetType() != v.variableType) return false;
  if (value.Kind() == ValueKind::Int32) {
    const int64_t n = value.AsInt64Bits() + step;
    // The sum is formed in 64 bits, so it cannot overflow before the test. 2147483647 plus 1 gives
    // 2147483648, which is refused and left to the general operation.
    if (n < INT32_MIN || n > INT32_MAX) return false;
    value.SetIntegerBits(n);
    return true;
  }
  if (value.Kind() == ValueKind::Int64) {
    // Unsigned addition wraps, whereas signed overflow would be undefined. A step of -1 becomes
    // 2^64 - 1, which still lowers the value by one, and the largest Int64 plus 1 becomes the
    // smallest.
    const uint64_t n = static_cast<uint64_t>(value.AsInt64Bits()) + static_cast<uint64_t>(step);
    value.SetIntegerBits(static_cast<int64_t>(n));
    return true;
  }
  return false;
}

}  // namespace eval

namespace eval {
// False means out does not hold the field and the caller must evaluate the node instead. This read
// bypasses eval::Eval, so a failure is logged here against the field node before the same
// exception continues.
bool ReadField(MemberAccessNode& field, ExecutionContext& context, ScriptValue& out) {
  try {
    return field.PeekField(context, out);
  } catch (...) {
    field.LogFailure("Evaluating");
    throw;
  }
}
}  // namespace eval

ScriptValue LitteralNode::_Evaluate(ExecutionContext&) {
  return value;
}

ScriptValue NoOpNode::_Evaluate(ExecutionContext&) {
  return ScriptValue();
}

ScriptValue TypeNode::_Evaluate(ExecutionContext&) {
  return ScriptValue::Type(baseType);
}

ScriptValue ExpressionsListNode::_Evaluate(ExecutionContext&) {
  throw ScriptError("The method or operation is not implemented.");
}

// A plain name is tried as a variable, then as a type, then as a scene object, and throws if none
// matches. Since variables come first, a variable hides a type of the same name even after that
// type has been cached.
ScriptValue IdentifierNode::_Evaluate(ExecutionContext& context) {
  switch (_form) {
    case Form::ScenePathAt:
    case Form::ScenePath: {
      ScriptValue obj =
          eval::FindScenePath(_form == Form::ScenePathAt ? std::string_view(name).substr(1) : name);
      if (obj.IsNull()) throw ScriptError("Invalid scene path " + name);
      return obj;
    }
    case Form::Global: {
      LocalVariable* v = VariableFor(context);
      // A global that was never set reads as an empty value, unlike a plain name, which throws.
      return v ? v->currentValue : ScriptValue();
    }
    case Form::Plain:
      break;
  }
  if (LocalVariable* v = VariableFor(context)) return v->currentValue;
  // The cached type holds only for the usings version it was resolved under; a changed version
  // forces a new lookup. Failed lookups and scene objects are not cached, so they are searched for
  // on each evaluation.
  uint64_t usings = ScriptContext::UsingsVersion();
  if (_cachedType && _cachedTypeUsings == usings) return ScriptValue::Type(_cachedType);
  if (const HostType* t = eval::ResolveType(name)) {
    _cachedType = t;
    _cachedTypeUsings = usings;
    return ScriptValue::Type(t);
  }
  ScriptValue obj = eval::FindSceneObjectByName(name);
  if (!obj.IsNull()) return obj;
  throw ScriptError("Invalid identifier " + name);
}

ScriptValue IdentifierNode::_Set(const ScriptValue& value, ExecutionContext& context) {
  LocalVariable* v = VariableFor(context);
  if (!v) {
    // Only the global form may create a variable by assignment. It is declared in the top context
    // with type Object, and later assignments find it and take the conversion path below.
    if (_form != Form::Global) throw ScriptError("Cannot set " + name);
    context.Top().DeclareVariable(LocalVariable(_nameId, eval::Core().Object, value), _nameId);
    return value;
  }
  // The converted value is both stored and returned, so an enclosing expression sees what the
  // variable now holds.
  ScriptValue converted = eval::ConvertType(value, v->variableType);
  v->SetValue(converted);
  return converted;
}

ScriptValue LocalVariableDefinition::_Evaluate(ExecutionContext& context) {
  ScriptValue value;
  // The initializer runs before the variable is declared, so it cannot see the new variable.
  // Without one, a value type starts from its default and anything else starts empty.
  if (initializer) {
    value = eval::ConvertType(eval::Eval(initializer, context), variableType);
  } else if (variableType && variableType->IsValueType()) {
    value = variableType->CreateDefault();
  }
  // The name is interned on the first run and the id is reused afterwards; zero marks it as not
  // yet interned.
  if (!_id) _id = ExecutionContext::InternName(identifier);
  context.DeclareVariable(_id, variableType, std::move(value));
  return ScriptValue();
}

ScriptValue AssignmentNode::_Evaluate(ExecutionContext& context) {
  // The right side runs before a compound assignment reads its target. With x at 1, x += f() where
  // f sets x to 10 and returns 5 stores 15.
  ScriptValue right = eval::Eval(expression, context);
  // Only the plain form has "=" as its operator; a one-character test avoids comparing text.
  if (_binaryOperator.size() == 1 && _binaryOperator[0] == '=') {
    if (_targetName) return _targetName->Assign(right, context);
    if (_targetMember) return _targetMember->Assign(right, context);
    return eval::SetOn(variable, right, context);
  }
  if (_binaryOperator.empty()) throw ScriptError("Unhandled operator " + operatorStr);
  if (_op == BinaryOp::Add && _targetName) {
    LocalVariable* v = _targetName->VariableFor(context);
    // If the append is refused, the code below goes on with the same right value, so the right
    // side is not evaluated twice.
    if (v && eval::AppendInPlace(*v, 0, right)) return v->currentValue;
  }
  ScriptValue current = eval::Eval(variable, context);
  ScriptValue combined = eval::Apply(current, right, _op);
  return _targetMember ? _targetMember->Assign(combined, context)
                       : eval::SetOn(variable, combined, context);
}

ScriptValue BinaryOperatorNode::_Evaluate(ExecutionContext& context) {
  switch (_kind) {
    case Kind::And:
      // The C++ && keeps the script's short circuit: the second operand is not evaluated when the
      // first is false. The result is a Boolean, not one of the operands.
      return ScriptValue::Boolean(eval::TruthValue(eval::Eval(expressionA, context)) &&
                                  eval::TruthValue(eval::Eval(expressionB, context)));
    case Kind::Or:
      return ScriptValue::Boolean(eval::TruthValue(eval::Eval(expressionA, context)) ||
                                  eval::TruthValue(eval::Eval(expressionB, context)));
    case Kind::Coalesce: {
      // a ?? b: b is evaluated only when a is null, as in C#.
      ScriptValue a = eval::Eval(expressionA, context);
      return a.IsNull() ? eval::Eval(expressionB, context) : a;
    }
    case Kind::Is:
    case Kind::As: {
      ScriptValue a = eval::Eval(expressionA, context);
      auto* typeNode = dynamic_cast<TypeNode*>(expressionB.get());
      if (!typeNode) throw ScriptError("The right side of '" + operatorStr + "' must be a type");
      // Lower scores are better matches. Both operators share one limit: a score of 5 makes "is"
      // true and lets "as" convert, while 6 gives false and an empty value.
      int score = eval::ConversionScore(a.GetType(), typeNode->baseType);
      if (_kind == Kind::Is) return ScriptValue::Boolean(score < 6);
      return score > 5 ? ScriptValue() : eval::ConvertType(a, typeNode->baseType);
    }
    case Kind::Other:
      break;
  }
  if (const ScriptValue * a, *b; PrimitiveOperands(context, a, b)) return eval::Apply(*a, *b, _op);
  // A name's or a literal's value is read where it is stored (what its Evaluate returns when
  // the name is a variable), a field of a variable's object straight from the object;
  // anything else is evaluated.
  const ScriptValue* peekA = _nameA ? _nameA->PeekValue(context) : _literalA;
  auto evaluateA = [&] {
    if (ScriptValue field; _fieldA && eval::ReadField(*_fieldA, context, field)) return field;
    return eval::Eval(expressionA, context);
  };
  // The left value is copied before the right side runs, because peekA points at storage the right
  // side may assign. With x at 1, x + (x = 5) must add 1 and 5.
  ScriptValue a = peekA ? *peekA : evaluateA();
  const ScriptValue* peekB = _nameB ? _nameB->PeekValue(context) : _literalB;
  ScriptValue b = peekB ? *peekB : eval::Eval(expressionB, context);
  if (_appendsToOperand && a.IsString()) {
    // x = x + e: when x still holds the text read as a (e did not assign x), the text is
    // shared by x and a only, and a is dropped, x's buffer takes the piece. The assignment
    // that owns this node stores the same text back.
    auto* name = static_cast<IdentifierNode*>(expressionA.get());
    // The cast above relies on _appendsToOperand being set only when the left operand is an
    // identifier. The variable is looked up again after b has run, and the 1 passed to
    // AppendInPlace accounts for the reference held by a.
    LocalVariable* v = name->VariableFor(context);
    if (v && v->currentValue.SameReference(a) && eval::AppendInPlace(*v, 1, b))
      return v->currentValue;
  }
  return eval::Apply(a, b, _op);
}

ScriptValue UnaryOperatorNode::_Evaluate(ExecutionContext& context) {
  if ((_op == Op::Increment || _op == Op::Decrement) && _counter) {
    LocalVariable* v = _counter->VariableFor(context);
    // A refused step, such as an Int32 already at its maximum, leaves the variable as it was and
    // falls through to the general path.
    if (v && eval::StepInPlace(*v, _op == Op::Increment ? 1 : -1)) return v->currentValue;
  }
  ScriptValue v = eval::Eval(expression, context);
  if (_op == Op::Increment || _op == Op::Decrement) {
    // Set returns the value as stored (converted to the target's type).
    return eval::SetOn(expression, Stepped(v), context);
  }
  return ValueOf(v);
}

ScriptValue UnaryOperatorNode::Stepped(const ScriptValue& v) const {
  return eval::Apply(v, ScriptValue::Int32(1),
                     _op == Op::Increment ? BinaryOp::Add : BinaryOp::Subtract);
}

ScriptValue UnaryOperatorNode::ValueOf(const ScriptValue& v) const {
  switch (_op) {
    case Op::Negate:
      // Negation is computed as 0 minus the operand, so it follows the same operand rules as
      // binary subtraction.
      return eval::Apply(ScriptValue::Int32(0), v, BinaryOp::Subtract);
    case Op::Not:
      return ScriptValue::Boolean(!eval::TruthValue(v));
    case Op::Complement:
      // The result is an Int64 whatever the operand's kind: an Int32 5 gives the Int64 -6, and
      // null, read as 0, gives -1.
      return ScriptValue::Int64(~eval::Int64Value(v));
    case Op::Increment:
    case Op::Decrement:
    case Op::Other:
      break;
  }
  throw ScriptError("Unknown unary operator " + operatorStr);
}

ScriptValue PostOperatorNode::_Evaluate(ExecutionContext& context) {
  if (_step != 0 && _counter) {
    // The value before the step is the result; the variable moves on in place.
    if (LocalVariable* v = _counter->VariableFor(context)) {
      // This copy must be taken before the step, which overwrites the variable's value. If the
      // step is refused, the copy is discarded.
      ScriptValue before = v->currentValue;
      if (eval::StepInPlace(*v, _step)) return before;
    }
  }
  ScriptValue v = eval::Eval(expression, context);
  if (_step != 0)
    eval::SetOn(
        expression,
        eval::Apply(v, ScriptValue::Int32(1), _step > 0 ? BinaryOp::Add : BinaryOp::Subtract),
        context);
  // The value read before the store is the result: with x at 5, x++ yields 5 and leaves 6. A zero
  // _step stores nothing and just passes the operand through.
  return v;
}

// Steps the variable without producing the old value, for callers that do not need it. False means
// nothing has happened yet and the node still has to be evaluated.
bool PostOperatorNode::StepCounter(ExecutionContext& context) {
  if (_step == 0 || !_counter) return false;
  LocalVariable* v = _counter->VariableFor(context);
  return v && eval::StepInPlace(*v, _step);
}

ScriptValue CastOperatorNode::_Evaluate(ExecutionContext& context) {
  return eval::ConvertType(eval::Eval(expression, context), castType);
}

ScriptValue ConditionalExpression::_Evaluate(ExecutionContext& context) {
  // Only the chosen branch is evaluated, and its value is returned without converting both
  // branches to a common type.
  return eval::TruthValue(eval::Eval(condition, context)) ? eval::Eval(trueExpression, context)
                                                          : eval::Eval(falseExpression, context);
}

}  // namespace qob
