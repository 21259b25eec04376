#include "script/runtime/script_value.h"

#include "script/runtime/type_conversions.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "script/runtime/execution_context.h"
#include "script/runtime/host_type.h"
#include "script/runtime/method_desc.h"
#include "script/runtime/number_text.h"

namespace qob {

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

[[noreturn]] void WrongKind(const ScriptValue& v, const char* wanted) {
  std::string have = v.GetType() ? v.GetType()->FullName() : "null";
  throw ScriptError("Cannot convert " + have + " to " + wanted);
}

}  // namespace

namespace detail {
PrimitiveTypes CorePrimitives() {
  const CoreTypes& core = TypeTable::Core();
  PrimitiveTypes types{core.Boolean, core.Int32, core.Int64, core.Double};
  // Kept only once all four exist, so a value made during registration never caches a gap.
  if (types.boolean && types.int32 && types.int64 && types.dbl) g_primitiveTypes = types;
  return types;
}
}  // namespace detail

void ScriptValue::FailKind(const char* wanted) const {
  WrongKind(*this, wanted);
}

ScriptValue ScriptValue::Char(char16_t v) {
  ScriptValue r(ValueKind::Char, TypeTable::Core().Char);
  r.payload_.u64 = v;
  return r;
}
ScriptValue ScriptValue::Integer(ValueKind kind, int64_t bits) {
  ScriptValue r(kind, TypeTable::Core().ForKind(kind));
  // Keep the pattern canonical for the kind, so payload comparisons are exact.
  switch (kind) {
    case ValueKind::Char:
      r.payload_.u64 = static_cast<uint16_t>(bits);
      break;
    case ValueKind::SByte:
      r.payload_.i64 = static_cast<int8_t>(bits);
      break;
    case ValueKind::Byte:
      r.payload_.u64 = static_cast<uint8_t>(bits);
      break;
    case ValueKind::Int16:
      r.payload_.i64 = static_cast<int16_t>(bits);
      break;
    case ValueKind::UInt16:
      r.payload_.u64 = static_cast<uint16_t>(bits);
      break;
    case ValueKind::Int32:
      r.payload_.i64 = static_cast<int32_t>(bits);
      break;
    case ValueKind::UInt32:
      r.payload_.u64 = static_cast<uint32_t>(bits);
      break;
    case ValueKind::Int64:
    case ValueKind::UInt64:
      r.payload_.i64 = bits;
      break;
    default:
      throw std::logic_error("ScriptValue::Integer needs an integral kind");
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
  r.payload_.u64 = v;
  return r;
}
ScriptValue ScriptValue::Single(float v) {
  ScriptValue r(ValueKind::Single, TypeTable::Core().Single);
  // The whole word is written, as for Boolean.
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  r.payload_.u64 = bits;
  return r;
}
ScriptValue ScriptValue::FromDecimal(Decimal v) {
  // Decimals are rare and immutable: a shared box keeps the inline payload at 8 bytes for
  // the numbers every script uses.
  ScriptValue r(ValueKind::Decimal, TypeTable::Core().Decimal);
  r.ref_ = std::make_shared<Decimal>(v);
  return r;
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

ScriptValue ScriptValue::String(std::string v) {
  if (v.size() > kMaxTextBytes) [[unlikely]]
    TextTooLong(v.size());
  ScriptValue r(ValueKind::String, TypeTable::Core().String);
  r.ref_ = std::make_shared<std::string>(std::move(v));
  return r;
}
ScriptValue ScriptValue::Enum(const HostType* type, int64_t number) {
  ScriptValue r(ValueKind::Enum, type);
  r.payload_.i64 = number;
  return r;
}
ScriptValue ScriptValue::Struct(const HostType* type, std::shared_ptr<void> box) {
  if (!box) return ScriptValue();
  ScriptValue r(ValueKind::Struct, type);
  r.ref_ = std::move(box);
  return r;
}
ScriptValue ScriptValue::Object(const HostType* type, std::shared_ptr<void> object) {
  if (!object) return ScriptValue();
  ScriptValue r(type && type->Kind() == ValueKind::String ? ValueKind::String : ValueKind::Object,
                type);
  r.ref_ = std::move(object);
  return r;
}
ScriptValue ScriptValue::Type(const HostType* type) {
  if (!type) return ScriptValue();
  ScriptValue r(ValueKind::Type, TypeTable::Core().Type);
  r.payload_.type = type;
  return r;
}
ScriptValue ScriptValue::MethodGroup(std::shared_ptr<MethodDesc> group) {
  if (!group) return ScriptValue();
  ScriptValue r(ValueKind::MethodGroup, TypeTable::Core().MethodDesc);
  r.ref_ = std::move(group);
  return r;
}
namespace {
struct BoundGroup {
  std::shared_ptr<MethodDesc> group;
  ScriptValue receiver;
  uint64_t scope;
};
}  // namespace

ScriptValue ScriptValue::BoundMethodGroup(std::shared_ptr<MethodDesc> group, ScriptValue receiver,
                                          uint64_t scope) {
  if (!group) return ScriptValue();
  ScriptValue r(ValueKind::MethodGroup, TypeTable::Core().MethodDesc);
  MethodDesc* raw = group.get();
  auto bound =
      std::make_shared<BoundGroup>(BoundGroup{std::move(group), std::move(receiver), scope});
  r.payload_.u64 = reinterpret_cast<uintptr_t>(bound.get());
  // The reference points at the group (RawPointer, AsMethodGroup) and owns the binding.
  r.ref_ = std::shared_ptr<void>(bound, raw);
  return r;
}

const ScriptValue* ScriptValue::BoundReceiver(uint64_t& scope) const {
  if (kind_ != ValueKind::MethodGroup || payload_.u64 == 0) return nullptr;
  const auto* bound = reinterpret_cast<const BoundGroup*>(payload_.u64);
  scope = bound->scope;
  return &bound->receiver;
}

ScriptValue ScriptValue::Function(std::shared_ptr<ICallable> function) {
  if (!function) return ScriptValue();
  const HostType* t = function->CallableType();
  ScriptValue r(ValueKind::Function, t);
  r.ref_ = std::move(function);
  return r;
}
ScriptValue ScriptValue::Array(std::shared_ptr<ScriptArray> array) {
  if (!array) return ScriptValue();
  ScriptValue r(ValueKind::Array, array->ArrayType());
  r.ref_ = std::move(array);
  return r;
}

char16_t ScriptValue::AsChar() const {
  if (kind_ != ValueKind::Char) WrongKind(*this, "System.Char");
  return static_cast<char16_t>(payload_.u64);
}
uint64_t ScriptValue::AsUInt64() const {
  if (!IsIntegral() && kind_ != ValueKind::Enum) WrongKind(*this, "System.UInt64");
  return payload_.u64;
}
float ScriptValue::AsSingle() const {
  if (kind_ == ValueKind::Single) return payload_.f;
  if (kind_ == ValueKind::Double) return static_cast<float>(payload_.d);
  WrongKind(*this, "System.Single");
}
Decimal ScriptValue::AsDecimal() const {
  if (kind_ != ValueKind::Decimal) WrongKind(*this, "System.Decimal");
  return *static_cast<const Decimal*>(ref_.get());
}
const std::string& ScriptValue::AsString() const {
  if (kind_ != ValueKind::String) WrongKind(*this, "System.String");
  return *static_cast<const std::string*>(ref_.get());
}
const HostType* ScriptValue::AsType() const {
  if (kind_ != ValueKind::Type) WrongKind(*this, "System.Type");
  return payload_.type;
}
std::shared_ptr<MethodDesc> ScriptValue::AsMethodGroup() const {
  if (kind_ != ValueKind::MethodGroup) WrongKind(*this, "QobScript.MethodDesc");
  return std::static_pointer_cast<MethodDesc>(ref_);
}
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
      return payload_.b ? "True" : "False";
    case ValueKind::Char:
      return Utf16ToUtf8(static_cast<char16_t>(payload_.u64));
    case ValueKind::SByte:
    case ValueKind::Int16:
    case ValueKind::Int32:
    case ValueKind::Int64:
      return std::to_string(payload_.i64);
    case ValueKind::Byte:
    case ValueKind::UInt16:
    case ValueKind::UInt32:
    case ValueKind::UInt64:
      return std::to_string(payload_.u64);
    case ValueKind::Single:
      return FormatGeneral(payload_.f, 7);
    case ValueKind::Double:
      return FormatGeneral(payload_.d, 15);
    case ValueKind::Decimal:
      return FormatDecimal(AsDecimal());
    case ValueKind::String:
      return AsString();
    case ValueKind::Enum: {
      std::string_view name = type_->EnumName(payload_.i64);
      if (!name.empty()) return std::string(name);
      return std::to_string(payload_.i64);
    }
    case ValueKind::Type:
      return payload_.type->FullName();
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

bool ScriptValue::SameReference(const ScriptValue& other) const {
  if (kind_ != other.kind_ || type_ != other.type_) return false;
  if (kind_ == ValueKind::Decimal) {
    // A decimal is a value: its box is storage, not identity.
    Decimal a = AsDecimal(), b = other.AsDecimal();
    return std::memcmp(&a, &b, sizeof(Decimal)) == 0;
  }
  if (ref_ || other.ref_) return ref_.get() == other.ref_.get();
  if (kind_ == ValueKind::Single) return payload_.f == other.payload_.f;
  if (kind_ == ValueKind::Double) return payload_.d == other.payload_.d;
  if (kind_ == ValueKind::Boolean) return payload_.b == other.payload_.b;
  return payload_.u64 == other.payload_.u64;
}

// --- ScriptArray.

ScriptArray::ScriptArray(const HostType* arrayType, std::vector<int64_t> lengths)
    : arrayType_(arrayType), lengths_(std::move(lengths)) {
  int64_t total = 1;
  for (int64_t n : lengths_) {
    if (n < 0) throw ScriptError("Arithmetic operation resulted in an overflow.");
    // A script asking for an absurd array must fail, not exhaust memory.
    if (n > 0 && total > (int64_t{1} << 28) / n) {
      throw ScriptError("Array dimensions exceeded supported range.");
    }
    total *= n;
  }
  if (static_cast<size_t>(total) > kMaxCollectionElements) CollectionTooLarge(total);
  ScriptValue def = ElementType()->DefaultValue();
  elements_.reserve(static_cast<size_t>(total));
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

size_t ScriptArray::FlatIndex(std::span<const int64_t> indices) const {
  if (indices.size() != lengths_.size()) {
    throw ScriptError("Wrong number of indices inside []; expected " +
                      std::to_string(lengths_.size()));
  }
  size_t flat = 0;
  for (size_t d = 0; d < lengths_.size(); ++d) {
    if (indices[d] < 0 || indices[d] >= lengths_[d]) {
      throw ScriptError("Index was outside the bounds of the array.");
    }
    flat = flat * static_cast<size_t>(lengths_[d]) + static_cast<size_t>(indices[d]);
  }
  return flat;
}

const ScriptValue& ScriptArray::Get(std::span<const int64_t> indices) const {
  return elements_[FlatIndex(indices)];
}

void ScriptArray::Set(std::span<const int64_t> indices, ScriptValue value) {
  ScriptValue& element = elements_[FlatIndex(indices)];
  // An element owns its structure, as a variable does: storing one value into two elements
  // must not make them share it. Storing an element's own box back (a member write through
  // the array) needs no copy.
  if (value.Kind() == ValueKind::Struct && !value.SameReference(element)) {
    element = TypeConversions::ShallowCopyValues(value, ScriptValue());
    return;
  }
  element = std::move(value);
}

}  // namespace qob
