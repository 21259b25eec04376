// Overload choice: method groups, constructors and indexers chosen by conversion scores, with
// defaults, generic methods, inheritance and the group's text form.
#include "script/runtime/method_desc.h"

#include <gtest/gtest.h>

#include "script/runtime/bind.h"
#include "script/runtime/type_conversions.h"

namespace qob {
namespace {

// Binds a few small C++ types and checks which method, constructor or indexer is chosen for a list
// of argument types, where nullptr stands for a null argument. The lowest sum of conversion costs
// wins, and the first declared wins a tie. Overloads return text that names them, so Choose can
// resolve a call, invoke the winner and let the test read the choice from the result. T registers
// the bindings before it looks up a type, so tests that start from it can run alone or in any
// order.
const CoreTypes& C() {
  return TypeTable::Core();
}

// Speak is not virtual and Kind is, so the tests can tell a method reached through inheritance
// from one that C++ dispatches to the derived type. Describe is static to show that statics are
// not found through a derived type.
struct Animal {
  virtual ~Animal() = default;
  int32_t legs = 4;
  std::string Speak() const { return "..."; }
  virtual std::string Kind() const { return "Animal"; }
  static std::string Describe() { return "animals"; }
};
struct Dog : Animal {
  std::string Kind() const override { return "Dog"; }
};
struct Interfaced {};

// The text records which factory made the object.
struct Overloads {
  std::string value;
};

void Register() {
  // T calls Register on each lookup, so the binding has to be a one-time step that later calls
  // pass over.
  bind::RegisterOnce("method_desc_test", [] {
    // Created first because both Dog and the parameter of Iface refer to it by pointer.
    HostType* named = bind::Interface("MdTest.INamed");
    bind::Class<Animal>("MdTest.Animal")
        .Field("legs", &Animal::legs)
        .Method("Speak", &Animal::Speak)
        .Method("Kind", &Animal::Kind)
        .StaticMethod("Describe", &Animal::Describe)
        .Constructor<>();
    // Kind is bound here as well as on the base, which gives Dog a group of two overloads. Speak
    // is left to be found through the base.
    bind::Class<Dog>("MdTest.Dog")
        .Base<Animal>()
        .Implements(named)
        .Method("Kind", &Dog::Kind)
        .Constructor<>();
    bind::Class<Interfaced>("MdTest.Interfaced").Implements(named);
    // The order of the two Num methods matters: an Int64 costs the same for both, so swapping them
    // would change the choice. ParamTypes narrows Iface to the interface; its C++ parameter is a
    // plain ScriptValue, which in Obj takes any number. Defaults lists two values for three
    // parameters, and they belong to the last two, so the first argument of Def stays required.
    bind::Class<Overloads>("MdTest.Overloads")
        .StaticMethod("Num", [](int32_t) { return std::string("int"); })
        .StaticMethod("Num", [](double) { return std::string("double"); })
        .StaticMethod("Obj", [](const std::string&) { return std::string("string"); })
        .StaticMethod("Obj", [](const ScriptValue&) { return std::string("object"); })
        .StaticMethod("Ref", [](int32_t) { return std::string("int"); })
        .StaticMethod("Ref", [](const std::string&) { return std::string("string"); })
        .StaticMethod("Named", [](std::shared_ptr<Animal>) { return std::string("animal"); })
        .StaticMethod("Iface", [](const ScriptValue&) { return std::string("named"); })
        .ParamTypes({named})
        .StaticMethod("Def",
                      [](int32_t a, int32_t b, const std::string& c) {
                        return std::to_string(a) + "," + std::to_string(b) + "," + c;
                      })
        .Defaults({bind::Value(5), bind::Value("x")})
        .Names({"a", "b", "c"})
        .GenericMethod("Gen", 1, true,
                       [](std::span<const HostType* const> args) {
                         // The name is taken now and captured by value, because the made method is
                         // invoked after the span of type arguments may have gone.
                         std::string name = args[0]->FullName();
                         return bind::MakeMethod<Overloads, true>(
                             "Gen", [name]() { return name; }, nullptr);
                       })
        .Factory([] { return Overloads{"none"}; })
        .Factory([](int32_t n) { return Overloads{"int " + std::to_string(n)}; })
        .Factory([](const std::string& s) { return Overloads{"text " + s}; })
        .Indexer([](const Overloads&, int32_t i) { return "int " + std::to_string(i); })
        .Indexer([](const Overloads&, const std::string& s) { return "key " + s; });
  });
}

const HostType* T(const char* name) {
  Register();
  const HostType* t = TypeTable::Find(name);
  // Does not stop the test: after a failed lookup the caller goes on with a null type.
  EXPECT_NE(t, nullptr) << name;
  return t;
}

// Which overload of [method] the argument types choose: its result when invoked with the
// arguments' defaults, or "none".
std::string Choose(const char* method, std::vector<const HostType*> types,
                   const std::vector<const HostType*>* generic = nullptr) {
  const auto& group = TypeConversions::ResolveMethod(T("MdTest.Overloads"), method);
  const HostMethod* m = group->resolveMethod(types, generic);
  // Null means that no overload fits, which is an expected answer and not an error.
  if (!m) return "none";
  std::vector<ScriptValue> args;
  for (size_t i = 0; i < m->parameters.size(); ++i) {
    const HostParameter& p = m->parameters[i];
    // A supplied position gets the default of the parameter's type, not of the argument's type;
    // the others take their declared default. Def with a single Int32 is thus invoked with 0, 5
    // and "x" and gives "0,5,x", while three given types lead to "0,0," because the default text
    // is empty.
    if (i < types.size()) {
      args.push_back(p.parameterType->DefaultValue());
    } else {
      args.push_back(p.defaultValue);
    }
  }
  // The instance is an empty value, as the methods looked up here are static.
  return m->Invoke(ScriptValue(), args).ToString();
}

TEST(ResolveMethod, ScoresChooseTheOverload) {
  Register();
  struct Case {
    const char* method;
    std::vector<const HostType*> types;
    const char* chosen;
  };
  const HostType* dog = T("MdTest.Dog");
  // Null fits the class parameter of Named but not the interface parameter of Iface. Num has no
  // defaults, so both a missing and a surplus argument leave nothing to choose.
  const Case cases[] = {
      // Int64 costs 2 to both Int32 and Double: the first declared wins the tie.
      {"Num", {C().Int64}, "int"},
      {"Num", {C().Double}, "double"},
      {"Num", {C().Single}, "double"},
      // Object (1) beats String (10) for a number; text goes to its exact overload.
      {"Obj", {C().Int64}, "object"},
      {"Obj", {C().String}, "string"},
      // Null matches a text or class parameter, never a value type.
      {"Ref", {nullptr}, "string"},
      {"Named", {nullptr}, "animal"},
      {"Named", {dog}, "animal"},
      {"Iface", {dog}, "named"},
      {"Iface", {nullptr}, "none"},
      {"Iface", {C().Int32}, "none"},
      {"Num", {C().Boolean}, "none"},
      {"Num", {C().Int32, C().Int32}, "none"},
      {"Num", {}, "none"},
      // Defaults fill missing trailing arguments.
      {"Def", {C().Int32}, "0,5,x"},
      {"Def", {C().Int32, C().Int32}, "0,0,x"},
      {"Def", {C().Int32, C().Int32, C().String}, "0,0,"},
      {"Def", {}, "none"},
      // A generic method without type arguments is never chosen.
      {"Gen", {}, "none"},
  };
  for (const Case& c : cases) {
    std::string names;
    for (const HostType* t : c.types) names += (t ? t->FullName() : "null") + " ";
    EXPECT_EQ(Choose(c.method, c.types), c.chosen) << c.method << "(" << names << ")";
  }
}

TEST(ResolveMethod, GenericMethodsNeedMatchingTypeArguments) {
  std::vector<const HostType*> one = {C().Int32};
  std::vector<const HostType*> two = {C().Int32, C().String};
  EXPECT_EQ(Choose("Gen", {}, &one), "System.Int32");
  // Gen is declared with one type parameter, so two type arguments rule it out.
  EXPECT_EQ(Choose("Gen", {}, &two), "none");
  const auto& group = TypeConversions::ResolveMethod(T("MdTest.Overloads"), "Gen");
  // The same type arguments give the same made method.
  EXPECT_EQ(group->resolveMethod({}, &one), group->resolveMethod({}, &one));
  // The group lists the definition itself and not the methods made from it. A definition has no
  // body to run, so invoking it must raise a ScriptError.
  const HostMethod* definition = group->overloads[0];
  EXPECT_TRUE(definition->IsGenericMethodDefinition());
  EXPECT_THROW(definition->Invoke(ScriptValue(), {}), ScriptError);
}

TEST(ResolveMethod, ReturnTypeMustConvertAndAddsItsCost) {
  const auto& group = TypeConversions::ResolveMethod(T("MdTest.Overloads"), "Num");
  const HostType* types[] = {C().Int64};
  // String is reachable from any result (cost 10); Int32 is not reachable from a String result.
  const HostMethod* m = group->resolveMethod(types, nullptr, C().String);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->parameters[0].parameterType, C().Int32);
  // The arguments fit as before; the return type alone rules out both overloads.
  EXPECT_EQ(group->resolveMethod(types, nullptr, C().Int32), nullptr);
}

TEST(ResolveMethod, InheritedInstanceMethodsButNotStatics) {
  const HostType* dog = T("MdTest.Dog");
  const auto& speak = TypeConversions::ResolveMethod(dog, "Speak");
  // Stops the test here if the count is wrong, since the next lines index into the list.
  ASSERT_EQ(speak->overloads.size(), 1u);
  EXPECT_EQ(speak->overloads[0]->declaringType->FullName(), "MdTest.Animal");
  // The text names the type the group was asked for, although the only overload is declared by the
  // base.
  EXPECT_EQ(speak->ToString(), "MdTest.Dog.Speak (1 overloads)");
  // Own override first, then the base's: the own one is chosen.
  const auto& kind = TypeConversions::ResolveMethod(dog, "Kind");
  ASSERT_EQ(kind->overloads.size(), 2u);
  EXPECT_EQ(kind->overloads[0]->declaringType, dog);
  // Both overloads take no arguments and score the same, so their order in the group decides.
  EXPECT_EQ(kind->resolveMethod({})->declaringType, dog);
  EXPECT_TRUE(TypeConversions::ResolveMethod(dog, "Describe")->overloads.empty());
  EXPECT_EQ(TypeConversions::ResolveMethod(T("MdTest.Animal"), "Describe")->overloads.size(), 1u);
  // Calling the base method on a derived object reaches the base part of it.
  ScriptValue d = bind::Value(std::make_shared<Dog>());
  EXPECT_EQ(speak->overloads[0]->Invoke(d, {}).ToString(), "...");
  EXPECT_EQ(kind->overloads[1]->Invoke(d, {}).ToString(), "Dog");  // virtual dispatch stays C++'s
}

TEST(ResolveMethod, GroupsAreCachedAndDescribeThemselves) {
  const HostType* huge = TypeTable::Find("HugeNumber");
  const auto& a = TypeConversions::ResolveMethod(huge, "op_Multiply");
  const auto& b = TypeConversions::ResolveMethod(huge, "op_Multiply");
  // Compares the group objects themselves: the second lookup must return the one made by the
  // first.
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(a->ToString(), "HugeNumber.op_Multiply (1 overloads)");
  // The operator sign leads to the same cached group as the method name op_Multiply.
  EXPECT_EQ(TypeConversions::ResolveOperator("*", huge).get(), a.get());
  const auto& missing = TypeConversions::ResolveMethod(huge, "NoSuchMethod");
  // An unknown name gives an empty group instead of a null one, and that group is cached too.
  // Callers can therefore use the result without a null check.
  EXPECT_TRUE(missing->overloads.empty());
  EXPECT_EQ(missing.get(), TypeConversions::ResolveMethod(huge, "NoSuchMethod").get());
  EXPECT_EQ(TypeConversions::ResolveMethod(nullptr, "X")->ToString(), "null.X (0 overloads)");
  // With neither a type nor a name the text falls back to a placeholder for each.
  MethodDesc anonymous(nullptr, std::nullopt);
  EXPECT_EQ(anonymous.ToString(), "null.(Anonymous) (0 overloads)");
  EXPECT_EQ(TypeConversions::ResolveMethod(huge, "Set")->ToString(),
            "HugeNumber.Set (3 overloads)");
}

TEST(ResolveConstructorAndIndexer, ChooseByArgumentTypes) {
  const HostType* t = T("MdTest.Overloads");
  auto make = [&](std::vector<const HostType*> types,
                  std::vector<ScriptValue> args) -> std::string {
    // The types alone decide the choice and the values are used only for the call, so a case may
    // pass a value that already has the type of the chosen parameter.
    const HostConstructor* c = TypeConversions::ResolveConstructor(t, types);
    if (!c) return "none";
    // The object made by Invoke is a temporary that lasts until the end of this statement; the
    // text is copied out before it goes.
    return static_cast<Overloads*>(c->Invoke(args).RawPointer())->value;
  };
  EXPECT_EQ(make({}, {}), "none");
  // Int64 reaches Int32 at cost 2 and String at cost 10, so the number factory wins.
  EXPECT_EQ(make({C().Int64}, {ScriptValue::Int32(3)}), "int 3");
  EXPECT_EQ(make({C().String}, {ScriptValue::String("a")}), "text a");
  // A boolean does not convert to Int32, which leaves only the text factory.
  EXPECT_EQ(make({C().Boolean}, {ScriptValue::String("")}), "text ");
  // Null cannot fill the Int32 parameter, so the text factory is chosen, and it receives the null
  // value as empty text.
  EXPECT_EQ(make({nullptr}, {ScriptValue()}), "text ");
  EXPECT_EQ(make({C().Int32, C().Int32}, {}), "none");
  EXPECT_EQ(TypeConversions::ResolveConstructor(T("MdTest.Animal"), {}),
            T("MdTest.Animal")->Constructors()[0].get());

  ScriptValue obj = TypeConversions::ResolveConstructor(t, std::vector<const HostType*>{C().Int32})
                        ->Invoke(std::vector<ScriptValue>{ScriptValue::Int32(1)});
  // As with the constructors, Int64 costs 2 to the numeric indexer and 10 to the text one.
  const HostType* byInt[] = {C().Int64};
  const HostType* byText[] = {C().String};
  const HostProperty* p = TypeConversions::ResolveIndexer(t, byInt);
  ASSERT_NE(p, nullptr);
  const ScriptValue two[] = {ScriptValue::Int32(2)};
  EXPECT_EQ(p->GetValue(obj, two).ToString(), "int 2");
  const ScriptValue key[] = {ScriptValue::String("k")};
  EXPECT_EQ(TypeConversions::ResolveIndexer(t, byText)->GetValue(obj, key).ToString(), "key k");
  const HostType* byBool[] = {C().Boolean};
  // Any value reaches a text parameter, so even a boolean index finds the text indexer.
  EXPECT_EQ(TypeConversions::ResolveIndexer(t, byBool), TypeConversions::ResolveIndexer(t, byText));
  // Animal binds no indexer, and the lookup answers with null.
  EXPECT_EQ(TypeConversions::ResolveIndexer(T("MdTest.Animal"), byInt), nullptr);
}

TEST(ParamsCompatibilityScore, SumsCostsAndNeedsDefaults) {
  HostParameters ps(2);
  ps[0].parameterType = C().Double;
  ps[1].parameterType = C().String;
  const HostType* a[] = {C().Int64, C().Int32};
  // Int64 to Double costs 2 and Int32 to String costs 10, together 12.
  EXPECT_EQ(TypeConversions::ParamsCompatibilityScore(ps, a), 12);
  const HostType* b[] = {C().Int64};
  // The second parameter has neither an argument nor a default yet.
  EXPECT_EQ(TypeConversions::ParamsCompatibilityScore(ps, b), TypeConversions::kIncompatible);
  // This changes the parameters for the checks that follow. The missing argument is now filled at
  // no cost, so only the 2 for Int64 to Double remains.
  ps[1].hasDefaultValue = true;
  EXPECT_EQ(TypeConversions::ParamsCompatibilityScore(ps, b), 2);
  const HostType* c[] = {C().Int64, C().Int32, C().Int32};
  // A default makes up for a missing argument, but three arguments never fit two parameters.
  EXPECT_EQ(TypeConversions::ParamsCompatibilityScore(ps, c), TypeConversions::kIncompatible);
  // Nothing to convert is a perfect match with score 0, which is distinct from kIncompatible.
  EXPECT_EQ(TypeConversions::ParamsCompatibilityScore({}, {}), 0);
}

}  // namespace
}  // namespace qob
