/*
 * Converts script values between host types, applies the script operators to them, and chooses
 * constructors, indexers and conversion operators by argument types. An operation goes through
 * null, text, simple values and operator methods in that order, and the first case that fits gives
 * the result or the error. ConvertType likewise tries cheap cases first and ends with a conversion
 * operator found by GetCast. ConversionScore puts a cost on the same conversions, so the resolvers
 * can compare candidates before anything is converted. The using resolver, the cast cache and the
 * list of pairs in progress are static state shared by all calls.
 */
#include "script/runtime/type_conversions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "script/runtime/number_text.h"

namespace qob {

namespace {

// While this is null, ResolveType looks a name up as written. Once set, it maps a name that is not
// a keyword to the name that is looked up.
TypeConversions::UsingResolver g_usingResolver = nullptr;

// A null type prints as "null", so an error message can be built from a value that has no type.
std::string TypeName(const HostType* t) {
  return t ? t->FullName() : "null";
}

// --- Operator names. The table maps operator texts to the operator method names.
struct OperatorEntry {
  std::string_view text;
  const char* methodName;
  BinaryOp op;
};

// Searched from the top, by text or by op depending on the caller. Each text and each op appears
// once, so the mapping works in both directions; a second entry for either would never be found.
constexpr OperatorEntry kOperatorNames[] = {
    {"++", "op_Increment", BinaryOp::Increment},
    {"--", "op_Decrement", BinaryOp::Decrement},
    {"!", "op_LogicalNot", BinaryOp::LogicalNot},
    {"+", "op_Addition", BinaryOp::Add},
    {"-", "op_Subtraction", BinaryOp::Subtract},
    {"*", "op_Multiply", BinaryOp::Multiply},
    {"/", "op_Division", BinaryOp::Divide},
    {"&", "op_BitwiseAnd", BinaryOp::BitAnd},
    {"|", "op_BitwiseOr", BinaryOp::BitOr},
    {"^", "op_ExclusiveOr", BinaryOp::Xor},
    {"~", "op_OnesComplement", BinaryOp::OnesComplement},
    {"==", "op_Equality", BinaryOp::Equal},
    {"!=", "op_Inequality", BinaryOp::NotEqual},
    {"<", "op_LessThan", BinaryOp::Less},
    {">", "op_GreaterThan", BinaryOp::Greater},
    {"<=", "op_LessThanOrEqual", BinaryOp::LessEqual},
    {">=", "op_GreaterThanOrEqual", BinaryOp::GreaterEqual},
    {"<<", "op_LeftShift", BinaryOp::LeftShift},
    {">>", "op_RightShift", BinaryOp::RightShift},
    {"%", "op_Modulus", BinaryOp::Modulus},
};

// --- Numeric rank list: the cost between two ranked types is the distance of their indices.
int RankOf(const HostType* t) {
  // The result -1 keeps a type out of the ranking, which also covers Boolean. Decimal is admitted
  // by identity because the primitive test does not cover it. With these ranks Int32 to Int64
  // costs 5 - 3 = 2 and Int32 to Double costs 5 - 1 = 4, so an Int64 parameter wins over a Double
  // one.
  if (!t) return -1;
  if (!t->IsPrimitive() && t != TypeTable::Core().Decimal) return -1;
  switch (t->Kind()) {
    case ValueKind::Decimal:
      return 0;
    case ValueKind::Double:
      return 1;
    case ValueKind::Single:
      return 2;
    case ValueKind::Int64:
      return 3;
    case ValueKind::UInt64:
      return 4;
    case ValueKind::Int32:
      return 5;
    case ValueKind::UInt32:
      return 6;
    case ValueKind::Int16:
      return 7;
    case ValueKind::UInt16:
      return 8;
    case ValueKind::SByte:
      return 9;
    case ValueKind::Byte:
      return 10;
    case ValueKind::Char:
      return 11;
    default:
      return -1;
  }
}

// This is a range test on the enumerator order: the integral kinds have to stay contiguous from
// Char to UInt64, and a kind inserted between them would count as an integer.
bool IsIntType(ValueKind k) {
  // UInt32, Int32, Int64, Char, Byte, Int16, UInt16, UInt64, SByte.
  return k >= ValueKind::Char && k <= ValueKind::UInt64;
}

// Decimal counts as floating, so a primitive combined with a Decimal on its right is computed as
// double by OperationImpl.
bool IsFloatType(ValueKind k) {
  return k == ValueKind::Single || k == ValueKind::Double || k == ValueKind::Decimal;
}

// Lossless numeric widening of [from] to [to] (both primitive kinds).
bool Widens(ValueKind from, ValueKind to) {
  using K = ValueKind;
  auto in = [to](std::initializer_list<K> ks) {
    return std::find(ks.begin(), ks.end(), to) != ks.end();
  };
  // Equal kinds give false, since Accepts has tested identity before it asks. Boolean, Double and
  // Decimal widen to nothing, and neither Boolean nor Decimal is ever a target.
  switch (from) {
    case K::Char:
      return in({K::UInt16, K::UInt32, K::Int32, K::UInt64, K::Int64, K::Single, K::Double});
    case K::SByte:
      return in({K::Int16, K::Int32, K::Int64, K::Single, K::Double});
    case K::Byte:
      return in({K::Char, K::UInt16, K::Int16, K::UInt32, K::Int32, K::UInt64, K::Int64, K::Single,
                 K::Double});
    case K::Int16:
      return in({K::Int32, K::Int64, K::Single, K::Double});
    case K::UInt16:
      return in({K::UInt32, K::Int32, K::UInt64, K::Int64, K::Single, K::Double});
    case K::Int32:
      return in({K::Int64, K::Single, K::Double});
    case K::UInt32:
      return in({K::UInt64, K::Int64, K::Single, K::Double});
    case K::Int64:
    case K::UInt64:
      return in({K::Single, K::Double});
    case K::Single:
      return to == K::Double;
    default:
      return false;
  }
}

// The parameter type [param] accepts a value of [start]: 0 exact, 1 by assignability or
// widening, -1 not at all.
int Accepts(const HostType* param, const HostType* start) {
  // Identity is tested before assignability so that an exact parameter gets 0; BestAccepting stops
  // at a 0 but goes on looking after a 1.
  if (!param || !start) return -1;
  if (param == start) return 0;
  if (param->IsAssignableFrom(start)) return 1;
  if (param->IsPrimitive() && start->IsPrimitive() && Widens(start->Kind(), param->Kind()))
    return 1;
  return -1;
}

// An exact match wins wherever it stands in the list; otherwise the first operator that accepts by
// assignability or widening is taken, so list order decides between those. Each method in the list
// must have at least one parameter.
const HostMethod* BestAccepting(const std::vector<const HostMethod*>& ops, const HostType* start) {
  const HostMethod* widened = nullptr;
  for (const HostMethod* m : ops) {
    int a = Accepts(m->parameters[0].parameterType, start);
    if (a == 0) return m;
    if (a == 1 && !widened) widened = m;
  }
  return widened;
}

// Pairs whose conversion operator is being decided: a nested question about one of them
// answers "no conversion", which ends the search.
std::vector<std::pair<const HostType*, const HostType*>>& PairsInProgress() {
  // Used as a stack by GetCast. A pair left behind would answer "no conversion" from then on, and
  // a list that never empties would also keep new answers out of the cache.
  static std::vector<std::pair<const HostType*, const HostType*>> pairs;
  return pairs;
}

// The standard library has no hash for pairs. Multiplying the first half makes the hash depend on
// direction, as a cast from one type to another differs from its reverse.
struct PairHash {
  size_t operator()(const std::pair<const HostType*, const HostType*>& p) const {
    return std::hash<const void*>{}(p.first) * 31 + std::hash<const void*>{}(p.second);
  }
};

// A stored null is an answer too: it records that no conversion operator exists, so a failed
// search is not repeated. GetCast empties the map when the binding generation changes.
std::unordered_map<std::pair<const HostType*, const HostType*>, const HostMethod*, PairHash>&
CastCache() {
  static std::unordered_map<std::pair<const HostType*, const HostType*>, const HostMethod*,
                            PairHash>
      c;
  return c;
}

// --- Primitive conversion.

const char* OverflowTarget(ValueKind k) {
  switch (k) {
    case ValueKind::SByte:
      return "a signed byte";
    case ValueKind::Byte:
      return "an unsigned byte";
    case ValueKind::Int16:
      return "an Int16";
    case ValueKind::UInt16:
      return "a UInt16";
    case ValueKind::Int32:
      return "an Int32";
    case ValueKind::UInt32:
      return "a UInt32";
    case ValueKind::Int64:
      return "an Int64";
    case ValueKind::UInt64:
      return "a UInt64";
    case ValueKind::Char:
      return "a character";
    case ValueKind::Decimal:
      return "a Decimal";
    default:
      return "the target type";
  }
}

// Because this never returns, callers need no return or break after it, even inside a switch of a
// function with a result.
[[noreturn]] void Overflow(ValueKind k) {
  throw ScriptError(std::string("Value was either too large or too small for ") +
                    OverflowTarget(k) + ".");
}

// Integral kinds other than Char end in "Object". The casts refused through InvalidCast involve
// just Boolean, Char and the floating kinds, so those are the names it needs.
const char* ShortName(ValueKind k) {
  switch (k) {
    case ValueKind::Boolean:
      return "Boolean";
    case ValueKind::Char:
      return "Char";
    case ValueKind::Single:
      return "Single";
    case ValueKind::Double:
      return "Double";
    case ValueKind::Decimal:
      return "Decimal";
    default:
      return "Object";
  }
}

[[noreturn]] void InvalidCast(ValueKind from, ValueKind to) {
  throw ScriptError(std::string("Invalid cast from '") + ShortName(from) + "' to '" +
                    ShortName(to) + "'.");
}

// The limits are 128 bits wide so that the lowest Int64 and the highest UInt64 can be compared
// with the same number. Unsigned kinds take their lower limit from the default, and a kind that
// neither this function nor MaxOf lists gets the range 0 to 0.
__int128 MinOf(ValueKind k) {
  switch (k) {
    case ValueKind::SByte:
      return INT8_MIN;
    case ValueKind::Int16:
      return INT16_MIN;
    case ValueKind::Int32:
      return INT32_MIN;
    case ValueKind::Int64:
      return INT64_MIN;
    default:
      return 0;
  }
}
__int128 MaxOf(ValueKind k) {
  switch (k) {
    case ValueKind::SByte:
      return INT8_MAX;
    case ValueKind::Byte:
      return UINT8_MAX;
    case ValueKind::Int16:
      return INT16_MAX;
    case ValueKind::UInt16:
      return UINT16_MAX;
    case ValueKind::Char:
      return UINT16_MAX;
    case ValueKind::Int32:
      return INT32_MAX;
    case ValueKind::UInt32:
      return UINT32_MAX;
    case ValueKind::Int64:
      return INT64_MAX;
    case ValueKind::UInt64:
      return UINT64_MAX;
    default:
      return 0;
  }
}

bool IsUnsignedKind(ValueKind k) {
  return k == ValueKind::Byte || k == ValueKind::UInt16 || k == ValueKind::UInt32 ||
         k == ValueKind::UInt64 || k == ValueKind::Char;
}

// The integer of an integral or enumeration value, wide enough for both signs.
__int128 WideInteger(const ScriptValue& v) {
  // Reading the largest UInt64 as signed bits would give -1, so unsigned kinds are read unsigned
  // before they are widened.
  if (IsUnsignedKind(v.Kind())) return static_cast<__int128>(v.AsUInt64());
  return static_cast<__int128>(v.AsInt64Bits());
}

// The range is checked before the number is cut to 64 bits. 300 for a Byte is above 255 and
// overflows, while 18446744073709551615 for a UInt64 passes and is stored as the same bit pattern
// in the int64_t.
ScriptValue IntegerOf(__int128 n, ValueKind target) {
  if (n < MinOf(target) || n > MaxOf(target)) Overflow(target);
  return ScriptValue::Integer(target, static_cast<int64_t>(static_cast<uint64_t>(n)));
}

// Expects n to fit either Int64 or UInt64, as the numbers from WideInteger do. Decimal is
// therefore built from the signed form for negative n and from the unsigned form otherwise, which
// keeps values above the Int64 maximum intact.
ScriptValue FromWide(__int128 n, ValueKind target) {
  switch (target) {
    case ValueKind::Boolean:
      return ScriptValue::Boolean(n != 0);
    case ValueKind::Single:
      return ScriptValue::Single(static_cast<float>(n));
    case ValueKind::Double:
      return ScriptValue::Double(static_cast<double>(n));
    case ValueKind::Decimal:
      return ScriptValue::FromDecimal(n < 0 ? DecimalFromInt64(static_cast<int64_t>(n))
                                            : DecimalFromUInt64(static_cast<uint64_t>(n)));
    default:
      return IntegerOf(n, target);
  }
}

ScriptValue FromDouble(double d, ValueKind target, ValueKind source) {
  switch (target) {
    case ValueKind::Boolean:
      return ScriptValue::Boolean(d != 0);
    // InvalidCast throws, so this case does not run on into the next one.
    case ValueKind::Char:
      InvalidCast(source, target);
    case ValueKind::Single:
      return ScriptValue::Single(static_cast<float>(d));
    case ValueKind::Double:
      return ScriptValue::Double(d);
    case ValueKind::Decimal:
      // NaN needs the isfinite test, because any comparison with NaN is false and the magnitude
      // test would let it through.
      if (!std::isfinite(d) || std::fabs(d) >= 7.9228162514264338e28) Overflow(target);
      return ScriptValue::FromDecimal(DecimalFromDouble(d));
    default: {
      if (!std::isfinite(d)) Overflow(target);
      // Rounding comes before the range check: 255.4 for a Byte becomes 255 and fits, 255.6
      // becomes 256 and overflows. NaN and infinities have to be gone by now, since casting them
      // to an integer is undefined.
      double r = RoundHalfEven(d);
      // Outside +-2^127 nothing fits any target; keep the cast defined.
      if (std::fabs(r) > 1.7e38) Overflow(target);
      return IntegerOf(static_cast<__int128>(r), target);
    }
  }
}

ScriptValue FromText(const std::string& s, ValueKind target) {
  // The trimmed view serves the Boolean words and the digit test at the end. Char takes the text
  // as it is, so a single space is a valid character, and the number parsers also get the original
  // text.
  const std::string_view trimmed = [&] {
    std::string_view v = s;
    while (!v.empty() && std::isspace(static_cast<unsigned char>(v.front()))) v.remove_prefix(1);
    while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
    return v;
  }();
  switch (target) {
    case ValueKind::Boolean: {
      std::string lower(trimmed);
      std::transform(lower.begin(), lower.end(), lower.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      if (lower == "true") return ScriptValue::Boolean(true);
      if (lower == "false") return ScriptValue::Boolean(false);
      throw ScriptError("String '" + s + "' was not recognized as a valid Boolean.");
    }
    case ValueKind::Char: {
      auto c = SingleCodeUnit(s);
      if (!c) throw ScriptError("String must be exactly one character long.");
      return ScriptValue::Char(*c);
    }
    case ValueKind::Single:
    case ValueKind::Double: {
      auto d = ParseDouble(s);
      if (!d) throw ScriptError("Input string was not in a correct format.");
      return target == ValueKind::Single ? ScriptValue::Single(static_cast<float>(*d))
                                         : ScriptValue::Double(*d);
    }
    case ValueKind::Decimal: {
      auto d = ParseDecimal(s);
      if (!d) throw ScriptError("Input string was not in a correct format.");
      return ScriptValue::FromDecimal(*d);
    }
    default: {
      // Int64 is tried first and UInt64 covers the numbers above its range. Text that parses can
      // still overflow in IntegerOf: "300" for a Byte parses as 300 and fails there. A run of
      // twenty nines fits neither parser and gets to the digit test below.
      if (auto i = ParseInt64(s)) return IntegerOf(*i, target);
      if (auto u = ParseUInt64(s)) return IntegerOf(static_cast<__int128>(*u), target);
      // Digits that only overflow report an overflow, anything else a format error.
      std::string_view digits = trimmed;
      if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
        digits.remove_prefix(1);
      bool allDigits = !digits.empty() && std::all_of(digits.begin(), digits.end(),
                                                      [](char c) { return c >= '0' && c <= '9'; });
      if (allDigits) Overflow(target);
      throw ScriptError("Input string was not in a correct format.");
    }
  }
}

// Rule 4 of ConvertType: [v] is primitive, decimal, text or an enumeration value; [target] is
// primitive or decimal.
ScriptValue PrimitiveConvert(const ScriptValue& v, const HostType* targetType) {
  const ValueKind target = targetType->Kind();
  const ValueKind source = v.Kind();
  // Kinds are compared, not types, and a value of the wanted kind is returned unchanged.
  if (source == target) return v;
  switch (source) {
    case ValueKind::String:
      return FromText(v.AsString(), target);
    case ValueKind::Boolean:
      if (target == ValueKind::Char) InvalidCast(source, target);
      return FromWide(v.AsBool() ? 1 : 0, target);
    case ValueKind::Char:
      // Char converts to the integer kinds alone, by its code unit: 'A' to Int32 gives 65.
      if (target == ValueKind::Boolean || target == ValueKind::Single ||
          target == ValueKind::Double || target == ValueKind::Decimal) {
        InvalidCast(source, target);
      }
      return FromWide(WideInteger(v), target);
    // Single is widened to double first, so both kinds share one path; the source kind is passed
    // along for the error message.
    case ValueKind::Single:
    case ValueKind::Double:
      return FromDouble(v.AsDouble(), target, source);
    case ValueKind::Decimal: {
      Decimal d = v.AsDecimal();
      switch (target) {
        case ValueKind::Boolean:
          return ScriptValue::Boolean(d != DecimalFromInt64(0));
        case ValueKind::Char:
          InvalidCast(source, target);
        case ValueKind::Single:
          return ScriptValue::Single(static_cast<float>(DecimalToDouble(d)));
        case ValueKind::Double:
          return ScriptValue::Double(DecimalToDouble(d));
        // UInt64 has its own case because values above the Int64 maximum could not pass through
        // DecimalToInt64 below.
        case ValueKind::UInt64: {
          auto u = DecimalToUInt64(d);
          if (!u) Overflow(target);
          return ScriptValue::UInt64(*u);
        }
        // The narrower kinds are checked twice: 70000 for an Int16 passes the Int64 step and is
        // then refused by the range check in IntegerOf.
        default: {
          auto i = DecimalToInt64(d);
          if (!i) Overflow(target);
          return IntegerOf(*i, target);
        }
      }
    }
    default:
      if (v.IsIntegral() || v.IsEnum()) return FromWide(WideInteger(v), target);
      throw ScriptError("Cannot convert " + TypeName(v.GetType()) + " to " +
                        targetType->FullName());
  }
}

bool IsPrimitiveOrDecimal(const HostType* t) {
  return t->IsPrimitive() || t == TypeTable::Core().Decimal;
}

[[noreturn]] void InvalidSimple(std::string_view op, const ScriptValue& a, const ScriptValue& b) {
  throw ScriptError("Invalid " + std::string(op) + " operation between " + TypeName(a.GetType()) +
                    " and " + TypeName(b.GetType()));
}

// A floating operand as double; [other] only names the pair in the error.
double FloatOperand(const ScriptValue& v, std::string_view op, const ScriptValue& a,
                    const ScriptValue& b) {
  switch (v.Kind()) {
    case ValueKind::Boolean:
      return v.AsBool() ? 1.0 : 0.0;
    // A Char cannot take part in floating arithmetic: 'a' + 1.5 raises an invalid cast, while 'a'
    // + 1 goes through the integer path.
    case ValueKind::Char:
      InvalidCast(ValueKind::Char, ValueKind::Double);
    case ValueKind::Single:
    case ValueKind::Double:
      return v.AsDouble();
    case ValueKind::Decimal:
      return DecimalToDouble(v.AsDecimal());
    default:
      if (v.IsIntegral() || v.IsEnum()) return static_cast<double>(WideInteger(v));
      InvalidSimple(op, a, b);
  }
}

// Integer operators work on int64_t. A UInt64 above 9223372036854775807 raises an overflow here,
// where its bits would otherwise read as a negative operand.
int64_t IntOperand(const ScriptValue& v) {
  if (v.Kind() == ValueKind::UInt64 && v.AsUInt64() > static_cast<uint64_t>(INT64_MAX)) {
    Overflow(ValueKind::Int64);
  }
  return v.AsInt64Bits();
}

ScriptValue FloatOperation(double x, double y, BinaryOp op, std::string_view text,
                           const ScriptValue& a, const ScriptValue& b) {
  // The callback receives no operands of its own; it captures a and b so that the error names
  // their original types and not double. IntOperation does the same.
  return FloatingArithmetic(x, y, op, [&]() -> ScriptValue { InvalidSimple(text, a, b); });
}

ScriptValue IntOperation(int64_t x, int64_t y, BinaryOp op, std::string_view text,
                         const ScriptValue& a, const ScriptValue& b) {
  return IntegerArithmetic(x, y, op, [&]() -> ScriptValue { InvalidSimple(text, a, b); });
}

// The op chooses the action, while the text names the operator in errors and finds the operator
// method, so both must stand for the same operator. The order of the cases matters: null + "a"
// fails as a null operation and never gets to the text case.
ScriptValue OperationImpl(const ScriptValue& a, const ScriptValue& b, BinaryOp op,
                          std::string_view text) {
  // 1. Null.
  if (a.IsNull() || b.IsNull()) {
    if (op == BinaryOp::Equal) return ScriptValue::Boolean(a.IsNull() && b.IsNull());
    // At least one side is null here, so the two flags differ exactly when one side has a value,
    // which makes the operands unequal.
    if (op == BinaryOp::NotEqual) return ScriptValue::Boolean(a.IsNull() != b.IsNull());
    throw ScriptError("Unhandled null operation");
  }
  // 2. Text.
  if (a.IsString() || b.IsString()) {
    // One text operand is enough: 1 + "a" joins the texts of both sides.
    if (op == BinaryOp::Add) return ScriptValue::String(a.ToString() + b.ToString());
    if (op == BinaryOp::Equal || op == BinaryOp::NotEqual) {
      // When just one side is text, the other is compared by its text form, so 5 == "5" holds.
      bool same = a.IsString() && b.IsString() ? a.AsString() == b.AsString()
                                               : a.ToString() == b.ToString();
      return ScriptValue::Boolean(op == BinaryOp::Equal ? same : !same);
    }
    throw ScriptError("Unhandled string operator");
  }
  // 3. Simple values: only the left operand chooses this branch.
  if (a.IsPrimitive() || a.IsEnum()) {
    // The left operand has settled the branch, so a primitive on the left never gets to the
    // operator methods of a structure on the right: 2.0 * structure fails in FloatOperand.
    const ValueKind ka = a.Kind(), kb = b.Kind();
    if (IsFloatType(ka) || IsFloatType(kb)) {
      return FloatOperation(FloatOperand(a, text, a, b), FloatOperand(b, text, a, b), op, text, a,
                            b);
    }
    // Two enumeration values are computed as integers provided they have the same type. Other
    // pairs with an enumeration get here through their kinds or fall to the equality test.
    if ((IsIntType(ka) && IsIntType(kb)) ||
        (a.IsEnum() && b.IsEnum() && a.GetType() == b.GetType())) {
      return IntOperation(IntOperand(a), IntOperand(b), op, text, a, b);
    }
    // What remains, such as two Booleans, supports equality alone, and values of different types
    // are unequal without a look at their contents. Other operators raise the error below.
    if (op == BinaryOp::Equal || op == BinaryOp::NotEqual) {
      bool same = a.GetType() == b.GetType() && a.SameReference(b);
      return ScriptValue::Boolean(op == BinaryOp::Equal ? same : !same);
    }
    InvalidSimple(text, a, b);
  }
  // 4. Structures and objects: the left operand's operator method.
  const std::shared_ptr<MethodDesc>& group = TypeConversions::ResolveOperator(text, a.GetType());
  const HostType* types[2] = {a.GetType(), b.GetType()};
  if (const HostMethod* m = group->resolveMethod(types)) {
    // The overload may have been matched through a conversion, so both operands are brought to its
    // parameter types before the call. The empty first argument of Invoke stands for no instance.
    ScriptValue args[2] = {TypeConversions::ConvertType(a, m->parameters[0].parameterType),
                           TypeConversions::ConvertType(b, m->parameters[1].parameterType)};
    return m->Invoke(ScriptValue(), args);
  }
  // Equality has an answer even without an operator method. InstancesAreEqual may come back here
  // for the fields of a structure, which goes one level deeper each time and so ends.
  if (op == BinaryOp::Equal) return ScriptValue::Boolean(TypeConversions::InstancesAreEqual(a, b));
  if (op == BinaryOp::NotEqual)
    return ScriptValue::Boolean(!TypeConversions::InstancesAreEqual(a, b));
  throw ScriptError("Invalid operator " + std::string(text) + " between " + TypeName(a.GetType()) +
                    " and " + TypeName(b.GetType()));
}

// The resolvers choose a candidate if its score is strictly below this start value; if none is,
// they return null.
constexpr int32_t kBestStart = 2147483637;

}  // namespace

// --- Names, literals and escapes.

void TypeConversions::SetUsingResolver(UsingResolver resolver) {
  g_usingResolver = resolver;
}

const HostType* TypeConversions::ResolveType(std::string_view typeName) {
  const CoreTypes& core = TypeTable::Core();
  // The table holds member pointers instead of types, so it can be built once while the types
  // themselves are read from the core table on each call.
  static const std::pair<std::string_view, const HostType * CoreTypes::*> kKeywords[] = {
      {"string", &CoreTypes::String}, {"decimal", &CoreTypes::Decimal},
      {"ushort", &CoreTypes::UInt16}, {"byte", &CoreTypes::Byte},
      {"int", &CoreTypes::Int32},     {"ulong", &CoreTypes::UInt64},
      {"double", &CoreTypes::Double}, {"float", &CoreTypes::Single},
      {"char", &CoreTypes::Char},     {"object", &CoreTypes::Object},
      {"short", &CoreTypes::Int16},   {"long", &CoreTypes::Int64},
      {"bool", &CoreTypes::Boolean},  {"uint", &CoreTypes::UInt32},
      {"sbyte", &CoreTypes::SByte},
  };
  // Keywords are matched before the resolver is asked, so a using directive cannot give "int" or
  // "string" another meaning.
  for (const auto& [keyword, member] : kKeywords) {
    if (typeName == keyword) return core.*member;
  }
  // The resolver has the last word: if its name is not found, the original name is not tried
  // again.
  if (g_usingResolver) return TypeTable::Find(g_usingResolver(std::string(typeName)));
  return TypeTable::Find(typeName);
}

const char* TypeConversions::OperatorMethodName(std::string_view operatorStr) {
  for (const auto& e : kOperatorNames) {
    if (e.text == operatorStr) return e.methodName;
  }
  return nullptr;
}

BinaryOp TypeConversions::ParseOperator(std::string_view operatorStr) {
  for (const auto& e : kOperatorNames) {
    if (e.text == operatorStr) return e.op;
  }
  return BinaryOp::Unknown;
}

// The view points to a literal in the static table, so it stays valid however long the caller
// keeps it.
std::string_view TypeConversions::OperatorText(BinaryOp op) {
  for (const auto& e : kOperatorNames) {
    if (e.op == op) return e.text;
  }
  return {};
}

const std::shared_ptr<MethodDesc>& TypeConversions::ResolveOperator(std::string_view operatorStr,
                                                                    const HostType* type) {
  const char* name = OperatorMethodName(operatorStr);
  // An operator text outside the table is an error here, unlike an operator the type does not
  // define, which gives an empty group.
  if (!name) {
    throw ScriptError("The given key '" + std::string(operatorStr) +
                      "' was not present in the dictionary.");
  }
  return ResolveMethod(type, name);
}

// Strips repeatedly from the end: "1.5f" gives "1.5" and "10dd" gives "10". Hexadecimal text must
// not come here, as 0x1F would lose its last digit; ParseLitteral handles that form first.
std::string TypeConversions::StripTypeQualifiers(std::string_view text) {
  static constexpr std::string_view kQualifiers = "FfDdMm";
  while (!text.empty() && kQualifiers.find(text.back()) != std::string_view::npos) {
    text.remove_suffix(1);
  }
  return std::string(text);
}

// Ordinary bytes are copied unchanged, which keeps UTF-8 sequences whole, while escapes name code
// units that are encoded as UTF-8 by emit. The index i always stands on the last byte consumed,
// because the loop then steps past it.
std::string TypeConversions::StringSubstitutions(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  auto hexValue = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  uint32_t pendingHigh = 0;  // a high surrogate waiting for its low half
  auto emit = [&](uint32_t cp) {
    if (pendingHigh) {
      if (cp >= 0xDC00 && cp < 0xE000) {
        AppendUtf8(out, 0x10000 + ((pendingHigh - 0xD800) << 10) + (cp - 0xDC00));
        pendingHigh = 0;
        return;
      }
      // The held half found no partner, so it becomes the replacement character, and the current
      // code point is still handled below.
      AppendUtf8(out, 0xFFFD);
      pendingHigh = 0;
    }
    if (cp >= 0xD800 && cp < 0xDC00) {
      pendingHigh = cp;
      return;
    }
    AppendUtf8(out, (cp >= 0xDC00 && cp < 0xE000) ? 0xFFFD : cp);
  };
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '\\') {
      // A plain character ends the wait for a low half, and the replacement has to be written
      // before it to keep the order.
      if (pendingHigh) {
        AppendUtf8(out, 0xFFFD);
        pendingHigh = 0;
      }
      out += c;
      continue;
    }
    if (i + 1 >= text.size()) throw ScriptError("Illegal \\ at end of pattern.");
    char e = text[++i];
    switch (e) {
      case 'a':
        emit(7);
        break;
      case 'b':
        emit(8);
        break;
      case 't':
        emit(9);
        break;
      case 'n':
        emit(10);
        break;
      case 'v':
        emit(11);
        break;
      case 'f':
        emit(12);
        break;
      case 'r':
        emit(13);
        break;
      case 'e':
        emit(27);
        break;
      case 'x':
      case 'u': {
        const size_t digits = e == 'x' ? 2 : 4;
        uint32_t v = 0;
        for (size_t k = 0; k < digits; ++k) {
          if (i + 1 >= text.size() || hexValue(text[i + 1]) < 0) {
            throw ScriptError("Insufficient hexadecimal digits.");
          }
          v = v * 16 + static_cast<uint32_t>(hexValue(text[++i]));
        }
        emit(v);
        break;
      }
      case 'c': {
        if (i + 1 >= text.size()) throw ScriptError("Missing control character.");
        char l = text[++i];
        if (!std::isalpha(static_cast<unsigned char>(l))) {
          throw ScriptError("Unrecognized control character.");
        }
        // Letters map to control codes by their distance from '@', regardless of case: \cA and \ca
        // both give 65 - 64 = 1.
        emit(static_cast<uint32_t>(std::toupper(static_cast<unsigned char>(l)) - '@'));
        break;
      }
      default:
        // An octal escape takes up to three digits: \101 gives (1 * 8 + 0) * 8 + 1 = 65, the
        // letter A. \777 gives 511, which is cut to its low byte, 255.
        if (e >= '0' && e <= '7') {
          uint32_t v = static_cast<uint32_t>(e - '0');
          for (int k = 0; k < 2 && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '7';
               ++k) {
            v = v * 8 + static_cast<uint32_t>(text[++i] - '0');
          }
          emit(v & 0xFF);
        } else if (isWord(e)) {
          throw ScriptError(std::string("Unrecognized escape sequence \\") + e + ".");
        } else {
          out += e;
        }
    }
  }
  // A high half at the very end has nothing left to pair with and is written as the replacement
  // character.
  if (pendingHigh) AppendUtf8(out, 0xFFFD);
  return out;
}

