/*
 * Describes the types scripts can see and owns them in one program-wide table. Registration opens
 * a type by name and adds members to it; member lookups then walk the base chain through tables
 * each type builds on first use, and the members found run host callbacks whose C++ exceptions
 * reach the script as ScriptError. Array types and closed generic types are made on request,
 * entered in the same table and remembered by the type they came from, so types are compared by
 * pointer. Lookups in the table start the core registration themselves, and the state of that
 * registration is shared by the functions near the end.
 */
#include "script/runtime/host_type.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "script/runtime/bind.h"
#include "script/runtime/method_desc.h"
#include "script/runtime/number_text.h"
#include "script/runtime/type_conversions.h"

namespace qob {

namespace {

[[noreturn]] void NullInstance() {
  throw ScriptError("Object reference not set to an instance of an object.");
}

// Names own the types and the C++ index only borrows them. Since each type sits behind its own
// unique_ptr, pointers handed out stay valid when either map rehashes.
struct Table {
  std::unordered_map<std::string, std::unique_ptr<HostType>> byName;
  std::unordered_map<std::type_index, HostType*> byCpp;
};

// Built on first use, so a type can be registered from another static initializer whatever order
// those run in.
Table& TheTable() {
  static Table t;
  return t;
}

// The storage can be filled while g_core is still null; PublishCore makes it visible through
// TypeTable::Core. g_coreStarted is a separate flag because lookups by name must work during
// registration without starting it again.
CoreTypes g_coreStorage{};
uint64_t g_bindingGeneration = 0;
const CoreTypes* g_core = nullptr;
bool g_coreStarted = false;

// Host code reports with C++ exceptions of its own; scripts see every failure as a ScriptError
// carrying the same message, with the original attached.
template <class F>
auto Guarded(F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const ScriptError&) {
    // Passed on as it is, so an error that crosses several guarded calls, such as a host method
    // that runs another member, is not wrapped a second time.
    throw;
  } catch (const std::exception& e) {
    throw ScriptError(e.what(), std::current_exception());
  }
}

}  // namespace

// --- Members.

ScriptValue HostField::GetValue(const ScriptValue& instance) const {
  // A static member ignores the instance, so null is an error only for instance members.
  if (!isStatic && instance.IsNull()) NullInstance();
  return Guarded([&] { return getter(instance); });
}

void HostField::SetValue(const ScriptValue& instance, const ScriptValue& value) const {
  // A field without a setter is read-only. This is tested before the instance, so writing such a
  // field through null reports the missing setter and not the null reference.
  if (!setter) throw ScriptError("Cannot set member " + name + " of " + declaringType->FullName());
  if (!isStatic && instance.IsNull()) NullInstance();
  Guarded([&] {
    setter(instance, value);
    return 0;
  });
}

ScriptValue HostProperty::GetValue(const ScriptValue& instance,
                                   std::span<const ScriptValue> index) const {
  if (!getter) throw ScriptError("Property get method not found.");
  if (!isStatic && instance.IsNull()) NullInstance();
  // A plain property has no index parameters, so giving it an index fails here just as a wrong
  // number of indexes does for an indexer.
  if (index.size() != indexParameters.size()) throw ScriptError("Parameter count mismatch.");
  return Guarded([&] { return getter(instance, index); });
}

void HostProperty::SetValue(const ScriptValue& instance, const ScriptValue& value,
                            std::span<const ScriptValue> index) const {
  if (!setter) throw ScriptError("Property set method not found.");
  if (!isStatic && instance.IsNull()) NullInstance();
  if (index.size() != indexParameters.size()) throw ScriptError("Parameter count mismatch.");
  Guarded([&] {
    setter(instance, index, value);
    return 0;
  });
}

