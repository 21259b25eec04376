// The evaluator's view of the value runtime: the conversions, operators and resolvers it calls,
// the truth and integer values of a value, and the scene lookups behind identifiers. Keeping the
// calls here gives the node bodies one vocabulary and one place where they meet the binding.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/ast/ast_node.h"
#include "script/ast/binary_operator_node.h"
#include "script/runtime/host_type.h"
#include "script/runtime/script_value.h"
#include "script/runtime/type_conversions.h"

namespace engine {
class SceneObject;
}

namespace qob::eval {

inline const CoreTypes& Core() {
  return TypeTable::Core();
}

// A missing wanted type (an unresolved or absent declaration type) leaves the value as it is.
// A value already of the wanted type (the usual case of assignments and arguments) is
// returned here without the call into the conversions.
// Arithmetic yields Int64 while variables, parameters and results are mostly int, long or
// double: those conversions are answered inline (a value out of the Int32 range goes the
// general way, which reports the overflow).
inline ScriptValue ConvertType(const ScriptValue& v, const HostType* t) {
  if (!t || v.GetType() == t) return v;
  const ValueKind k = v.Kind();
  if (k == ValueKind::Int64 || k == ValueKind::Int32) {
    const detail::PrimitiveTypes& core = detail::g_primitiveTypes;
    const int64_t n = v.AsInt64Bits();
    if (t == core.int32 && n >= INT32_MIN && n <= INT32_MAX)
      return ScriptValue::Int32(static_cast<int32_t>(n));
    if (t == core.int64) return ScriptValue::Int64(n);
    if (t == core.dbl) return ScriptValue::Double(static_cast<double>(n));
  }
  return TypeConversions::ConvertType(v, t);
}
inline ScriptValue Operation(const ScriptValue& a, const ScriptValue& b, std::string_view op) {
  return TypeConversions::Operation(a, b, op);
}
inline ScriptValue Operation(const ScriptValue& a, const ScriptValue& b, BinaryOp op) {
  return TypeConversions::Operation(a, b, op);
}
// Operation for operands other than two 32- or 64-bit integers, with a fast path for floating
// operands of those kinds (same results).
ScriptValue ApplyGeneral(const ScriptValue& a, const ScriptValue& b, BinaryOp op);
// Operation with the integer branch inline: loops and counters compute on Int32 and Int64.
inline ScriptValue Apply(const ScriptValue& a, const ScriptValue& b,
                                                BinaryOp op) {
  const ValueKind ka = a.Kind(), kb = b.Kind();
  if ((ka == ValueKind::Int64 || ka == ValueKind::Int32) &&
      (kb == ValueKind::Int64 || kb == ValueKind::Int32)) {
    return IntegerArithmetic(a.AsInt64Bits(), b.AsInt64Bits(), op,
                             [&] { return TypeConversions::Operation(a, b, op); });
  }
  return ApplyGeneral(a, b, op);
}

// Names go through the using table here, so resolution does not depend on which resolver the
// conversions currently have installed.
const HostType* ResolveType(std::string_view name);
inline int ConversionScore(const HostType* a, const HostType* b) {
  if (!b) return 2147483647;
  return TypeConversions::ConversionScore(a, b);
}
inline ScriptValue ShallowCopyValues(const ScriptValue& obj, const ScriptValue& dest) {
  return TypeConversions::ShallowCopyValues(obj, dest);
}
inline bool isStruct(const HostType* t) {
  return TypeConversions::isStruct(t);
}

// A part that a syntax error left out builds to none; it evaluates to null so the construct
// fails with the ordinary message of a null operand instead of crashing.
inline ScriptValue Eval(const ASTNodePtr& node, ExecutionContext& context) {
  return node ? node->Evaluate(context) : ScriptValue();
}
inline ScriptValue SetOn(const ASTNodePtr& node, const ScriptValue& value,
                         ExecutionContext& context) {
  if (!node) throw ScriptError("Cannot set a missing expression");
  return node->Set(value, context);
}

// Eval of a child whose QuickChild is [quick].
[[gnu::always_inline]] inline ScriptValue Quick(const ASTNodePtr& node, const QuickChild& quick,
                                                ExecutionContext& context) {
  if (quick.literal) return *quick.literal;
  if (quick.name) {
    if (const ScriptValue* v = quick.name->PeekValue(context)) return *v;
  } else if (quick.op) {
    try {
      const ScriptValue *a, *b;
      if (quick.op->PrimitiveOperands(context, a, b)) return Apply(*a, *b, quick.op->op());
    } catch (...) {
      // The operator's own failure gets its line, as its Evaluate would give it.
      quick.op->LogFailure("Evaluating");
      throw;
    }
  }
  return Eval(node, context);
}

// Appends the text form of [piece] to the text [v] holds, in place, when that text is shared by
// no value but [v] and the [copies] the caller holds, and [v]'s type keeps a text as it is.
// False (nothing changed) otherwise: the caller then takes the ordinary operator path, which
// also gives a null piece its error.
bool AppendInPlace(LocalVariable& v, long copies, const ScriptValue& piece);
// ++ and -- on a variable that holds an int or a long of its own declared type, in place: the
// value reading, adding 1 and assigning would store. An int at its limit goes the general way,
// which reports the overflow. False when the general way must run.
bool StepInPlace(LocalVariable& v, int step);

// MemberAccessNode::PeekField for an operand read without the access's Evaluate: a failure
// logs the access's line, as its Evaluate would.
bool ReadField(MemberAccessNode& field, ExecutionContext& context, ScriptValue& out);

// Truth value of a condition: null is false, numbers and enumeration values are true when not
// zero, a text must read True or False; anything else is an error.
bool TruthValueOf(const ScriptValue& v);
// Conditions are nearly always comparisons: a Boolean is answered inline.
inline bool TruthValue(const ScriptValue& v) {
  return v.Kind() == ValueKind::Boolean ? v.AsBool() : TruthValueOf(v);
}
// The truth value of the condition [node] (QuickChild [quick]).
// A comparison of two integer operands read in place (a loop's or a recursion's test) is
// answered without making a Boolean value.
inline bool ConditionHolds(const ASTNodePtr& node, const QuickChild& quick,
                           ExecutionContext& context) {
  if (quick.op) {
    const ScriptValue *a, *b;
    if (quick.op->PrimitiveOperands(context, a, b)) {
      const ValueKind ka = a->Kind(), kb = b->Kind();
      if ((ka == ValueKind::Int64 || ka == ValueKind::Int32) &&
          (kb == ValueKind::Int64 || kb == ValueKind::Int32)) {
        const int64_t x = a->AsInt64Bits(), y = b->AsInt64Bits();
        switch (quick.op->op()) {
          case BinaryOp::Less:
            return x < y;
          case BinaryOp::Greater:
            return x > y;
          case BinaryOp::LessEqual:
            return x <= y;
          case BinaryOp::GreaterEqual:
            return x >= y;
          case BinaryOp::Equal:
            return x == y;
          case BinaryOp::NotEqual:
            return x != y;
          default:
            break;
        }
      }
    }
  }
  return TruthValue(Quick(node, quick, context));
}
// Array indices and dimensions: null is 0, anything else through the Int32 conversion.
int64_t IntegerValue(const ScriptValue& v);
// The 64-bit value for "~".
int64_t Int64Value(const ScriptValue& v);

// Scene graph access for identifiers and member access. A path is "A/B/C" (a leading "/" is
// allowed); an object that does not exist or is destroyed gives null.
ScriptValue FindScenePath(std::string_view path);
ScriptValue FindSceneObjectByName(std::string_view name);
// True when [v] is a scene object (exactly the platform's scene-object type).
bool IsSceneObject(const ScriptValue& v);
// The component of scene object [v] whose type has the name [typeName], or null.
ScriptValue ComponentByTypeName(const ScriptValue& v, std::string_view typeName);

// The script type of scene objects (Engine.SceneObject), registered bare when the platform
// binding has not registered it yet.
const HostType* SceneObjectType();
// [object] as a script value; null for none, and for a destroyed object unless
// [evenIfDestroyed] (a destroy hook still names the object it belonged to).
ScriptValue SceneObjectValue(engine::SceneObject* object, bool evenIfDestroyed = false);
// The scene object held by [v], or none when [v] is not a live scene object.
engine::SceneObject* AsSceneObject(const ScriptValue& v);

// Text form of a bound method: "ReturnType Name(ParamType, ParamType)".
std::string MethodText(const HostMethod* m);

}  // namespace qob::eval

namespace qob {

inline bool BinaryOperatorNode::PrimitiveOperands(ExecutionContext& context, const ScriptValue*& a,
                                                  const ScriptValue*& b) {
  // Reading a name or a literal changes nothing, and no operator on primitives runs script
  // code. The right one is read only after the left, as evaluation would.
  if (!_operands) return false;
  a = _literalA ? _literalA : _nameA ? _nameA->PeekValue(context) : nullptr;
  if (!a || !a->IsPrimitive()) return false;
  b = _literalB ? _literalB : _nameB->PeekValue(context);
  return b && b->IsPrimitive();
}

}  // namespace qob