ScriptValue TypeConversions::ParseLitteral(std::string_view litteral) {
  std::string_view s = litteral;
  // The last character is dropped by position as the closing quote, so the caller has to pass the
  // literal complete with both quotes.
  if (!s.empty() && s.front() == '"') {
    if (s.size() < 2) throw ScriptError("Unterminated string literal");
    return ScriptValue::String(StringSubstitutions(s.substr(1, s.size() - 2)));
  }
  // In the @ form the text between the quotes is taken as written, with backslashes kept.
  if (s.size() >= 2 && s[0] == '@' && s[1] == '"') {
    if (s.size() < 3) throw ScriptError("Unterminated string literal");
    return ScriptValue::String(std::string(s.substr(2, s.size() - 3)));
  }
  if (!s.empty() && s.front() == '\'') {
    if (s.size() < 2) throw ScriptError("Unterminated character literal");
    // The character right after the quote: one UTF-8 sequence, escapes left as written.
    unsigned char c = static_cast<unsigned char>(s[1]);
    // The lead byte gives the length: 0xC3 >> 5 is 6, so a two-byte sequence follows. The min
    // below keeps the slice inside a literal that ends early, and if no single code unit results,
    // the lead byte itself is used.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 1;
    auto unit = SingleCodeUnit(s.substr(1, std::min(len, s.size() - 1)));
    return ScriptValue::Char(unit.value_or(static_cast<char16_t>(c)));
  }
  if (s == "true") return ScriptValue::Boolean(true);
  if (s == "false") return ScriptValue::Boolean(false);
  if (s == "null") return ScriptValue();
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    std::string_view digits = s.substr(2);
    if (digits.empty()) throw ScriptError("Input string was not in a correct format.");
    uint64_t v = 0;
    for (char d : digits) {
      int h = std::isxdigit(static_cast<unsigned char>(d))
                  ? (std::isdigit(static_cast<unsigned char>(d)) ? d - '0'
                                                                 : (std::tolower(d) - 'a' + 10))
                  : -1;
      if (h < 0) throw ScriptError("Could not find any recognizable digits.");
      // Tested before the multiplication, which would push out the top four bits. Sixteen digits
      // fit, a further one after a nonzero lead does not, and leading zeros cost nothing.
      if (v >> 60) throw ScriptError("Value was either too large or too small for a UInt64.");
      v = v * 16 + static_cast<uint64_t>(h);
    }
    // The bits are kept and read as signed, so 0xFFFFFFFFFFFFFFFF gives -1.
    return ScriptValue::Int64(static_cast<int64_t>(v));
  }
  // The point decides the type, not the suffix: "1.5m" gives a Double and "10d" an Int64.
  if (s.find('.') != std::string_view::npos) {
    auto d = ParseDouble(StripTypeQualifiers(s));
    if (!d) throw ScriptError("Input string was not in a correct format.");
    return ScriptValue::Double(*d);
  }
  std::string stripped = StripTypeQualifiers(s);
  if (auto i = ParseInt64(stripped)) return ScriptValue::Int64(*i);
  bool allDigits = !stripped.empty() && std::all_of(stripped.begin(), stripped.end(),
                                                    [](char c) { return c >= '0' && c <= '9'; });
  if (allDigits) throw ScriptError("Value was either too large or too small for an Int64.");
  throw ScriptError("Input string was not in a correct format.");
}

