// ScriptValue: the interpreter's dynamically typed value, and the error type of the script runtime.
//
// A value is a small tagged record of four words (32 bytes): the kind, the runtime HostType (none
// only for null), and one 16-byte slot that is either the inline payload of the inline kinds
// (Null, the primitives up to Double, enumeration numbers, type values) or the shared reference
// of the heap kinds (text, decimals, structure boxes, objects, method groups, script functions,
// arrays). The slot is a union managed by hand according to the kind, so copying, moving and
// destroying an inline value is a few word stores that never look at a reference count; only a
// heap value pays for its shared_ptr. A shared_ptr beside the payload would make every value
// five words and every copy or destruction of a number test a control block. The reference
// stays a std::shared_ptr rather than an intrusive count: the host binding hands out aliasing
// shared_ptrs to members of script-held objects (Ref()), which needs the standard control block.
//
// Copying a ScriptValue never copies the heap part: a structure value is a shared box, and the
// places that must copy a structure (a variable taking a value) do so explicitly through
// TypeConversions::ShallowCopyValues. This keeps member writes through a variable in place, the
// way a boxed value behaves.
//
// A moved-from value keeps its kind and type; a heap value loses only its reference (its Ref()
// is empty), an inline value keeps its payload. Callers rely on testing the kind after a move.
//
// A method group bound to its receiver (BoundMethodGroup) has no room for the group beside the
// binding, so its reference owns and points at the binding (group, receiver, context number);
// RawPointer() and AsMethodGroup() still give the group, and Ref() gives the binding's owner.
//
// Invariant: kind Null <=> GetType() == nullptr; for Struct and Object kinds the shared pointer
// points at a C++ object of exactly the C++ type registered for GetType() (never a base subobject).
#pragma once

#include <decimal/decimal>

#include <cstdint>
#include <exception>
#include <memory>
#include <new>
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
  // The message of [e] and of each failure it wraps, outermost first; at most [maxWrapped] of
  // the wrapped ones. The cause a script author needs is usually the last.
  static std::vector<std::string> Messages(const std::exception& e,
                                           size_t maxWrapped = SIZE_MAX);
  // Messages(e, maxWrapped) joined by [separator].
  static std::string Chain(const std::exception& e, std::string_view separator,
                           size_t maxWrapped = SIZE_MAX);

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
constexpr uint32_t KindBit(ValueKind kind) {
  return 1u << static_cast<unsigned>(kind);
}
// The kinds whose values hold a shared reference, one bit each.
inline constexpr uint32_t kHeapKinds = KindBit(ValueKind::Decimal) | KindBit(ValueKind::String) |
                                       KindBit(ValueKind::Struct) | KindBit(ValueKind::Object) |
                                       KindBit(ValueKind::MethodGroup) |
                                       KindBit(ValueKind::Function) | KindBit(ValueKind::Array);
// What Ref() gives for a value without a heap part.
inline constinit const std::shared_ptr<void> g_noReference;
// The group of a bound method group's binding [binding] (never null).
void* BoundGroupOf(const void* binding) noexcept;
}  // namespace detail

class ScriptValue {
 public:
  ScriptValue() noexcept {
    slot_.value.u64 = 0;
    slot_.zero = 0;
  }
  ScriptValue(std::nullptr_t) noexcept : ScriptValue() {}

