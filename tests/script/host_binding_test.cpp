// The host binding as scripts use it: the registration DSL (fields, properties, statics,
// defaults, structures, views into holders, polymorphic objects), HugeNumber, the collections,
// System.String / Math / Console, and type facts such as names, generics and arrays.
#include <gtest/gtest.h>

#include "bignum/huge_number.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/world.h"
#include "script/runtime/bind.h"
#include "script/runtime/core_bindings.h"
#include "script/runtime/type_conversions.h"

namespace qob {
namespace {

const CoreTypes& C() {
  return TypeTable::Core();
}

// Calls [name] on [self] (a type value for statics) choosing the overload by argument types and
// converting the arguments, as a call site does.
ScriptValue Call(const ScriptValue& self, const std::string& name, std::vector<ScriptValue> args) {
  // A type value searches the type it names, which is how statics are reached; anything else
  // searches the type the value reports at run time, so a Derived returned as a Base is searched
  // as a Derived.
  const HostType* t = self.IsType() ? self.AsType() : self.GetType();
  const auto& group = TypeConversions::ResolveMethod(t, name);
  const HostMethod* m = group->resolveMethod(TypeConversions::GetTypes(args));
  // resolveMethod yields null when no overload takes the argument types. Turning that into a
  // ScriptError lets a test compare the message through Text, as the list test does when it adds a
  // string to a list of integers.
  if (!m) throw ScriptError("Unresolved Signature " + group->ToString());
  std::vector<ScriptValue> converted;
  for (size_t i = 0; i < m->parameters.size(); ++i) {
    // The loop runs over the parameters, not the arguments, so a short call is filled up from the
    // registered defaults. Greet with just "a" has one argument for two parameters, and the second
    // becomes the default 2.
    converted.push_back(i < args.size()
                            ? TypeConversions::ConvertType(args[i], m->parameters[i].parameterType)
                            : m->parameters[i].defaultValue);
  }
  // A static call has no instance, so a null value goes in the place of self rather than the type
  // value used for the lookup.
  return m->Invoke(self.IsType() ? ScriptValue() : self, converted);
}

// The type is found by its registered full name, so a test that uses an HbTest type here has to
// run its registration first.
ScriptValue Static(const char* type, const std::string& name, std::vector<ScriptValue> args) {
  return Call(ScriptValue::Type(TypeTable::Find(type)), name, std::move(args));
}

// Folds a result into "type:text" so that one string comparison checks both; "System.Double:1" and
// "System.Int32:1" differ although the number is the same. A null value gives the prefix "null". A
// ScriptError becomes "error:" plus its message, while other exceptions pass through and fail the
// test.
std::string Text(const std::function<ScriptValue()>& f) {
  try {
    ScriptValue v = f();
    return (v.GetType() ? v.GetType()->FullName() : "null") + ":" + v.ToString();
  } catch (const ScriptError& e) {
    return std::string("error:") + e.what();
  }
}

struct Inner {
  int32_t v = 0;
};
// Has one member for each kind of field the binding treats differently: a nested structure, a
// string, a static and a const. The static counter belongs to the process, so a value set by one
// test is still there for the next.
struct Holder {
  Inner inner;
  std::string label = "h";
  static int32_t counter;
  const int32_t fixed = 7;
};
int32_t Holder::counter = 0;

// The virtual destructor makes the type polymorphic. Without a virtual member, C++ could not tell
// from a Base pointer that the object behind it is a Derived.
struct Base {
  virtual ~Base() = default;
  std::string Who() const { return "base"; }
};
struct Derived : Base {
  int32_t extra = 3;
};
// The declared return type hides the Derived, so a binding that looked at the signature alone
// would report HbTest.Base. ObjectsCarryTheirMostDerivedType expects HbTest.Derived.
std::shared_ptr<Base> MakeDerivedAsBase() {
  return std::make_shared<Derived>();
}

// Tests may run alone or in any order, so each one that needs these types calls this first. The
// key given to RegisterOnce keeps later calls from registering the types again.
void Register() {
  bind::RegisterOnce("host_binding_test", [] {
    bind::Struct<Inner>("HbTest.Inner").Field("v", &Inner::v);
    bind::Class<Holder>("HbTest.Holder")
        .Field("inner", &Holder::inner)
        .Field("label", &Holder::label)
        .Field("fixed", &Holder::fixed)
        .StaticField("counter", &Holder::counter)
        .Constructor<>()
        .Method("Greet",
                [](Holder& h, const std::string& who, int32_t times) {
                  std::string out;
                  // Each round appends the label and then the name: label ">" with "a" and 2
                  // rounds gives ">a>a". A count of zero or less leaves the text empty.
                  for (int i = 0; i < times; ++i) out += h.label + who;
                  return out;
                })
        .Defaults({bind::Value(2)});
    bind::Class<Base>("HbTest.Base")
        .Method("Who", &Base::Who)
        .StaticMethod("Make", &MakeDerivedAsBase);
    // Naming Base as the base type is what lets a Derived value find the method Who and pass where
    // an HbTest.Base is wanted.
    bind::Class<Derived>("HbTest.Derived").Base<Base>().Field("extra", &Derived::extra);
  });
}

// Goes straight to the field objects for reads and writes, and through Call for methods, so that
// both routes are seen to reach the same C++ object.
TEST(Binding, FieldsStaticsAndDefaults) {
  Register();
  const HostType* holderType = TypeTable::Find("HbTest.Holder");
  ScriptValue h = holderType->CreateDefault();
  const HostField* label = holderType->GetField("label");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetValue(h).ToString(), "h");
  // The new label has to reach the C++ member itself, because the Greet calls that follow read
  // h.label there and expect ">" rather than the initial "h".
  label->SetValue(h, ScriptValue::String(">"));
  EXPECT_EQ(Call(h, "Greet", {ScriptValue::String("a")}).ToString(), ">a>a");
  // The count arrives as an Int64 while the parameter is an int32_t, so this also covers the
  // narrowing that Call does through ConvertType.
  EXPECT_EQ(Call(h, "Greet", {ScriptValue::String("b"), ScriptValue::Int64(3)}).ToString(),
            ">b>b>b");

  const HostField* counter = holderType->GetField("counter");
  ASSERT_TRUE(counter->IsStatic());
  // A static field takes a null instance. The next check reads the C++ variable directly, which
  // proves that the write did not land in a copy kept by the binding.
  counter->SetValue(ScriptValue(), ScriptValue::Int32(41));
  EXPECT_EQ(Holder::counter, 41);
  EXPECT_EQ(counter->GetValue(ScriptValue()).ToString(), "41");