// --- Operators and equality.

ScriptValue TypeConversions::Operation(const ScriptValue& a, const ScriptValue& b,
                                       std::string_view operatorStr) {
  // The caller's own text is passed on beside the parsed op, so an error can name an operator that
  // the table does not know.
  return OperationImpl(a, b, ParseOperator(operatorStr), operatorStr);
}

ScriptValue TypeConversions::Operation(const ScriptValue& a, const ScriptValue& b, BinaryOp op) {
  return OperationImpl(a, b, op, OperatorText(op));
}

bool TypeConversions::InstancesAreEqual(const ScriptValue& a, const ScriptValue& b) {
  // No conversion takes place: an Int32 1 and an Int64 1 are unequal here, although the ==
  // operator treats them as equal. Once the types match, a null on one side implies a null on the
  // other.
  if (a.GetType() != b.GetType()) return false;
  if (a.IsNull()) return true;
  // Has to come before the isStruct test, which does not rule out Decimal and would compare it
  // field by field.
  if (a.Kind() == ValueKind::Decimal) return a.AsDecimal() == b.AsDecimal();
  if (!isStruct(a.GetType())) return a.SameReference(b);
  for (const HostField* f : a.GetType()->InstanceFields()) {
    // Fields are compared with the full operator, so a field whose type defines its own equality
    // uses it. A structure without instance fields equals any other of its type.
    ScriptValue eq = Operation(f->getter(a), f->getter(b), BinaryOp::Equal);
    if (!eq.AsBool()) return false;
  }
  return true;
}

