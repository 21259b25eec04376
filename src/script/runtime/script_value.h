// ScriptValue: the interpreter's dynamically typed value, and the error type of the script runtime.
//
// A value is a small tagged record (40 bytes): the kind, the runtime HostType (none only for
// null), an 8-byte inline payload for the primitive kinds, enumeration numbers and type values,
// and one shared reference for everything that lives on the heap (text, decimals, structure
// boxes, objects, method groups, script functions, arrays). The primitive kinds travel without
// touching a reference count. Copying a ScriptValue never copies the heap part: a structure
// value is a shared box, and the places that must copy a structure (a variable taking a value)
// do so explicitly through TypeConversions::ShallowCopyValues. This keeps member writes through
// a variable in place, the way a boxed value behaves.
//
// Invariant: kind Null <=> GetType() == nullptr; for Struct and Object kinds the shared pointer
// points at a C++ object of exactly the C++ type registered for GetType() (never a base subobject).
#pragma once

#include <decimal/decimal>

#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qob {

class HostType;
class MethodDesc;
class ScriptContext;
class ExecutionContext;
class ScriptValue;
class ScriptArray;
class FunctionNode;

using Decimal = std::decimal::decimal128;

// Sizes a script may build. A script doubling a text or filling a list in a loop gets an error
// long before it takes the device's memory; no configuration needs anything near these.
inline constexpr size_t kMaxTextBytes = size_t{1} << 24;           // 16 MiB of UTF-8
inline constexpr size_t kMaxCollectionElements = size_t{1} << 22;  // arrays, lists, dictionaries
// The errors of the two caps.
[[noreturn]] void TextTooLong(size_t bytes);
[[noreturn]] void CollectionTooLarge(size_t elements);

// The failure of a script operation: a message text, and optionally the failure it wraps.
// Everything the runtime raises for a script is a ScriptError (or derives from it).
class ScriptError : public std::runtime_error {
 public:
  explicit ScriptError(const std::string& message) : std::runtime_error(message) {}
  ScriptError(const std::string& message, std::exception_ptr inner)
      : std::runtime_error(message), inner_(std::move(inner)) {}
  // The wrapped failure, or null.
  const std::exception_ptr& Inner() const { return inner_; }
  // Message of the wrapped failure, or empty.
  std::string InnerMessage() const;

 private:
  std::exception_ptr inner_;
};

// What an event can call and what a script function is: called with the script context to run
// in and the argument values; returns the result (null for none).
class ICallable {
 public:
  virtual ~ICallable() = default;
  virtual ScriptValue Call(ScriptContext& context,
                           const std::vector<ScriptValue>& paramsValues) = 0;
  // A call made by a running script from [caller]. Default: Call on the caller's script
  // context. A script function overrides it to join the run already going on.
  virtual ScriptValue CallFromScript(ExecutionContext& caller,
                                     std::span<const ScriptValue> paramsValues);
  // Text form of the callable (a script function prints its signature).
  virtual std::string ToString() const;
  // Runtime type of a value holding this callable. Default: QobScript.FunctionNode.
  virtual const HostType* CallableType() const;

  // The script function this callable is, when it is one (set by the function itself), so a
  // call site reaches it without the virtual call.
  FunctionNode* AsScriptFunction() const { return _scriptFunction; }

 protected:
  FunctionNode* _scriptFunction = nullptr;
};

enum class ValueKind : uint8_t {
  Null,
  Boolean,
  Char,
  SByte,
  Byte,
  Int16,
  UInt16,
  Int32,
  UInt32,
  Int64,
  UInt64,
  Single,
  Double,
  Decimal,
  String,
  Enum,
  Struct,
  Object,
  Type,
  MethodGroup,
  Function,
  Array,
};

namespace detail {
// The runtime types of the kinds that operators and conversions make all the time, so their
// factories inline to a few stores. Filled once the core types are complete; until then (values
// made while the core registers) the factories ask the type table through CorePrimitives.
struct PrimitiveTypes {
  const HostType* boolean = nullptr;
  const HostType* int32 = nullptr;
  const HostType* int64 = nullptr;
  const HostType* dbl = nullptr;
};
inline PrimitiveTypes g_primitiveTypes;
PrimitiveTypes CorePrimitives();
}  // namespace detail

class ScriptValue {
 public:
  ScriptValue() noexcept { payload_.u64 = 0; }
  ScriptValue(std::nullptr_t) noexcept : ScriptValue() {}