  const HostField* fixed = holderType->GetField("fixed");
  // The field was registered from a const member, so writing it must fail. The lambda returns a
  // null value just to satisfy Text; if the write went through, the result would begin with
  // "null:" and the comparison would fail.
  EXPECT_EQ(Text([&] {
              fixed->SetValue(h, ScriptValue::Int32(1));
              return ScriptValue();
            }),
            "error:Cannot set member fixed of HbTest.Holder");
  // An instance field read without an instance must end in a script error, not in a null pointer
  // being followed.
  EXPECT_EQ(Text([&] { return label->GetValue(ScriptValue()); }),
            "error:Object reference not set to an instance of an object.");
  // An unknown field name gives a null pointer instead of an exception, so callers have to check
  // the result before using it.
  EXPECT_EQ(holderType->GetField("nothing"), nullptr);
}

TEST(Binding, StructureFieldOfAnObjectIsAViewIntoIt) {
  Register();
  const HostType* holderType = TypeTable::Find("HbTest.Holder");
  ScriptValue h = holderType->CreateDefault();
  ScriptValue inner = holderType->GetField("inner")->GetValue(h);
  // The write goes through the value that was read from the field, yet it has to show up in the
  // Holder. This is what makes a nested assignment such as h.inner.v = 9 work.
  inner.GetType()->GetField("v")->SetValue(inner, ScriptValue::Int32(9));
  EXPECT_EQ(static_cast<Holder*>(h.RawPointer())->inner.v, 9);
  // A variable's copy is its own storage.
  ScriptValue copy = TypeConversions::ShallowCopyValues(inner, ScriptValue());
  // Writing 1 into the copy must leave the 9 in the Holder. If the copy still pointed into the
  // object, assigning a structure to a variable would tie the two together.
  copy.GetType()->GetField("v")->SetValue(copy, ScriptValue::Int32(1));
  EXPECT_EQ(static_cast<Holder*>(h.RawPointer())->inner.v, 9);
}

TEST(Binding, ObjectsCarryTheirMostDerivedType) {
  Register();
  ScriptValue made = Static("HbTest.Base", "Make", {});
  EXPECT_EQ(made.GetType()->FullName(), "HbTest.Derived");
  EXPECT_EQ(made.GetType()->GetField("extra")->GetValue(made).ToString(), "3");
  EXPECT_EQ(Call(made, "Who", {}).ToString(), "base");
  // Assignability runs one way: a Base slot accepts a Derived, but a Derived slot does not accept
  // a Base. The next line checks the refusal.
  EXPECT_TRUE(TypeTable::Find("HbTest.Base")->IsAssignableFrom(made.GetType()));
  EXPECT_FALSE(made.GetType()->IsAssignableFrom(TypeTable::Find("HbTest.Base")));
  // No text conversion was registered for this type, so the value prints as its full type name.
  EXPECT_EQ(made.ToString(), "HbTest.Derived");
  auto back = bind::Marshal<std::shared_ptr<Base>>::FromScript(made);
  // RawPointer has lost its C++ type, so it is cast to the exact type Derived first and then up to
  // Base. Casting straight to Base would be right only if both had the same address inside the
  // object.
  EXPECT_EQ(back.get(), static_cast<Base*>(static_cast<Derived*>(made.RawPointer())));
}

TEST(Binding, TypeNamesGenericsAndArrays) {
  const HostType* listDef = TypeTable::Find("System.Collections.Generic.List`1");
  ASSERT_NE(listDef, nullptr);
  EXPECT_TRUE(listDef->IsGenericTypeDefinition());
  EXPECT_EQ(listDef->GenericArity(), 1);
  const HostType* args[] = {C().Int32};
  const HostType* listOfInt = listDef->MakeGenericType(args);
  // Asking twice with the same arguments must give the same pointer, since types are compared by
  // address here and in the rest of the tests.
  EXPECT_EQ(listOfInt, listDef->MakeGenericType(args));
  EXPECT_EQ(listOfInt->FullName(), "System.Collections.Generic.List`1[System.Int32]");
  // The split between namespace and name belongs to the generic definition. The dot inside
  // "[System.Int32]" must not be taken for the last separator, or the name would come out as
  // "Int32]".
  EXPECT_EQ(listOfInt->Name(), "List`1[System.Int32]");
  EXPECT_EQ(listOfInt->Namespace(), "System.Collections.Generic");
  EXPECT_EQ(listOfInt->GenericTypeDefinition(), listDef);
  // The definition has arity 1, so two type arguments are refused with an exception rather than
  // one of them being dropped.
  EXPECT_THROW(listDef->MakeGenericType(std::vector<const HostType*>{C().Int32, C().Int32}),
               ScriptError);
  // Generic instances nest: Dictionary<string, List<Dictionary<int, List<string>>>>.
  const HostType* dictDef = TypeTable::Find("System.Collections.Generic.Dictionary`2");
  const HostType* listOfText = listDef->MakeGenericType(std::vector<const HostType*>{C().String});
  const HostType* inner =
      dictDef->MakeGenericType(std::vector<const HostType*>{C().Int32, listOfText});
  const HostType* outer = dictDef->MakeGenericType(std::vector<const HostType*>{
      C().String, listDef->MakeGenericType(std::vector<const HostType*>{inner})});
  EXPECT_EQ(
      outer->FullName(),
      "System.Collections.Generic.Dictionary`2[System.String,System.Collections.Generic.List`1["
      "System.Collections.Generic.Dictionary`2[System.Int32,System.Collections.Generic.List`1["
      "System.String]]]]");
  EXPECT_EQ(outer->Name(),
            "Dictionary`2[System.String,System.Collections.Generic.List`1[System."
            "Collections.Generic.Dictionary`2[System.Int32,System.Collections.Generic."
            "List`1[System.String]]]]");
  // The printed name has to parse back to the very same type object, which means matching nested
  // brackets and splitting at the commas of the right level.
  EXPECT_EQ(TypeTable::Find(outer->FullName()), outer);
  EXPECT_EQ(TypeTable::Find("HugeNumber")->Name(), "HugeNumber");
  // A name without a dot is wholly the name, and its namespace is an empty string.
  EXPECT_EQ(TypeTable::Find("HugeNumber")->Namespace(), "");

  EXPECT_EQ(C().Int32->MakeArrayType(1)->FullName(), "System.Int32[]");
  // The rank shows as commas between the brackets, one fewer than the number of dimensions, so
  // rank 2 prints as "[,]".
  EXPECT_EQ(C().Int32->MakeArrayType(2)->FullName(), "System.Int32[,]");
  EXPECT_EQ(C().Int32->MakeArrayType(2)->ArrayRank(), 2);
  EXPECT_EQ(C().String->MakeArrayType(1)->ElementType(), C().String);
  EXPECT_TRUE(C().Array->IsAssignableFrom(C().Int32->MakeArrayType(3)));
  EXPECT_EQ(TypeTable::Find("System.Int32[]"), C().Int32->MakeArrayType(1));
  // The default value of an array type is an array of length zero, not null, so Length can be read
  // at once.
  ScriptValue arr = C().Int32->MakeArrayType(1)->CreateDefault();
  EXPECT_EQ(arr.AsArray()->Length(), 0);

  EXPECT_TRUE(C().Int32->IsPrimitive());
  EXPECT_TRUE(C().Decimal->IsValueType());
  // Decimal is a value type without being a primitive, so code must not treat the two questions as
  // one.
  EXPECT_FALSE(C().Decimal->IsPrimitive());
  EXPECT_TRUE(C().String->IsClass());
  EXPECT_TRUE(C().Object->IsAssignableFrom(C().Boolean));
  EXPECT_TRUE(TypeTable::Find("System.IComparable")->IsAssignableFrom(C().Boolean));
}

TEST(HugeNumberBinding, MembersOperatorsAndConversions) {
  const HostType* huge = TypeTable::Find("HugeNumber");
  ASSERT_NE(huge, nullptr);
  EXPECT_TRUE(TypeConversions::isStruct(huge));
  // The constructor is chosen by argument types and then invoked directly, without the conversion
  // step in Call, so the value passed is already a Double.
  ScriptValue h =
      TypeConversions::ResolveConstructor(huge, std::vector<const HostType*>{C().Double})
          ->Invoke(std::vector<ScriptValue>{ScriptValue::Double(1234567)});
  EXPECT_EQ(h.ToString(), "1.2m");
  // The number is held as a mantissa times a power of 1000: 1234567 is 1.234567 times 1000
  // squared, hence exponent 2 and the precise text "1.234567#2".
  EXPECT_EQ(huge->GetField("exponent")->GetValue(h).ToString(), "2");
  EXPECT_EQ(huge->GetField("mantis")->GetValue(h).ToString(), "1.234567");
  EXPECT_EQ(Call(h, "ToPreciseString", {}).ToString(), "1.234567#2");
  EXPECT_EQ(Call(h, "ToLongString", {ScriptValue::Int64(2)}).ToString(), "1,234,567");
  // Twice 1234567 is 2469134. The short text is "2.4m" and not "2.5m", so the digits after the
  // first decimal are cut off, not rounded.
  EXPECT_EQ(Text([&] { return Call(h, "Multiply", {ScriptValue::Int64(2)}); }), "HugeNumber:2.4m");
  EXPECT_EQ(Text([&] { return Call(h, "Divivde", {ScriptValue::Int64(1000)}); }),
            "HugeNumber:1.2k");
  EXPECT_EQ(Text([&] { return Call(h, "Ratio", {ScriptValue::Double(1234567)}); }),
            "System.Double:1");
  EXPECT_EQ(Text([&] { return Call(h, "CompareTo", {ScriptValue::Int64(5)}); }), "System.Int32:1");
  EXPECT_EQ(Text([&] { return huge->GetProperty("Rounded")->GetValue(h); }), "HugeNumber:1.2m");
  // The text holds mantissa and exponent around "#". 1500 times 1000 is 1.5 million, so a mantissa
  // above 1000 is accepted and brought into range.
  EXPECT_EQ(
      Text([] { return Static("HugeNumber", "FromString", {ScriptValue::String("1500#1")}); }),
      "HugeNumber:1.5m");
  // Just the first six characters are compared: the test demands a script error for unreadable
  // text but leaves its wording open.
  EXPECT_EQ(Text([] {
              return Static("HugeNumber", "FromString", {ScriptValue::String("nope")});
            }).substr(0, 6),
            "error:");
  EXPECT_EQ(Text([] { return Static("HugeNumber", "ExponentString", {ScriptValue::Int64(32)}); }),
            "System.String:AA");

  // In-place operations change the value they are called on.
  ScriptValue v = bind::Value(HugeNumber(12.5));
  // The result of the call is ignored on purpose. The method must alter the storage behind v, so
  // the check that follows reads v itself and expects 12.5 to have become 12.
  Call(v, "Round", {});
  EXPECT_EQ(v.ToString(), "12");
  Call(v, "Set", {ScriptValue::Double(1.5), ScriptValue::Int64(3)});
  EXPECT_EQ(v.ToString(), "1.5b");
  // The same name now resolves to the overload that takes text, and "2#1" means 2 times 1000.
  Call(v, "Set", {ScriptValue::String("2#1")});
  EXPECT_EQ(v.ToString(), "2k");

  // Operators through Operation: the left operand's operator methods.
  const ScriptValue k2 = bind::Value(HugeNumber(2000));
  // k2 is used again by each check below, so an operator must return a new value and leave its
  // left operand at 2000. Were it changed here to 2500, the subtraction that follows would no
  // longer give 1.5k.
  EXPECT_EQ(Text([&] { return TypeConversions::Operation(k2, ScriptValue::Int64(500), "+"); }),
            "HugeNumber:2.5k");
  EXPECT_EQ(Text([&] { return TypeConversions::Operation(k2, ScriptValue::Int64(500), "-"); }),
            "HugeNumber:1.5k");
  EXPECT_EQ(Text([&] { return TypeConversions::Operation(k2, ScriptValue::Int64(4), "/"); }),
            "HugeNumber:500");
  EXPECT_EQ(Text([&] { return TypeConversions::Operation(k2, ScriptValue::Int64(1999), ">="); }),
            "System.Boolean:True");
  // Two separately made numbers are compared, so equality has to go by value and not by identity.
  EXPECT_EQ(
      Text([&] { return TypeConversions::Operation(k2, bind::Value(HugeNumber(2000)), "!="); }),
      "System.Boolean:False");
}

TEST(HugeCompanions, PowerCacheAndSequences) {
  EXPECT_EQ(
      Text([] {
        return Static("HugePowerCache", "Power", {ScriptValue::Double(10), ScriptValue::Int64(6)});
      }),
      "HugeNumber:1m");
  EXPECT_EQ(Text([] {
              // The sum includes both end exponents: 1 + 2 + 4 + 8 is 15 for base 2 from 0 to 3.
              return Static("HugePowerCache", "Integral",
                            {ScriptValue::Double(2), ScriptValue::Int64(0), ScriptValue::Int64(3)});
            }),
            "HugeNumber:15");
  const HostType* seqType = TypeTable::Find("HugeSequence");
  auto H = [](double d) { return bind::Value(HugeNumber(d)); };
  // Four HugeNumber types select the constructor, and the helper H makes each argument a
  // HugeNumber beforehand because Invoke is called directly.
  ScriptValue seq = TypeConversions::ResolveConstructor(
                        seqType, std::vector<const HostType*>(4, TypeTable::Find("HugeNumber")))
                        ->Invoke(std::vector<ScriptValue>{H(10), H(2), H(0), H(0)});
  // With 10 and 2 as the first two arguments, level 3 gives 10 times 2 to the third, which is 80.
  // The current value must therefore follow the level when it is set.
  Call(seq, "SetLevel", {ScriptValue::Int64(3)});
  EXPECT_EQ(seqType->GetField("CurrentValue")->GetValue(seq).ToString(), "80");
  EXPECT_EQ(seqType->GetField("level")->GetValue(seq).ToString(), "3");
  EXPECT_NE(TypeTable::Find("HugeSequencePolynomial"), nullptr);
}

// Builds up one list and keeps using it, so the order of the steps matters: the later expectations
// depend on the elements left by the earlier ones.
TEST(Collections, ListOfIntThroughTheBinding) {
  const HostType* listDef = TypeTable::Find("System.Collections.Generic.List`1");
  const HostType* args[] = {C().Int32};
  const HostType* listType = listDef->MakeGenericType(args);
  ScriptValue list = listType->CreateDefault();
  EXPECT_EQ(list.GetType(), listType);
  Call(list, "Add", {ScriptValue::Int64(5)});
  // Appends through the type's own collection hook instead of the Add method. After the Insert
  // below, the list holds 1, 5, 7.
  listType->AddToCollection(list, ScriptValue::Int32(7));
  Call(list, "Insert", {ScriptValue::Int64(0), ScriptValue::Int64(1)});
  EXPECT_EQ(listType->GetProperty("Count")->GetValue(list).ToString(), "3");
  const HostType* idx[] = {C().Int64};
  // The indexer is looked up with an Int64 index type although the reads below pass an Int32,
  // because the property is used directly and no conversion takes place in between.
  const HostProperty* item = TypeConversions::ResolveIndexer(listType, idx);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->PropertyType(), C().Int32);
  const ScriptValue zero[] = {ScriptValue::Int32(0)};
  EXPECT_EQ(Text([&] { return item->GetValue(list, zero); }), "System.Int32:1");
  const ScriptValue nine[] = {ScriptValue::Int32(9)};
  EXPECT_EQ(Text([&] { return item->GetValue(list, nine); }),
            "error:Index was out of range. Must be non-negative and less than the size of the "
            "collection. "
            "(Parameter 'index')");
  EXPECT_EQ(Text([&] { return Call(list, "Contains", {ScriptValue::Int64(7)}); }),
            "System.Boolean:True");
  EXPECT_EQ(Text([&] { return Call(list, "IndexOf", {ScriptValue::Int64(5)}); }), "System.Int32:1");
  // Text does not convert to Int32, so overload choice fails before anything is added. The message
  // comes from Call and names the closed generic type.
  EXPECT_EQ(Text([&] { return Call(list, "Add", {ScriptValue::String("x")}); }),
            "error:Unresolved Signature System.Collections.Generic.List`1[System.Int32].Add (1 "
            "overloads)");