bool TypeConversions::isStruct(const HostType* t) {
  return t && t->IsValueType() && !t->IsPrimitive() && !t->IsEnum();
}

// Copies a structure into the storage of dest when both have the same type, and clones it
// otherwise. Since dest is not written in every case, callers have to go on with the returned
// value.
ScriptValue TypeConversions::ShallowCopyValues(const ScriptValue& obj, const ScriptValue& dest) {
  if (obj.Kind() != ValueKind::Struct) return obj;  // decimals are immutable inline values
  const HostType* t = obj.GetType();
  if (dest.Kind() == ValueKind::Struct && dest.GetType() == t) {
    // A structure assigned to itself already holds the right contents, so the copy is skipped.
    if (dest.RawPointer() != obj.RawPointer()) t->CopyStruct(dest.RawPointer(), obj.RawPointer());
    return dest;
  }
  return ScriptValue::Struct(t, t->CloneStruct(obj.RawPointer()));
}

// --- Member resolution.

const std::shared_ptr<MethodDesc>& TypeConversions::ResolveMethod(const HostType* parentType,
                                                                  std::string_view name) {
  if (!parentType) {
    // The function returns references, and elements of an unordered_map keep their place when the
    // map grows, so earlier references stay valid.
    static std::unordered_map<std::string, std::shared_ptr<MethodDesc>> nullGroups;
    auto it = nullGroups.find(std::string(name));
    if (it != nullGroups.end()) return it->second;
    return nullGroups.emplace(std::string(name), std::make_shared<MethodDesc>(nullptr, name))
        .first->second;
  }
  if (const auto* cached = parentType->FindCachedMethodGroup(name)) return *cached;
  // The group is cached even if the type has no method of that name, so the next request for it
  // skips the lookup too.
  auto group = std::make_shared<MethodDesc>(parentType, name);
  group->overloads = parentType->GetMethods(name);
  return parentType->CacheMethodGroup(name, std::move(group));
}

