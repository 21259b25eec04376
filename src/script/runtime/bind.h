// The registration DSL of the host binding: each subsystem declares its script-visible C++ types
// in a binding file with bind::Class / bind::Struct / bind::Enum, naming every member explicitly:
//
//   bind::Class<EconomySettings>("EconomySettings")
//       .Field("SceneUpgradeRatio", &EconomySettings::SceneUpgradeRatio)
//       .Method("GetCost", &EconomySettings::GetCost)
//       .Method("Grow", &EconomySettings::Grow).Defaults({bind::Value(2)});
//
// Registration order is declaration order; overload choice and structure equality depend on it.
// Classes are reference types held by std::shared_ptr<T>; structs are values, boxed in a
// std::shared_ptr<T> while a script holds them and copied in and out of C++ calls.
//
// Marshalling rules (C++ type -> script type): bool -> System.Boolean, char / char16_t ->
// System.Char, the fixed-size integers by size and sign, float / double, qob::Decimal,
// std::string (and std::string_view parameters) -> System.String, ScriptValue -> System.Object
// (passed through untouched), registered enums / structs / classes (by value, reference,
// pointer, shared_ptr or engine::Handle) -> their HostType, const HostType* -> a type value,
// std::shared_ptr<ICallable> -> QobScript.ICallable. Methods receive arguments already
// converted to their parameter types.
//
// A type must be registered before a member that uses it is registered; a use before that is a
// std::logic_error at start-up (a binding bug), never a silent wrong type. To break a cycle,
// declare the type first (bind::Class<B>("B");) and add its members later: constructing a
// builder again for the same name and C++ type reopens the registered type.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/engine/object.h"
#include "script/runtime/host_type.h"
#include "script/runtime/script_list.h"
#include "script/runtime/script_value.h"