  // --- Construction, one factory per kind. The primitive factories use the core types.
  static ScriptValue Boolean(bool v) {
    const HostType* t = detail::g_primitiveTypes.boolean;
    if (!t) [[unlikely]]
      t = detail::CorePrimitives().boolean;
    ScriptValue r(ValueKind::Boolean, t);
    // The whole word is written: a value is copied a word at a time right after it is made,
    // and a copy that reads more than the last store wrote waits for the store to land.
    r.payload_.u64 = v ? 1 : 0;
    return r;
  }
  static ScriptValue Char(char16_t v);
  static ScriptValue SByte(int8_t v);
  static ScriptValue Byte(uint8_t v);
  static ScriptValue Int16(int16_t v);
  static ScriptValue UInt16(uint16_t v);
  static ScriptValue Int32(int32_t v) {
    const HostType* t = detail::g_primitiveTypes.int32;
    if (!t) [[unlikely]]
      t = detail::CorePrimitives().int32;
    ScriptValue r(ValueKind::Int32, t);
    r.payload_.i64 = v;
    return r;
  }
  static ScriptValue UInt32(uint32_t v);
  static ScriptValue Int64(int64_t v) {
    const HostType* t = detail::g_primitiveTypes.int64;
    if (!t) [[unlikely]]
      t = detail::CorePrimitives().int64;
    ScriptValue r(ValueKind::Int64, t);
    r.payload_.i64 = v;
    return r;
  }
  static ScriptValue UInt64(uint64_t v);
  static ScriptValue Single(float v);
  static ScriptValue Double(double v) {
    const HostType* t = detail::g_primitiveTypes.dbl;
    if (!t) [[unlikely]]
      t = detail::CorePrimitives().dbl;
    ScriptValue r(ValueKind::Double, t);
    r.payload_.d = v;
    return r;
  }
  static ScriptValue FromDecimal(Decimal v);
  static ScriptValue String(std::string v);
  // An integer of the given integral kind (Char, SByte ... UInt64) from its 64-bit pattern.
  static ScriptValue Integer(ValueKind kind, int64_t bits);
  // A value of the enumeration [type] carrying [number].
  static ScriptValue Enum(const HostType* type, int64_t number);
  // A structure value: [box] points at the C++ value of [type] (a struct registered with
  // bind::Struct). The box is shared, not copied.
  static ScriptValue Struct(const HostType* type, std::shared_ptr<void> box);
  // An object reference of runtime type [type]; a null [object] gives the null value.
  static ScriptValue Object(const HostType* type, std::shared_ptr<void> object);
  // A type used as a value (its runtime type is System.Type).
  static ScriptValue Type(const HostType* type);
  static ScriptValue MethodGroup(std::shared_ptr<MethodDesc> group);
  // A method group read off [receiver] in the execution context numbered [scope]: the value
  // keeps its object, so reading another group before the call cannot change it.
  static ScriptValue BoundMethodGroup(std::shared_ptr<MethodDesc> group, ScriptValue receiver,
                                      uint64_t scope);
  // The object a bound method group was read off, with its context number in [scope]; none
  // for any other value.
  const ScriptValue* BoundReceiver(uint64_t& scope) const;
  static ScriptValue Function(std::shared_ptr<ICallable> function);
  static ScriptValue Array(std::shared_ptr<ScriptArray> array);

  // --- Kind tests.
  ValueKind Kind() const { return kind_; }
  bool IsNull() const { return kind_ == ValueKind::Null; }
  // Char and the eight integer kinds.
  bool IsIntegral() const { return kind_ >= ValueKind::Char && kind_ <= ValueKind::UInt64; }
  bool IsFloating() const { return kind_ == ValueKind::Single || kind_ == ValueKind::Double; }
  // Boolean, Char, the integers and the two floating kinds.
  bool IsPrimitive() const { return kind_ >= ValueKind::Boolean && kind_ <= ValueKind::Double; }
  bool IsString() const { return kind_ == ValueKind::String; }
  bool IsEnum() const { return kind_ == ValueKind::Enum; }
  bool IsStruct() const { return kind_ == ValueKind::Struct || kind_ == ValueKind::Decimal; }
  bool IsObject() const { return kind_ == ValueKind::Object; }
  bool IsType() const { return kind_ == ValueKind::Type; }
  bool IsMethodGroup() const { return kind_ == ValueKind::MethodGroup; }
  bool IsFunction() const { return kind_ == ValueKind::Function; }
  bool IsArray() const { return kind_ == ValueKind::Array; }

  // Runtime type; nullptr for null.
  const HostType* GetType() const { return type_; }