// Closes a generic method over the given types. The made method is kept and owned by this
// definition, so the same arguments in the same order return the same pointer for as long as the
// definition lives.
const HostMethod* HostMethod::MakeGenericMethod(
    std::span<const HostType* const> typeArguments) const {
  if (!IsGenericMethodDefinition() || static_cast<int>(typeArguments.size()) != genericArity) {
    throw ScriptError(
        "The number of generic arguments provided doesn't equal the arity of the "
        "generic type definition.");
  }
  for (auto& [args, made] : genericInstances) {
    if (std::equal(args.begin(), args.end(), typeArguments.begin(), typeArguments.end())) {
      return made.get();
    }
  }
  std::unique_ptr<HostMethod> made = genericMaker(typeArguments);
  // The maker may leave the name and declaring type empty and they are filled in from the
  // definition; isStatic is taken from the definition in every case.
  if (made->name.empty()) made->name = name;
  if (!made->declaringType) made->declaringType = declaringType;
  made->isStatic = isStatic;
  // The pointer is taken before the move below empties the unique_ptr; the object itself does not
  // move.
  const HostMethod* result = made.get();
  genericInstances.emplace_back(
      std::vector<const HostType*>(typeArguments.begin(), typeArguments.end()), std::move(made));
  return result;
}

ScriptValue HostMethod::Invoke(const ScriptValue& instance,
                               std::span<const ScriptValue> args) const {
  // Only a method returned by MakeGenericMethod can run, because the definition has no concrete
  // types for its parameters.
  if (IsGenericMethodDefinition()) {
    throw ScriptError(
        "Late bound operations cannot be performed on types or methods for which "
        "ContainsGenericParameters is true.");
  }
  // The count must match exactly: nothing is filled in here for omitted arguments, so the caller
  // has to supply a value for each parameter.
  if (args.size() != parameters.size()) throw ScriptError("Parameter count mismatch.");
  if (!isStatic && instance.IsNull()) NullInstance();
  return Guarded([&] { return invoker(instance, args); });
}

ScriptValue HostConstructor::Invoke(std::span<const ScriptValue> args) const {
  if (args.size() != parameters.size()) throw ScriptError("Parameter count mismatch.");
  return Guarded([&] { return factory(args); });
}

// --- HostType.

HostType::HostType(std::string fullName, TypeFlags flags)
    : fullName_(std::move(fullName)), flags_(flags) {
  // The kind follows from the flags where they settle it. Primitives and classes keep the initial
  // kind until SetKind is called, and a later SetKind overrides what is chosen here.
  if (IsValueType() && !IsPrimitive() && !IsEnum()) kind_ = ValueKind::Struct;
  if (IsEnum()) kind_ = ValueKind::Enum;
  if (IsArray()) kind_ = ValueKind::Array;
}

// For "A.B[C.D]" the search is limited to "A.B", the dot is at 1, and the result is "B[C.D]" with
// its arguments kept. Without a "[", end is npos and the whole name is searched. The view points
// into the type's own name.
std::string_view HostType::Name() const {
  std::string_view n = fullName_;
  // A generic instance's arguments may contain dots: look only before the "[".
  size_t end = n.find('[');
  size_t dot = n.substr(0, end).rfind('.');
  return dot == std::string_view::npos ? n : n.substr(dot + 1);
}

// For "A.B[C.D]" this gives "A"; a name with no dot before the bracket gives an empty view.
std::string_view HostType::Namespace() const {
  std::string_view n = fullName_;
  size_t end = n.find('[');
  size_t dot = n.substr(0, end).rfind('.');
  return dot == std::string_view::npos ? std::string_view() : n.substr(0, dot);
}

// Strict: the walk starts at the base, so a type is not a subclass of itself. Interfaces are not
// considered here.
bool HostType::IsSubclassOf(const HostType* base) const {
  for (const HostType* t = baseType_; t; t = t->baseType_) {
    if (t == base) return true;
  }
  return false;
}

// Identity and Object are settled first, so an interface, which bind::Interface creates without a
// base, is still assignable to Object. A null type is assignable to nothing.
bool HostType::IsAssignableFrom(const HostType* other) const {
  if (!other) return false;
  if (other == this) return true;
  if (this == TypeTable::Core().Object) return true;
  if (IsInterface()) {
    // A type lists the interfaces added to it and not those of its base, so each level of the
    // chain has to be searched. The recursion below ends only if interfaces do not implement each
    // other in a cycle.
    for (const HostType* t = other; t; t = t->baseType_) {
      for (const HostType* i : t->interfaces_) {
        if (i == this) return true;
        // Interfaces implemented by an implemented interface count too.
        if (i->IsInterface() && i != this && IsAssignableFrom(i)) return true;
      }
    }
    return false;
  }
  return other->IsSubclassOf(this);
}