namespace qob {

namespace bind {

// The HostType registered for a C++ class, struct or enum (set by its builder).
template <class T>
inline const HostType* registeredType = nullptr;

[[noreturn]] void ThrowUnregistered(const char* cppName);
// C++ may hand a value to scripts before any script ran, so the first unregistered lookup runs
// the core registration once; a type that is still unknown afterwards is a binding mistake.
inline void RegisteredOrThrow(const HostType*& slot, const char* cppName) {
  RegisterCoreTypes();
  if (!slot) ThrowUnregistered(cppName);
}
[[noreturn]] void ThrowNullInstance();
// Converts [v] to [type] with the script conversions (for a caller that passed another kind).
ScriptValue Coerce(const ScriptValue& v, const HostType* type);

// --- Marshal<T>: the script type of a C++ type and the conversions both ways.

// Registered user types (class, struct): by reference into the box / object.
template <class T, class Enable = void>
struct Marshal {
  static constexpr bool kUserType = true;
  static const HostType* Type() {
    if (!registeredType<T>) RegisteredOrThrow(registeredType<T>, typeid(T).name());
    return registeredType<T>;
  }
  static T& FromScript(const ScriptValue& v) {
    if (v.IsNull()) ThrowNullInstance();
    const HostType* want = Type();
    void* p = v.GetType() == want ? v.RawPointer() : v.GetType()->UpcastTo(v.RawPointer(), want);
    // A converted copy could not outlive this call, so the caller must pass the right type
    // (call sites convert arguments to the parameter types first).
    if (!p) {
      throw ScriptError("Cannot convert " + v.GetType()->FullName() + " to " + want->FullName());
    }
    return *static_cast<T*>(p);
  }
  static ScriptValue ToScript(T value) {
    const HostType* t = Type();
    auto box = std::make_shared<T>(std::move(value));
    return t->IsValueType() ? ScriptValue::Struct(t, std::move(box))
                            : ScriptValue::Object(t, std::move(box));
  }
};

template <>
struct Marshal<ScriptValue> {
  static constexpr bool kUserType = false;
  static const HostType* Type() { return TypeTable::Core().Object; }
  static const ScriptValue& FromScript(const ScriptValue& v) { return v; }
  static ScriptValue ToScript(ScriptValue v) { return v; }
};

template <>
struct Marshal<bool> {
  static constexpr bool kUserType = false;
  static const HostType* Type() { return TypeTable::Core().Boolean; }
  static bool FromScript(const ScriptValue& v) {
    return v.Kind() == ValueKind::Boolean ? v.AsBool() : Coerce(v, Type()).AsBool();
  }
  static ScriptValue ToScript(bool v) { return ScriptValue::Boolean(v); }
};

template <class C>
struct MarshalChar {
  static constexpr bool kUserType = false;
  static const HostType* Type() { return TypeTable::Core().Char; }
  static C FromScript(const ScriptValue& v) {
    return static_cast<C>(v.Kind() == ValueKind::Char ? v.AsChar() : Coerce(v, Type()).AsChar());
  }
  static ScriptValue ToScript(C v) {
    return ScriptValue::Char(static_cast<char16_t>(static_cast<std::make_unsigned_t<C>>(v)));
  }
};
template <>
struct Marshal<char16_t> : MarshalChar<char16_t> {};
template <>
struct Marshal<char> : MarshalChar<char> {};

// The ValueKind of a C++ integer type by size and signedness.
template <class I>
constexpr ValueKind IntegerKind() {
  if constexpr (std::is_signed_v<I>) {
    if constexpr (sizeof(I) == 1)
      return ValueKind::SByte;
    else if constexpr (sizeof(I) == 2)
      return ValueKind::Int16;
    else if constexpr (sizeof(I) == 4)
      return ValueKind::Int32;
    else
      return ValueKind::Int64;
  } else {
    if constexpr (sizeof(I) == 1)
      return ValueKind::Byte;
    else if constexpr (sizeof(I) == 2)
      return ValueKind::UInt16;
    else if constexpr (sizeof(I) == 4)
      return ValueKind::UInt32;
    else
      return ValueKind::UInt64;
  }
}

template <class I>
struct Marshal<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool> &&
                                   !std::is_same_v<I, char> && !std::is_same_v<I, char16_t>>> {
  static constexpr bool kUserType = false;
  static const HostType* Type() { return TypeTable::Core().ForKind(IntegerKind<I>()); }
  static I FromScript(const ScriptValue& v) {
    if (v.Kind() == IntegerKind<I>()) return static_cast<I>(v.AsInt64Bits());
    return static_cast<I>(Coerce(v, Type()).AsInt64Bits());
  }
  static ScriptValue ToScript(I v) {
    // int and long results are the common ones; their factories inline.
    if constexpr (IntegerKind<I>() == ValueKind::Int32)
      return ScriptValue::Int32(static_cast<int32_t>(v));
    else if constexpr (IntegerKind<I>() == ValueKind::Int64)
      return ScriptValue::Int64(static_cast<int64_t>(v));
    else
      return ScriptValue::Integer(IntegerKind<I>(), static_cast<int64_t>(v));
  }
};

template <>
struct Marshal<float> {
  static constexpr bool kUserType = false;
  static const HostType* Type() { return TypeTable::Core().Single; }
  static float FromScript(const ScriptValue& v) {
    return v.Kind() == ValueKind::Single ? v.AsSingle() : Coerce(v, Type()).AsSingle();
  }
  static ScriptValue ToScript(float v) { return ScriptValue::Single(v); }
};

template <>
struct Marshal<double> {
  static constexpr bool kUserType = false;
  static const HostType* Type() { return TypeTable::Core().Double; }
  static double FromScript(const ScriptValue& v) {
    return v.Kind() == ValueKind::Double ? v.AsDouble() : Coerce(v, Type()).AsDouble();
  }
  static ScriptValue ToScript(double v) { return ScriptValue::Double(v); }
};

template <>
struct Marshal<Decimal> {
  static constexpr bool kUserType = false;
  static const HostType* Type() { return TypeTable::Core().Decimal; }
  static Decimal FromScript(const ScriptValue& v) {
    return v.Kind() == ValueKind::Decimal ? v.AsDecimal() : Coerce(v, Type()).AsDecimal();
  }
  static ScriptValue ToScript(Decimal v) { return ScriptValue::FromDecimal(v); }
};

template <>
struct Marshal<std::string> {
  static constexpr bool kUserType = false;
  static const HostType* Type() { return TypeTable::Core().String; }
  // A null text arrives as the empty text.
  static std::string FromScript(const ScriptValue& v) {
    if (v.IsNull()) return {};
    return v.IsString() ? v.AsString() : Coerce(v, Type()).AsString();
  }
  static ScriptValue ToScript(std::string v) { return ScriptValue::String(std::move(v)); }
};

template <>
struct Marshal<std::string_view> : Marshal<std::string> {
  // The view points into the argument value, which outlives the call.
  static std::string_view FromScript(const ScriptValue& v) {
    if (v.IsNull()) return {};
    if (v.IsString()) return v.AsString();
    throw ScriptError("Cannot convert " +
                      std::string(v.GetType() ? v.GetType()->FullName() : "null") +
                      " to System.String");
  }
  static ScriptValue ToScript(std::string_view v) { return ScriptValue::String(std::string(v)); }
};

template <>
struct Marshal<const char*> : Marshal<std::string> {
  static ScriptValue ToScript(const char* v) { return v ? ScriptValue::String(v) : ScriptValue(); }
};

template <>
struct Marshal<const HostType*> {
  static constexpr bool kUserType = false;
  static const HostType* Type() { return TypeTable::Core().Type; }
  static const HostType* FromScript(const ScriptValue& v) {
    return v.IsType() ? v.AsType() : nullptr;
  }
  static ScriptValue ToScript(const HostType* t) {
    return t ? ScriptValue::Type(t) : ScriptValue();
  }
};

template <>
struct Marshal<std::shared_ptr<ICallable>> {
  static constexpr bool kUserType = false;
  static const HostType* Type() { return TypeTable::Core().ICallable; }
  static std::shared_ptr<ICallable> FromScript(const ScriptValue& v) {
    return v.IsFunction() ? v.AsFunction() : nullptr;
  }
  static ScriptValue ToScript(std::shared_ptr<ICallable> f) {
    return f ? ScriptValue::Function(std::move(f)) : ScriptValue();
  }
};

template <class E>
struct Marshal<E, std::enable_if_t<std::is_enum_v<E>>> {
  static constexpr bool kUserType = false;
  static const HostType* Type() {
    if (!registeredType<E>) RegisteredOrThrow(registeredType<E>, typeid(E).name());
    return registeredType<E>;
  }
  static E FromScript(const ScriptValue& v) {
    if (v.IsEnum() && v.GetType() == Type()) return static_cast<E>(v.AsInt64Bits());
    return static_cast<E>(Coerce(v, Type()).AsInt64Bits());
  }
  static ScriptValue ToScript(E v) { return ScriptValue::Enum(Type(), static_cast<int64_t>(v)); }
};

// The runtime HostType of a C++ object: its own script type for ScriptTyped objects, the most
// derived registered class for polymorphic ones, else the static type's.
template <class T>
std::pair<const HostType*, std::shared_ptr<void>> RuntimeTypeOf(const std::shared_ptr<T>& p) {
  if constexpr (std::is_base_of_v<ScriptTyped, T>) {
    return {p->ScriptType(), std::shared_ptr<void>(p, static_cast<void*>(p.get()))};
  } else if constexpr (std::is_polymorphic_v<T>) {
    if (typeid(*p) != typeid(T)) {
      if (const HostType* dyn = TypeTable::FindByCppType(typeid(*p))) {
        return {dyn, std::shared_ptr<void>(p, dynamic_cast<void*>(p.get()))};
      }
    }
  }
  return {Marshal<T>::Type(), std::shared_ptr<void>(p, static_cast<void*>(p.get()))};
}

template <class T>
struct Marshal<std::shared_ptr<T>> {
  static constexpr bool kUserType = false;
  static const HostType* Type() { return Marshal<std::remove_const_t<T>>::Type(); }
  static std::shared_ptr<T> FromScript(const ScriptValue& v) {
    if (v.IsNull()) return nullptr;
    const HostType* want = Type();
    void* p = v.GetType() == want ? v.RawPointer() : v.GetType()->UpcastTo(v.RawPointer(), want);
    if (!p) {
      throw ScriptError("Cannot convert " + v.GetType()->FullName() + " to " + want->FullName());
    }
    return std::shared_ptr<T>(v.Ref(), static_cast<T*>(p));
  }
  static ScriptValue ToScript(const std::shared_ptr<T>& p) {
    if (!p) return ScriptValue();
    auto [type, ref] = RuntimeTypeOf(std::const_pointer_cast<std::remove_const_t<T>>(p));
    return type->IsValueType() ? ScriptValue::Struct(type, std::move(ref))
                               : ScriptValue::Object(type, std::move(ref));
  }
};

// Raw pointers to registered classes (what engine lookups return). An object owned by a
// shared_ptr is shared with its owner; any other pointer is held without ownership, so the
// pointee must outlive the script's use of it (process-wide singletons and the like).
template <class T>
struct Marshal<
    T*, std::enable_if_t<std::is_class_v<T> && !std::is_same_v<std::remove_const_t<T>, HostType>>> {
  static constexpr bool kUserType = false;
  using U = std::remove_const_t<T>;
  static const HostType* Type() { return Marshal<U>::Type(); }
  static T* FromScript(const ScriptValue& v) {
    return Marshal<std::shared_ptr<U>>::FromScript(v).get();
  }
  static ScriptValue ToScript(T* p) {
    if (!p) return ScriptValue();
    U* raw = const_cast<U*>(p);
    std::shared_ptr<U> sp;
    if constexpr (requires { raw->weak_from_this(); }) {
      if (auto owner = raw->weak_from_this().lock()) sp = std::shared_ptr<U>(owner, raw);
    }
    if (!sp) sp = std::shared_ptr<U>(std::shared_ptr<U>(), raw);
    return Marshal<std::shared_ptr<U>>::ToScript(sp);
  }
};

// Engine handles: a destroyed or expired object reads as null; a script value stored into a
// handle field becomes a weak reference again.
template <class T>
struct Marshal<engine::Handle<T>> {
  static constexpr bool kUserType = false;
  static const HostType* Type() { return Marshal<T>::Type(); }
  static engine::Handle<T> FromScript(const ScriptValue& v) {
    return engine::Handle<T>(Marshal<std::shared_ptr<T>>::FromScript(v));
  }
  static ScriptValue ToScript(const engine::Handle<T>& h) {
    return Marshal<std::shared_ptr<T>>::ToScript(h.Lock());
  }
};

template <class T>
using Plain = std::remove_cv_t<std::remove_reference_t<T>>;

// The kind of a field's direct form (HostField::directKind): the C++ types whose marshalled
// value is exactly the bytes of the member. Null for every other type.
template <class T>
constexpr ValueKind DirectKind() {
  if constexpr (std::is_same_v<T, bool>)
    return ValueKind::Boolean;
  else if constexpr (std::is_same_v<T, float>)
    return ValueKind::Single;
  else if constexpr (std::is_same_v<T, double>)
    return ValueKind::Double;
  else if constexpr (std::is_integral_v<T> && std::is_signed_v<T> && sizeof(T) == 4)
    return ValueKind::Int32;
  else if constexpr (std::is_integral_v<T> && std::is_signed_v<T> && sizeof(T) == 8)
    return ValueKind::Int64;
  else
    return ValueKind::Null;
}

// The List`1 instance of [element] (System.Collections.Generic.List`1[element]).
const HostType* ListTypeOf(const HostType* element);

template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};

// A std::vector crosses as a List`1 of its element type. A value returned by a method or
// property is a snapshot; a vector field of a bound object is reached as a live view instead
// (see TypeBuilder::Field). Any sequence of convertible elements becomes a vector parameter.
template <class E>
struct Marshal<std::vector<E>, std::enable_if_t<!std::is_same_v<E, bool>>> {
  static constexpr bool kUserType = false;
  static const HostType* Type() { return ListTypeOf(Marshal<E>::Type()); }
  static std::vector<E> FromScript(const ScriptValue& v) {
    std::vector<E> out;
    if (v.IsNull()) return out;
    const HostType* element = Marshal<E>::Type();
    v.GetType()->Enumerate(v, [&](const ScriptValue& e) {
      out.push_back(Marshal<E>::FromScript(e.GetType() == element ? e : Coerce(e, element)));
      return true;
    });
    return out;
  }
  static ScriptValue ToScript(const std::vector<E>& v) {
    const HostType* t = Type();
    auto list = std::make_shared<ScriptList>(t);
    list->items.reserve(v.size());
    for (const E& e : v) list->items.push_back(Marshal<E>::ToScript(e));
    return ScriptValue::Object(t, std::move(list));
  }
};

// The script type of a C++ type (parameter, field, return).
template <class T>
const HostType* TypeOf() {
  return Marshal<Plain<T>>::Type();
}

// An optional value crosses as its value type; an absent value is null both ways.
template <class T>
struct Marshal<std::optional<T>> {
  static constexpr bool kUserType = false;
  static const HostType* Type() { return Marshal<T>::Type(); }
  static std::optional<T> FromScript(const ScriptValue& v) {
    if (v.IsNull()) return std::nullopt;
    return std::optional<T>(std::in_place, Marshal<T>::FromScript(v));
  }
  static ScriptValue ToScript(const std::optional<T>& v) {
    return v ? Marshal<T>::ToScript(*v) : ScriptValue();
  }
};

template <class T>
struct IsOptionalVector : std::false_type {};
template <class E>
struct IsOptionalVector<std::optional<std::vector<E>>> : std::true_type {};

// Whether elements of type E are registered classes (reached by reference) rather than values.
template <class E>
bool IsReferenceElement() {
  if constexpr (std::is_class_v<E> && Marshal<E>::kUserType)
    return !TypeOf<E>()->IsValueType();
  else
    return false;
}

[[noreturn]] inline void ThrowFixedSize() {
  throw ScriptError("Collection was of a fixed size.");
}

// A live List`1 view of a C++ container (std::vector, std::deque or std::array) of registered
// classes, whose elements are handed out by reference: a script that writes a member of
// `settings.Upgrades[0]` changes the game's own element, as it would in the source language.
// The view and every element it hands out share ownership of the container's owner. Like any
// reference into a growable container, an element reference a script keeps is only valid until
// that container is resized (an insertion or removal that moves elements); storing an element
// into the list copies it in.
template <class C>
class ElementRefListView final : public ScriptList {
 public:
  using E = typename C::value_type;
  ElementRefListView(const HostType* listType, std::shared_ptr<C> items)
      : ScriptList(listType), items_(std::move(items)) {}

