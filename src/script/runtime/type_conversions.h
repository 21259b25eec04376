// TypeConversions: the typing rules of QobScript over the host binding. Built-in type keywords,
// literal parsing, conversion of a value to a wanted type, every binary operator over dynamic
// operands, structural equality of structures, and the scores that choose among overloads.
//
// All static; the tables are built before first use and never change, except the method-group
// cache, which only grows. Every failure is a ScriptError with the message text scripts log;
// nothing here logs. Main thread only.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "script/runtime/host_type.h"
#include "script/runtime/method_desc.h"
#include "script/runtime/script_value.h"

namespace qob {

// The binary operators Operation understands, for callers that parse the operator text once.
enum class BinaryOp : uint8_t {
  Add,             // +
  Subtract,        // -
  Multiply,        // *
  Divide,          // /
  Modulus,         // %
  BitAnd,          // &
  BitOr,           // |
  Xor,             // ^
  LeftShift,       // <<
  RightShift,      // >>
  Equal,           // ==
  NotEqual,        // !=
  Less,            // <
  Greater,         // >
  LessEqual,       // <=
  GreaterEqual,    // >=
  Increment,       // ++ (only as an operator-method name)
  Decrement,       // --
  LogicalNot,      // !
  OnesComplement,  // ~
  Unknown,         // any other text: only the structure branch reports it (missing operator name)
};

// The integer and floating branches of Operation, inline so that the evaluator's fast path for
// numeric operands and Operation itself compute with one definition and can never disagree.
// Integers are 64-bit with wrap-around; division by 0 gives 0 and its remainder the left
// operand; floating operands compute in double. An operator that is not part of the branch
// returns [otherwise]() instead, so the caller decides what that means (Operation reports it,
// the fast path takes the general way). Results are returned by value, built in place.
template <class Otherwise>
[[gnu::always_inline]] inline ScriptValue IntegerArithmetic(int64_t x, int64_t y, BinaryOp op,
                                                            Otherwise&& otherwise) {
  const auto ux = static_cast<uint64_t>(x), uy = static_cast<uint64_t>(y);
  auto wrap = [](uint64_t r) { return ScriptValue::Int64(static_cast<int64_t>(r)); };
  switch (op) {
    case BinaryOp::Add: return wrap(ux + uy);
    case BinaryOp::Subtract: return wrap(ux - uy);
    case BinaryOp::Multiply: return wrap(ux * uy);
    case BinaryOp::Divide:
      if (y == 0) return ScriptValue::Int64(0);
      // -1 negates with wrap-around, so INT64_MIN / -1 stays INT64_MIN instead of trapping.
      if (y == -1) return wrap(0 - ux);
      return ScriptValue::Int64(x / y);
    case BinaryOp::Modulus:
      if (y == 0) return ScriptValue::Int64(x);
      if (y == -1) return ScriptValue::Int64(0);
      return ScriptValue::Int64(x % y);
    case BinaryOp::BitAnd: return ScriptValue::Int64(x & y);
    case BinaryOp::BitOr: return ScriptValue::Int64(x | y);
    case BinaryOp::Xor: return ScriptValue::Int64(x ^ y);
    case BinaryOp::LeftShift: return wrap(ux << (y & 63));
    case BinaryOp::RightShift: return ScriptValue::Int64(x >> (y & 63));
    case BinaryOp::Equal: return ScriptValue::Boolean(x == y);
    case BinaryOp::NotEqual: return ScriptValue::Boolean(x != y);
    case BinaryOp::Less: return ScriptValue::Boolean(x < y);
    case BinaryOp::Greater: return ScriptValue::Boolean(x > y);
    case BinaryOp::LessEqual: return ScriptValue::Boolean(x <= y);
    case BinaryOp::GreaterEqual: return ScriptValue::Boolean(x >= y);
    default: return otherwise();
  }
}

template <class Otherwise>
inline ScriptValue FloatingArithmetic(double x, double y, BinaryOp op, Otherwise&& otherwise) {
  switch (op) {
    case BinaryOp::Add: return ScriptValue::Double(x + y);
    case BinaryOp::Subtract: return ScriptValue::Double(x - y);
    case BinaryOp::Multiply: return ScriptValue::Double(x * y);
    case BinaryOp::Divide: return ScriptValue::Double(x / y);
    case BinaryOp::Modulus: return ScriptValue::Double(std::fmod(x, y));
    case BinaryOp::Equal: return ScriptValue::Boolean(x == y);
    case BinaryOp::NotEqual: return ScriptValue::Boolean(x != y);
    case BinaryOp::Less: return ScriptValue::Boolean(x < y);
    case BinaryOp::Greater: return ScriptValue::Boolean(x > y);
    case BinaryOp::LessEqual: return ScriptValue::Boolean(x <= y);
    case BinaryOp::GreaterEqual: return ScriptValue::Boolean(x >= y);
    default: return otherwise();
  }
}

class TypeConversions {
 public:
  // "Incompatible" score: the largest signed 32-bit integer.
  static constexpr int32_t kIncompatible = 2147483647;