// Returns the one array type of this element and rank, making it on the first request. Rank 1 is
// named with "[]" and rank 3 with "[,,]", as the name holds rank - 1 commas.
const HostType* HostType::MakeArrayType(int rank) const {
  if (rank < 1 || rank > 32) throw ScriptError("Array rank must be between 1 and 32.");
  if (static_cast<int>(arrayTypes_.size()) < rank) arrayTypes_.resize(rank, nullptr);
  if (const HostType* cached = arrayTypes_[rank - 1]) return cached;
  std::string name = fullName_ + "[" + std::string(rank - 1, ',') + "]";
  auto t = std::make_unique<HostType>(name, TypeFlags::Class | TypeFlags::Array);
  t->SetKind(ValueKind::Array);
  t->SetArrayInfo(this, rank);
  t->SetBaseType(TypeTable::Core().Array, nullptr);
  t->AddInterface(TypeTable::Core().IEnumerable);
  HostType* made = TypeTable::Add(std::move(t));
  // Remembered before the members are bound, so a request for the same array type during binding
  // finds it instead of adding its name to the table twice.
  arrayTypes_[rank - 1] = made;
  bind::Class<ScriptArray> b(made);
  b.Property("Length", [](const ScriptArray& a) { return static_cast<int32_t>(a.Length()); })
      .Property("LongLength", [](const ScriptArray& a) { return a.Length(); })
      .Property("Rank", [](const ScriptArray& a) { return a.Rank(); })
      .Method("GetLength",
              [](const ScriptArray& a, int32_t d) { return static_cast<int32_t>(a.GetLength(d)); });
  return made;
}

// Returns the one instance for these arguments, compared by pointer and order. A definition "N"
// closed over "A.X" and "A.Y" is named "N[A.X,A.Y]".
const HostType* HostType::MakeGenericType(std::span<const HostType* const> typeArguments) const {
  if (!IsGenericTypeDefinition()) {
    throw ScriptError(fullName_ + " is not a GenericTypeDefinition.");
  }
  if (static_cast<int>(typeArguments.size()) != genericArity_) {
    throw ScriptError(
        "The number of generic arguments provided doesn't equal the arity of the "
        "generic type definition.");
  }
  // Checked before the name is put together, since that reads each argument's full name.
  for (const HostType* arg : typeArguments) {
    if (!arg) throw ScriptError("Value cannot be null. (Parameter 'typeArguments')");
  }
  for (const HostType* inst : genericInstances_) {
    const auto& a = inst->genericArguments_;
    if (std::equal(a.begin(), a.end(), typeArguments.begin(), typeArguments.end())) return inst;
  }
  std::string name = fullName_ + "[";
  for (size_t i = 0; i < typeArguments.size(); ++i) {
    if (i) name += ",";
    name += typeArguments[i]->FullName();
  }
  name += "]";
  // The instance keeps the definition's other flags but must lose this one, or it would count as
  // open and CreateDefault would refuse to construct it.
  uint32_t flags =
      static_cast<uint32_t>(flags_) & ~static_cast<uint32_t>(TypeFlags::GenericTypeDefinition);
  auto t = std::make_unique<HostType>(name, static_cast<TypeFlags>(flags) | TypeFlags::GenericType);
  t->SetKind(kind_);
  // The base and interfaces are copied as they stand now; those given to the definition later do
  // not reach instances already made.
  t->SetBaseType(baseType_, nullptr);
  for (const HostType* i : interfaces_) t->AddInterface(i);
  t->SetGenericInstanceInfo(
      this, std::vector<const HostType*>(typeArguments.begin(), typeArguments.end()));
  HostType* made = TypeTable::Add(std::move(t));
  // Listed before the filler runs, so a member whose signature mentions this same instance gets it
  // back instead of starting another one.
  genericInstances_.push_back(made);
  if (genericFiller_) genericFiller_(*made);
  return made;
}

