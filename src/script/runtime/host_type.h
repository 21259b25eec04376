// The host binding: how scripts see the game's C++ types. A HostType describes one script-visible
// type by its .NET-style full name (System.Int32, HugeNumber, Engine.Vector3) with its flags,
// relations and members; HostField, HostProperty, HostMethod, HostConstructor and HostParameter
// describe the members. The table of types (TypeTable) maps full names to HostTypes.
//
// Invariants: a HostType, once registered, lives for the whole process and never moves, so every
// cache and syntax-tree node may keep a `const HostType*`; two HostTypes are equal exactly when
// they are the same object. Members are kept in registration order (declaration order), which
// overload choice and structure equality depend on. Everything is filled at registration time
// (bind.h) and read-only afterwards, except the lazily grown caches (method groups, generic
// instances, array types), which only grow. Main thread only.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "script/runtime/script_value.h"

namespace qob {

class HostType;
class MethodDesc;

struct HostParameter {
  const HostType* parameterType = nullptr;
  std::string name;
  bool hasDefaultValue = false;
  ScriptValue defaultValue;

  const HostType* ParameterType() const { return parameterType; }
  bool HasDefaultValue() const { return hasDefaultValue; }
  const ScriptValue& DefaultValue() const { return defaultValue; }
};

using HostParameters = std::vector<HostParameter>;

// Reads a field or property of [instance] (ignored, may be null, for static members).
using HostGetter = std::function<ScriptValue(const ScriptValue& instance)>;
using HostSetter = std::function<void(const ScriptValue& instance, const ScriptValue& value)>;
using HostIndexGetter =
    std::function<ScriptValue(const ScriptValue& instance, std::span<const ScriptValue> index)>;
using HostIndexSetter = std::function<void(
    const ScriptValue& instance, std::span<const ScriptValue> index, const ScriptValue& value)>;
// Invokes a method on [instance] (ignored for static methods) with [args], which already hold
// the parameter types, one per parameter (defaults filled in by the caller).
using HostInvoker =
    std::function<ScriptValue(const ScriptValue& instance, std::span<const ScriptValue> args)>;
using HostFactory = std::function<ScriptValue(std::span<const ScriptValue> args)>;

struct HostField {
  std::string name;
  const HostType* fieldType = nullptr;
  const HostType* declaringType = nullptr;
  bool isStatic = false;
  // Non-public fields are invisible to scripts but take part in structure copy and equality.
  bool isPublic = true;
  bool isReadOnly = false;
  HostGetter getter;
  HostSetter setter;
  // A plain bool, int, long, float or double instance field of a bound C++ member also has a
  // direct form: [directKind] names the kind stored there (Null when there is none) and
  // [addressOf] gives the field's address inside an instance. Reading or writing through it
  // does what the getter and setter do, without their calls. Bound types use no virtual
  // bases (bind.h refuses them), so the field lies at the same distance from the start of
  // every object of one runtime type, and a caller may remember that distance per type.
  ValueKind directKind = ValueKind::Null;
  std::function<void*(const ScriptValue& instance)> addressOf;

  const std::string& Name() const { return name; }
  const HostType* FieldType() const { return fieldType; }
  bool IsStatic() const { return isStatic; }
  bool HasDirectForm() const { return directKind != ValueKind::Null; }
  // The value stored at [address] for a field whose direct kind is [kind].
  static ScriptValue ReadDirect(ValueKind kind, const void* address) {
    switch (kind) {
      case ValueKind::Int32:
        return ScriptValue::Int32(Load<int32_t>(address));
      case ValueKind::Int64:
        return ScriptValue::Int64(Load<int64_t>(address));
      case ValueKind::Double:
        return ScriptValue::Double(Load<double>(address));
      case ValueKind::Boolean:
        return ScriptValue::Boolean(Load<bool>(address));
      default:
        return ScriptValue::Single(Load<float>(address));
    }
  }
  // Stores [value] at [address] when it holds [kind], or when it is an int or long that the
  // conversion to the field's type would only widen or narrow in range (as ConvertType
  // answers without the general conversion); false, with nothing stored, otherwise.
  static bool StoreDirect(ValueKind kind, void* address, const ScriptValue& value) {
    const ValueKind from = value.Kind();
    const bool integer = from == ValueKind::Int32 || from == ValueKind::Int64;
    switch (kind) {
      case ValueKind::Int32:
        if (!integer) return false;
        if (const int64_t n = value.AsInt64Bits(); n >= INT32_MIN && n <= INT32_MAX) {
          Store(address, static_cast<int32_t>(n));
          return true;
        }
        return false;
      case ValueKind::Int64:
        if (!integer) return false;
        Store(address, value.AsInt64Bits());
        return true;
      case ValueKind::Double:
        if (integer)
          Store(address, static_cast<double>(value.AsInt64Bits()));
        else if (from == ValueKind::Double)
          Store(address, value.AsDouble());
        else
          return false;
        return true;
      case ValueKind::Boolean:
        if (from != ValueKind::Boolean) return false;
        Store(address, value.AsBool());
        return true;
      case ValueKind::Single:
        if (from != ValueKind::Single) return false;
        Store(address, value.AsSingle());
        return true;
      default:
        return false;
    }
  }