  // --- Payload access. Each accessor expects the matching kind (checked: a wrong kind raises a
  // ScriptError naming the kind wanted), except where noted.
  bool AsBool() const {
    if (kind_ != ValueKind::Boolean) FailKind("System.Boolean");
    return payload_.b;
  }
  char16_t AsChar() const;
  // The 64-bit pattern of any integral kind or the number of an enumeration value (an UInt64
  // above the signed range comes back as its two's complement pattern).
  int64_t AsInt64Bits() const {
    if (!IsIntegral() && kind_ != ValueKind::Enum) FailKind("System.Int64");
    return payload_.i64;
  }
  uint64_t AsUInt64() const;
  // Single or Double as double.
  double AsDouble() const {
    if (kind_ == ValueKind::Double) return payload_.d;
    if (kind_ == ValueKind::Single) return payload_.f;
    FailKind("System.Double");
  }
  float AsSingle() const;
  Decimal AsDecimal() const;
  const std::string& AsString() const;
  const HostType* AsType() const;
  std::shared_ptr<MethodDesc> AsMethodGroup() const;
  std::shared_ptr<ICallable> AsFunction() const;
  std::shared_ptr<ScriptArray> AsArray() const;
  // The heap part (text, box, object, method group, function, array); null for inline kinds.
  const std::shared_ptr<void>& Ref() const { return ref_; }
  // The C++ object of a Struct or Object value (exactly of GetType()'s registered C++ type).
  void* RawPointer() const { return ref_.get(); }

  // The text form: integers in decimal, floats in general form (15 / 7 significant digits),
  // "True"/"False", a character as itself, enumeration member names, type full names, a method
  // group's ToString, structures and objects by their type's text conversion (default: the
  // type's full name). Null gives the empty text.
  std::string ToString() const;

  // The same heap object (or both null). Inline kinds compare kind, type and payload bits.
  bool SameReference(const ScriptValue& other) const;

  // An Int32 or Int64 value takes the number [bits] (in the kind's range), keeping its kind and
  // type: a counter steps in place instead of being made again.
  void SetIntegerBits(int64_t bits) { payload_.i64 = bits; }

  // The text of a String value, to append to in place, when exactly [holders] ScriptValues
  // (this one among them) share it; none otherwise. Texts are immutable to scripts: changing
  // one that no other value can reach keeps every value's meaning, and lets a text built a
  // piece at a time grow in its own buffer instead of being copied whole at each step.
  std::string* TextIfHeldBy(long holders) const {
    if (kind_ != ValueKind::String || ref_.use_count() != holders) return nullptr;
    return static_cast<std::string*>(ref_.get());
  }

 private:
  ValueKind kind_ = ValueKind::Null;
  const HostType* type_ = nullptr;
  union Payload {
    bool b;
    char16_t c;
    int64_t i64;
    uint64_t u64;
    float f;
    double d;
    const HostType* type;
  } payload_;
  std::shared_ptr<void> ref_;

  ScriptValue(ValueKind kind, const HostType* type) noexcept : kind_(kind), type_(type) {
    payload_.u64 = 0;
  }
  // The accessors' failure, kept out of line so the checks above inline to a compare.
  [[noreturn, gnu::cold, gnu::noinline]] void FailKind(const char* wanted) const;
};

// A script array: element type, rank and lengths; elements stored row-major (last index
// fastest). Elements always hold values converted to the element type by the writer.
class ScriptArray {
 public:
  // [arrayType] is the array HostType (made with HostType::MakeArrayType); [lengths] has one
  // entry per rank; elements start as the element type's default.
  ScriptArray(const HostType* arrayType, std::vector<int64_t> lengths);

  const HostType* ArrayType() const { return arrayType_; }
  const HostType* ElementType() const;
  int Rank() const { return static_cast<int>(lengths_.size()); }
  int64_t Length() const { return static_cast<int64_t>(elements_.size()); }
  int64_t GetLength(int dimension) const;
  // Element access by one index per rank; out of range raises
  // "Index was outside the bounds of the array.".
  const ScriptValue& Get(std::span<const int64_t> indices) const;
  void Set(std::span<const int64_t> indices, ScriptValue value);
  // Flat (row-major) access, for enumeration and initialisers.
  std::vector<ScriptValue>& Elements() { return elements_; }
  const std::vector<ScriptValue>& Elements() const { return elements_; }

 private:
  size_t FlatIndex(std::span<const int64_t> indices) const;

  const HostType* arrayType_;
  std::vector<int64_t> lengths_;
  std::vector<ScriptValue> elements_;
};

}  // namespace qob