// An exact match wins, and among names with the same number the one added first. An empty view
// means the number has no name.
std::string_view HostType::EnumName(int64_t number) const {
  for (const auto& [name, value] : enumMembers_) {
    if (value == number) return name;
  }
  if (HasFlag(flags_, TypeFlags::FlagsEnum) && number != 0) {
    // Several flags read as their names joined, the way a flags enumeration prints.
    thread_local std::string joined;
    // The returned view points into this buffer, which the next combined name on the same thread
    // overwrites, so a caller that keeps the text must copy it.
    joined.clear();
    // Bits are taken off as names claim them, so order matters. With A=1, B=2, AB=3, C=4 the
    // number 7 gives "A, B, C", because AB no longer matches once A and B are gone; with AB added
    // first it gives "AB, C".
    int64_t rest = number;
    for (const auto& [name, value] : enumMembers_) {
      if (value != 0 && (rest & value) == value) {
        if (!joined.empty()) joined += ", ";
        joined += name;
        rest &= ~value;
      }
    }
    // A bit left over means the names do not describe the number fully, so no partial text is
    // returned.
    if (rest == 0 && !joined.empty()) return joined;
  }
  return {};
}

// Covers this type's own members only; GetField and GetProperty walk the bases. Fields that are
// not public are left out, though InstanceFields still lists them, and indexers are reached
// through Indexers. For a repeated name the first one added is kept.
void HostType::BuildIndexes() const {
  if (indexesBuilt_) return;
  for (const auto& f : fields_) {
    if (f->isPublic) fieldIndex_.emplace(f->name, f.get());
  }
  for (const auto& p : properties_) {
    if (!p->IsIndexer()) propertyIndex_.emplace(p->name, p.get());
  }
  indexesBuilt_ = true;
}

// The nearest type in the chain wins, so a field hides one of the same name in a base. Static
// fields of bases are found too, unlike static methods in GetMethods.
const HostField* HostType::GetField(std::string_view name) const {
  for (const HostType* t = this; t; t = t->baseType_) {
    t->BuildIndexes();
    auto it = t->fieldIndex_.find(name);
    if (it != t->fieldIndex_.end()) return static_cast<const HostField*>(it->second);
  }
  return nullptr;
}

const HostProperty* HostType::GetProperty(std::string_view name) const {
  for (const HostType* t = this; t; t = t->baseType_) {
    t->BuildIndexes();
    auto it = t->propertyIndex_.find(name);
    if (it != t->propertyIndex_.end()) return static_cast<const HostProperty*>(it->second);
  }
  return nullptr;
}

// Own overloads come first, static ones included, then the instance methods of each base, nearest
// first. Nothing is removed as a duplicate, so a method redefined in a derived type appears ahead
// of the base's version and the caller has to choose.
std::vector<const HostMethod*> HostType::GetMethods(std::string_view name) const {
  std::vector<const HostMethod*> out;
  for (const auto& m : methods_) {
    if (m->name == name) out.push_back(m.get());
  }
  for (const HostType* t = baseType_; t; t = t->baseType_) {
    for (const auto& m : t->methods_) {
      if (!m->isStatic && m->name == name) out.push_back(m.get());
    }
  }
  return out;
}

// Gathered once over the whole chain, most derived type first.
const std::vector<const HostProperty*>& HostType::Indexers() const {
  if (!indexersBuilt_) {
    for (const HostType* t = this; t; t = t->baseType_) {
      for (const auto& p : t->properties_) {
        if (p->IsIndexer()) indexers_.push_back(p.get());
      }
    }
    indexersBuilt_ = true;
  }
  return indexers_;
}

// Looks at this type's own methods only, not its bases. One pass fills both lists, so either
// request serves the other as well.
const std::vector<const HostMethod*>& HostType::ConversionOperators(bool explicitOnes) const {
  if (!opsBuilt_) {
    for (const auto& m : methods_) {
      if (!m->isStatic || m->parameters.size() != 1) continue;
      if (m->name == "op_Implicit") implicitOps_.push_back(m.get());
      if (m->name == "op_Explicit") explicitOps_.push_back(m.get());
    }
    opsBuilt_ = true;
  }
  return explicitOnes ? explicitOps_ : implicitOps_;
}

