/*
 * Builds, reads, prints, compares and assigns the interpreter's values, and holds the element
 * storage of script arrays and the unwrapping of nested script errors. Factories take the runtime
 * type from the core type table or the caller and fill either the inline payload or the shared
 * reference. Accessors test the kind first and then cast the reference back to the C++ type its
 * factory stored, so the two sides must agree on that type. The assignment helpers at the end of
 * ScriptValue serve the inline operators when the target already holds a reference. ScriptArray
 * keeps its elements in one flat vector, which Get and Set reach through FlatIndex.
 */
#include "script/runtime/script_value.h"

#include "script/runtime/type_conversions.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "script/runtime/execution_context.h"
#include "script/runtime/host_type.h"
#include "script/runtime/method_desc.h"
#include "script/runtime/number_text.h"

namespace qob {

// Looks one level down only; Messages walks the whole chain. An exception_ptr can be read only by
// rethrowing it, hence the try block. A wrapped object that is not a std::exception still gives a
// text.
std::string ScriptError::InnerMessage() const {
  if (!inner_) return {};
  try {
    std::rethrow_exception(inner_);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

// Walks from the outermost failure inwards. Only a ScriptError can wrap another, so any other
// exception ends the walk. The list always has at least the message of [e]. With A wrapping B
// wrapping C, a limit of 1 gives A and B, and a limit of 0 gives A alone.
std::vector<std::string> ScriptError::Messages(const std::exception& e, size_t maxWrapped) {
  std::vector<std::string> messages{e.what()};
  const auto* scriptError = dynamic_cast<const ScriptError*>(&e);
  std::exception_ptr inner = scriptError ? scriptError->Inner() : nullptr;
  for (size_t wrapped = 0; inner && wrapped < maxWrapped; ++wrapped) {
    try {
      std::rethrow_exception(inner);
    } catch (const ScriptError& deeper) {
      // This handler must stay ahead of the std::exception one, which would also catch a
      // ScriptError and end the walk too early. [deeper] stays alive until the handler ends, even
      // though [inner] is replaced here.
      messages.emplace_back(deeper.what());
      inner = deeper.Inner();
    } catch (const std::exception& deeper) {
      messages.emplace_back(deeper.what());
      inner = nullptr;
    } catch (...) {
      messages.emplace_back("unknown error");
      inner = nullptr;
    }
  }
  return messages;
}

// The separator goes only between messages, so a failure that wraps nothing gives its bare
// message. front() is valid because Messages never returns an empty list.
std::string ScriptError::Chain(const std::exception& e, std::string_view separator,
                               size_t maxWrapped) {
  const std::vector<std::string> messages = Messages(e, maxWrapped);
  std::string text = messages.front();
  for (size_t i = 1; i < messages.size(); ++i) {
    text += separator;
    text += messages[i];
  }
  return text;
}

// Copies the arguments into a vector because Call takes one. The caller's script context is
// dereferenced, so it must be set.
ScriptValue ICallable::CallFromScript(ExecutionContext& caller,
                                      std::span<const ScriptValue> paramsValues) {
  return Call(*caller.scriptContext(),
              std::vector<ScriptValue>(paramsValues.begin(), paramsValues.end()));
}

std::string ICallable::ToString() const {
  return CallableType()->FullName();
}

const HostType* ICallable::CallableType() const {
  return TypeTable::Core().FunctionNode;
}

namespace {

// Null has no runtime type, so its name is written out: reading null as a Boolean gives "Cannot
// convert null to System.Boolean".
[[noreturn]] void WrongKind(const ScriptValue& v, const char* wanted) {
  std::string have = v.GetType() ? v.GetType()->FullName() : "null";
  throw ScriptError("Cannot convert " + have + " to " + wanted);
}

}  // namespace

namespace detail {
// The slow path of the inline primitive factories, taken while their cached type is still null.
// They use the returned record rather than the cache, so a type that is already registered is
// found even before the other three are.
PrimitiveTypes CorePrimitives() {
  const CoreTypes& core = TypeTable::Core();
  PrimitiveTypes types{core.Boolean, core.Int32, core.Int64, core.Double};
  // Kept only once all four exist, so a value made during registration never caches a gap.
  if (types.boolean && types.int32 && types.int64 && types.dbl) g_primitiveTypes = types;
  return types;
}
}  // namespace detail

// Lets the accessors inlined in the header reach the same error text as those defined here.
void ScriptValue::FailKind(const char* wanted) const {
  WrongKind(*this, wanted);
}

ScriptValue ScriptValue::Char(char16_t v) {
  ScriptValue r(ValueKind::Char, TypeTable::Core().Char);
  r.slot_.value.u64 = v;
  return r;
}
// Cuts [bits] to the width of the kind, then widens it back to 64 bits: by sign for signed kinds
// through i64, with zeros for Char and the unsigned kinds through u64. Thus 300 as Byte becomes
// 44, 200 as SByte becomes -56, and -1 as UInt32 becomes 4294967295. Out-of-range input wraps and
// raises no error.
ScriptValue ScriptValue::Integer(ValueKind kind, int64_t bits) {
  // Refused before a value of the kind exists: a heap kind has no payload to fill.
  if (kind < ValueKind::Char || kind > ValueKind::UInt64)
    throw std::logic_error("ScriptValue::Integer needs an integral kind");
  ScriptValue r(kind, TypeTable::Core().ForKind(kind));
  // Keep the pattern canonical for the kind, so payload comparisons are exact.
  switch (kind) {
    case ValueKind::Char:
      r.slot_.value.u64 = static_cast<uint16_t>(bits);
      break;
    case ValueKind::SByte:
      r.slot_.value.i64 = static_cast<int8_t>(bits);
      break;
    case ValueKind::Byte:
      r.slot_.value.u64 = static_cast<uint8_t>(bits);
      break;
    case ValueKind::Int16:
      r.slot_.value.i64 = static_cast<int16_t>(bits);
      break;
    case ValueKind::UInt16:
      r.slot_.value.u64 = static_cast<uint16_t>(bits);
      break;
    case ValueKind::Int32:
      r.slot_.value.i64 = static_cast<int32_t>(bits);
      break;
    case ValueKind::UInt32:
      r.slot_.value.u64 = static_cast<uint32_t>(bits);
      break;
    case ValueKind::Int64:
    // Both kinds use all 64 bits, so the pattern is kept as it is; a UInt64 reads the same word
    // back through u64.
    case ValueKind::UInt64:
      r.slot_.value.i64 = bits;
      break;
    default:
      break;
  }
  return r;
}
ScriptValue ScriptValue::SByte(int8_t v) {
  return Integer(ValueKind::SByte, v);
}
ScriptValue ScriptValue::Byte(uint8_t v) {
  return Integer(ValueKind::Byte, v);
}
ScriptValue ScriptValue::Int16(int16_t v) {
  return Integer(ValueKind::Int16, v);
}
ScriptValue ScriptValue::UInt16(uint16_t v) {
  return Integer(ValueKind::UInt16, v);
}
ScriptValue ScriptValue::UInt32(uint32_t v) {
  return Integer(ValueKind::UInt32, v);
}
ScriptValue ScriptValue::UInt64(uint64_t v) {
  ScriptValue r(ValueKind::UInt64, TypeTable::Core().UInt64);
  r.slot_.value.u64 = v;
  return r;
}
ScriptValue ScriptValue::Single(float v) {
  ScriptValue r(ValueKind::Single, TypeTable::Core().Single);
  // The whole word is written, as for Boolean.
  uint32_t bits;
  // Copies the bit pattern, where a cast would convert the number. Widening it to 64 bits then
  // leaves the upper half of the word zero.
  std::memcpy(&bits, &v, sizeof bits);
  r.slot_.value.u64 = bits;
  return r;
}
ScriptValue ScriptValue::FromDecimal(Decimal v) {
  // Decimals are rare and immutable: a shared box keeps the inline payload at 8 bytes for
  // the numbers every script uses.
  return ScriptValue(ValueKind::Decimal, TypeTable::Core().Decimal, std::make_shared<Decimal>(v));
}
void TextTooLong(size_t bytes) {
  throw ScriptError("Text too long: " + std::to_string(bytes) + " bytes, more than the " +
                    std::to_string(kMaxTextBytes) + " a script may build");
}

void CollectionTooLarge(size_t elements) {
  throw ScriptError("Collection too large: " + std::to_string(elements) +
                    " elements, more than the " + std::to_string(kMaxCollectionElements) +
                    " a script may build");
}

// The cap counts UTF-8 bytes, not characters, and is tested before the box is allocated. A text of
// exactly kMaxTextBytes is accepted.
ScriptValue ScriptValue::String(std::string v) {
  if (v.size() > kMaxTextBytes) [[unlikely]]
    TextTooLong(v.size());
  return ScriptValue(ValueKind::String, TypeTable::Core().String,
                     std::make_shared<std::string>(std::move(v)));
}
// [number] is not checked against the members of the enumeration; ToString prints a number without
// a name in digits.
ScriptValue ScriptValue::Enum(const HostType* type, int64_t number) {
  ScriptValue r(ValueKind::Enum, type);
  r.slot_.value.i64 = number;
  return r;
}
// A null box becomes the null value, so no Struct value is made without an object behind it. The
// other heap factories that take a pointer do the same.
ScriptValue ScriptValue::Struct(const HostType* type, std::shared_ptr<void> box) {
  if (!box) return ScriptValue();
  return ScriptValue(ValueKind::Struct, type, std::move(box));
}
// An object whose type is of String kind becomes a String value, so that AsString and the kind
// tests treat it as text. [object] must then point at a std::string, since AsString casts to that.
ScriptValue ScriptValue::Object(const HostType* type, std::shared_ptr<void> object) {
  if (!object) return ScriptValue();
  return ScriptValue(
      type && type->Kind() == ValueKind::String ? ValueKind::String : ValueKind::Object, type,
      std::move(object));
}
// Two types are involved: GetType() gives System.Type, while the payload carries the type being
// represented, which AsType returns.
ScriptValue ScriptValue::Type(const HostType* type) {
  if (!type) return ScriptValue();
  ScriptValue r(ValueKind::Type, TypeTable::Core().Type);
  r.slot_.value.type = type;
  return r;
}
ScriptValue ScriptValue::MethodGroup(std::shared_ptr<MethodDesc> group) {
  if (!group) return ScriptValue();
  return ScriptValue(ValueKind::MethodGroup, TypeTable::Core().MethodDesc, std::move(group));
}
namespace {
// What the reference of a bound method group points at. A value has room for one reference only,
// so the group, its receiver and the context number share one box, and copies of the value share
// that box.
struct BoundGroup {
  std::shared_ptr<MethodDesc> group;
  ScriptValue receiver;
  uint64_t scope;
};
}  // namespace

ScriptValue ScriptValue::BoundMethodGroup(std::shared_ptr<MethodDesc> group, ScriptValue receiver,
                                          uint64_t scope) {
  if (!group) return ScriptValue();
  // The final true marks the reference as a binding. Without it RawPointer and AsMethodGroup would
  // take the BoundGroup box for a MethodDesc.
  return ScriptValue(
      ValueKind::MethodGroup, TypeTable::Core().MethodDesc,
      std::make_shared<BoundGroup>(BoundGroup{std::move(group), std::move(receiver), scope}), true);
}

// Serves the inline RawPointer, which cannot see BoundGroup. A moved-from bound value is marked as
// a plain reference, so it never arrives here with a null pointer.
void* detail::BoundGroupOf(const void* binding) noexcept {
  return static_cast<const BoundGroup*>(binding)->group.get();
}

// Leaves [scope] untouched when there is no binding. The returned pointer leads into the shared
// box and is valid only while some value still holds that box.
const ScriptValue* ScriptValue::BoundReceiver(uint64_t& scope) const {
  if (holds_ != Holds::Binding) return nullptr;
  const auto* bound = static_cast<const BoundGroup*>(ref_.get());
  scope = bound->scope;
  return &bound->receiver;
}

ScriptValue ScriptValue::Function(std::shared_ptr<ICallable> function) {
  if (!function) return ScriptValue();
  // Read before the pointer is moved: inside the call below, the order of evaluating arguments is
  // unspecified and [function] might already be empty. Array does the same.
  const HostType* t = function->CallableType();
  return ScriptValue(ValueKind::Function, t, std::move(function));
}
ScriptValue ScriptValue::Array(std::shared_ptr<ScriptArray> array) {
  if (!array) return ScriptValue();
  const HostType* t = array->ArrayType();
  return ScriptValue(ValueKind::Array, t, std::move(array));
}

char16_t ScriptValue::AsChar() const {
  if (kind_ != ValueKind::Char) WrongKind(*this, "System.Char");
  return static_cast<char16_t>(slot_.value.u64);
}
// Returns the stored pattern without a range check, so an Int32 of -1 comes back as
// 18446744073709551615.
uint64_t ScriptValue::AsUInt64() const {
  if (!IsIntegral() && kind_ != ValueKind::Enum) WrongKind(*this, "System.UInt64");
  return slot_.value.u64;
}
// A Double is narrowed and may lose precision. Integers are refused, not converted.
float ScriptValue::AsSingle() const {
  if (kind_ == ValueKind::Single) return slot_.value.f;
  if (kind_ == ValueKind::Double) return static_cast<float>(slot_.value.d);
  WrongKind(*this, "System.Single");
}
Decimal ScriptValue::AsDecimal() const {
  if (kind_ != ValueKind::Decimal) WrongKind(*this, "System.Decimal");
  return *static_cast<const Decimal*>(ref_.get());
}
// The reference leads into the shared box, so it lasts only while some value holds that text. A
// moved-from String still passes the kind test but has no text behind it, so it must not be read
// this way.
const std::string& ScriptValue::AsString() const {
  if (kind_ != ValueKind::String) WrongKind(*this, "System.String");
  return *static_cast<const std::string*>(ref_.get());
}
const HostType* ScriptValue::AsType() const {
  if (kind_ != ValueKind::Type) WrongKind(*this, "System.Type");
  return slot_.value.type;
}
// Bound and unbound groups have the same kind, so holds_ decides how the reference is read. The
// result shares ownership of the group alone; the receiver must be fetched through BoundReceiver.
std::shared_ptr<MethodDesc> ScriptValue::AsMethodGroup() const {
  if (kind_ != ValueKind::MethodGroup) WrongKind(*this, "QobScript.MethodDesc");
  if (holds_ == Holds::Binding) return static_cast<const BoundGroup*>(ref_.get())->group;
  return std::static_pointer_cast<MethodDesc>(ref_);
}
// The cast back from void is correct because Function stored the address as an ICallable pointer.
// Storing a derived pointer directly could give a different address.
std::shared_ptr<ICallable> ScriptValue::AsFunction() const {
  if (kind_ != ValueKind::Function) WrongKind(*this, "QobScript.ICallable");
  return std::static_pointer_cast<ICallable>(ref_);
}
std::shared_ptr<ScriptArray> ScriptValue::AsArray() const {
  if (kind_ != ValueKind::Array) WrongKind(*this, "System.Array");
  return std::static_pointer_cast<ScriptArray>(ref_);
}

std::string ScriptValue::ToString() const {
  switch (kind_) {
    case ValueKind::Null:
      return {};
    case ValueKind::Boolean:
      return slot_.value.b ? "True" : "False";
    case ValueKind::Char:
      return Utf16ToUtf8(static_cast<char16_t>(slot_.value.u64));
    case ValueKind::SByte:
    case ValueKind::Int16:
    case ValueKind::Int32:
    case ValueKind::Int64:
      return std::to_string(slot_.value.i64);
    case ValueKind::Byte:
    case ValueKind::UInt16:
    case ValueKind::UInt32:
    case ValueKind::UInt64:
      return std::to_string(slot_.value.u64);
    case ValueKind::Single:
      return FormatGeneral(slot_.value.f, 7);
    case ValueKind::Double:
      return FormatGeneral(slot_.value.d, 15);
    case ValueKind::Decimal:
      return FormatDecimal(AsDecimal());
    case ValueKind::String:
      return AsString();
    case ValueKind::Enum: {
      // An empty name means that no member carries this number, so the number itself is printed.
      std::string_view name = type_->EnumName(slot_.value.i64);
      if (!name.empty()) return std::string(name);
      return std::to_string(slot_.value.i64);
    }
    case ValueKind::Type:
      return slot_.value.type->FullName();
    case ValueKind::MethodGroup:
      return AsMethodGroup()->ToString();
    case ValueKind::Function:
      return AsFunction()->ToString();
    case ValueKind::Struct:
    case ValueKind::Object:
    case ValueKind::Array:
      return type_->ToText(*this);
  }
  return {};
}

// Kind and type must match first, so Int32 5 and Int64 5 differ. Heap values compare by address:
// equal texts in separate boxes are not the same. For method groups RawPointer gives the group, so
// the receiver plays no part.
bool ScriptValue::SameReference(const ScriptValue& other) const {
  if (kind_ != other.kind_ || type_ != other.type_) return false;
  if (kind_ == ValueKind::Decimal) {
    // A decimal is a value: its box is storage, not identity.
    Decimal a = AsDecimal(), b = other.AsDecimal();
    // Compares representations, not numeric values: 1.0 and 1.00 are equal as numbers but have
    // different bits.
    return std::memcmp(&a, &b, sizeof(Decimal)) == 0;
  }
  // Both of one kind: both hold a reference, or both an inline payload.
  if (holds_ != Holds::Payload) return RawPointer() == other.RawPointer();
  // The two floating kinds use numeric comparison: 0.0 matches -0.0, and NaN does not match even
  // itself.
  if (kind_ == ValueKind::Single) return slot_.value.f == other.slot_.value.f;
  if (kind_ == ValueKind::Double) return slot_.value.d == other.slot_.value.d;
  if (kind_ == ValueKind::Boolean) return slot_.value.b == other.slot_.value.b;
  // Covers the remaining inline kinds. It relies on the canonical patterns made by Integer; two
  // nulls match because both payloads are zero.
  return slot_.value.u64 == other.slot_.value.u64;
}

// [other] may live inside the object this value holds, so its fields are read into locals before
// anything is released. [old] keeps that object alive until the function returns.
void ScriptValue::ReplaceReferenceByPayload(const ScriptValue& other) noexcept {
  const ValueKind kind = other.kind_;
  const HostType* type = other.type_;
  const uint64_t payload = other.slot_.value.u64;
  std::shared_ptr<void> old = std::move(ref_);
  // Ends the lifetime of the now empty shared_ptr, because its storage is about to hold the
  // payload. The destructor will not touch it again once holds_ is Payload.
  ref_.~shared_ptr();
  kind_ = kind;
  holds_ = Holds::Payload;
  type_ = type;
  slot_.value.u64 = payload;
  slot_.zero = 0;
}

void ScriptValue::AssignOverReference(const ScriptValue& other) noexcept {
  if (other.holds_ == Holds::Payload) return ReplaceReferenceByPayload(other);
  const ValueKind kind = other.kind_;
  const Holds holds = other.holds_;
  const HostType* type = other.type_;
  // Copied before this value's reference moves out: on a self-assignment they are one.
  std::shared_ptr<void> copy = other.ref_;
  // The new reference goes in while the previous one waits in [old], which is released on return,
  // after kind, holds and type have been updated.
  std::shared_ptr<void> old = std::exchange(ref_, std::move(copy));
  kind_ = kind;
  holds_ = holds;
  type_ = type;
}

void ScriptValue::MoveOverReference(ScriptValue& other) noexcept {
  if (other.holds_ == Holds::Payload) return ReplaceReferenceByPayload(other);
  const ValueKind kind = other.kind_;
  const Holds holds = other.holds_;
  const HostType* type = other.type_;
  // Taken out first: on a self-move this value is [other], and gets its reference back.
  std::shared_ptr<void> taken = std::move(other.ref_);
  // The emptied source can no longer count as a binding, or RawPointer would look for a group
  // behind a null pointer. On a self-move, the assignment of holds_ below restores the original
  // mark.
  other.holds_ = Holds::Reference;
  std::shared_ptr<void> old = std::exchange(ref_, std::move(taken));
  kind_ = kind;
  holds_ = holds;
  type_ = type;
}

// --- ScriptArray.

ScriptArray::ScriptArray(const HostType* arrayType, std::vector<int64_t> lengths)
    : arrayType_(arrayType), lengths_(std::move(lengths)) {
  // The product of the lengths, starting from 1. For lengths 3 and 4 it ends at 12; any zero
  // length makes the array empty.
  int64_t total = 1;
  for (int64_t n : lengths_) {
    // Tested before the division below, which handles only positive lengths.
    if (n < 0) throw ScriptError("Arithmetic operation resulted in an overflow.");
    // A script asking for an absurd array must fail, not exhaust memory.
    if (n > 0 && total > (int64_t{1} << 28) / n) {
      throw ScriptError("Array dimensions exceeded supported range.");
    }
    total *= n;
  }
  // A second, lower limit than the one in the loop. Lengths 2048 and 4096 pass the loop with
  // 8388608 elements but are refused here, before any element storage is reserved.
  if (static_cast<size_t>(total) > kMaxCollectionElements) CollectionTooLarge(total);
  ScriptValue def = ElementType()->DefaultValue();
  elements_.reserve(static_cast<size_t>(total));
  // IsStruct is also true for Decimal, so decimal elements are created one by one too. Other
  // element types start as copies of the one default value.
  const bool copyEach = def.IsStruct();
  for (int64_t i = 0; i < total; ++i) {
    // Each structure element owns its box.
    elements_.push_back(copyEach ? ElementType()->CreateDefault() : def);
  }
}

const HostType* ScriptArray::ElementType() const {
  return arrayType_->ElementType();
}

int64_t ScriptArray::GetLength(int dimension) const {
  if (dimension < 0 || dimension >= Rank()) {
    throw ScriptError("Index was outside the bounds of the array.");
  }
  return lengths_[static_cast<size_t>(dimension)];
}

// Folds one index per dimension into a row-major position. With lengths 3 and 4, indices 2 and 1
// give 0 * 3 + 2 = 2, then 2 * 4 + 1 = 9.
size_t ScriptArray::FlatIndex(std::span<const int64_t> indices) const {
  if (indices.size() != lengths_.size()) {
    throw ScriptError("Wrong number of indices inside []; expected " +
                      std::to_string(lengths_.size()));
  }
  size_t flat = 0;
  for (size_t d = 0; d < lengths_.size(); ++d) {
    // Each index is checked against its own dimension, since the final position alone would not
    // show the error: with lengths 3 and 4, indices 0 and 5 would land on position 5, which
    // belongs to row 1.
    if (indices[d] < 0 || indices[d] >= lengths_[d]) {
      throw ScriptError("Index was outside the bounds of the array.");
    }
    flat = flat * static_cast<size_t>(lengths_[d]) + static_cast<size_t>(indices[d]);
  }
  return flat;
}

// Returns the element itself, not a copy, so a later Set on the same indices changes what the
// caller sees.
const ScriptValue& ScriptArray::Get(std::span<const int64_t> indices) const {
  return elements_[FlatIndex(indices)];
}

void ScriptArray::Set(std::span<const int64_t> indices, ScriptValue value) {
  // Resolved first, so bad indices raise their error before a structure is copied.
  ScriptValue& element = elements_[FlatIndex(indices)];
  // An element owns its structure, as a variable does: storing one value into two elements
  // must not make them share it. Storing an element's own box back (a member write through
  // the array) needs no copy.
  if (value.Kind() == ValueKind::Struct && !value.SameReference(element)) {
    element = TypeConversions::ShallowCopyValues(value, ScriptValue());
    return;
  }
  // Decimals also take this path, since their box is never changed and can be shared. No
  // conversion to the element type happens here; the writer must have done it.
  element = std::move(value);
}

}  // namespace qob