  // Replaces a short name registered by a using directive with its full path (and leaves any
  // other text unchanged). The script context installs it; without one names pass unchanged.
  using UsingResolver = std::string (*)(const std::string& shortName);
  static void SetUsingResolver(UsingResolver resolver);

  // A type keyword ("int", "string" ...) or a type name, through the usings, to a type; nullptr
  // when nothing matches. Never fails.
  static const HostType* ResolveType(std::string_view typeName);
  // ResolveMethod(type, operator method name); an unknown operator text raises a ScriptError.
  static const std::shared_ptr<MethodDesc>& ResolveOperator(std::string_view operatorStr,
                                                            const HostType* type);
  // The operator method name ("op_Addition") for an operator text, or nullptr.
  static const char* OperatorMethodName(std::string_view operatorStr);

  // The value of a literal token's text; a text that does not parse raises a ScriptError.
  static ScriptValue ParseLitteral(std::string_view litteral);
  static std::string StripTypeQualifiers(std::string_view text);
  // Resolves the escape sequences of a regular string literal's body.
  static std::string StringSubstitutions(std::string_view text);

  // A binary operator over two dynamic values.
  static ScriptValue Operation(const ScriptValue& a, const ScriptValue& b,
                               std::string_view operatorStr);
  static ScriptValue Operation(const ScriptValue& a, const ScriptValue& b, BinaryOp op);
  static BinaryOp ParseOperator(std::string_view operatorStr);
  static std::string_view OperatorText(BinaryOp op);

  // Structural equality for structures, identity otherwise.
  static bool InstancesAreEqual(const ScriptValue& a, const ScriptValue& b);

  // The cached method group of [name] on [parentType] (built on first use, also when empty).
  static const std::shared_ptr<MethodDesc>& ResolveMethod(const HostType* parentType,
                                                          std::string_view name);
  static const HostProperty* ResolveIndexer(const HostType* type,
                                            std::span<const HostType* const> paramsTypes);
  static const HostConstructor* ResolveConstructor(const HostType* type,
                                                   std::span<const HostType* const> paramsTypes);
  static int32_t ParamsCompatibilityScore(std::span<const HostParameter> pis,
                                          std::span<const HostType* const> types);

  // A value type that is neither primitive nor an enumeration (System.Decimal included).
  static bool isStruct(const HostType* t);
  // Copies every instance field of the structure [obj] into [dest] when that holds a structure
  // of the same type (in place), else into a fresh default instance; returns the destination.
  static ScriptValue ShallowCopyValues(const ScriptValue& obj, const ScriptValue& dest);

  // The cost of passing a value of [ta] (nullptr for null) where [tb] is expected.
  static int32_t ConversionScore(const HostType* ta, const HostType* tb);
  static bool CanConvertCast(const HostType* StartType, const HostType* EndType);
  static const HostMethod* GetCast(const HostType* StartType, const HostType* EndType);
  // Applies GetCast; std::nullopt when there is no conversion operator.
  static std::optional<ScriptValue> ConvertCast(const ScriptValue& StartObject,
                                                const HostType* EndType);
  // The conversion used by assignment, arguments and casts.
  static ScriptValue ConvertType(const ScriptValue& obj, const HostType* wantedType);

  static const HostType* GetType(const ScriptValue& v) { return v.GetType(); }
  static std::vector<const HostType*> GetTypes(std::span<const ScriptValue> values);
  // The same into [out] (cleared first), for callers that reuse a buffer.
  static void GetTypes(std::span<const ScriptValue> values, std::vector<const HostType*>& out);

  // The text form of a value (as ScriptValue::ToString).
  static std::string ToText(const ScriptValue& v) { return v.ToString(); }

  // Numeric helpers shared with evaluation: the truth of a number; the value as a signed 64-bit
  // integer through the primitive conversion (errors as ConvertType).
  static int64_t ToInt64(const ScriptValue& v);
  static int32_t ToInt32(const ScriptValue& v);
};

}  // namespace qob