  ScriptValue(const ScriptValue& other) noexcept
      : kind_(other.kind_), holds_(other.holds_), type_(other.type_) {
    if (holds_ != Holds::Payload)
      new (&ref_) std::shared_ptr<void>(other.ref_);
    else
      TakePayload(other);
  }
  ScriptValue(ScriptValue&& other) noexcept
      : kind_(other.kind_), holds_(other.holds_), type_(other.type_) {
    if (holds_ != Holds::Payload) {
      new (&ref_) std::shared_ptr<void>(std::move(other.ref_));
      other.holds_ = Holds::Reference;  // an empty reference binds nothing
    } else {
      TakePayload(other);
    }
  }
  // A value holding a payload is assigned in line; one holding a reference has that reference
  // to release, which is done out of line.
  ScriptValue& operator=(const ScriptValue& other) noexcept {
    if (holds_ != Holds::Payload) [[unlikely]] {
      AssignOverReference(other);
      return *this;
    }
    if (other.holds_ != Holds::Payload)
      new (&ref_) std::shared_ptr<void>(other.ref_);
    else
      TakePayload(other);
    kind_ = other.kind_;
    holds_ = other.holds_;
    type_ = other.type_;
    return *this;
  }
  ScriptValue& operator=(ScriptValue&& other) noexcept {
    if (holds_ != Holds::Payload) [[unlikely]] {
      MoveOverReference(other);
      return *this;
    }
    kind_ = other.kind_;
    holds_ = other.holds_;
    type_ = other.type_;
    if (holds_ != Holds::Payload) {
      new (&ref_) std::shared_ptr<void>(std::move(other.ref_));
      other.holds_ = Holds::Reference;
    } else {
      TakePayload(other);
    }
    return *this;
  }
  ~ScriptValue() {
    if (holds_ != Holds::Payload) ref_.~shared_ptr();
  }

  // Whether values of [kind] hold a shared reference (otherwise their payload is inline).
  static constexpr bool IsHeapKind(ValueKind kind) {
    return (detail::kHeapKinds >> static_cast<unsigned>(kind)) & 1u;
  }

  // --- Construction, one factory per kind. The primitive factories use the core types.
  static ScriptValue Boolean(bool v) {
    const HostType* t = detail::g_primitiveTypes.boolean;
    if (!t) [[unlikely]]
      t = detail::CorePrimitives().boolean;
    ScriptValue r(ValueKind::Boolean, t);
    // The whole word is written: a value is copied a word at a time right after it is made,
    // and a copy that reads more than the last store wrote waits for the store to land.
    r.slot_.value.u64 = v ? 1 : 0;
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
    r.slot_.value.i64 = v;
    return r;
  }
  static ScriptValue UInt32(uint32_t v);
  static ScriptValue Int64(int64_t v) {
    const HostType* t = detail::g_primitiveTypes.int64;
    if (!t) [[unlikely]]
      t = detail::CorePrimitives().int64;
    ScriptValue r(ValueKind::Int64, t);
    r.slot_.value.i64 = v;
    return r;
  }
  static ScriptValue UInt64(uint64_t v);
  static ScriptValue Single(float v);
  static ScriptValue Double(double v) {
    const HostType* t = detail::g_primitiveTypes.dbl;
    if (!t) [[unlikely]]
      t = detail::CorePrimitives().dbl;
    ScriptValue r(ValueKind::Double, t);
    r.slot_.value.d = v;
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
    return slot_.value.b;
  }
  char16_t AsChar() const;
  // The 64-bit pattern of any integral kind or the number of an enumeration value (an UInt64
  // above the signed range comes back as its two's complement pattern).
  int64_t AsInt64Bits() const {
    if (!IsIntegral() && kind_ != ValueKind::Enum) FailKind("System.Int64");
    return slot_.value.i64;
  }
  uint64_t AsUInt64() const;
  // Single or Double as double.
  double AsDouble() const {
    if (kind_ == ValueKind::Double) return slot_.value.d;
    if (kind_ == ValueKind::Single) return slot_.value.f;
    FailKind("System.Double");
  }
  float AsSingle() const;
  Decimal AsDecimal() const;
  const std::string& AsString() const;
  const HostType* AsType() const;
  std::shared_ptr<MethodDesc> AsMethodGroup() const;
  std::shared_ptr<ICallable> AsFunction() const;
  std::shared_ptr<ScriptArray> AsArray() const;
  // The heap part (text, box, object, method group, function, array); empty for inline kinds and
  // for a moved-from value. For a bound method group it is the binding, which owns the group.
  const std::shared_ptr<void>& Ref() const {
    return holds_ != Holds::Payload ? ref_ : detail::g_noReference;
  }
  // The C++ object of a Struct or Object value (exactly of GetType()'s registered C++ type), or
  // of any other heap value (a method group's MethodDesc); null for inline kinds.
  void* RawPointer() const {
    if (holds_ == Holds::Reference) [[likely]]
      return ref_.get();
    if (holds_ == Holds::Payload) return nullptr;
    return detail::BoundGroupOf(ref_.get());
  }