  size_t Count() const override { return items_->size(); }
  ScriptValue Get(size_t i) const override {
    return Marshal<std::shared_ptr<E>>::ToScript(std::shared_ptr<E>(items_, &(*items_)[i]));
  }
  void Set(size_t i, const ScriptValue& v) override {
    (*items_)[i] = Marshal<E>::FromScript(v);
    ++version;
  }
  void Insert(size_t i, const ScriptValue& v) override {
    if constexpr (requires(C & c, const E& e) { c.insert(c.begin(), e); }) {
      items_->insert(items_->begin() + static_cast<std::ptrdiff_t>(i), Marshal<E>::FromScript(v));
      ++version;
    } else {
      ThrowFixedSize();
    }
  }
  void RemoveAt(size_t i) override {
    if constexpr (requires(C & c) { c.erase(c.begin()); }) {
      items_->erase(items_->begin() + static_cast<std::ptrdiff_t>(i));
      ++version;
    } else {
      ThrowFixedSize();
    }
  }
  void Clear() override {
    if constexpr (requires(C & c) { c.clear(); }) {
      items_->clear();
      ++version;
    } else {
      ThrowFixedSize();
    }
  }

 private:
  std::shared_ptr<C> items_;
};

// A live List`1 of the container [items] (whose ownership it shares): elements of registered
// classes by reference (ElementRefListView), other elements as values (VectorListView, vectors
// only).
template <class C>
ScriptValue LiveListOf(std::shared_ptr<C> items) {
  using E = typename C::value_type;
  const HostType* listType = ListTypeOf(TypeOf<E>());
  if (IsReferenceElement<E>()) {
    return ScriptValue::Object(listType,
                               std::make_shared<ElementRefListView<C>>(listType, std::move(items)));
  }
  if constexpr (IsVector<C>::value) {
    auto view = std::make_shared<VectorListView<E, Marshal<Plain<E>>>>(listType, std::move(items));
    return ScriptValue::Object(listType, std::move(view));
  } else {
    throw std::logic_error("LiveListOf: a container of values must be a std::vector");
  }
}

// A C++ value as a script value (for defaults and tests).
template <class T>
ScriptValue Value(T&& v) {
  if constexpr (std::is_same_v<Plain<T>, const char*> ||
                std::is_array_v<std::remove_reference_t<T>>)
    return ScriptValue::String(std::string(v));
  else
    return Marshal<Plain<T>>::ToScript(std::forward<T>(v));
}

// --- Callable traits: the signature of a function pointer, member function pointer or lambda.

template <class F>
struct Signature : Signature<decltype(&F::operator())> {
  static constexpr bool kMember = false;  // lambdas and functors act as free functions
};
template <class R, class... A>
struct Signature<R (*)(A...)> {
  using Ret = R;
  using Args = std::tuple<A...>;
  static constexpr bool kMember = false;
};
template <class R, class... A>
struct Signature<R (*)(A...) noexcept> : Signature<R (*)(A...)> {};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...)> {
  using Ret = R;
  using Args = std::tuple<A...>;
  using Class = C;
  static constexpr bool kMember = true;
};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const> : Signature<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) noexcept> : Signature<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const noexcept> : Signature<R (C::*)(A...)> {};