const HostProperty* TypeConversions::ResolveIndexer(const HostType* type,
                                                    std::span<const HostType* const> paramsTypes) {
  if (!type) return nullptr;
  const HostProperty* best = nullptr;
  int32_t bestScore = kBestStart;
  for (const HostProperty* p : type->Indexers()) {
    int32_t s = ParamsCompatibilityScore(p->indexParameters, paramsTypes);
    // Zero is the best possible score, so the search can stop. Among equal scores the earlier
    // indexer stays, because a later one has to be strictly better.
    if (s == 0) return p;
    if (s < bestScore) {
      bestScore = s;
      best = p;
    }
  }
  return best;
}

// Uses the same search as ResolveIndexer. For one Int32 argument, a constructor taking Int64
// scores 2, one taking Double 4 and one taking String 10, so the first is chosen. The pointer
// returned is still owned by the type.
const HostConstructor* TypeConversions::ResolveConstructor(
    const HostType* type, std::span<const HostType* const> paramsTypes) {
  if (!type) return nullptr;
  const HostConstructor* best = nullptr;
  int32_t bestScore = kBestStart;
  for (const auto& c : type->Constructors()) {
    int32_t s = ParamsCompatibilityScore(c->parameters, paramsTypes);
    if (s == 0) return c.get();
    if (s < bestScore) {
      bestScore = s;
      best = c.get();
    }
  }
  return best;
}