// Own fields come first, then the base's list, which is built by the same call one level up.
// Fields that are not public are included.
const std::vector<const HostField*>& HostType::InstanceFields() const {
  if (!instanceFieldsBuilt_) {
    for (const auto& f : fields_) {
      if (!f->isStatic) instanceFields_.push_back(f.get());
    }
    if (baseType_) {
      for (const HostField* f : baseType_->InstanceFields()) instanceFields_.push_back(f);
    }
    instanceFieldsBuilt_ = true;
  }
  return instanceFields_;
}

// Tries a registered factory first, then the zero of the kind, then a public-facing parameterless
// constructor, and throws if none applies.
ScriptValue HostType::CreateDefault() const {
  if (defaultFactory_) return defaultFactory_();
  switch (kind_) {
    case ValueKind::Boolean:
      return ScriptValue::Boolean(false);
    case ValueKind::Char:
    case ValueKind::SByte:
    case ValueKind::Byte:
    case ValueKind::Int16:
    case ValueKind::UInt16:
    case ValueKind::Int32:
    case ValueKind::UInt32:
    case ValueKind::Int64:
    case ValueKind::UInt64:
      return ScriptValue::Integer(kind_, 0);
    case ValueKind::Single:
      return ScriptValue::Single(0.0f);
    case ValueKind::Double:
      return ScriptValue::Double(0.0);
    case ValueKind::Decimal:
      return ScriptValue::FromDecimal(DecimalFromInt64(0));
    case ValueKind::Enum:
      return ScriptValue::Enum(this, 0);
    case ValueKind::Struct:
      // A struct without a default maker is not an error yet: it goes on to the constructors
      // below.
      if (structDefault_) return ScriptValue::Struct(this, structDefault_());
      break;
    case ValueKind::Array:
      // An array default is an empty array and not null: rank 2 gives lengths 0 and 0.
      return ScriptValue::Array(
          std::make_shared<ScriptArray>(this, std::vector<int64_t>(arrayRank_, 0)));
    default:
      break;
  }
  if (!IsInterface() && !HasFlag(flags_, TypeFlags::Static) && !IsGenericTypeDefinition()) {
    for (const auto& c : ctors_) {
      if (c->parameters.empty()) return c->Invoke({});
    }
  }
  throw ScriptError("No parameterless constructor defined for type '" + fullName_ + "'.");
}

// Reference types give null without running a constructor, so only value types can fail here.
ScriptValue HostType::DefaultValue() const {
  return IsValueType() ? CreateDefault() : ScriptValue();
}

void HostType::CopyStruct(void* dest, const void* src) const {
  if (!structCopy_) throw ScriptError("Cannot copy a value of " + fullName_);
  structCopy_(dest, src);
}

// Needs both struct operations: a fresh default is made as the destination and then overwritten
// from src.
std::shared_ptr<void> HostType::CloneStruct(const void* src) const {
  if (!structDefault_ || !structCopy_) throw ScriptError("Cannot copy a value of " + fullName_);
  std::shared_ptr<void> box = structDefault_();
  structCopy_(box.get(), src);
  return box;
}

// Follows the base chain and adjusts the pointer at each step that has an upcast; a step without
// one leaves the address as it is. The target is compared before the step, so casting to the type
// itself returns the object unchanged. Null means the target is not a base.
void* HostType::UpcastTo(void* object, const HostType* target) const {
  if (!object || !target) return nullptr;
  void* p = object;
  for (const HostType* t = this; t; t = t->baseType_) {
    if (t == target) return p;
    if (t->upcastToBase_) p = t->upcastToBase_(p);
  }
  // Interfaces and System.Object carry no layout of their own: the object itself stands in.
  if (target->IsInterface() || target == TypeTable::Core().Object) {
    return target->IsAssignableFrom(this) ? object : nullptr;
  }
  return nullptr;
}

std::string HostType::ToText(const ScriptValue& value) const {
  if (toText_) return toText_(value);
  return fullName_;
}

// Accepts the same three sources Enumerate can walk: arrays, strings and types with a registered
// enumerator.
bool HostType::IsEnumerable() const {
  return IsArray() || kind_ == ValueKind::String || static_cast<bool>(enumerator_);
}