  std::string seen;
  listType->Enumerate(list, [&](const ScriptValue& v) {
    seen += v.ToString() + ";";
    return true;
  });
  EXPECT_EQ(seen, "1;5;7;");
  EXPECT_EQ(Text([&] {
              // The visitor adds an element while the list is being walked. The first Add
              // succeeds, and the walk then notices the change and fails, so exactly one 0 stays
              // behind in the list.
              listType->Enumerate(list, [&](const ScriptValue&) {
                Call(list, "Add", {ScriptValue::Int64(0)});
                return true;
              });
              return ScriptValue();
            }),
            "error:Collection was modified; enumeration operation may not execute.");
  Call(list, "Sort", {});
  // The single 0 at the front is the element left over from the interrupted walk; more than one
  // would mean that the change was noticed late.
  EXPECT_EQ(Text([&] {
              return Static("System.String", "Join", {ScriptValue::String(","), list});
            }),
            "System.String:0,1,5,7");
  EXPECT_EQ(Text([&] { return Call(list, "ToArray", {}); }), "System.Int32[]:System.Int32[]");
}

TEST(Collections, DictionaryAndItsPairs) {
  // The key and value types are given at run time, and the wrapped value must report the same
  // closed generic type that a script would name.
  auto dict = MakeDictionary(C().String, TypeTable::Find("HugeNumber"));
  ScriptValue d = bind::Value(dict);
  EXPECT_EQ(d.GetType()->FullName(),
            "System.Collections.Generic.Dictionary`2[System.String,HugeNumber]");
  Call(d, "Add", {ScriptValue::String("cash"), ScriptValue::Int64(1500)});
  // Add refuses a key that is present and leaves the stored 1500 alone, as the later read of 1.5k
  // shows. Setting through the indexer, further down, inserts a missing key instead.
  EXPECT_EQ(Text([&] {
              return Call(d, "Add", {ScriptValue::String("cash"), ScriptValue::Int64(1)});
            }),
            "error:An item with the same key has already been added. Key: cash");
  const HostType* byText[] = {C().String};
  const HostProperty* item = TypeConversions::ResolveIndexer(d.GetType(), byText);
  ASSERT_NE(item, nullptr);
  const ScriptValue cash[] = {ScriptValue::String("cash")};
  const ScriptValue gems[] = {ScriptValue::String("gems")};
  EXPECT_EQ(Text([&] { return item->GetValue(d, cash); }), "HugeNumber:1.5k");
  EXPECT_EQ(Text([&] { return item->GetValue(d, gems); }),
            "error:The given key 'gems' was not present in the dictionary.");
  // The value comes before the index arguments in SetValue. The key "gems" is absent at this
  // point, so this write creates the entry whose read has just failed.
  item->SetValue(d, bind::Value(HugeNumber(3)), gems);
  EXPECT_EQ(Text([&] { return Call(d, "ContainsKey", {ScriptValue::String("gems")}); }),
            "System.Boolean:True");
  std::string seen;
  d.GetType()->Enumerate(d, [&](const ScriptValue& pair) {
    EXPECT_EQ(pair.GetType()->FullName(),
              "System.Collections.Generic.KeyValuePair`2[System.String,HugeNumber]");
    // Each pair is read both as text and through its Value property, which keeps the two views in
    // agreement. The entries are expected in the order they were added.
    seen += pair.ToString() + " " +
            pair.GetType()->GetProperty("Value")->GetValue(pair).ToString() + ";";
    return true;
  });
  EXPECT_EQ(seen, "[cash, 1.5k] 1.5k;[gems, 3] 3;");
  EXPECT_EQ(Text([&] { return Call(d, "Remove", {ScriptValue::String("cash")}); }),
            "System.Boolean:True");
  // Keys comes back as a plain list of the key type, so it can be used like other lists.
  EXPECT_EQ(Text([&] { return d.GetType()->GetProperty("Keys")->GetValue(d); }),
            "System.Collections.Generic.List`1[System.String]:System.Collections.Generic.List`1["
            "System.String]");
  EXPECT_EQ(Text([&] { return d.GetType()->GetProperty("Count")->GetValue(d); }), "System.Int32:1");
}