int32_t TypeConversions::ParamsCompatibilityScore(std::span<const HostParameter> pis,
                                                  std::span<const HostType* const> types) {
  // Too many arguments never fit. Too few do if each parameter left over has a default value, and
  // those add nothing to the score.
  if (types.size() > pis.size()) return kIncompatible;
  int64_t total = 0;
  for (size_t i = 0; i < pis.size(); ++i) {
    if (i < types.size()) {
      int32_t s = ConversionScore(types[i], pis[i].parameterType);
      if (s == kIncompatible) return kIncompatible;
      total += s;
    } else if (!pis[i].hasDefaultValue) {
      return kIncompatible;
    }
  }
  // The sum is kept in 64 bits and capped just below kIncompatible, so that many costly but
  // possible conversions are not mistaken for an impossible one.
  return static_cast<int32_t>(std::min<int64_t>(total, kIncompatible - 1));
}

// --- Conversions.

int32_t TypeConversions::ConversionScore(const HostType* ta, const HostType* tb) {
  if (ta == tb) return 0;
  if (!tb) return kIncompatible;
  // A null type stands for a null argument, which fits a class at no cost but neither an interface
  // nor a value type.
  if (!ta) return (tb->IsClass() && !tb->IsInterface()) ? 0 : kIncompatible;
  // Tested before the other rules because anything converts to text. The cost of 10 lets most
  // numeric matches win, yet a String parameter is still cheaper than a conversion operator at 50.
  if (tb == TypeTable::Core().String) return 10;
  if (tb->IsAssignableFrom(ta)) return 1;
  int ra = RankOf(ta), rb = RankOf(tb);
  if (ra >= 0 && rb >= 0) return std::abs(ra - rb);
  return CanConvertCast(ta, tb) ? 50 : kIncompatible;
}