template <class Tuple>
struct TupleTail;
template <class H, class... R>
struct TupleTail<std::tuple<H, R...>> {
  using type = std::tuple<R...>;
};

// The object of [instance] as the C++ type T registered as [selfType].
template <class T>
decltype(auto) SelfOf(const ScriptValue& instance, const HostType* selfType) {
  if constexpr (Marshal<T>::kUserType || std::is_same_v<T, std::string>) {
    if (instance.IsNull()) ThrowNullInstance();
    // A method made without a declaring type (e.g. by a generic maker) uses T's registration.
    if (!selfType) {
      if constexpr (std::is_same_v<T, std::string>) {
        selfType = TypeTable::Core().String;
      } else {
        selfType = Marshal<T>::Type();
      }
    }
    void* p = instance.GetType() == selfType
                  ? instance.RawPointer()
                  : instance.GetType()->UpcastTo(instance.RawPointer(), selfType);
    if (!p) ThrowNullInstance();
    return *static_cast<T*>(p);
  } else {
    if (instance.IsNull()) ThrowNullInstance();
    return Marshal<T>::FromScript(instance);
  }
}

template <class T>
std::shared_ptr<T> SelfPtrOf(const ScriptValue& instance, const HostType* selfType) {
  T& ref = SelfOf<T>(instance, selfType);
  return std::shared_ptr<T>(instance.Ref(), &ref);
}

template <class A>
decltype(auto) Arg(std::span<const ScriptValue> args, size_t i) {
  return Marshal<Plain<A>>::FromScript(args[i]);
}

// [owner], when given, is the instance the call was made on: a reference it returns is most
// likely into that instance, so the script value shares the instance's ownership.
template <class R, class Call>
ScriptValue ReturnOf(Call&& call, const std::shared_ptr<void>* owner = nullptr) {
  if constexpr (std::is_void_v<R>) {
    call();
    return ScriptValue();
  } else if constexpr (std::is_lvalue_reference_v<R> && std::is_class_v<Plain<R>> &&
                       Marshal<Plain<R>>::kUserType) {
    // A reference to an object is that object (as in the source language); a reference to a
    // structure is a copy of its value.
    using T = Plain<R>;
    auto& ref = call();
    if constexpr (std::is_copy_constructible_v<T>) {
      if (Marshal<T>::Type()->IsValueType()) return Marshal<T>::ToScript(ref);
    }
    if constexpr (!requires { ref.weak_from_this(); }) {
      if (owner && *owner) {
        return Marshal<std::shared_ptr<T>>::ToScript(
            std::shared_ptr<T>(*owner, const_cast<T*>(&ref)));
      }
    }
    return Marshal<std::remove_reference_t<R>*>::ToScript(&ref);
  } else {
    return Marshal<Plain<R>>::ToScript(call());
  }
}