// The visitor returns false to stop early. Arrays and strings are recognized from the value
// itself; other values need this type's enumerator.
void HostType::Enumerate(const ScriptValue& sequence,
                         const std::function<bool(const ScriptValue&)>& visit) const {
  if (sequence.IsNull()) NullInstance();
  if (sequence.IsArray()) {
    // A snapshot: writes to the array during the loop do not disturb the walk.
    std::vector<ScriptValue> items = sequence.AsArray()->Elements();
    for (const ScriptValue& v : items) {
      if (!visit(v)) return;
    }
    return;
  }
  if (sequence.IsString()) {
    const std::string& s = sequence.AsString();
    for (size_t i = 0; i < s.size();) {
      unsigned char c = static_cast<unsigned char>(s[i]);
      // The lead byte gives the length of the UTF-8 sequence: 0xC3 >> 5 is 6, so two bytes; 0xE2
      // >> 4 is 14, so three; 0xF0 >> 3 is 30, so four. A stray continuation byte counts as one,
      // which keeps the walk moving.
      size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
      // A sequence cut off at the end of the text is shortened to what remains, so i never passes
      // the size.
      len = std::min(len, s.size() - i);
      auto unit = SingleCodeUnit(std::string_view(s).substr(i, len));
      // A sequence that yields no single code unit is visited once as the replacement character
      // instead of ending the loop with an error.
      if (!visit(ScriptValue::Char(unit.value_or(u'\uFFFD')))) return;
      i += len;
    }
    return;
  }
  if (!enumerator_) {
    throw ScriptError("Cannot enumerate a value of " + fullName_);
  }
  enumerator_(sequence, visit);
}

void HostType::AddToCollection(const ScriptValue& collection, const ScriptValue& element) const {
  if (!adder_) throw ScriptError(fullName_ + " is not a collection");
  if (collection.IsNull()) NullInstance();
  adder_(collection, element);
}

// Null when the name has no cached group. The pointer leads into the map, which AddMethod clears,
// so copy the shared_ptr to keep the group longer.
const std::shared_ptr<MethodDesc>* HostType::FindCachedMethodGroup(std::string_view name) const {
  auto it = methodGroups_.find(name);
  return it == methodGroups_.end() ? nullptr : &it->second;
}

// If the name already has a group, that one stays and the new one is dropped, so use the returned
// reference and not the argument.
const std::shared_ptr<MethodDesc>& HostType::CacheMethodGroup(
    std::string_view name, std::shared_ptr<MethodDesc> group) const {
  return methodGroups_.emplace(std::string(name), std::move(group)).first->second;
}

// A null upcast means that a pointer to this type also serves as a pointer to the base. The caches
// are dropped because the indexer and instance field lists include the base's members.
void HostType::SetBaseType(const HostType* base, Upcast upcast) {
  baseType_ = base;
  upcastToBase_ = upcast;
  InvalidateDerivedCaches();
}

void HostType::AddInterface(const HostType* iface) {
  if (std::find(interfaces_.begin(), interfaces_.end(), iface) == interfaces_.end()) {
    interfaces_.push_back(iface);
  }
}

HostField& HostType::AddField(std::unique_ptr<HostField> field) {
  // A declaring type that is already set is kept.
  if (!field->declaringType) field->declaringType = this;
  fields_.push_back(std::move(field));
  InvalidateDerivedCaches();
  return *fields_.back();
}

HostProperty& HostType::AddProperty(std::unique_ptr<HostProperty> property) {
  if (!property->declaringType) property->declaringType = this;
  properties_.push_back(std::move(property));
  InvalidateDerivedCaches();
  return *properties_.back();
}

// Rises with each method added to any type, and with nothing else, so code that remembers a method
// lookup can compare the number to learn whether the lookup may be stale.
uint64_t HostType::BindingGeneration() {
  return g_bindingGeneration;
}

HostMethod& HostType::AddMethod(std::unique_ptr<HostMethod> method) {
  if (!method->declaringType) method->declaringType = this;
  ++g_bindingGeneration;
  // Groups handed out before stay valid objects; later lookups see the new overload.
  methodGroups_.clear();
  methods_.push_back(std::move(method));
  InvalidateDerivedCaches();
  return *methods_.back();
}