bool TypeConversions::CanConvertCast(const HostType* StartType, const HostType* EndType) {
  return GetCast(StartType, EndType) != nullptr;
}

const HostMethod* TypeConversions::GetCast(const HostType* StartType, const HostType* EndType) {
  if (!StartType || !EndType) return nullptr;
  auto& inProgress = PairsInProgress();
  const auto key = std::make_pair(StartType, EndType);
  // The same question is already open further up the call chain; answering null here breaks the
  // circle.
  if (std::find(inProgress.begin(), inProgress.end(), key) != inProgress.end()) return nullptr;
  // Only answers found without any pending question are final; nested ones may be partial.
  const bool topLevel = inProgress.empty();
  static uint64_t cacheGeneration = 0;
  // Cached methods may no longer match the bindings once these have changed, so the whole cache is
  // dropped when the generation differs.
  if (cacheGeneration != HostType::BindingGeneration()) {
    CastCache().clear();
    cacheGeneration = HostType::BindingGeneration();
  }
  if (topLevel) {
    auto it = CastCache().find(key);
    if (it != CastCache().end()) return it->second;
  }
  inProgress.push_back(key);
  // The target type's own operators come first, in two passes, so an inexact match from the first
  // list beats an exact one from the second. The source type's op_Implicit methods are asked last,
  // with the target as the wanted result.
  const HostMethod* found = BestAccepting(EndType->ConversionOperators(true), StartType);
  if (!found) found = BestAccepting(EndType->ConversionOperators(false), StartType);
  if (!found) {
    const HostType* start[1] = {StartType};
    try {
      found = ResolveMethod(StartType, "op_Implicit")->resolveMethod(start, nullptr, EndType);
    } catch (...) {
      // The pair has to leave the list before the exception goes on, or later calls would take it
      // as still being decided.
      inProgress.pop_back();
      throw;
    }
  }
  inProgress.pop_back();
  // A null result is stored as well. Nested answers are left out because they may have been cut
  // short by a pair still open.
  if (topLevel) CastCache()[key] = found;
  return found;
}