TEST(SystemTypes, StringMathConsoleAndObject) {
  auto s = [](const char* t) { return ScriptValue::String(t); };
  // Each case keeps its call as a function so that it runs inside Text in the loop below.
  // Evaluating it while the table is built would let an expected script error escape and end the
  // test.
  struct Case {
    std::function<ScriptValue()> call;
    std::string expected;
  };
  const Case cases[] = {
      {[&] {
         return Call(s("Hello"), "Substring", {ScriptValue::Int64(1), ScriptValue::Int64(3)});
       },
       "System.String:ell"},
      {[&] { return Call(s("Hello"), "Substring", {ScriptValue::Int64(9)}); },
       "error:startIndex cannot be larger than length of string. (Parameter 'startIndex')"},
      {[&] { return Call(s("a,b,c"), "Split", {ScriptValue::Char(u',')}); },
       "System.String[]:System.String[]"},
      {[&] {
         return Call(s("a-b-a"), "Replace", {s("a"), s("x")});
       },
       "System.String:x-b-x"},
      {[&] { return Call(s("  pad "), "Trim", {}); }, "System.String:pad"},
      {[&] { return Call(s("Hello"), "IndexOf", {s("l")}); }, "System.Int32:2"},
      {[&] { return Call(s("Hello"), "ToUpper", {}); }, "System.String:HELLO"},
      {[&] { return Call(s("Hello"), "StartsWith", {s("He")}); }, "System.Boolean:True"},
      {[&] {
         return Call(s("7"), "PadLeft", {ScriptValue::Int64(3), ScriptValue::Char(u'0')});
       },
       "System.String:007"},
      {[&] {
         // A string is indexed through the same indexer lookup as a collection, and the element is
         // a Char, not a string of length one.
         return TypeConversions::ResolveIndexer(C().String, std::vector<const HostType*>{C().Int32})
             ->GetValue(s("abc"), std::vector<ScriptValue>{ScriptValue::Int32(1)});
       },
       "System.Char:b"},
      {[&] { return C().String->GetProperty("Length")->GetValue(s("abc")); }, "System.Int32:3"},
      {[&] {
         return Static("System.String", "Format",
                       {s("{0} of {1}"), ScriptValue::Int64(1), s("two")});
       },
       "System.String:1 of two"},
      {[&] {
         // Covers precision, zero padding, alignment and grouping: 2.5 with F2 is "2.50", 7 with
         // 00 is "07", a width of -3 pads on the right to "7  ", and N0 groups 1234567 with commas
         // and no decimals.
         return Static("System.String", "Format",
                       {s("{0:F2}|{1:00}:{1,-3}|{2:N0}"), ScriptValue::Double(2.5),
                        ScriptValue::Int32(7), ScriptValue::Int64(1234567)});
       },
       "System.String:2.50|07:7  |1,234,567"},
      {[&] {
         // Placeholders count from zero, so one argument fills only {0}, and {1} is an error
         // instead of an empty piece of text.
         return Static("System.String", "Format", {s("{1}"), ScriptValue::Int64(1)});
       },
       "error:Input string was not in a correct format: argument index beyond the arguments in "
       "\"{1}\""},
      {[&] { return Static("System.String", "IsNullOrEmpty", {ScriptValue()}); },
       "System.Boolean:True"},
      {[&] {
         // One Int64 and one Double choose the Double overload. The next case passes two Int64
         // values and must stay an Int64, so integers do not turn into floating point without
         // need.
         return Static("System.Math", "Max", {ScriptValue::Int64(1), ScriptValue::Double(2.5)});
       },
       "System.Double:2.5"},
      {[&] {
         return Static("System.Math", "Max", {ScriptValue::Int64(1), ScriptValue::Int64(4)});
       },
       "System.Int64:4"},
      {[&] { return Static("System.Math", "Abs", {ScriptValue::Int64(-3)}); }, "System.Int64:3"},
      {[&] { return Static("System.Math", "Round", {ScriptValue::Double(2.5)}); },
       "System.Double:2"},
      {[&] {
         // Pow returns a Double even for two integers, which the type prefix in the expected text
         // checks.
         return Static("System.Math", "Pow", {ScriptValue::Int64(2), ScriptValue::Int64(10)});
       },
       "System.Double:1024"},
      {[&] {
         return Static("System.Math", "Clamp",
                       {ScriptValue::Int64(5), ScriptValue::Int64(0), ScriptValue::Int64(3)});
       },
       "System.Int64:3"},
      {[&] { return C().Double->GetField("NaN")->GetValue(ScriptValue()); }, "System.Double:NaN"},
      {[&] { return C().Int32->GetField("MaxValue")->GetValue(ScriptValue()); },
       "System.Int32:2147483647"},
      {[&] { return Static("System.Int32", "Parse", {s("12")}); }, "System.Int32:12"},
      {[&] { return Call(ScriptValue::Int64(5), "ToString", {}); }, "System.String:5"},
      {[&] { return Call(ScriptValue::Int64(5), "GetType", {}); }, "System.Type:System.Int64"},
      {[&] { return Call(ScriptValue::Int64(5), "Equals", {ScriptValue::Int64(5)}); },
       "System.Boolean:True"},
      {[&] { return C().Object->CreateDefault(); }, "System.Object:System.Object"},
  };
  // The index goes into the failure message because the cases share this one line; it counts from
  // zero in table order.
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(Text(cases[i].call), cases[i].expected) << "case " << i;

  // The capture has to exist before the first WriteLine, since the check at the end expects those
  // lines in it.
  engine::LogCapture log;
  Static("System.Console", "WriteLine", {ScriptValue::Int64(42)});
  Static("System.Console", "WriteLine", {s("text")});
  Static("System.Console", "WriteLine",
         {s("{0}+{1}"), ScriptValue::Int64(1), ScriptValue::Int64(2)});
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{"42", "text", "1+2"}));
}

}  // namespace
}  // namespace qob