  // A field of structure type read from an object is a view into that object's storage, so a
  // member write through it changes the holder (as a field access does in the source language).
  ScriptValue GetValue(const ScriptValue& instance) const;
  // [value] must already hold fieldType. Raises for a read-only field.
  void SetValue(const ScriptValue& instance, const ScriptValue& value) const;

 private:
  // The member may be long where the kind says Int64, so the bytes are copied rather than
  // read through a pointer of another type.
  template <class V>
  static V Load(const void* address) {
    V v;
    std::memcpy(&v, address, sizeof v);
    return v;
  }
  template <class V>
  static void Store(void* address, V v) {
    std::memcpy(address, &v, sizeof v);
  }
};

struct HostProperty {
  std::string name;
  const HostType* propertyType = nullptr;
  const HostType* declaringType = nullptr;
  bool isStatic = false;
  // Index parameters: non-empty for an indexer.
  HostParameters indexParameters;
  HostIndexGetter getter;  // empty when not readable
  HostIndexSetter setter;  // empty when not writable

  const std::string& Name() const { return name; }
  const HostType* PropertyType() const { return propertyType; }
  bool IsStatic() const { return isStatic; }
  bool CanRead() const { return static_cast<bool>(getter); }
  bool CanWrite() const { return static_cast<bool>(setter); }
  bool IsIndexer() const { return !indexParameters.empty(); }
  const HostParameters& GetIndexParameters() const { return indexParameters; }
  // A value returned by a property is always a fresh copy for structures.
  ScriptValue GetValue(const ScriptValue& instance, std::span<const ScriptValue> index = {}) const;
  void SetValue(const ScriptValue& instance, const ScriptValue& value,
                std::span<const ScriptValue> index = {}) const;
};

struct HostMethod {
  // Makes the concrete method of a generic method definition for type arguments.
  using GenericMaker =
      std::function<std::unique_ptr<HostMethod>(std::span<const HostType* const> typeArguments)>;

  std::string name;
  HostParameters parameters;
  const HostType* returnType = nullptr;  // nullptr for a method without result (void)
  const HostType* declaringType = nullptr;
  bool isStatic = false;
  int genericArity = 0;  // > 0 for a generic method definition
  GenericMaker genericMaker;
  HostInvoker invoker;

  const std::string& Name() const { return name; }
  const HostParameters& GetParameters() const { return parameters; }
  const HostType* ReturnType() const { return returnType; }
  bool IsStatic() const { return isStatic; }
  bool IsGenericMethodDefinition() const { return genericArity > 0; }
  int GenericArity() const { return genericArity; }
  // The method for [typeArguments] (cached: the same arguments give the same method).
  const HostMethod* MakeGenericMethod(std::span<const HostType* const> typeArguments) const;
  // Calls the method; [instance] is ignored for a static method. A null instance of an
  // instance method raises "Object reference not set to an instance of an object.".
  ScriptValue Invoke(const ScriptValue& instance, std::span<const ScriptValue> args) const;

  mutable std::vector<std::pair<std::vector<const HostType*>, std::unique_ptr<HostMethod>>>
      genericInstances;
};

struct HostConstructor {
  HostParameters parameters;
  const HostType* declaringType = nullptr;
  HostFactory factory;