  // The text form: integers in decimal, floats in general form (15 / 7 significant digits),
  // "True"/"False", a character as itself, enumeration member names, type full names, a method
  // group's ToString, structures and objects by their type's text conversion (default: the
  // type's full name). Null gives the empty text.
  std::string ToString() const;

  // The same heap object (or both null). Inline kinds compare kind, type and payload bits.
  bool SameReference(const ScriptValue& other) const;

  // An Int32 or Int64 value takes the number [bits] (in the kind's range), keeping its kind and
  // type: a counter steps in place instead of being made again.
  void SetIntegerBits(int64_t bits) { slot_.value.i64 = bits; }

  // The text of a String value, to append to in place, when exactly [holders] ScriptValues
  // (this one among them) share it; none otherwise. Texts are immutable to scripts: changing
  // one that no other value can reach keeps every value's meaning, and lets a text built a
  // piece at a time grow in its own buffer instead of being copied whole at each step.
  std::string* TextIfHeldBy(long holders) const {
    if (kind_ != ValueKind::String || ref_.use_count() != holders) return nullptr;
    return static_cast<std::string*>(ref_.get());
  }

 private:
  union Payload {
    bool b;
    char16_t c;
    int64_t i64;
    uint64_t u64;
    float f;
    double d;
    const HostType* type;
  };

  // What the slot below holds. Always Payload for the inline kinds and never for the heap kinds
  // (IsHeapKind); a Binding is a bound method group's reference (see the header comment).
  enum class Holds : uint8_t { Payload, Reference, Binding };

  ValueKind kind_ = ValueKind::Null;
  Holds holds_ = Holds::Payload;
  const HostType* type_ = nullptr;
  union {
    // The payload is one word; the second is written as zero wherever a payload is, so the
    // compiler never sees a value whose slot is half unwritten (it cannot tell that a payload
    // value never reaches the reference's destructor, and warns).
    struct {
      Payload value;
      uint64_t zero;
    } slot_;
    std::shared_ptr<void> ref_;
  };

  // A value of an inline kind, payload zero.
  ScriptValue(ValueKind kind, const HostType* type) noexcept : kind_(kind), type_(type) {
    slot_.value.u64 = 0;
    slot_.zero = 0;
  }
  // A value of a heap kind holding [ref] (a method group's binding when [binding]).
  ScriptValue(ValueKind kind, const HostType* type, std::shared_ptr<void> ref,
              bool binding = false) noexcept
      : kind_(kind), holds_(binding ? Holds::Binding : Holds::Reference), type_(type) {
    new (&ref_) std::shared_ptr<void>(std::move(ref));
  }

  void TakePayload(const ScriptValue& other) {
    slot_.value.u64 = other.slot_.value.u64;
    slot_.zero = 0;
  }
  // The assignments to a value that holds a reference. Everything of [other] is read before
  // the old reference is let go of, since it may be what keeps [other] alive (an element of
  // this value's array), and the old reference is released last, so whatever its release runs
  // finds this value complete.
  void AssignOverReference(const ScriptValue& other) noexcept;
  void MoveOverReference(ScriptValue& other) noexcept;
  void ReplaceReferenceByPayload(const ScriptValue& other) noexcept;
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

// Values are copied by the word in every frame and argument buffer: a fifth word would be paid
// on every copy of every number.
static_assert(sizeof(ScriptValue) <= 32);

}  // namespace qob