// An empty optional means that no operator exists, which callers can tell from an operator that
// returned a null value.
std::optional<ScriptValue> TypeConversions::ConvertCast(const ScriptValue& StartObject,
                                                        const HostType* EndType) {
  const HostMethod* m = GetCast(StartObject.GetType(), EndType);
  if (!m) return std::nullopt;
  ScriptValue arg = StartObject;
  const HostType* paramType = m->parameters[0].parameterType;
  // The operator may have been accepted by widening, for instance an Int32 for a Double parameter,
  // so the argument is converted to the exact primitive type first. Other arguments fit by
  // assignability and are passed as they are.
  if (arg.GetType() != paramType && arg.IsPrimitive() && paramType->IsPrimitive()) {
    arg = PrimitiveConvert(arg, paramType);
  }
  return m->Invoke(ScriptValue(), std::span<const ScriptValue>(&arg, 1));
}

ScriptValue TypeConversions::ConvertType(const ScriptValue& obj, const HostType* wantedType) {
  // Null passes through whatever type is wanted, value types included, and a null wanted type
  // means that no conversion is asked for.
  if (obj.IsNull() || obj.GetType() == wantedType || !wantedType) return obj;
  const CoreTypes& core = TypeTable::Core();
  // Arithmetic yields Int64 and variables, parameters and results are mostly int, long or
  // double: those conversions skip the general primitive conversion. A value that does not fit
  // goes the general way, which reports the overflow.
  if (obj.Kind() == ValueKind::Int64 || obj.Kind() == ValueKind::Int32) {
    const int64_t n = obj.AsInt64Bits();
    if (wantedType == core.Int32 && n >= INT32_MIN && n <= INT32_MAX)
      return ScriptValue::Int32(static_cast<int32_t>(n));
    if (wantedType == core.Int64) return ScriptValue::Int64(n);
    if (wantedType == core.Double) return ScriptValue::Double(static_cast<double>(n));
  }
  if (wantedType == core.String) return ScriptValue::String(obj.ToString());
  if (wantedType->IsEnum()) {
    // The number is taken over without checking that the enumeration has a member with that value.
    if (obj.IsIntegral() || obj.IsEnum()) return ScriptValue::Enum(wantedType, obj.AsInt64Bits());
    if (obj.Kind() == ValueKind::Boolean)
      return ScriptValue::Enum(wantedType, obj.AsBool() ? 1 : 0);
    throw ScriptError(
        "The value passed in must be an enum base or an underlying type for an enum, "
        "such as an Int32. (Parameter 'value')");
  }
  const bool simpleSource =
      obj.IsPrimitive() || obj.Kind() == ValueKind::Decimal || obj.IsString() || obj.IsEnum();
  // Simple values with a simple target are settled here for good: either a result or an exception,
  // and no conversion operator is tried. An Int32 wanted as Object goes on to the assignability
  // test instead.
  if (simpleSource && IsPrimitiveOrDecimal(wantedType)) return PrimitiveConvert(obj, wantedType);
  if (wantedType->IsAssignableFrom(obj.GetType())) return obj;
  if (auto converted = ConvertCast(obj, wantedType)) return *converted;
  throw ScriptError("Cannot convert " + TypeName(obj.GetType()) + " to " + wantedType->FullName());
}

std::vector<const HostType*> TypeConversions::GetTypes(std::span<const ScriptValue> values) {
  std::vector<const HostType*> out;
  GetTypes(values, out);
  return out;
}

void TypeConversions::GetTypes(std::span<const ScriptValue> values,
                               std::vector<const HostType*>& out) {
  // The vector is emptied but keeps its capacity, so a caller can reuse one across calls. A null
  // value adds a null type, which ConversionScore reads as a null argument.
  out.clear();
  out.reserve(values.size());
  for (const ScriptValue& v : values) out.push_back(v.GetType());
}

int64_t TypeConversions::ToInt64(const ScriptValue& v) {
  // Null has to be answered here, because ConvertType would hand it back unconverted.
  if (v.IsNull()) return 0;
  if (v.Kind() == ValueKind::Int64) return v.AsInt64Bits();
  return ConvertType(v, TypeTable::Core().Int64).AsInt64Bits();
}

int32_t TypeConversions::ToInt32(const ScriptValue& v) {
  if (v.IsNull()) return 0;
  if (v.Kind() == ValueKind::Int32) return static_cast<int32_t>(v.AsInt64Bits());
  // The cast loses nothing, since ConvertType has checked the range: 3000000000 raises an overflow
  // there and does not wrap.
  return static_cast<int32_t>(ConvertType(v, TypeTable::Core().Int32).AsInt64Bits());
}

}  // namespace qob