  const HostParameters& GetParameters() const { return parameters; }
  // [args] hold the parameter types, one per parameter; another count raises
  // "Parameter count mismatch.".
  ScriptValue Invoke(std::span<const ScriptValue> args) const;
};

enum class TypeFlags : uint32_t {
  None = 0,
  ValueType = 1 << 0,
  Primitive = 1 << 1,
  Enum = 1 << 2,
  Class = 1 << 3,
  Interface = 1 << 4,
  Array = 1 << 5,
  GenericTypeDefinition = 1 << 6,
  GenericType = 1 << 7,  // a constructed generic type
  FlagsEnum = 1 << 8,
  Static = 1 << 9,  // a static class: no instances
};
constexpr TypeFlags operator|(TypeFlags a, TypeFlags b) {
  return static_cast<TypeFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool HasFlag(TypeFlags set, TypeFlags f) {
  return (static_cast<uint32_t>(set) & static_cast<uint32_t>(f)) != 0;
}

class HostType {
 public:
  // Fills a constructed generic type's members from its type arguments.
  using GenericFiller = std::function<void(HostType& instance)>;
  using Upcast = void* (*)(void*);

  HostType(std::string fullName, TypeFlags flags);
  HostType(const HostType&) = delete;
  HostType& operator=(const HostType&) = delete;

  // --- Type facts.
  const std::string& FullName() const { return fullName_; }
  // The part after the last "." (for HugeNumber the whole name).
  std::string_view Name() const;
  std::string_view Namespace() const;
  TypeFlags Flags() const { return flags_; }
  bool IsValueType() const { return HasFlag(flags_, TypeFlags::ValueType); }
  bool IsPrimitive() const { return HasFlag(flags_, TypeFlags::Primitive); }
  bool IsEnum() const { return HasFlag(flags_, TypeFlags::Enum); }
  bool IsClass() const { return HasFlag(flags_, TypeFlags::Class); }
  bool IsInterface() const { return HasFlag(flags_, TypeFlags::Interface); }
  bool IsArray() const { return HasFlag(flags_, TypeFlags::Array); }
  bool IsGenericTypeDefinition() const { return HasFlag(flags_, TypeFlags::GenericTypeDefinition); }
  bool IsGenericType() const { return HasFlag(flags_, TypeFlags::GenericType); }
  // The ValueKind a value of this type has (Struct, Object, Enum, Int32 ...).
  ValueKind Kind() const { return kind_; }

  const HostType* BaseType() const { return baseType_; }
  const std::vector<const HostType*>& Interfaces() const { return interfaces_; }
  // [this] accepts a value of [other]: the same type, a base class of it, an interface it (or a
  // base) implements, or System.Object. A null [other] is not accepted here.
  bool IsAssignableFrom(const HostType* other) const;
  bool IsSubclassOf(const HostType* base) const;

  // Arrays.
  int ArrayRank() const { return arrayRank_; }
  const HostType* ElementType() const { return elementType_; }
  // The array type of this element type with [rank] dimensions (cached).
  const HostType* MakeArrayType(int rank = 1) const;

  // Generics. The definition's full name ends in "`N".
  int GenericArity() const { return genericArity_; }
  const HostType* GenericTypeDefinition() const { return genericDefinition_; }
  const std::vector<const HostType*>& GenericArguments() const { return genericArguments_; }
  // The constructed type for [typeArguments] (cached); raises a ScriptError when this is not a
  // generic definition or the count differs.
  const HostType* MakeGenericType(std::span<const HostType* const> typeArguments) const;

  // Enumerations.
  const HostType* EnumUnderlyingType() const { return enumUnderlying_; }
  // The member name of [number], or empty when no member has it.
  std::string_view EnumName(int64_t number) const;
  const std::vector<std::pair<std::string, int64_t>>& EnumMembers() const { return enumMembers_; }

  // --- Members. Lookups by name return public members only; inherited members are found after
  // the type's own (nearest base first).
  const HostField* GetField(std::string_view name) const;
  const HostProperty* GetProperty(std::string_view name) const;
  // Own methods in declaration order, then inherited public instance methods, nearest base
  // first. Inherited static methods are not included.
  std::vector<const HostMethod*> GetMethods(std::string_view name) const;
  const std::vector<std::unique_ptr<HostMethod>>& DeclaredMethods() const { return methods_; }
  const std::vector<std::unique_ptr<HostConstructor>>& Constructors() const { return ctors_; }
  // Public properties with index parameters: own, then inherited.
  const std::vector<const HostProperty*>& Indexers() const;
  // Public static op_Explicit / op_Implicit declared by this type itself.
  const std::vector<const HostMethod*>& ConversionOperators(bool explicitOnes) const;
  // Every instance field, public or not: base type's first, then own, in declaration order.
  const std::vector<const HostField*>& InstanceFields() const;

  // --- Access.
  // A default instance: zero / false for primitives, a zero-filled box for structures, the 0
  // value for enumerations, the parameterless constructor for a class. A class without one
  // raises "No parameterless constructor defined for type '" + full name + "'.".
  ScriptValue CreateDefault() const;
  // The value of a variable or array element never assigned: CreateDefault() for value types,
  // null for reference types.
  ScriptValue DefaultValue() const;
  // Copies the value in a structure box (exact type) into another box of the same type.
  void CopyStruct(void* dest, const void* src) const;
  // A new box holding a copy of [src].
  std::shared_ptr<void> CloneStruct(const void* src) const;
  // The pointer to the [target] part of an object of this type (walks the base chain).
  void* UpcastTo(void* object, const HostType* target) const;
  // Text form of a structure or object value of this type.
  std::string ToText(const ScriptValue& value) const;
  // Sequences: whether values of this type can be enumerated, and the enumeration.
  bool IsEnumerable() const;
  // Calls [visit] for each element in order; stops when it returns false.
  void Enumerate(const ScriptValue& sequence,
                 const std::function<bool(const ScriptValue&)>& visit) const;
  // List-like collections: whether Add is supported (collection initialisers), and adding.
  bool IsCollection() const { return static_cast<bool>(adder_); }
  void AddToCollection(const ScriptValue& collection, const ScriptValue& element) const;

  // Bumped whenever any type gains a method, so process-wide caches built from the binding (the
  // conversion-operator cache) can tell they are stale. The binding is complete before scripts
  // run; this only matters when a module registers late (tests, tools).
  static uint64_t BindingGeneration();

  // --- Per-type caches used by TypeConversions (method groups by name).
  const std::shared_ptr<MethodDesc>* FindCachedMethodGroup(std::string_view name) const;
  const std::shared_ptr<MethodDesc>& CacheMethodGroup(std::string_view name,
                                                      std::shared_ptr<MethodDesc> group) const;

  // --- Registration (bind.h uses these; not for script-time use).
  void SetKind(ValueKind kind) { kind_ = kind; }
  void SetBaseType(const HostType* base, Upcast upcast);
  void AddInterface(const HostType* iface);
  HostField& AddField(std::unique_ptr<HostField> field);
  HostProperty& AddProperty(std::unique_ptr<HostProperty> property);
  HostMethod& AddMethod(std::unique_ptr<HostMethod> method);
  HostConstructor& AddConstructor(std::unique_ptr<HostConstructor> ctor);
  void AddEnumMember(std::string name, int64_t number);
  void SetEnumUnderlyingType(const HostType* t) { enumUnderlying_ = t; }
  void SetGenericDefinition(int arity, GenericFiller filler);
  void SetStructOps(std::function<std::shared_ptr<void>()> makeDefault,
                    std::function<void(void*, const void*)> copy);
  void SetDefaultFactory(std::function<ScriptValue()> makeDefault) {
    defaultFactory_ = std::move(makeDefault);
  }
  void SetToText(std::function<std::string(const ScriptValue&)> toText) {
    toText_ = std::move(toText);
  }
  void SetEnumerator(
      std::function<void(const ScriptValue&, const std::function<bool(const ScriptValue&)>&)> e) {
    enumerator_ = std::move(e);
  }
  void SetAdder(std::function<void(const ScriptValue&, const ScriptValue&)> adder) {
    adder_ = std::move(adder);
  }
  void SetArrayInfo(const HostType* element, int rank);
  void SetGenericInstanceInfo(const HostType* definition, std::vector<const HostType*> args);
  const std::vector<std::unique_ptr<HostField>>& DeclaredFields() const { return fields_; }
  const std::vector<std::unique_ptr<HostProperty>>& DeclaredProperties() const {
    return properties_;
  }
  // The C++ type registered for this HostType (typeid(void) when none).
  std::type_index CppType() const { return cppType_; }
  void SetCppType(std::type_index t) { cppType_ = t; }

 private:
  void InvalidateDerivedCaches() const;

  std::string fullName_;
  TypeFlags flags_;
  ValueKind kind_ = ValueKind::Object;
  std::type_index cppType_ = typeid(void);
  const HostType* baseType_ = nullptr;
  Upcast upcastToBase_ = nullptr;
  std::vector<const HostType*> interfaces_;

  std::vector<std::unique_ptr<HostField>> fields_;
  std::vector<std::unique_ptr<HostProperty>> properties_;
  std::vector<std::unique_ptr<HostMethod>> methods_;
  std::vector<std::unique_ptr<HostConstructor>> ctors_;

  int arrayRank_ = 0;
  const HostType* elementType_ = nullptr;
  mutable std::vector<const HostType*> arrayTypes_;  // by rank - 1

  int genericArity_ = 0;
  GenericFiller genericFiller_;
  const HostType* genericDefinition_ = nullptr;
  std::vector<const HostType*> genericArguments_;
  mutable std::vector<const HostType*> genericInstances_;

  const HostType* enumUnderlying_ = nullptr;
  std::vector<std::pair<std::string, int64_t>> enumMembers_;

  std::function<std::shared_ptr<void>()> structDefault_;
  std::function<void(void*, const void*)> structCopy_;
  std::function<ScriptValue()> defaultFactory_;
  std::function<std::string(const ScriptValue&)> toText_;
  std::function<void(const ScriptValue&, const std::function<bool(const ScriptValue&)>&)>
      enumerator_;
  std::function<void(const ScriptValue&, const ScriptValue&)> adder_;

  // Lazily built lookup tables (the member lists above are final once scripts run).
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using NameMap = std::unordered_map<std::string, const void*, NameHash, std::equal_to<>>;
  mutable NameMap fieldIndex_, propertyIndex_;
  mutable bool indexesBuilt_ = false;
  mutable std::vector<const HostProperty*> indexers_;
  mutable bool indexersBuilt_ = false;
  mutable std::vector<const HostField*> instanceFields_;
  mutable bool instanceFieldsBuilt_ = false;
  mutable std::vector<const HostMethod*> implicitOps_, explicitOps_;
  mutable bool opsBuilt_ = false;
  mutable std::unordered_map<std::string, std::shared_ptr<MethodDesc>, NameHash, std::equal_to<>>
      methodGroups_;
  void BuildIndexes() const;
};

// The core types every script sees, fixed at first use of the table.
struct CoreTypes {
  const HostType* Object;
  const HostType* ValueType;
  const HostType* Enum;
  const HostType* Boolean;
  const HostType* Char;
  const HostType* SByte;
  const HostType* Byte;
  const HostType* Int16;
  const HostType* UInt16;
  const HostType* Int32;
  const HostType* UInt32;
  const HostType* Int64;
  const HostType* UInt64;
  const HostType* Single;
  const HostType* Double;
  const HostType* Decimal;
  const HostType* String;
  const HostType* Type;
  const HostType* Array;
  const HostType* MethodDesc;
  const HostType* ICallable;
  const HostType* FunctionNode;
  const HostType* IEnumerable;
  // The primitive HostType of a primitive kind (Boolean ... Double, Decimal, String).
  const HostType* ForKind(ValueKind kind) const;
};

// The table of registered types. Main thread only.
class TypeTable {
 public:
  // The type registered under [fullName] (exact, case-sensitive), or nullptr. The first use
  // registers the core types (System.*, collections, HugeNumber and friends, the platform types).
  static const HostType* Find(std::string_view fullName);
  // Registers [type] under its full name and returns it; an existing name raises a logic_error
  // (a binding bug, found at start-up).
  static HostType* Add(std::unique_ptr<HostType> type);
  // The registered type for a C++ type, or nullptr.
  static const HostType* FindByCppType(std::type_index t);
  // Mutable access for extending a registered type (bind.h re-opening a declared type).
  static HostType* FindMutable(std::string_view fullName);
  static const CoreTypes& Core();
};

// Registers every core binding once; later calls do nothing. Called by TypeTable on first use.
void RegisterCoreTypes();

}  // namespace qob