template <class Tuple>
HostParameters ParametersOf() {
  return []<size_t... I>(std::index_sequence<I...>) {
    return HostParameters{
        HostParameter{TypeOf<std::tuple_element_t<I, Tuple>>(), {}, false, {}}...};
  }
  (std::make_index_sequence<std::tuple_size_v<Tuple>>{});
}

template <class R>
const HostType* ReturnTypeOf() {
  if constexpr (std::is_void_v<R>)
    return nullptr;
  else
    return TypeOf<R>();
}

// Whether the first parameter of a free function / lambda is the instance of T.
template <class T, class Tuple>
constexpr bool TakesSelf() {
  if constexpr (std::tuple_size_v<Tuple> == 0) {
    return false;
  } else {
    using First = std::tuple_element_t<0, Tuple>;
    return std::is_same_v<Plain<First>, T> || std::is_same_v<Plain<First>, std::shared_ptr<T>>;
  }
}

// Builds the invoker of [fn] as an instance method of T (member pointer, or a free function
// whose first parameter is the instance) or as a static method.
template <class T, bool Static, class F>
HostInvoker MakeInvoker(F fn, const HostType* selfType) {
  using Sig = Signature<F>;
  using R = typename Sig::Ret;
  if constexpr (Static) {
    using Args = typename Sig::Args;
    return [fn, selfType](const ScriptValue&, std::span<const ScriptValue> args) -> ScriptValue {
      (void)selfType;
      return [&]<size_t... I>(std::index_sequence<I...>) {
        return ReturnOf<R>(
            [&]() -> decltype(auto) { return fn(Arg<std::tuple_element_t<I, Args>>(args, I)...); });
      }
      (std::make_index_sequence<std::tuple_size_v<Args>>{});
    };
  } else if constexpr (Sig::kMember) {
    using Args = typename Sig::Args;
    return
        [fn, selfType](const ScriptValue& self, std::span<const ScriptValue> args) -> ScriptValue {
          auto&& obj = SelfOf<T>(self, selfType);
          return [&]<size_t... I>(std::index_sequence<I...>) {
            return ReturnOf<R>(
                [&]() -> decltype(auto) {
                  return (obj.*fn)(Arg<std::tuple_element_t<I, Args>>(args, I)...);
                },
                &self.Ref());
          }
          (std::make_index_sequence<std::tuple_size_v<Args>>{});
        };
  } else {
    using All = typename Sig::Args;
    using Args = typename TupleTail<All>::type;
    using First = std::tuple_element_t<0, All>;
    return
        [fn, selfType](const ScriptValue& self, std::span<const ScriptValue> args) -> ScriptValue {
          return [&]<size_t... I>(std::index_sequence<I...>) {
            return ReturnOf<R>(
                [&]() -> decltype(auto) {
                  if constexpr (std::is_same_v<Plain<First>, std::shared_ptr<T>>)
                    return fn(SelfPtrOf<T>(self, selfType),
                              Arg<std::tuple_element_t<I, Args>>(args, I)...);
                  else
                    return fn(SelfOf<T>(self, selfType),
                              Arg<std::tuple_element_t<I, Args>>(args, I)...);
                },
                &self.Ref());
          }
          (std::make_index_sequence<std::tuple_size_v<Args>>{});
        };
  }
}

// The script parameters of [fn] (without the instance parameter of an instance lambda).
template <class T, bool Static, class F>
HostParameters ParametersOfFn() {
  using Sig = Signature<F>;
  if constexpr (Static || Sig::kMember)
    return ParametersOf<typename Sig::Args>();
  else
    return ParametersOf<typename TupleTail<typename Sig::Args>::type>();
}

// A method descriptor for [fn] as a method of T (static when [Static]); generic method makers
// use it to build their concrete methods.
template <class T, bool Static = false, class F>
std::unique_ptr<HostMethod> MakeMethod(std::string name, F fn, const HostType* declaringType) {
  auto m = std::make_unique<HostMethod>();
  m->name = std::move(name);
  m->declaringType = declaringType;
  m->isStatic = Static;
  m->returnType = ReturnTypeOf<typename Signature<F>::Ret>();
  m->parameters = ParametersOfFn<T, Static, F>();
  m->invoker = MakeInvoker<T, Static>(std::move(fn), declaringType);
  return m;
}

// What the last registration call added, for Defaults / Names / ParamTypes / Returns.
enum class LastMember { None, Method, Constructor, Indexer, Field, Property };

// Opens (or reopens) the HostType for C++ type T. Shared by Class and Struct.
HostType* OpenType(std::string fullName, TypeFlags flags, std::type_index cppType, ValueKind kind);

template <class T, class Self>
class TypeBuilder {
 public:
  // The type being registered (for members whose types depend on it, and for tests).
  HostType* Type() const { return type_; }