namespace qob {
namespace {

TEST(EngineBinding, VectorsAreStructuresWithOperators) {
  const HostType* v3 = TypeTable::Find("Engine.Vector3");
  ASSERT_NE(v3, nullptr);
  EXPECT_TRUE(TypeConversions::isStruct(v3));
  // The constructor is looked up with three Int64 types, as a script writing whole numbers would
  // cause, but the values are passed as Singles because Invoke is called without the conversion
  // that Call performs.
  ScriptValue a =
      TypeConversions::ResolveConstructor(v3, std::vector<const HostType*>(3, C().Int64))
          ->Invoke(std::vector<ScriptValue>(3, ScriptValue::Single(1)));
  EXPECT_EQ(a.ToString(), "(1.0, 1.0, 1.0)");
  v3->GetField("y")->SetValue(a, ScriptValue::Single(2.5f));
  // The vector is (1, 2.5, 1) by now, so doubling it gives (2, 5, 2). The whole number 2 on the
  // right has to be accepted as the scalar.
  EXPECT_EQ(Text([&] { return TypeConversions::Operation(a, ScriptValue::Int64(2), "*"); }),
            "Engine.Vector3:(2.0, 5.0, 2.0)");
  EXPECT_EQ(Text([&] { return TypeConversions::Operation(a, a, "+"); }),
            "Engine.Vector3:(2.0, 5.0, 2.0)");
  EXPECT_EQ(Text([&] { return TypeConversions::Operation(a, v3->CreateDefault(), "=="); }),
            "System.Boolean:False");
  // 1 + 6.25 + 1 is 8.25, and the result stays a Single.
  EXPECT_EQ(Text([&] { return Static("Engine.Vector3", "Dot", {a, a}); }), "System.Single:8.25");
  EXPECT_EQ(Text([&] { return v3->GetProperty("up")->GetValue(ScriptValue()); }),
            "Engine.Vector3:(0.0, 1.0, 0.0)");
  EXPECT_EQ(Text([&] { return Static("Engine.Mathf", "Clamp01", {ScriptValue::Double(1.5)}); }),
            "System.Single:1");
  // The tie goes to the even neighbour, so 2.5 becomes 2 and not 3.
  EXPECT_EQ(Text([&] { return Static("Engine.Mathf", "RoundToInt", {ScriptValue::Double(2.5)}); }),
            "System.Int32:2");
  engine::LogCapture log;
  Static("Engine.Debug", "LogWarning", {ScriptValue::String("careful")});
  // Logging a null value writes the word "Null" rather than failing or leaving the line empty.
  Static("Engine.Debug", "Log", {ScriptValue()});
  // An ASSERT and not an EXPECT, because the next line indexes into the captured lines and must
  // not run if there are none.
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Warning);
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{"careful", "Null"}));
}

