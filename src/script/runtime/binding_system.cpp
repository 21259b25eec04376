// The core of the binding: System.Object, the primitive System types, System.String, System.Math,
// System.Console and the runtime's own value types, plus RegisterCoreTypes, which registers every
// core module once, in a fixed order (primitives first, the platform types last).
#include <algorithm>
#include <cmath>
#include <limits>
#include "base/composite_format.h"

#include "platform/engine/log.h"
#include "script/runtime/bind.h"
#include "script/runtime/console_output.h"
#include "script/runtime/core_bindings.h"
#include "script/runtime/method_desc.h"
#include "script/runtime/number_text.h"
#include "script/runtime/type_conversions.h"
#include "script/runtime/utf16_text.h"

namespace qob {

namespace detail {
// RegisterCoreTypes drives these four: the started flag makes registration run once,
// CreateFundamentalTypes fills the table through MutableCore, and PublishCore follows before the
// bindings, which read the same types through TypeTable::Core().
CoreTypes& MutableCore();
void PublishCore();
void MarkCoreStarted();
bool CoreStarted();
}  // namespace detail

namespace {

// The type table takes ownership, and the returned pointer stays usable for further setup. A null
// base is passed for System.Object alone, the root of the hierarchy.
HostType* MakeType(const char* name, TypeFlags flags, ValueKind kind, const HostType* base) {
  auto t = std::make_unique<HostType>(name, flags);
  t->SetKind(kind);
  if (base) t->SetBaseType(base, nullptr);
  return TypeTable::Add(std::move(t));
}

// The primitive and runtime types that ScriptValue itself needs, before any binding runs.
void CreateFundamentalTypes() {
  // Order matters throughout this function: a base type or interface must exist before the types
  // that name it, so object comes first, then ValueType, then the interfaces, then everything
  // built on them.
  CoreTypes& c = detail::MutableCore();
  // Both flags go on the twelve primitives. Decimal below gets ValueType alone, so it is a value
  // type without being marked primitive.
  const TypeFlags prim = TypeFlags::ValueType | TypeFlags::Primitive;
  HostType* object = MakeType("System.Object", TypeFlags::Class, ValueKind::Object, nullptr);
  // "new object()" makes a plain object with an identity of its own.
  object->SetDefaultFactory(
      [object] { return ScriptValue::Object(object, std::make_shared<unsigned char>(0)); });
  c.Object = object;
  // ValueType and Enum are bases of value types but are themselves flagged as classes of kind
  // Object.
  HostType* valueType = MakeType("System.ValueType", TypeFlags::Class, ValueKind::Object, object);
  c.ValueType = valueType;
  c.Enum = MakeType("System.Enum", TypeFlags::Class, ValueKind::Object, valueType);
  HostType* comparable = bind::Interface("System.IComparable");
  HostType* convertible = bind::Interface("System.IConvertible");
  HostType* enumerable = bind::Interface("System.Collections.IEnumerable");
  c.IEnumerable = enumerable;
  // Gives each primitive the same base and the same two interfaces. It captures by reference,
  // which is fine because it is used only inside this function.
  auto primitive = [&](const char* name, ValueKind kind) {
    HostType* t = MakeType(name, prim, kind, valueType);
    t->AddInterface(comparable);
    t->AddInterface(convertible);
    return t;
  };
  c.Boolean = primitive("System.Boolean", ValueKind::Boolean);
  c.Char = primitive("System.Char", ValueKind::Char);
  c.SByte = primitive("System.SByte", ValueKind::SByte);
  c.Byte = primitive("System.Byte", ValueKind::Byte);
  c.Int16 = primitive("System.Int16", ValueKind::Int16);
  c.UInt16 = primitive("System.UInt16", ValueKind::UInt16);
  c.Int32 = primitive("System.Int32", ValueKind::Int32);
  c.UInt32 = primitive("System.UInt32", ValueKind::UInt32);
  c.Int64 = primitive("System.Int64", ValueKind::Int64);
  c.UInt64 = primitive("System.UInt64", ValueKind::UInt64);
  c.Single = primitive("System.Single", ValueKind::Single);
  c.Double = primitive("System.Double", ValueKind::Double);
  // Decimal has the interfaces of the primitives but not their flag, so it is put together by
  // hand.
  HostType* dec = MakeType("System.Decimal", TypeFlags::ValueType, ValueKind::Decimal, valueType);
  dec->AddInterface(comparable);
  dec->AddInterface(convertible);
  c.Decimal = dec;
  HostType* str = MakeType("System.String", TypeFlags::Class, ValueKind::String, object);
  // Ties the C++ string type to this script type, the one that BindString later fills with
  // members.
  str->SetCppType(typeid(std::string));
  str->AddInterface(comparable);
  str->AddInterface(convertible);
  str->AddInterface(enumerable);
  c.String = str;
  c.Type = MakeType("System.Type", TypeFlags::Class, ValueKind::Type, object);
  c.Array = MakeType("System.Array", TypeFlags::Class, ValueKind::Object, object);
  // The core table stores const pointers. The type itself was created non-const by MakeType just
  // above, so casting the const away to finish it is well defined.
  const_cast<HostType*>(c.Array)->AddInterface(enumerable);
  c.MethodDesc = MakeType("QobScript.MethodDesc", TypeFlags::Class, ValueKind::MethodGroup, object);
  // The interface has to exist before FunctionNode, which implements it.
  c.ICallable = bind::Interface("QobScript.ICallable");
  HostType* fn = MakeType("QobScript.FunctionNode", TypeFlags::Class, ValueKind::Function, object);
  fn->AddInterface(c.ICallable);
  c.FunctionNode = fn;
}

// No numeric conversion takes place: Int32 1 does not equal Int64 1 here, though strings compare
// by content. ScriptKeyEqual follows the same steps, so Equals and dictionary keys agree on what
// is equal.
bool ValuesEqual(const ScriptValue& a, const ScriptValue& b) {
  if (a.GetType() != b.GetType()) return false;
  if (a.IsString()) return a.AsString() == b.AsString();
  return TypeConversions::InstancesAreEqual(a, b);
}

void BindObject() {
  const CoreTypes& c = TypeTable::Core();
  // The type already exists, so the binding is given the HostType itself and adds members to it.
  // The core table hands out const pointers, hence the cast here and in the other binders.
  bind::Class<ScriptValue>(const_cast<HostType*>(c.Object))
      .Method("ToString", [](const ScriptValue& self) { return self.ToString(); })
      .Method("GetType", [](const ScriptValue& self) { return self.GetType(); })
      .Method("Equals", [](const ScriptValue& self,
                           const ScriptValue& other) { return ValuesEqual(self, other); })
      .Method("GetHashCode",
              [](const ScriptValue& self) {
                // Hashes the text form and cuts it to 32 bits, so two values that print alike
                // share a hash code even if they are different objects. Dictionary keys have their
                // own hash, ScriptKeyHash.
                return static_cast<int32_t>(std::hash<std::string>{}(self.ToString()));
              })
      .StaticMethod("ReferenceEquals",
                    [](const ScriptValue& a, const ScriptValue& b) { return a.SameReference(b); })
      .StaticMethod("Equals", [](const ScriptValue& a, const ScriptValue& b) {
        // Null is settled before ValuesEqual asks for types: two nulls are equal, and a null never
        // equals a value.
        if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
        return ValuesEqual(a, b);
      });
  // A script's Type value is a pointer to the HostType itself, so these members are read-only
  // questions put to the type table's own object.
  bind::Class<const HostType*>(const_cast<HostType*>(c.Type))
      .Property("Name", [](const HostType* t) { return std::string(t->Name()); })
      .Property("FullName", [](const HostType* t) { return t->FullName(); })
      .Property("Namespace", [](const HostType* t) { return std::string(t->Namespace()); })
      .Property("IsValueType", [](const HostType* t) { return t->IsValueType(); })
      .Property("IsPrimitive", [](const HostType* t) { return t->IsPrimitive(); })
      .Property("IsEnum", [](const HostType* t) { return t->IsEnum(); })
      .Property("IsClass", [](const HostType* t) { return t->IsClass(); })
      .Property("IsInterface", [](const HostType* t) { return t->IsInterface(); })
      .Property("IsArray", [](const HostType* t) { return t->IsArray(); })
      .Property("IsGenericType", [](const HostType* t) { return t->IsGenericType(); })
      .Property("BaseType", [](const HostType* t) { return t->BaseType(); })
      .Method("IsAssignableFrom",
              [](const HostType* t, const HostType* other) { return t->IsAssignableFrom(other); })
      .Method("GetElementType", [](const HostType* t) { return t->ElementType(); });
}

// Integer kinds: limits, parsing and comparison.
template <class I>
void BindInteger(const HostType* type) {
  // Each instantiation has its own pair of statics, so StaticField can keep their addresses after
  // this function returns. For int8_t they hold 127 and -128.
  static const I kMax = std::numeric_limits<I>::max();
  static const I kMin = std::numeric_limits<I>::min();
  bind::Class<I>(const_cast<HostType*>(type))
      .StaticField("MaxValue", &kMax)
      .StaticField("MinValue", &kMin)
      .StaticMethod("Parse",
                    [type](const std::string& s) {
                      // Parsing uses the general conversion from text, so Parse accepts and
                      // refuses the same texts as any other conversion to this type. Marshal then
                      // unwraps the result to the C++ integer.
                      return bind::Marshal<I>::FromScript(
                          TypeConversions::ConvertType(ScriptValue::String(s), type));
                    })
      .Method("CompareTo", [](I self, I other) {
        // Compares instead of subtracting, because a difference could overflow or, for unsigned
        // types, wrap: 3 minus 5 would come out as a huge positive number.
        return self < other ? -1 : self > other ? 1 : 0;
      });
}

template <class F>
void BindFloating(const HostType* type) {
  static const F kMax = std::numeric_limits<F>::max();
  // For floating types min() is the smallest positive normal value, so the most negative one has
  // to come from lowest().
  static const F kMin = std::numeric_limits<F>::lowest();
  // The smallest positive value the type can hold, not the gap between 1 and the next number; for
  // double it is about 4.9e-324.
  static const F kEpsilon = std::numeric_limits<F>::denorm_min();
  static const F kNaN = std::numeric_limits<F>::quiet_NaN();
  static const F kPosInf = std::numeric_limits<F>::infinity();
  static const F kNegInf = -std::numeric_limits<F>::infinity();
  bind::Class<F>(const_cast<HostType*>(type))
      .StaticField("MaxValue", &kMax)
      .StaticField("MinValue", &kMin)
      .StaticField("Epsilon", &kEpsilon)
      .StaticField("NaN", &kNaN)
      .StaticField("PositiveInfinity", &kPosInf)
      .StaticField("NegativeInfinity", &kNegInf)
      .StaticMethod("IsNaN", [](F v) { return std::isnan(v); })
      .StaticMethod("IsInfinity", [](F v) { return std::isinf(v); })
      .StaticMethod("IsPositiveInfinity", [](F v) { return std::isinf(v) && v > 0; })
      .StaticMethod("IsNegativeInfinity", [](F v) { return std::isinf(v) && v < 0; })
      .StaticMethod("Parse",
                    [type](const std::string& s) {
                      return bind::Marshal<F>::FromScript(
                          TypeConversions::ConvertType(ScriptValue::String(s), type));
                    })
      .Method("CompareTo", [](F self, F other) {
        return self < other ? -1 : self > other ? 1 : 0;
      });
}

// Shared by decimal division and remainder, so both report a zero divisor with the same text.
[[noreturn]] void DivideByZero() {
  throw ScriptError("Attempted to divide by zero.");
}

void BindPrimitives() {
  const CoreTypes& c = TypeTable::Core();
  // The C++ type must match the width and sign of the script type beside it, because limits,
  // parsing and comparison are all derived from the C++ type.
  BindInteger<int8_t>(c.SByte);
  BindInteger<uint8_t>(c.Byte);
  BindInteger<int16_t>(c.Int16);
  BindInteger<uint16_t>(c.UInt16);
  BindInteger<int32_t>(c.Int32);
  BindInteger<uint32_t>(c.UInt32);
  BindInteger<int64_t>(c.Int64);
  BindInteger<uint64_t>(c.UInt64);
  BindFloating<float>(c.Single);
  BindFloating<double>(c.Double);

  // Statics again, since StaticField keeps their addresses.
  static const std::string kTrue = "True", kFalse = "False";
  bind::Class<bool>(const_cast<HostType*>(c.Boolean))
      .StaticField("TrueString", &kTrue)
      .StaticField("FalseString", &kFalse)
      .StaticMethod("Parse", [](const std::string& s) {
        return TypeConversions::ConvertType(ScriptValue::String(s), TypeTable::Core().Boolean)
            .AsBool();
      });

  // The character functions of the C library accept only unsigned char values and EOF, which is -1
  // on the platforms in common use; a larger code unit would be undefined. Everything from 0x80 up
  // therefore maps to -1. Such characters count as letters, but not as digits, spaces, upper or
  // lower case: for 0xE9 IsLetter is true and IsUpper is false.
  auto ascii = [](char16_t ch) { return ch < 0x80 ? static_cast<int>(ch) : -1; };
  bind::Class<char16_t>(const_cast<HostType*>(c.Char))
      .StaticMethod("IsDigit", [ascii](char16_t ch) { return std::isdigit(ascii(ch)) != 0; })
      .StaticMethod("IsLetter",
                    [ascii](char16_t ch) { return ch >= 0x80 || std::isalpha(ascii(ch)); })
      .StaticMethod("IsLetterOrDigit",
                    [ascii](char16_t ch) { return ch >= 0x80 || std::isalnum(ascii(ch)); })
      .StaticMethod("IsWhiteSpace",
                    [ascii](char16_t ch) { return ch < 0x80 && std::isspace(ascii(ch)); })
      .StaticMethod("IsUpper",
                    [ascii](char16_t ch) { return ch < 0x80 && std::isupper(ascii(ch)); })
      .StaticMethod("IsLower",
                    [ascii](char16_t ch) { return ch < 0x80 && std::islower(ascii(ch)); })
      .StaticMethod("ToUpper",
                    [ascii](char16_t ch) {
                      // The range test keeps other characters unchanged. Without it they would
                      // reach toupper as -1 and come back as 0xFFFF.
                      return ch < 0x80 ? static_cast<char16_t>(std::toupper(ascii(ch))) : ch;
                    })
      .StaticMethod("ToLower", [ascii](char16_t ch) {
        return ch < 0x80 ? static_cast<char16_t>(std::tolower(ascii(ch))) : ch;
      });

  // Decimal is a structure with its operators declared as methods, as the runtime finds them.
  static const Decimal kDecMax = ParseDecimal("79228162514264337593543950335").value();
  // The decimal range is symmetric, so the minimum is simply the negated maximum, unlike the
  // integer types, whose minimum has no positive counterpart.
  static const Decimal kDecMin = -kDecMax;
  // Being statics, these can be used inside the operator lambdas below without a capture.
  static const Decimal kDecZero = DecimalFromInt64(0);
  static const Decimal kDecOne = DecimalFromInt64(1);
  bind::Class<Decimal>(const_cast<HostType*>(c.Decimal))
      .StaticField("MaxValue", &kDecMax)
      .StaticField("MinValue", &kDecMin)
      .StaticField("Zero", &kDecZero)
      .StaticField("One", &kDecOne)
      .StaticMethod("op_Addition", [](Decimal a, Decimal b) { return a + b; })
      .StaticMethod("op_Subtraction", [](Decimal a, Decimal b) { return a - b; })
      .StaticMethod("op_Multiply", [](Decimal a, Decimal b) { return a * b; })
      .StaticMethod("op_Division",
                    [](Decimal a, Decimal b) {
                      // Tested before the division, so the script gets its own error and the
                      // decimal library never sees a zero divisor.
                      if (b == kDecZero) DivideByZero();
                      return a / b;
                    })
      .StaticMethod("op_Modulus",
                    [](Decimal a, Decimal b) {
                      if (b == kDecZero) DivideByZero();
                      // The remainder is a minus the whole part of a / b times b. For 8 and 3 the
                      // quotient is about 2.67, its whole part 2, and the result 8 - 6 = 2.
                      Decimal q = a / b;
                      // Truncate the quotient toward zero through the exact 64-bit path.
                      auto t = DecimalToInt64(q);
                      Decimal tq = t ? DecimalFromInt64(*t) : q;
                      // Guards against a conversion that rounded away from zero. If 2.67 had
                      // become 3, it is above the quotient and is stepped back to 2; if -2.67 had
                      // become -3, it is stepped up to -2. A result that was already truncated is
                      // left alone.
                      if (t && ((tq > q && q > kDecZero) || (tq < q && q < kDecZero))) {
                        tq = DecimalFromInt64(*t + (q > kDecZero ? -1 : 1));
                      }
                      // With the quotient cut toward zero, the remainder takes the sign of a: -8
                      // and 3 give -8 + 6 = -2.
                      return a - tq * b;
                    })
      .StaticMethod("op_Equality", [](Decimal a, Decimal b) { return a == b; })
      .StaticMethod("op_Inequality", [](Decimal a, Decimal b) { return a != b; })
      .StaticMethod("op_LessThan", [](Decimal a, Decimal b) { return a < b; })
      .StaticMethod("op_GreaterThan", [](Decimal a, Decimal b) { return a > b; })
      .StaticMethod("op_LessThanOrEqual", [](Decimal a, Decimal b) { return a <= b; })
      .StaticMethod("op_GreaterThanOrEqual", [](Decimal a, Decimal b) { return a >= b; })
      .StaticMethod("Parse",
                    [](const std::string& s) {
                      return TypeConversions::ConvertType(ScriptValue::String(s),
                                                          TypeTable::Core().Decimal)
                          .AsDecimal();
                    })
      .StaticMethod("ToDouble", [](Decimal d) { return DecimalToDouble(d); })
      .Method("CompareTo", [](Decimal a, Decimal b) { return a < b   ? -1
                                                             : a > b ? 1
                                                                     : 0; });
}

// --- System.String. Indices and lengths count UTF-16 code units, as the game's string type does.

[[noreturn]] void OutOfRange(const char* what) {
  // One exit for the range checks below; the caller passes the full text because each method names
  // its own parameter.
  throw ScriptError(what);
}

// Narrows the span from b to e from the chosen sides and copies it once. For "  ab " the span
// becomes 2 to 4, giving "ab"; with the end flag alone the leading spaces stay.
std::string TrimChars(const std::string& s, bool start, bool end) {
  size_t b = 0, e = s.size();
  // The cast is needed because bytes of non-ASCII text are negative where char is signed, and
  // isspace is undefined for those.
  auto space = [](char ch) { return std::isspace(static_cast<unsigned char>(ch)) != 0; };
  // On text made only of spaces b runs up to e, so the second loop has nothing left to do and the
  // result is empty.
  if (start)
    while (b < e && space(s[b])) ++b;
  if (end)
    while (e > b && space(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// The array is created with its final length and then filled by index; both Split overloads return
// their parts through it.
ScriptValue TextArray(const std::vector<std::string>& parts) {
  const HostType* arrayType = TypeTable::Core().String->MakeArrayType(1);
  auto array = std::make_shared<ScriptArray>(
      arrayType, std::vector<int64_t>{static_cast<int64_t>(parts.size())});
  for (size_t i = 0; i < parts.size(); ++i) array->Elements()[i] = ScriptValue::String(parts[i]);
  return ScriptValue::Array(array);
}

// Empty parts are kept, so "a,,b" split at a comma gives "a", "" and "b", and an empty text gives
// one empty part. An empty separator returns the whole text as a single part.
std::vector<std::string> SplitText(const std::string& s, const std::string& sep) {
  std::vector<std::string> parts;
  if (sep.empty()) return {s};
  size_t from = 0;
  // The search resumes behind the whole separator, so matches do not overlap: "aaa" split at "aa"
  // gives "" and "a". Working on bytes is sound in UTF-8, where one character's encoding cannot
  // begin inside another's.
  for (size_t p; (p = s.find(sep, from)) != std::string::npos; from = p + sep.size()) {
    parts.push_back(s.substr(from, p - from));
  }
  // The rest is added even when empty, so a text with n separators yields n + 1 parts and a
  // trailing separator gives a last empty one.
  parts.push_back(s.substr(from));
  return parts;
}

// String.Format goes through the game's own composite formatter, so "{0:F2}", "{0:00}" and
// "{1,-8}" write exactly what the game's C++ texts write. Numbers keep their kind; everything
// else (text, structures, objects) takes part as its text form.
base::FormatArg ToFormatArg(const ScriptValue& v) {
  switch (v.Kind()) {
    case ValueKind::Boolean:
      return base::FormatArg(v.AsBool());
    case ValueKind::SByte:
    case ValueKind::Int16:
    case ValueKind::Int32:
    case ValueKind::Int64:
      return base::FormatArg(v.AsInt64Bits());
    case ValueKind::Byte:
    case ValueKind::UInt16:
    case ValueKind::UInt32:
    case ValueKind::UInt64:
      // Unsigned kinds keep an argument type of their own; as signed 64-bit numbers, values above
      // 9223372036854775807 would turn negative.
      return base::FormatArg(v.AsUInt64());
    case ValueKind::Single:
      // Passed as a float and not widened, since 0.1 stored as a float becomes 0.10000000149 when
      // seen as a double.
      return base::FormatArg(v.AsSingle());
    case ValueKind::Double:
      return base::FormatArg(v.AsDouble());
    default:
      // Char, Decimal and null also arrive here, so the formatter receives them as finished text
      // and not as numbers.
      return base::FormatArg(v.ToString());
  }
}

// Serves both String.Format and Console.WriteLine, so the two agree. All arguments are converted
// before formatting starts, including any that the format text does not use.
std::string CompositeFormat(const std::string& format, std::span<const ScriptValue> args) {
  std::vector<base::FormatArg> converted;
  converted.reserve(args.size());
  for (const ScriptValue& a : args) converted.push_back(ToFormatArg(a));
  try {
    return base::FormatComposite(format, converted);
  } catch (const base::FormatError& e) {
    // Formatter errors are turned into ScriptError, the type the rest of the binding throws, with
    // the message kept.
    throw ScriptError(e.what());
  }
}

// Pads [s] to [width] characters on the left or right. A configuration script asking for an
// absurd width gets an error instead of taking the game's memory.
std::string Pad(const std::string& s, int32_t width, char16_t pad, bool left) {
  if (width < 0) {
    throw ScriptError("Non-negative number required. (Parameter 'totalWidth')");
  }
  // The limit is 16,777,216 characters, tested before any filling begins.
  if (width > (1 << 24)) throw ScriptError("Padded text too long. (Parameter 'totalWidth')");
  // The width counts UTF-16 units, not bytes, so an accented letter stored as two bytes still
  // fills one place.
  auto length = static_cast<size_t>(text::UnitLength(s));
  // Text that is already wide enough comes back whole; padding never cuts.
  if (length >= static_cast<size_t>(width)) return s;
  // The padding character may take several bytes in UTF-8, so the fill is built by appending its
  // encoded form. "42" padded on the left with '0' to width 5 gets three of them and becomes
  // "00042".
  std::string unit = Utf16ToUtf8(pad), fill;
  for (size_t n = length; n < static_cast<size_t>(width); ++n) fill += unit;
  return left ? fill + s : s + fill;
}

void BindString() {
  const CoreTypes& c = TypeTable::Core();
  static const std::string kEmpty;
  using S = const std::string&;
  // The receiver is taken by const reference in these methods, so a script string never changes in
  // place; the methods that alter text return a new string.
  bind::Class<std::string>(const_cast<HostType*>(c.String))
      .StaticField("Empty", &kEmpty)
      .Property("Length", [](S s) { return text::UnitLength(s); })
      .Indexer([](S s, int32_t i) {
        // Bounds are counted in UTF-16 units while the text is stored as UTF-8. A character beyond
        // the basic plane takes two positions, and each of them returns one half of its surrogate
        // pair.
        if (i < 0 || i >= text::UnitLength(s)) {
          OutOfRange("Index was outside the bounds of the array.");
        }
        return text::UnitAt(s, static_cast<size_t>(i));
      })
      .Method(
          "Substring",
          [](S s, int32_t start) {
            // A start equal to the length is allowed and gives an empty string.
            if (start < 0 || start > text::UnitLength(s)) {
              OutOfRange(
                  "startIndex cannot be larger than length of string. (Parameter 'startIndex')");
            }
            // In pure ASCII text byte and unit positions are the same, so the bytes can be cut
            // directly. Other text is widened to UTF-16, cut there and converted back.
            if (text::IsAscii(s)) return s.substr(static_cast<size_t>(start));
            return text::FromUnits(text::ToUnits(s).substr(static_cast<size_t>(start)));
          })
      .Method(
          "Substring",
          [](S s, int32_t start, int32_t length) {
            // The sum is taken in 64 bits: start 1 with length 2147483647 would overflow a 32-bit
            // integer and could slip past the test.
            if (start < 0 || length < 0 || int64_t{start} + int64_t{length} > text::UnitLength(s)) {
              OutOfRange(
                  "Index and length must refer to a location within the string. (Parameter "
                  "'length')");
            }
            auto from = static_cast<size_t>(start), count = static_cast<size_t>(length);
            if (text::IsAscii(s)) return s.substr(from, count);
            return text::FromUnits(text::ToUnits(s).substr(from, count));
          })
      .Method("IndexOf", [](S s, const std::string& what) { return text::FindUnits(s, what, 0); })
      .Method("IndexOf",
              [](S s, char16_t what) { return text::FindUnits(s, Utf16ToUtf8(what), 0); })
      .Method("IndexOf",
              [](S s, const std::string& what, int32_t from) {
                // A start equal to the length is accepted, which leaves nothing but the end of the
                // text to search.
                if (from < 0 || from > text::UnitLength(s)) {
                  OutOfRange(
                      "Index was out of range. Must be non-negative and less than the size of the "
                      "collection. (Parameter 'startIndex')");
                }
                return text::FindUnits(s, what, static_cast<size_t>(from));
              })
      .Method("LastIndexOf",
              [](S s, const std::string& what) { return text::FindUnits(s, what, 0, true); })
      .Method("Contains",
              [](S s, const std::string& what) { return s.find(what) != std::string::npos; })
      .Method("StartsWith", [](S s, const std::string& what) { return s.rfind(what, 0) == 0; })
      .Method("EndsWith",
              [](S s, const std::string& what) {
                // The length test comes first because the sizes are unsigned: with a longer ending
                // the subtraction would wrap to a huge offset.
                return s.size() >= what.size() &&
                       s.compare(s.size() - what.size(), what.size(), what) == 0;
              })
      .Method("ToUpper",
              [](S s) {
                // Converts a copy byte by byte, so the length in bytes stays the same. In the C
                // locale this changes ASCII letters alone and leaves the bytes of other characters
                // as they are.
                std::string r = s;
                for (char& ch : r)
                  ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                return r;
              })
      .Method("ToLower",
              [](S s) {
                std::string r = s;
                for (char& ch : r)
                  ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                return r;
              })
      .Method("Trim", [](S s) { return TrimChars(s, true, true); })
      .Method("TrimStart", [](S s) { return TrimChars(s, true, false); })
      .Method("TrimEnd", [](S s) { return TrimChars(s, false, true); })
      .Method("Replace",
              [](S s, const std::string& from, const std::string& to) {
                // An empty search text would match at every position without moving on, and the
                // loop below would never end.
                if (from.empty())
                  throw ScriptError("String cannot be of zero length. (Parameter 'oldValue')");
                std::string r;
                size_t pos = 0;
                // The scan moves through the source and not the result, so inserted text is not
                // searched again: replacing "a" with "aa" terminates, and replacing "aa" with "b"
                // in "aaa" gives "ba".
                for (size_t p; (p = s.find(from, pos)) != std::string::npos;
                     pos = p + from.size()) {
                  r.append(s, pos, p - pos);
                  r += to;
                }
                // Copies what follows the last match, or the whole text when there was none.
                r.append(s, pos, std::string::npos);
                return r;
              })
      .Method("Split", [](S s, char16_t sep) { return TextArray(SplitText(s, Utf16ToUtf8(sep))); })
      .Method("Split", [](S s, const std::string& sep) { return TextArray(SplitText(s, sep)); })
      .Method("PadLeft", [](S s, int32_t width) { return Pad(s, width, u' ', true); })
      .Method("PadLeft", [](S s, int32_t width, char16_t pad) { return Pad(s, width, pad, true); })
      .Method("PadRight", [](S s, int32_t width) { return Pad(s, width, u' ', false); })
      .Method("PadRight",
              [](S s, int32_t width, char16_t pad) { return Pad(s, width, pad, false); })
      .Method("Insert",
              [](S s, int32_t at, const std::string& what) {
                // A position equal to the length is valid and appends.
                if (at < 0 || at > text::UnitLength(s)) {
                  OutOfRange(
                      "Specified argument was out of the range of valid values. (Parameter "
                      "'startIndex')");
                }
                // The position counts UTF-16 units, so the insertion is done in that form; as a
                // byte offset it could fall inside a character.
                std::u16string r = text::ToUnits(s);
                r.insert(static_cast<size_t>(at), text::ToUnits(what));
                return text::FromUnits(r);
              })
      .Method(
          "Remove",
          [](S s, int32_t at) {
            if (at < 0 || at > text::UnitLength(s)) {
              OutOfRange("startIndex must be less than length of string. (Parameter 'startIndex')");
            }
            // Keeps what stands before the position: "hello" with 2 gives "he".
            return text::FromUnits(text::ToUnits(s).substr(0, static_cast<size_t>(at)));
          })
      .Method("Remove",
              [](S s, int32_t at, int32_t count) {
                // Summed in 64 bits for the same reason as in Substring. A count of zero is valid
                // and leaves the text unchanged.
                if (at < 0 || count < 0 || int64_t{at} + int64_t{count} > text::UnitLength(s)) {
                  OutOfRange(
                      "Index and count must refer to a location within the string. (Parameter "
                      "'count')");
                }
                std::u16string r = text::ToUnits(s);
                // Closes the gap after the cut: "hello" with position 1 and count 3 becomes "ho".
                r.erase(static_cast<size_t>(at), static_cast<size_t>(count));
                return text::FromUnits(r);
              })
      .Method("CompareTo",
              [](S s, const std::string& other) {
                // Ordering is by byte value, without regard to language, so "Z" comes before "a".
                // Only the sign of compare is specified, so it is reduced to -1, 0 or 1.
                int r = s.compare(other);
                return r < 0 ? -1 : r > 0 ? 1 : 0;
              })
      .Method("ToCharArray",
              [](S s) {
                const HostType* at = TypeTable::Core().Char->MakeArrayType(1);
                // Elements are UTF-16 units, so the array length agrees with Length, and a
                // character beyond the basic plane fills two elements.
                std::u16string units = text::ToUnits(s);
                auto a = std::make_shared<ScriptArray>(
                    at, std::vector<int64_t>{static_cast<int64_t>(units.size())});
                for (size_t i = 0; i < units.size(); ++i)
                  a->Elements()[i] = ScriptValue::Char(units[i]);
                return ScriptValue::Array(a);
              })
      .StaticMethod(
          "IsNullOrEmpty",
          [](const ScriptValue& v) { return v.IsNull() || (v.IsString() && v.AsString().empty()); })
      .StaticMethod("IsNullOrWhiteSpace",
                    [](const ScriptValue& v) {
                      // Takes a ScriptValue and not a string so that null can be asked about. Text
                      // counts as blank when trimming both ends leaves nothing; a value that is
                      // neither null nor a string answers false.
                      return v.IsNull() ||
                             (v.IsString() && TrimChars(v.AsString(), true, true).empty());
                    })
      .StaticMethod("Concat", [](const ScriptValue& a,
                                 const ScriptValue& b) { return a.ToString() + b.ToString(); })
      .StaticMethod("Concat",
                    [](const ScriptValue& a, const ScriptValue& b, const ScriptValue& d) {
                      return a.ToString() + b.ToString() + d.ToString();
                    })
      .StaticMethod("Join",
                    [](const std::string& sep, const ScriptValue& values) {
                      std::string out;
                      bool first = true;
                      // Checked before GetType is used to find the enumerator.
                      if (values.IsNull())
                        throw ScriptError("Value cannot be null. (Parameter 'values')");
                      // Works on anything that can be enumerated and turns each element into text.
                      // The separator goes before every element but the first, so 1, 2, 3 with ",
                      // " gives "1, 2, 3", and an empty sequence gives an empty text.
                      values.GetType()->Enumerate(values, [&](const ScriptValue& v) {
                        if (!first) out += sep;
                        out += v.ToString();
                        first = false;
                        return true;
                      });
                      return out;
                    })
      .StaticMethod("Format",
                    [](const std::string& f, const ScriptValue& a) {
                      // The formatter takes a span, which does not own its elements; this local
                      // array keeps them alive until the call returns.
                      const ScriptValue args[] = {a};
                      return CompositeFormat(f, args);
                    })
      .StaticMethod("Format",
                    [](const std::string& f, const ScriptValue& a, const ScriptValue& b) {
                      const ScriptValue args[] = {a, b};
                      return CompositeFormat(f, args);
                    })
      .StaticMethod("Format", [](const std::string& f, const ScriptValue& a, const ScriptValue& b,
                                 const ScriptValue& d) {
        const ScriptValue args[] = {a, b, d};
        return CompositeFormat(f, args);
      });
}

// --- System.Math: overloads in the order the standard library declares them, so that ties
// between equally costly conversions pick the same overload a script author expects.

struct MathTag {};
// Like MathTag, an empty type under which a static script class is bound.
struct ConsoleTag {};

// Reversed limits are an error here, whereas Mathf.Clamp in the engine binding accepts them. Equal
// limits are fine and give that one value.
template <class T>
T Clamp(T v, T lo, T hi) {
  if (lo > hi)
    throw ScriptError("'" + bind::Value(lo).ToString() + "' cannot be greater than " +
                      bind::Value(hi).ToString() + ".");
  // A NaN value fails both comparisons and is returned unchanged.
  return v < lo ? lo : v > hi ? hi : v;
}

void BindMath() {
  static const double kPI = 3.14159265358979323846;
  static const double kE = 2.7182818284590452354;
  auto absInt = [](auto v) {
    // The minimum has no positive counterpart: 2147483648 does not fit in an int32_t. This
    // overload throws, where Mathf.Abs returns the value unchanged.
    if (v == std::numeric_limits<decltype(v)>::min()) {
      throw ScriptError("Negating the minimum value of a twos complement number is invalid.");
    }
    // Negating an int8_t or int16_t yields an int, so the cast brings the result back to the
    // argument's type and keeps both branches alike.
    return v < 0 ? static_cast<decltype(v)>(-v) : v;
  };
  // The floating Min and Max pass NaN on from either side: a NaN in a is returned by the first
  // test, and a NaN in b makes the comparison false, which selects b. The Mathf versions lack the
  // first test and can drop it.
  bind::Class<MathTag>("System.Math", TypeFlags::Static)
      .StaticField("PI", &kPI)
      .StaticField("E", &kE)
      .StaticMethod("Abs", [](Decimal v) { return v < DecimalFromInt64(0) ? -v : v; })
      .StaticMethod("Abs", [](double v) { return std::fabs(v); })
      .StaticMethod("Abs", [absInt](int16_t v) { return absInt(v); })
      .StaticMethod("Abs", [absInt](int32_t v) { return absInt(v); })
      .StaticMethod("Abs", [absInt](int64_t v) { return absInt(v); })
      .StaticMethod("Abs", [absInt](int8_t v) { return absInt(v); })
      .StaticMethod("Abs", [](float v) { return std::fabs(v); })
      .StaticMethod("Max", [](Decimal a, Decimal b) { return a > b ? a : b; })
      .StaticMethod("Max", [](double a, double b) { return std::isnan(a) || a > b ? a : b; })
      .StaticMethod("Max", [](int32_t a, int32_t b) { return std::max(a, b); })
      .StaticMethod("Max", [](int64_t a, int64_t b) { return std::max(a, b); })
      .StaticMethod("Max", [](float a, float b) { return std::isnan(a) || a > b ? a : b; })
      .StaticMethod("Min", [](Decimal a, Decimal b) { return a < b ? a : b; })
      .StaticMethod("Min", [](double a, double b) { return std::isnan(a) || a < b ? a : b; })
      .StaticMethod("Min", [](int32_t a, int32_t b) { return std::min(a, b); })
      .StaticMethod("Min", [](int64_t a, int64_t b) { return std::min(a, b); })
      .StaticMethod("Min", [](float a, float b) { return std::isnan(a) || a < b ? a : b; })
      .StaticMethod("Floor", [](double v) { return std::floor(v); })
      .StaticMethod("Ceiling", [](double v) { return std::ceil(v); })
      .StaticMethod("Truncate", [](double v) { return std::trunc(v); })
      .StaticMethod("Round", [](double v) { return RoundHalfEven(v); })
      .StaticMethod(
          "Round",
          [](double v, int32_t digits) {
            if (digits < 0 || digits > 15) {
              throw ScriptError(
                  "Rounding digits must be between 0 and 15, inclusive. (Parameter 'digits')");
            }
            // Shifts the wanted digits in front of the point, rounds ties to even and shifts back.
            // For 0.125 and two digits, 12.5 becomes 12 and the result is 0.12, while 0.375 goes
            // through 37.5 and 38 to 0.38.
            double p = std::pow(10.0, digits);
            return RoundHalfEven(v * p) / p;
          })
      .StaticMethod("Sqrt", [](double v) { return std::sqrt(v); })
      .StaticMethod("Pow", [](double a, double b) { return std::pow(a, b); })
      .StaticMethod("Exp", [](double v) { return std::exp(v); })
      .StaticMethod("Log", [](double v) { return std::log(v); })
      .StaticMethod("Log", [](double v, double b) { return std::log(v) / std::log(b); })
      .StaticMethod("Log10", [](double v) { return std::log10(v); })
      .StaticMethod("Sin", [](double v) { return std::sin(v); })
      .StaticMethod("Cos", [](double v) { return std::cos(v); })
      .StaticMethod("Tan", [](double v) { return std::tan(v); })
      .StaticMethod("Asin", [](double v) { return std::asin(v); })
      .StaticMethod("Acos", [](double v) { return std::acos(v); })
      .StaticMethod("Atan", [](double v) { return std::atan(v); })
      .StaticMethod("Atan2", [](double y, double x) { return std::atan2(y, x); })
      .StaticMethod(
          "Sign",
          [](double v) {
            // NaN fails both comparisons on the return line and would otherwise be reported as 0.
            if (std::isnan(v))
              throw ScriptError("Function does not accept floating point Not-a-Number values.");
            return v > 0 ? 1 : v < 0 ? -1 : 0;
          })
      .StaticMethod("Sign", [](int32_t v) { return v > 0   ? 1
                                                   : v < 0 ? -1
                                                           : 0; })
      .StaticMethod("Sign", [](int64_t v) { return v > 0   ? 1
                                                   : v < 0 ? -1
                                                           : 0; })
      .StaticMethod("Clamp", [](double v, double lo, double hi) { return Clamp(v, lo, hi); })
      .StaticMethod("Clamp", [](int32_t v, int32_t lo, int32_t hi) { return Clamp(v, lo, hi); })
      .StaticMethod("Clamp", [](int64_t v, int64_t lo, int64_t hi) { return Clamp(v, lo, hi); });
}

void BindConsole() {
  // The flag is true for WriteLine and false for Write; every WriteLine overload ends here.
  auto line = [](const std::string& text) { ConsoleOutput::Write(text, true); };
  // A single argument is printed as it stands, so braces in it have no special meaning. Formatting
  // happens only when values follow the text.
  bind::Class<ConsoleTag>("System.Console", TypeFlags::Static)
      .StaticMethod("WriteLine", [line] { line(""); })
      .StaticMethod("WriteLine", [line](const ScriptValue& v) { line(v.ToString()); })
      .StaticMethod("WriteLine", [line](const std::string& s) { line(s); })
      .StaticMethod("WriteLine",
                    [line](const std::string& f, const ScriptValue& a) {
                      const ScriptValue args[] = {a};
                      // Uses the same path as String.Format, so a bad format text fails here with
                      // the same script error, before anything is written.
                      line(CompositeFormat(f, args));
                    })
      .StaticMethod("WriteLine",
                    [line](const std::string& f, const ScriptValue& a, const ScriptValue& b) {
                      const ScriptValue args[] = {a, b};
                      line(CompositeFormat(f, args));
                    })
      .StaticMethod("Write",
                    [](const ScriptValue& v) { ConsoleOutput::Write(v.ToString(), false); })
      .StaticMethod("Write", [](const std::string& s) { ConsoleOutput::Write(s, false); });
}

}  // namespace

void RegisterCoreTypes() {
  // Makes repeated calls harmless: only the first one registers anything.
  if (detail::CoreStarted()) return;
  // Set before the work begins, so a call that comes back here during registration returns at once
  // and does not create the types twice.
  detail::MarkCoreStarted();
  CreateFundamentalTypes();
  // Must stand between creating and binding: the Bind functions, and the collection and engine
  // modules after them, look up their types through TypeTable::Core().
  detail::PublishCore();
  BindObject();
  BindPrimitives();
  BindString();
  BindMath();
  BindConsole();
  // The collections use the core IEnumerable and Int32 types, so they have to follow the steps
  // above.
  RegisterCollectionTypes();
  RegisterBignumTypes();
  RegisterEngineTypes();
}

}  // namespace qob