  // --- Relations.
  template <class B>
  Self& Base() {
    static_assert(std::is_base_of_v<B, T>, "Base<B>() needs B to be a base class of T");
    // A virtual base lies at a distance that depends on the most derived object, which the
    // direct form of fields (HostField::addressOf) must not meet; a downcast from it is
    // ill-formed, which tells the two kinds of base apart.
    static_assert(
        requires(B * b) { static_cast<T*>(b); }, "Base<B>() needs a non-virtual base");
    type_->SetBaseType(Marshal<B>::Type(),
                       [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); });
    return self();
  }
  // A base type known only by its HostType (no C++ relation, e.g. System.ValueType).
  Self& BaseType(const HostType* base) {
    type_->SetBaseType(base, nullptr);
    return self();
  }
  Self& Implements(const HostType* iface) {
    type_->AddInterface(iface);
    return self();
  }

  // --- Fields. A const member is read-only. Pass isPublic = false for fields that scripts
  // must not see but that structure copy and equality include.
  template <class F, class C>
  Self& Field(std::string name, F C::*member, bool isPublic = true) {
    static_assert(std::is_base_of_v<C, T>, "Field needs a member of T or of a base of T");
    auto f = std::make_unique<HostField>();
    f->name = std::move(name);
    f->fieldType = TypeOf<F>();
    f->declaringType = type_;
    f->isPublic = isPublic;
    f->isReadOnly = std::is_const_v<F>;
    const HostType* selfType = type_;
    f->getter = [member, selfType](const ScriptValue& inst) -> ScriptValue {
      T& obj = SelfOf<T>(inst, selfType);
      if constexpr (IsVector<Plain<F>>::value && !std::is_const_v<F>) {
        // A live view: list operations in the script change this very vector.
        using E = typename Plain<F>::value_type;
        if constexpr (!std::is_same_v<E, bool>) {
          return LiveListOf(std::shared_ptr<std::vector<E>>(inst.Ref(), &(obj.*member)));
        }
      }
      if constexpr (IsOptionalVector<Plain<F>>::value && !std::is_const_v<F>) {
        // A present optional list is as live as a plain one; an absent one reads as null.
        if (!(obj.*member)) return ScriptValue();
        using V = typename Plain<F>::value_type;
        return LiveListOf(std::shared_ptr<V>(inst.Ref(), &*(obj.*member)));
      }
      if constexpr (Marshal<Plain<F>>::kUserType) {
        const HostType* ft = TypeOf<F>();
        auto* address = const_cast<Plain<F>*>(&(obj.*member));
        if (ft->IsValueType()) {
          // A view into the holder's storage: member writes through it change the holder.
          return ScriptValue::Struct(ft, std::shared_ptr<void>(inst.Ref(), address));
        }
        // An object held by value inside its holder is still that object, not a copy: the
        // reference shares the holder's ownership.
        return Marshal<std::shared_ptr<Plain<F>>>::ToScript(
            std::shared_ptr<Plain<F>>(inst.Ref(), address));
      }
      return Marshal<Plain<F>>::ToScript(obj.*member);
    };
    if constexpr (!std::is_const_v<F>) {
      f->setter = [member, selfType](const ScriptValue& inst, const ScriptValue& v) {
        T& obj = SelfOf<T>(inst, selfType);
        obj.*member = Marshal<Plain<F>>::FromScript(v);
      };
    }
    if constexpr (constexpr ValueKind kind = DirectKind<Plain<F>>();
                  kind != ValueKind::Null && requires(C * c) { static_cast<T*>(c); }) {
      f->directKind = kind;
      f->addressOf = [member, selfType](const ScriptValue& inst) -> void* {
        return const_cast<Plain<F>*>(&(SelfOf<T>(inst, selfType).*member));
      };
    }
    type_->AddField(std::move(f));
    last_ = LastMember::Field;
    return self();
  }
  // A field computed by accessors (a C++ getter/setter that scripts see as a field).
  template <class G, class S>
  Self& FieldAccessors(std::string name, G getter, S setter) {
    using R = typename Signature<G>::Ret;
    auto f = std::make_unique<HostField>();
    f->name = std::move(name);
    f->fieldType = TypeOf<R>();
    f->declaringType = type_;
    auto get = MakeInvoker<T, false>(std::move(getter), type_);
    auto set = MakeInvoker<T, false>(std::move(setter), type_);
    f->getter = [get](const ScriptValue& inst) { return get(inst, {}); };
    f->setter = [set](const ScriptValue& inst, const ScriptValue& v) {
      set(inst, std::span<const ScriptValue>(&v, 1));
    };
    type_->AddField(std::move(f));
    last_ = LastMember::Field;
    return self();
  }
  template <class F>
  Self& StaticField(std::string name, F* variable) {
    auto f = std::make_unique<HostField>();
    f->name = std::move(name);
    f->fieldType = TypeOf<F>();
    f->declaringType = type_;
    f->isStatic = true;
    f->isReadOnly = std::is_const_v<F>;
    f->getter = [variable](const ScriptValue&) { return Marshal<Plain<F>>::ToScript(*variable); };
    if constexpr (!std::is_const_v<F>) {
      f->setter = [variable](const ScriptValue&, const ScriptValue& v) {
        *variable = Marshal<Plain<F>>::FromScript(v);
      };
    }
    type_->AddField(std::move(f));
    last_ = LastMember::Field;
    return self();
  }

  // --- Properties: a getter (member function or lambda taking the instance) and an optional
  // setter (member function or lambda taking the instance and the value).
  template <class G>
  Self& Property(std::string name, G getter) {
    return AddProperty<false>(std::move(name), std::move(getter), nullptr);
  }
  template <class G, class S>
  Self& Property(std::string name, G getter, S setter) {
    return AddProperty<false>(std::move(name), std::move(getter), std::move(setter));
  }
  template <class G>
  Self& StaticProperty(std::string name, G getter) {
    return AddProperty<true>(std::move(name), std::move(getter), nullptr);
  }
  template <class G, class S>
  Self& StaticProperty(std::string name, G getter, S setter) {
    return AddProperty<true>(std::move(name), std::move(getter), std::move(setter));
  }

  // --- Indexer ("Item"): getter(instance, index...) -> value, setter(instance, index..., value).
  template <class G>
  Self& Indexer(G getter) {
    return AddIndexer(std::move(getter), nullptr);
  }
  template <class G, class S>
  Self& Indexer(G getter, S setter) {
    return AddIndexer(std::move(getter), std::move(setter));
  }

  // --- Methods. Overloads are registered one by one under the same name, in the order the
  // scripts should prefer them on a tie.
  template <class F>
  Self& Method(std::string name, F fn) {
    type_->AddMethod(MakeMethod<T, false>(std::move(name), std::move(fn), type_));
    last_ = LastMember::Method;
    return self();
  }
  template <class F>
  Self& StaticMethod(std::string name, F fn) {
    type_->AddMethod(MakeMethod<T, true>(std::move(name), std::move(fn), type_));
    last_ = LastMember::Method;
    return self();
  }
  // A generic method definition with [arity] type parameters; [maker] builds the concrete
  // method for given type arguments (use bind::MakeMethod<T>; its declaring type may be null
  // for a class registered under its own C++ type, and must be the instance type for the
  // members of a generic instance).
  Self& GenericMethod(std::string name, int arity, bool isStatic, HostMethod::GenericMaker maker) {
    auto m = std::make_unique<HostMethod>();
    m->name = std::move(name);
    m->declaringType = type_;
    m->isStatic = isStatic;
    m->genericArity = arity;
    m->genericMaker = std::move(maker);
    type_->AddMethod(std::move(m));
    last_ = LastMember::Method;
    return self();
  }

  // --- Constructors: from constructor argument types, or from a factory function returning T
  // or std::shared_ptr<T>.
  template <class... A>
  Self& Constructor() {
    return Factory([](A... a) { return std::make_shared<T>(std::forward<A>(a)...); });
  }
  template <class F>
  Self& Factory(F factory) {
    using Sig = Signature<F>;
    auto c = std::make_unique<HostConstructor>();
    c->declaringType = type_;
    c->parameters = ParametersOf<typename Sig::Args>();
    auto labelled = Labelled(std::move(factory), type_, static_cast<typename Sig::Args*>(nullptr));
    auto invoke = MakeInvoker<T, true>(std::move(labelled), type_);
    c->factory = [invoke](std::span<const ScriptValue> args) {
      return invoke(ScriptValue(), args);
    };
    type_->AddConstructor(std::move(c));
    last_ = LastMember::Constructor;
    return self();
  }

  // --- Modifiers of the member registered last.
  // Default values of the trailing parameters, in parameter order.
  Self& Defaults(std::initializer_list<ScriptValue> values) {
    HostParameters& ps = LastParameters();
    if (values.size() > ps.size()) throw std::logic_error("more defaults than parameters");
    size_t i = ps.size() - values.size();
    for (const ScriptValue& v : values) {
      ps[i].hasDefaultValue = true;
      ps[i].defaultValue = v;
      ++i;
    }
    return self();
  }
  Self& Names(std::initializer_list<const char*> names) {
    HostParameters& ps = LastParameters();
    size_t i = 0;
    for (const char* n : names) {
      if (i < ps.size()) ps[i++].name = n;
    }
    return self();
  }
  // Overrides the script parameter types (for ScriptValue parameters of generic instances).
  Self& ParamTypes(std::initializer_list<const HostType*> types) {
    HostParameters& ps = LastParameters();
    if (types.size() != ps.size())
      throw std::logic_error("ParamTypes needs one type per parameter");
    size_t i = 0;
    for (const HostType* t : types) ps[i++].parameterType = t;
    return self();
  }
  // Overrides the script type of the last method's result, field or property.
  Self& Returns(const HostType* t) {
    auto& ts = type_;
    switch (last_) {
      case LastMember::Method:
        ts->DeclaredMethods().back()->returnType = t;
        break;
      case LastMember::Field:
        ts->DeclaredFields().back()->fieldType = t;
        break;
      case LastMember::Property:
      case LastMember::Indexer:
        ts->DeclaredProperties().back()->propertyType = t;
        break;
      default:
        throw std::logic_error("Returns() without a member");
    }
    return self();
  }

  // Makes values of this type enumerable by foreach: [fn](T&, visit) calls visit(element) for
  // each element in order and stops when it returns false.
  template <class F>
  Self& Enumerator(F fn) {
    const HostType* t = type_;
    type_->AddInterface(TypeTable::Core().IEnumerable);
    type_->SetEnumerator(
        [fn, t](const ScriptValue& seq, const std::function<bool(const ScriptValue&)>& visit) {
          fn(SelfOf<T>(seq, t), visit);
        });
    return self();
  }
  // Makes this type a list-like collection for collection initialisers: [fn](T&, element).
  template <class F>
  Self& Adder(F fn) {
    const HostType* t = type_;
    type_->SetAdder([fn, t](const ScriptValue& coll, const ScriptValue& element) {
      fn(SelfOf<T>(coll, t), element);
    });
    return self();
  }

  // Text form of values of this type (default: the type's full name).
  template <class F>
  Self& ToText(F fn) {
    const HostType* t = type_;
    type_->SetToText(
        [fn, t](const ScriptValue& v) -> std::string { return std::string(fn(SelfOf<T>(v, t))); });
    return self();
  }

 protected:
  TypeBuilder(HostType* type) : type_(type) {}

  // Wraps a factory so that what it makes carries this builder's type (a generic instance
  // shares its C++ class with every other instance, so the C++ type alone cannot name it).
  template <class F, class... A>
  static auto Labelled(F factory, const HostType* t, std::tuple<A...>*) {
    return [factory, t](A... a) -> ScriptValue {
      using R = Plain<decltype(factory(std::forward<A>(a)...))>;
      std::shared_ptr<void> made;
      if constexpr (std::is_same_v<R, ScriptValue>) {
        return factory(std::forward<A>(a)...);
      } else if constexpr (std::is_same_v<R, std::shared_ptr<T>>) {
        made = factory(std::forward<A>(a)...);
      } else {
        static_assert(std::is_same_v<R, T>,
                      "a factory returns T, std::shared_ptr<T> or ScriptValue");
        made = std::make_shared<T>(factory(std::forward<A>(a)...));
      }
      return t->IsValueType() ? ScriptValue::Struct(t, std::move(made))
                              : ScriptValue::Object(t, std::move(made));
    };
  }

  Self& self() { return static_cast<Self&>(*this); }

  HostParameters& LastParameters() {
    switch (last_) {
      case LastMember::Method:
        return type_->DeclaredMethods().back()->parameters;
      case LastMember::Constructor:
        return type_->Constructors().back()->parameters;
      case LastMember::Indexer:
        return type_->DeclaredProperties().back()->indexParameters;
      default:
        throw std::logic_error("no method, constructor or indexer to modify");
    }
  }

  template <bool Static, class G, class S>
  Self& AddProperty(std::string name, G getter, S setter) {
    using R = typename Signature<G>::Ret;
    auto p = std::make_unique<HostProperty>();
    p->name = std::move(name);
    p->propertyType = TypeOf<R>();
    p->declaringType = type_;
    p->isStatic = Static;
    auto get = MakeInvoker<T, Static>(std::move(getter), type_);
    p->getter = [get](const ScriptValue& inst, std::span<const ScriptValue>) {
      return get(inst, {});
    };
    if constexpr (!std::is_same_v<S, std::nullptr_t>) {
      auto set = MakeInvoker<T, Static>(std::move(setter), type_);
      p->setter = [set](const ScriptValue& inst, std::span<const ScriptValue>,
                        const ScriptValue& v) { set(inst, std::span<const ScriptValue>(&v, 1)); };
    }
    type_->AddProperty(std::move(p));
    last_ = LastMember::Property;
    return self();
  }

  template <class G, class S>
  Self& AddIndexer(G getter, S setter) {
    using R = typename Signature<G>::Ret;
    auto p = std::make_unique<HostProperty>();
    p->name = "Item";
    p->propertyType = TypeOf<R>();
    p->declaringType = type_;
    p->indexParameters = ParametersOfFn<T, false, G>();
    auto get = MakeInvoker<T, false>(std::move(getter), type_);
    p->getter = [get](const ScriptValue& inst, std::span<const ScriptValue> index) {
      return get(inst, index);
    };
    if constexpr (!std::is_same_v<S, std::nullptr_t>) {
      auto set = MakeInvoker<T, false>(std::move(setter), type_);
      p->setter = [set](const ScriptValue& inst, std::span<const ScriptValue> index,
                        const ScriptValue& v) {
        // The setter takes the indices then the value: pass them as one argument list.
        std::vector<ScriptValue> all(index.begin(), index.end());
        all.push_back(v);
        set(inst, all);
      };
    }
    type_->AddProperty(std::move(p));
    last_ = LastMember::Indexer;
    return self();
  }

  HostType* type_;
  LastMember last_ = LastMember::None;
};