TEST(EngineBinding, SceneObjectsThroughTheBinding) {
  // The world comes first so that it is destroyed last: the raw object pointers and the script
  // values below refer to objects created in it.
  engine::World world;
  engine::SceneObject* root = world.CreateObject("Root");
  engine::SceneObject* child = world.CreateObject("Head", root);
  ScriptValue r = bind::Value(root);
  EXPECT_EQ(r.GetType()->FullName(), "Engine.SceneObject");
  EXPECT_EQ(r.ToString(), "Root");
  const HostType* so = r.GetType();
  EXPECT_EQ(so->GetProperty("childCount")->GetValue(r).ToString(), "1");
  ScriptValue found = Call(r, "Find", {ScriptValue::String("Head")});
  // Compares addresses, since Find must hand back the engine object itself; the later calls on
  // found are expected to change child.
  EXPECT_EQ(found.RawPointer(), child);
  // The root has one child, so index 4 is outside the range and must surface as a script error.
  EXPECT_EQ(Text([&] { return Call(r, "GetChild", {ScriptValue::Int64(4)}); }),
            "error:Transform child out of bounds");
  const HostType* v3 = TypeTable::Find("Engine.Vector3");
  ScriptValue pos = v3->CreateDefault();
  v3->GetField("x")->SetValue(pos, ScriptValue::Single(3));
  so->GetProperty("localPosition")->SetValue(found, pos);
  EXPECT_EQ(child->GetTransform().LocalPosition().x, 3.0f);
  // A property hands out a copy: changing it leaves the object alone.
  ScriptValue copy = so->GetProperty("localPosition")->GetValue(found);
  v3->GetField("x")->SetValue(copy, ScriptValue::Single(9));
  // Still 3 after writing 9 into the copy. A structure read from a field, by contrast, writes
  // through to its owner, so scripts must assign the whole structure back to a property.
  EXPECT_EQ(child->GetTransform().LocalPosition().x, 3.0f);
  Call(found, "SetActive", {ScriptValue::Boolean(false)});
  EXPECT_FALSE(child->ActiveSelf());
  EXPECT_EQ(so->GetProperty("parent")->GetValue(found).RawPointer(), root);
}

}  // namespace
}  // namespace qob

namespace qob {
namespace {

TEST(SystemTypes, AbsurdRequestsFailInsteadOfExhaustingMemory) {
  // The width is refused by an argument check, so no attempt is made to build a text of two
  // billion characters.
  EXPECT_EQ(Text([] {
              return Call(ScriptValue::String("x"), "PadLeft", {ScriptValue::Int64(2000000000)});
            }),
            "error:Padded text too long. (Parameter 'totalWidth')");
  EXPECT_EQ(
      Text([] { return Call(ScriptValue::String("x"), "PadRight", {ScriptValue::Int64(-1)}); }),
      "error:Non-negative number required. (Parameter 'totalWidth')");
  // The width is the total length, so "x" padded to 3 gains two dots.
  EXPECT_EQ(Text([] {
              return Call(ScriptValue::String("x"), "PadRight",
                          {ScriptValue::Int64(3), ScriptValue::Char(u'.')});
            }),
            "System.String:x..");
  // The positive counterpart of the lowest 32-bit integer does not fit in 32 bits, so this Abs
  // returns its input unchanged. System.Math.Abs, checked next with the 64-bit minimum, reports an
  // error instead.
  EXPECT_EQ(Text([] { return Static("Engine.Mathf", "Abs", {ScriptValue::Int32(INT32_MIN)}); }),
            "System.Int32:-2147483648");
  EXPECT_EQ(Text([] { return Static("System.Math", "Abs", {ScriptValue::Int64(INT64_MIN)}); }),
            "error:Negating the minimum value of a twos complement number is invalid.");
  const HostType* listDef = TypeTable::Find("System.Collections.Generic.List`1");
  const HostType* args[] = {C().String};
  const HostType* listType = listDef->MakeGenericType(args);
  // A negative capacity must be rejected while it is still signed; turned into an unsigned size it
  // would become an enormous request.
  EXPECT_EQ(Text([&] {
              return TypeConversions::ResolveConstructor(listType,
                                                         std::vector<const HostType*>{C().Int32})
                  ->Invoke(std::vector<ScriptValue>{ScriptValue::Int32(-1)});
            }),
            "error:Non-negative number required. (Parameter 'capacity')");
}

}  // namespace
}  // namespace qob

namespace qob {
namespace {

// Holds a handle instead of a raw pointer, so the field can tell that its object is gone. Scripts
// do not see the handle: the field's type is Engine.SceneObject.
struct Tracker {
  engine::Handle<engine::SceneObject> target;
};

TEST(EngineBinding, HandleFieldsReadNullOnceTheObjectIsDestroyed) {
  bind::RegisterOnce("host_binding_test_handles", [] {
    bind::Class<Tracker>("HbTest.Tracker").Field("target", &Tracker::target).Constructor<>();
  });
  engine::World world;
  engine::SceneObject* obj = world.CreateObject("Target");
  const HostType* trackerType = TypeTable::Find("HbTest.Tracker");
  ScriptValue tracker = trackerType->CreateDefault();
  const HostField* target = trackerType->GetField("target");
  EXPECT_EQ(target->FieldType()->FullName(), "Engine.SceneObject");
  EXPECT_TRUE(target->GetValue(tracker).IsNull());
  // A plain object value is assigned, and the binding turns it into a handle; the next two checks
  // read it back from the C++ side and from the script side.
  target->SetValue(tracker, bind::Value(obj));
  EXPECT_EQ(static_cast<Tracker*>(tracker.RawPointer())->target.Get(), obj);
  EXPECT_EQ(target->GetValue(tracker).RawPointer(), obj);
  obj->Destroy();
  // The tracker was not touched after Destroy, so the null comes from resolving the handle anew on
  // each read. No step of the world is needed in between.
  EXPECT_TRUE(target->GetValue(tracker).IsNull());
}

}  // namespace
}  // namespace qob