// No cache holds constructors, so none has to be dropped.
HostConstructor& HostType::AddConstructor(std::unique_ptr<HostConstructor> ctor) {
  if (!ctor->declaringType) ctor->declaringType = this;
  ctors_.push_back(std::move(ctor));
  return *ctors_.back();
}

// The order of the calls matters to EnumName, both for names that share a number and for combined
// flags.
void HostType::AddEnumMember(std::string name, int64_t number) {
  enumMembers_.emplace_back(std::move(name), number);
}

void HostType::SetGenericDefinition(int arity, GenericFiller filler) {
  genericArity_ = arity;
  genericFiller_ = std::move(filler);
}

void HostType::SetStructOps(std::function<std::shared_ptr<void>()> makeDefault,
                            std::function<void(void*, const void*)> copy) {
  structDefault_ = std::move(makeDefault);
  structCopy_ = std::move(copy);
}

void HostType::SetArrayInfo(const HostType* element, int rank) {
  elementType_ = element;
  arrayRank_ = rank;
}

void HostType::SetGenericInstanceInfo(const HostType* definition,
                                      std::vector<const HostType*> args) {
  genericDefinition_ = definition;
  // Read before the move below, which leaves args without a dependable size.
  genericArity_ = static_cast<int>(args.size());
  genericArguments_ = std::move(args);
}

// Clears the tables of this type only. A derived type that has already gathered its indexers or
// instance fields keeps its old list, so a base must have its members before a type derived from
// it is first used.
void HostType::InvalidateDerivedCaches() const {
  // Members are only added at registration, before scripts look anything up; the lazily
  // built tables of this type are simply rebuilt on next use.
  indexesBuilt_ = false;
  fieldIndex_.clear();
  propertyIndex_.clear();
  indexersBuilt_ = false;
  indexers_.clear();
  instanceFieldsBuilt_ = false;
  instanceFields_.clear();
  opsBuilt_ = false;
  implicitOps_.clear();
  explicitOps_.clear();
}

// --- CoreTypes and TypeTable.

const HostType* CoreTypes::ForKind(ValueKind kind) const {
  switch (kind) {
    case ValueKind::Boolean:
      return Boolean;
    case ValueKind::Char:
      return Char;
    case ValueKind::SByte:
      return SByte;
    case ValueKind::Byte:
      return Byte;
    case ValueKind::Int16:
      return Int16;
    case ValueKind::UInt16:
      return UInt16;
    case ValueKind::Int32:
      return Int32;
    case ValueKind::UInt32:
      return UInt32;
    case ValueKind::Int64:
      return Int64;
    case ValueKind::UInt64:
      return UInt64;
    case ValueKind::Single:
      return Single;
    case ValueKind::Double:
      return Double;
    case ValueKind::Decimal:
      return Decimal;
    case ValueKind::String:
      return String;
    // Kinds such as Enum, Struct and Array cover many types, so the kind alone cannot name one and
    // the result is null.
    default:
      return nullptr;
  }
}

namespace detail {
// Called by the core registration once the primitive types exist, so that values can be made
// while the rest of the core registers.
CoreTypes& MutableCore() {
  return g_coreStorage;
}
// Until this runs, Core() starts the registration, so the registration has to publish before it
// uses anything that calls Core(), such as bind::OpenType.
void PublishCore() {
  g_core = &g_coreStorage;
}
}  // namespace detail

const CoreTypes& TypeTable::Core() {
  if (!g_core) RegisterCoreTypes();
  return *g_core;
}

// Tests the started flag and not the published pointer, so lookups made by the registration
// itself, once it has marked its start, do not enter it again.
static void EnsureCore() {
  if (!g_coreStarted) RegisterCoreTypes();
}

const HostType* TypeTable::Find(std::string_view fullName) {
  EnsureCore();
  auto& t = TheTable();
  auto it = t.byName.find(std::string(fullName));
  return it == t.byName.end() ? nullptr : it->second.get();
}

HostType* TypeTable::FindMutable(std::string_view fullName) {
  EnsureCore();
  auto& t = TheTable();
  auto it = t.byName.find(std::string(fullName));
  return it == t.byName.end() ? nullptr : it->second.get();
}