// A reference type held by std::shared_ptr<T>.
template <class T>
class Class : public TypeBuilder<T, Class<T>> {
 public:
  explicit Class(std::string fullName, TypeFlags extra = TypeFlags::None)
      : TypeBuilder<T, Class<T>>(
            OpenType(std::move(fullName), TypeFlags::Class | extra, typeid(T), ValueKind::Object)) {
    registeredType<T> = this->type_;
  }
  // Builds the members of an existing type (a generic instance) whose C++ class is T.
  explicit Class(HostType* existing) : TypeBuilder<T, Class<T>>(existing) {}
};

// A value type ("structure"): boxed while scripts hold it, copied in and out of C++.
template <class T>
class Struct : public TypeBuilder<T, Struct<T>> {
 public:
  explicit Struct(std::string fullName)
      : TypeBuilder<T, Struct<T>>(
            OpenType(std::move(fullName), TypeFlags::ValueType, typeid(T), ValueKind::Struct)) {
    static_assert(std::is_default_constructible_v<T> && std::is_copy_assignable_v<T>,
                  "a structure needs a default value and copy assignment");
    registeredType<T> = this->type_;
    this->type_->SetStructOps(
        [] { return std::static_pointer_cast<void>(std::make_shared<T>()); },
        [](void* d, const void* s) { *static_cast<T*>(d) = *static_cast<const T*>(s); });
    if (!this->type_->BaseType()) this->type_->SetBaseType(TypeTable::Core().ValueType, nullptr);
  }
  explicit Struct(HostType* existing) : TypeBuilder<T, Struct<T>>(existing) {}
};