namespace qob {
namespace {

// Offers vectors in the three ways they cross the binding: as fields, as a returned value and as a
// parameter. The fields are expected to stay live, while Names builds a new vector on each call.
struct Bag {
  std::vector<int32_t> numbers;
  std::vector<HugeNumber> amounts;
  std::vector<std::string> Names() const { return {"a", "b"}; }
  int32_t Sum(const std::vector<int32_t>& xs) const {
    int32_t s = 0;
    for (int32_t x : xs) s += x;
    return s;
  }
};

TEST(Collections, VectorFieldsAreLiveListsAndVectorsCrossAsLists) {
  bind::RegisterOnce("host_binding_test_vectors", [] {
    bind::Class<Bag>("HbTest.Bag")
        .Field("numbers", &Bag::numbers)
        .Field("amounts", &Bag::amounts)
        .Method("Names", &Bag::Names)
        .Method("Sum", &Bag::Sum)
        .Constructor<>();
  });
  const HostType* bagType = TypeTable::Find("HbTest.Bag");
  ScriptValue bag = bagType->CreateDefault();
  // Refers to the C++ object owned by the script value bag, so the test can look behind the
  // binding; it is valid as long as bag holds that object.
  Bag& raw = *static_cast<Bag*>(bag.RawPointer());
  EXPECT_EQ(bagType->GetField("numbers")->FieldType()->FullName(),
            "System.Collections.Generic.List`1[System.Int32]");

  ScriptValue numbers = bagType->GetField("numbers")->GetValue(bag);
  // The list calls act on the C++ vector itself: adding 4 and 6 and inserting 1 at the front
  // leaves 1, 4, 6 in it, with the Int64 arguments converted to the element type.
  Call(numbers, "Add", {ScriptValue::Int64(4)});
  Call(numbers, "Add", {ScriptValue::Int64(6)});
  Call(numbers, "Insert", {ScriptValue::Int64(0), ScriptValue::Int64(1)});
  EXPECT_EQ(raw.numbers, (std::vector<int32_t>{1, 4, 6}));
  // Removing index 1 drops the 4, and reversing what is left gives 6, 1.
  Call(numbers, "RemoveAt", {ScriptValue::Int64(1)});
  Call(numbers, "Reverse", {});
  EXPECT_EQ(raw.numbers, (std::vector<int32_t>{6, 1}));
  raw.numbers.push_back(9);  // C++ changes show through the same view
  EXPECT_EQ(numbers.GetType()->GetProperty("Count")->GetValue(numbers).ToString(), "3");

  ScriptValue amounts = bagType->GetField("amounts")->GetValue(bag);
  // The elements are structures here, so the whole number has to become a HugeNumber before it is
  // stored in the vector.
  Call(amounts, "Add", {ScriptValue::Int64(1500)});
  ASSERT_EQ(raw.amounts.size(), 1u);
  EXPECT_EQ(raw.amounts[0].ToString(), "1.5k");

  ScriptValue names = Call(bag, "Names", {});
  EXPECT_EQ(names.GetType()->FullName(), "System.Collections.Generic.List`1[System.String]");
  EXPECT_EQ(Static("System.String", "Join", {ScriptValue::String("+"), names}).ToString(), "a+b");
  // The live view is passed where a vector is expected. It holds 6, 1 and the 9 pushed from C++,
  // so the sum is 16.
  EXPECT_EQ(Text([&] { return Call(bag, "Sum", {numbers}); }), "System.Int32:16");
  // An Int64 array is used for a vector of int32_t, so its elements need converting one by one as
  // well.
  auto array = std::make_shared<ScriptArray>(C().Int64->MakeArrayType(1), std::vector<int64_t>{2});
  array->Elements()[0] = ScriptValue::Int64(20);
  array->Elements()[1] = ScriptValue::Int64(22);
  // An array is no List`1, so overload choice refuses it; the marshalling itself accepts any
  // sequence.
  EXPECT_EQ(bind::Marshal<std::vector<int32_t>>::FromScript(ScriptValue::Array(array)),
            (std::vector<int32_t>{20, 22}));
}

}  // namespace
}  // namespace qob

namespace qob {
namespace {

struct Settings {
  static std::string mode;
  int32_t level = 1;
  int32_t Level() const { return level; }
  // Negative levels are stored as 0. The rule lives in the setter, so it shows whether a write
  // from script really goes through the accessor and not to the member.
  void SetLevel(int32_t l) { level = l < 0 ? 0 : l; }
};
std::string Settings::mode = "easy";
// Serves as a second C++ type that tries to claim a name already taken by Settings.
struct Other {};

TEST(Binding, RegistrationDslMembersAndRules) {
  int runs = 0;
  auto registration = [&] {
    ++runs;
    bind::Class<Settings>("HbTest.Settings")
        .StaticProperty(
            "Mode", [] { return Settings::mode; }, [](const std::string& m) { Settings::mode = m; })
        .FieldAccessors("clampedLevel", &Settings::Level, &Settings::SetLevel)
        .GenericMethod(
            "Named", 1, false,
            [](std::span<const HostType* const> args) {
              // The name is copied into a string that the lambda below captures by value, so the
              // finished method does not depend on the argument span once this factory has
              // returned.
              std::string n(args[0]->Name());
              return bind::MakeMethod<Settings>(
                  "Named", [n](const Settings& s) { return n + std::to_string(s.level); }, nullptr);
            })
        .Constructor<>()
        .ToText([](const Settings& s) { return "Settings@" + std::to_string(s.level); });
  };
  // RegisterOnce reports whether it ran the function: true for the first use of a key, false for
  // the second. The counter confirms that the second call did not run it.
  EXPECT_TRUE(bind::RegisterOnce("host_binding_test_dsl", registration));
  EXPECT_FALSE(bind::RegisterOnce("host_binding_test_dsl", registration));
  EXPECT_EQ(runs, 1);

  const HostType* t = TypeTable::Find("HbTest.Settings");
  ScriptValue s = t->CreateDefault();
  EXPECT_EQ(s.ToString(), "Settings@1");
  const HostProperty* mode = t->GetProperty("Mode");
  ASSERT_TRUE(mode->IsStatic() && mode->CanRead() && mode->CanWrite());
  mode->SetValue(ScriptValue(), ScriptValue::String("hard"));
  EXPECT_EQ(Settings::mode, "hard");
  const HostField* clamped = t->GetField("clampedLevel");
  // Writing -5 passes through SetLevel and is stored as 0. The level stays 0 for the generic
  // method call further down.
  clamped->SetValue(s, ScriptValue::Int32(-5));
  EXPECT_EQ(clamped->GetValue(s).ToString(), "0");
  std::vector<const HostType*> typeArgs = {TypeTable::Find("HugeNumber")};
  // There are no call arguments to infer from, so the type argument is given explicitly, and the
  // result is the method built for HugeNumber.
  const HostMethod* named =
      TypeConversions::ResolveMethod(t, "Named")->resolveMethod({}, &typeArgs);
  ASSERT_NE(named, nullptr);
  // The type name is followed by the current level, which the clamped write above left at 0.
  EXPECT_EQ(named->Invoke(s, {}).ToString(), "HugeNumber0");
  EXPECT_EQ(Text([&] { return named->Invoke(ScriptValue(), {}); }),
            "error:Object reference not set to an instance of an object.");
  // Invoke checks the number of arguments itself, so one value too many is refused even when
  // overload choice is bypassed.
  EXPECT_EQ(Text([&] { return named->Invoke(s, std::vector<ScriptValue>{ScriptValue::Int32(1)}); }),
            "error:Parameter count mismatch.");

  // Reopening a name extends the same type; another C++ type under that name is a binding bug.
  bind::Class<Settings> reopened("HbTest.Settings");
  EXPECT_EQ(reopened.Type(), t);
  // Reported as a std::logic_error and not a ScriptError, so this mistake in C++ code does not
  // look like an error in a script.
  EXPECT_THROW(bind::Class<Other>("HbTest.Settings"), std::logic_error);
  EXPECT_THROW(TypeTable::Add(std::make_unique<HostType>("HbTest.Settings", TypeFlags::Class)),
               std::logic_error);
  // Static classes have no instances.
  EXPECT_EQ(Text([] { return TypeTable::Find("System.Math")->CreateDefault(); }),
            "error:No parameterless constructor defined for type 'System.Math'.");

  std::string chars;
  // The text is four bytes but three characters, since the middle one takes two bytes in UTF-8.
  // The walk must go by character, or that one would be split in two.
  C().String->Enumerate(ScriptValue::String("h\xc3\xa9!"), [&](const ScriptValue& c) {
    chars += c.GetType()->Name();
    chars += ":" + c.ToString() + " ";
    return true;
  });
  EXPECT_EQ(chars, "Char:h Char:\xc3\xa9 Char:! ");
  EXPECT_FALSE(TypeTable::Find("HbTest.Settings")->IsEnumerable());
  // Nothing registered an enumerator for Settings, so walking it is a script error and the visitor
  // is never called.
  EXPECT_EQ(Text([&] {
              t->Enumerate(s, [](const ScriptValue&) { return true; });
              return ScriptValue();
            }),
            "error:Cannot enumerate a value of HbTest.Settings");
}

}  // namespace
}  // namespace qob