// Takes ownership and returns a pointer that stays valid as long as the table. It does not start
// the core registration, which lets that registration add its own types through here. A repeated
// name is a registration mistake and throws logic_error.
HostType* TypeTable::Add(std::unique_ptr<HostType> type) {
  auto& t = TheTable();
  const std::string name = type->FullName();
  if (t.byName.count(name)) throw std::logic_error("script type registered twice: " + name);
  HostType* raw = type.get();
  t.byName.emplace(name, std::move(type));
  // The void type marks a type with no C++ counterpart. If two types share a C++ type, the first
  // one added keeps the index entry.
  if (raw->CppType() != std::type_index(typeid(void))) t.byCpp.emplace(raw->CppType(), raw);
  return raw;
}

const HostType* TypeTable::FindByCppType(std::type_index cpp) {
  // C++ code may hand a value to scripts before any script ran (bind::Value of a scene object):
  // the core types register on that first use too.
  EnsureCore();
  auto& t = TheTable();
  auto it = t.byCpp.find(cpp);
  return it == t.byCpp.end() ? nullptr : it->second;
}

namespace detail {
void MarkCoreStarted() {
  g_coreStarted = true;
}
bool CoreStarted() {
  return g_coreStarted;
}
// Registers [type]'s C++ type for runtime-type lookups after the fact.
void IndexCppType(HostType* type) {
  // Unlike Add, this replaces an earlier entry for the same C++ type.
  if (type->CppType() != std::type_index(typeid(void))) TheTable().byCpp[type->CppType()] = type;
}
}  // namespace detail

// --- bind helpers.

namespace bind {

void ThrowUnregistered(const char* cppName) {
  throw std::logic_error(
      std::string("C++ type used by a script binding before it was registered: ") + cppName);
}

void ThrowNullInstance() {
  NullInstance();
}

ScriptValue Coerce(const ScriptValue& v, const HostType* type) {
  return TypeConversions::ConvertType(v, type);
}

// Opens a type for binding, so several registrations can add members to the same one. For an
// existing name the flags and kind passed are ignored, and only a differing C++ type is refused;
// passing void skips that check.
HostType* OpenType(std::string fullName, TypeFlags flags, std::type_index cppType, ValueKind kind) {
  if (HostType* existing = TypeTable::FindMutable(fullName)) {
    if (cppType != std::type_index(typeid(void)) && existing->CppType() != cppType) {
      throw std::logic_error("script type " + fullName + " is already bound to another C++ type");
    }
    return existing;
  }
  auto t = std::make_unique<HostType>(std::move(fullName), flags);
  // Set after construction, so the kind passed in replaces the one derived from the flags. The C++
  // type must be set before Add, which indexes it.
  t->SetKind(kind);
  t->SetCppType(cppType);
  const CoreTypes& core = TypeTable::Core();
  // Interfaces and enums are given no base here; IsAssignableFrom handles Object without needing
  // one.
  if (HasFlag(flags, TypeFlags::Class) && !HasFlag(flags, TypeFlags::Interface)) {
    t->SetBaseType(core.Object, nullptr);
  } else if (HasFlag(flags, TypeFlags::ValueType) && !HasFlag(flags, TypeFlags::Enum)) {
    t->SetBaseType(core.ValueType, nullptr);
  }
  return TypeTable::Add(std::move(t));
}

HostType* Interface(std::string fullName) {
  if (HostType* existing = TypeTable::FindMutable(fullName)) return existing;
  auto t = std::make_unique<HostType>(std::move(fullName), TypeFlags::Interface);
  t->SetKind(ValueKind::Object);
  return TypeTable::Add(std::move(t));
}

bool RegisterOnce(std::string_view key, const std::function<void()>& registration) {
  static std::set<std::string, std::less<>> done;
  if (done.count(key)) return false;
  // Recorded before the registration runs, so two registrations that require each other end
  // instead of recursing: the inner call returns false at once. The key also stays if the
  // registration throws, so it is not run again.
  done.emplace(key);
  registration();
  return true;
}

}  // namespace bind

}  // namespace qob