// An enumeration; [flags] marks a flags enumeration. The underlying type follows the C++ one.
template <class E>
class Enum {
 public:
  explicit Enum(std::string fullName, bool flags = false) {
    type_ = OpenType(
        std::move(fullName),
        TypeFlags::ValueType | TypeFlags::Enum | (flags ? TypeFlags::FlagsEnum : TypeFlags::None),
        typeid(E), ValueKind::Enum);
    registeredType<E> = type_;
    type_->SetEnumUnderlyingType(TypeOf<std::underlying_type_t<E>>());
    if (!type_->BaseType()) type_->SetBaseType(TypeTable::Core().Enum, nullptr);
  }
  Enum& Value(std::string name, E v) {
    type_->AddEnumMember(std::move(name), static_cast<int64_t>(v));
    return *this;
  }
  HostType* Type() const { return type_; }

 private:
  HostType* type_;
};

// An interface type (no members: scripts only use it for assignability and "is").
HostType* Interface(std::string fullName);

// A generic type definition "Name`N" whose every instance uses C++ class T; [fill] registers
// the members of one instance (its type arguments are builder.Type()->GenericArguments()).
template <class T>
HostType* Generic(std::string fullName, int arity, std::function<void(Class<T>&)> fill,
                  bool valueType = false) {
  HostType* def = OpenType(
      std::move(fullName),
      (valueType ? TypeFlags::ValueType : TypeFlags::Class) | TypeFlags::GenericTypeDefinition,
      typeid(void), valueType ? ValueKind::Struct : ValueKind::Object);
  def->SetGenericDefinition(arity, [fill, valueType](HostType& inst) {
    if constexpr (std::is_default_constructible_v<T> && std::is_copy_assignable_v<T>) {
      if (valueType) {
        inst.SetStructOps(
            [] { return std::static_pointer_cast<void>(std::make_shared<T>()); },
            [](void* d, const void* s) { *static_cast<T*>(d) = *static_cast<const T*>(s); });
      }
    }
    Class<T> builder(&inst);
    fill(builder);
  });
  return def;
}

// Runs [registration] once per [key] for the process (idempotent module registration).
bool RegisterOnce(std::string_view key, const std::function<void()>& registration);

}  // namespace bind
}  // namespace qob