namespace qob {
namespace {

// Main returns a reference to a class and Point a reference to a structure. The C++ signatures
// look alike, but scripts must get the object itself from the first and a copy from the second.
struct Registry {
  Holder main;
  Inner point;
  Holder& Main() { return main; }
  const Inner& Point() const { return point; }
};

TEST(Binding, ReferencesToObjectsStayTheObjectReferencesToStructuresCopy) {
  // Holder and Inner are registered by this shared function, and the methods of Registry return
  // them, so it runs before the registration below.
  Register();
  bind::RegisterOnce("host_binding_test_refs", [] {
    bind::Class<Registry>("HbTest.Registry")
        .Method("Main", &Registry::Main)
        .Method("Point", &Registry::Point)
        .Constructor<>();
  });
  ScriptValue reg = TypeTable::Find("HbTest.Registry")->CreateDefault();
  Registry& raw = *static_cast<Registry*>(reg.RawPointer());
  ScriptValue main = Call(reg, "Main", {});
  EXPECT_EQ(main.GetType()->FullName(), "HbTest.Holder");
  EXPECT_EQ(main.RawPointer(), &raw.main);
  main.GetType()->GetField("label")->SetValue(main, ScriptValue::String("changed"));
  EXPECT_EQ(raw.main.label, "changed");
  ScriptValue point = Call(reg, "Point", {});
  // A different address shows that the structure was copied. Writing 5 into the copy must
  // therefore leave the original at 0.
  EXPECT_NE(point.RawPointer(), &raw.point);
  point.GetType()->GetField("v")->SetValue(point, ScriptValue::Int32(5));
  EXPECT_EQ(raw.point.v, 0);
  // The returned object shares the holder's ownership, so it outlives the script's last
  // reference to the holder.
  std::weak_ptr<void> holderAlive = reg.Ref();
  reg = ScriptValue();
  EXPECT_FALSE(holderAlive.expired());
  // This was the last owning reference, so the Registry is destroyed here. The reference raw is
  // dangling from this point on, and nothing may read it.
  main = ScriptValue();
  EXPECT_TRUE(holderAlive.expired());
}

}  // namespace
}  // namespace qob

namespace qob {
namespace {

struct Shelf {
  std::vector<std::string> books;
};

TEST(Binding, CustomSequencesAndCollections) {
  bind::RegisterOnce("host_binding_test_shelf", [] {
    bind::Class<Shelf>("HbTest.Shelf")
        .Constructor<>()
        .Enumerator([](Shelf& s, const std::function<bool(const ScriptValue&)>& visit) {
          for (const std::string& b : s.books) {
            // A visitor that returns false wants no more elements, and the enumerator has to
            // honour that itself by returning.
            if (!visit(ScriptValue::String(b))) return;
          }
        })
        .Adder([](Shelf& s, const ScriptValue& v) { s.books.push_back(v.ToString()); });
  });
  const HostType* t = TypeTable::Find("HbTest.Shelf");
  // Registering an enumerator makes the type enumerable, and an adder makes it a collection. It
  // also counts as an IEnumerable without having named that as a base.
  EXPECT_TRUE(t->IsEnumerable());
  EXPECT_TRUE(t->IsCollection());
  EXPECT_TRUE(C().IEnumerable->IsAssignableFrom(t));
  ScriptValue shelf = t->CreateDefault();
  for (const char* b : {"one", "two", "three"}) t->AddToCollection(shelf, ScriptValue::String(b));
  std::string seen;
  t->Enumerate(shelf, [&](const ScriptValue& v) {
    seen += v.AsString() + ";";
    // The text is added to seen before the answer is given, so "two" still appears and "three"
    // does not.
    return v.AsString() != "two";  // stop early
  });
  EXPECT_EQ(seen, "one;two;");
  // Join knows nothing of Shelf; it reaches the books through the registered enumerator, and the
  // early stop above has left nothing behind.
  EXPECT_EQ(Static("System.String", "Join", {ScriptValue::String("/"), shelf}).ToString(),
            "one/two/three");
}

}  // namespace
}  // namespace qob

namespace qob {
namespace {

TEST(Binding, UnconvertedStructureArgumentsAreRefusedNotDangling) {
  const HostType* huge = TypeTable::Find("HugeNumber");
  // Takes the overload directly and so skips the conversion that Call would apply. This shows what
  // Invoke itself does with an argument of the wrong type.
  const HostMethod* add = TypeConversions::ResolveMethod(huge, "Add")->overloads.at(0);
  ScriptValue h = bind::Value(HugeNumber(1));
  const ScriptValue wrong[] = {ScriptValue::Int64(5)};
  // An Int64 holds no HugeNumber that a reference parameter could refer to, so Invoke must refuse
  // it rather than bind to a temporary.
  EXPECT_EQ(Text([&] { return add->Invoke(h, wrong); }),
            "error:Cannot convert System.Int64 to HugeNumber");
  // Once converted, the argument has its own HugeNumber storage that lasts through the call, and 1
  // plus 5 gives 6.
  const ScriptValue right[] = {TypeConversions::ConvertType(ScriptValue::Int64(5), huge)};
  EXPECT_EQ(Text([&] { return add->Invoke(h, right); }), "HugeNumber:6");
}

}  // namespace
}  // namespace qob
