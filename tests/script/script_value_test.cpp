// ScriptValue: runtime types and text forms of every kind, payload access, identity, and the
// script arrays.
#include "script/runtime/script_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "bignum/huge_number.h"
#include "script/runtime/bind.h"
#include "script/runtime/method_desc.h"
#include "script/runtime/number_text.h"
#include "script/runtime/type_conversions.h"

namespace qob {
namespace {

// Checks the value type that scripts compute with, from its factories and text forms to the way it
// holds and releases what it refers to. The tests build values through the factories or the type
// bindings and compare their type, text and payload. The ownership tests watch heap payloads
// through weak pointers and reference counts, so a leak or an early release shows up as a wrong
// count or a pointer that did not expire when it should. Tests that use the two sample types must
// call `Register` first. The last part covers array shape and bounds, and the decimal and
// character helpers.
const CoreTypes& C() {
  return TypeTable::Core();
}

// The gap between 0 and 4 is needed: the value 3 has no name, and its text form falls back to the
// number.
enum class Mood { Calm = 0, Busy = 4 };
// Has no text form of its own, so its values print as their type name.
struct Gadget {};

class Doubler : public ICallable {
 public:
  ScriptValue Call(ScriptContext&, const std::vector<ScriptValue>& args) override {
    return ScriptValue::Int64(args.at(0).AsInt64Bits() * 2);
  }
  // The text of a function value comes from here, which is why the table below expects this
  // signature.
  std::string ToString() const override { return "System.Int64 function(System.Int64 x)"; }
};

// Registers the sample types under one key, so every test that needs them can call this, whichever
// runs first or runs alone.
void Register() {
  bind::RegisterOnce("script_value_test", [] {
    bind::Enum<Mood>("SvTest.Mood").Value("Calm", Mood::Calm).Value("Busy", Mood::Busy);
    bind::Class<Gadget>("SvTest.Gadget").Constructor<>();
  });
}

TEST(ScriptValue, EveryKindKnowsItsTypeAndText) {
  Register();
  struct Case {
    ScriptValue value;
    const char* type;
    const char* text;
  };
  // The floating-point rows pin where the exponent form begins: Single 1e7 prints as "1E+07" and
  // Double 1e15 as "1E+15", while 123456.5 stays plain. 0.1 + 0.2 prints as "0.3", without the
  // binary rounding error. A decimal drops trailing zeros, so "-12.050" becomes "-12.05".
  const Case cases[] = {
      {ScriptValue(), "null", ""},
      {ScriptValue::Boolean(true), "System.Boolean", "True"},
      {ScriptValue::Boolean(false), "System.Boolean", "False"},
      {ScriptValue::Char(u'Z'), "System.Char", "Z"},
      {ScriptValue::Char(u'\u00e9'), "System.Char", "\xc3\xa9"},
      {ScriptValue::SByte(-5), "System.SByte", "-5"},
      {ScriptValue::Byte(250), "System.Byte", "250"},
      {ScriptValue::Int16(-300), "System.Int16", "-300"},
      {ScriptValue::UInt16(65535), "System.UInt16", "65535"},
      {ScriptValue::Int32(-7), "System.Int32", "-7"},
      {ScriptValue::UInt32(4000000000u), "System.UInt32", "4000000000"},
      {ScriptValue::Int64(INT64_MIN), "System.Int64", "-9223372036854775808"},
      {ScriptValue::UInt64(UINT64_MAX), "System.UInt64", "18446744073709551615"},
      {ScriptValue::Single(0.1f), "System.Single", "0.1"},
      {ScriptValue::Single(1e7f), "System.Single", "1E+07"},
      {ScriptValue::Double(0.1 + 0.2), "System.Double", "0.3"},
      {ScriptValue::Double(1e15), "System.Double", "1E+15"},
      {ScriptValue::Double(123456.5), "System.Double", "123456.5"},
      {ScriptValue::Double(-INFINITY), "System.Double", "-Infinity"},
      {ScriptValue::Double(std::nan("")), "System.Double", "NaN"},
      {ScriptValue::FromDecimal(*ParseDecimal("-12.050")), "System.Decimal", "-12.05"},
      {ScriptValue::FromDecimal(*ParseDecimal("79228162514264337593543950335")), "System.Decimal",
       "79228162514264337593543950335"},
      {ScriptValue::String("text"), "System.String", "text"},
      {bind::Value(Mood::Busy), "SvTest.Mood", "Busy"},
      {ScriptValue::Enum(TypeTable::Find("SvTest.Mood"), 3), "SvTest.Mood", "3"},
      {ScriptValue::Type(C().Int32), "System.Type", "System.Int32"},
      {ScriptValue::MethodGroup(
           TypeConversions::ResolveMethod(TypeTable::Find("HugeNumber"), "op_Multiply")),
       "QobScript.MethodDesc", "HugeNumber.op_Multiply (1 overloads)"},
      {ScriptValue::Function(std::make_shared<Doubler>()), "QobScript.FunctionNode",
       "System.Int64 function(System.Int64 x)"},
      {bind::Value(HugeNumber(1234567)), "HugeNumber", "1.2m"},
      {bind::Value(std::make_shared<Gadget>()), "SvTest.Gadget", "SvTest.Gadget"},
      {C().Int32->MakeArrayType(1)->CreateDefault(), "System.Int32[]", "System.Int32[]"},
  };
  for (const Case& c : cases) {
    // The null value has no type object, so `GetType` must be checked before its name is read.
    EXPECT_EQ(c.value.GetType() ? c.value.GetType()->FullName() : "null", c.type) << c.text;
    EXPECT_EQ(c.value.ToString(), c.text) << c.type;
  }
}

TEST(ScriptValue, KindPredicatesAndPayloads) {
  EXPECT_TRUE(ScriptValue().IsNull());
  // A character counts as an integral kind.
  EXPECT_TRUE(ScriptValue::Char(u'a').IsIntegral());
  EXPECT_TRUE(ScriptValue::Double(1).IsPrimitive());
  // A decimal is a structure and not a primitive, unlike the Double above.
  EXPECT_FALSE(ScriptValue::FromDecimal(DecimalFromInt64(1)).IsPrimitive());
  EXPECT_TRUE(ScriptValue::FromDecimal(DecimalFromInt64(1)).IsStruct());
  EXPECT_TRUE(bind::Value(HugeNumber(1)).IsStruct());
  EXPECT_FALSE(ScriptValue::String("s").IsPrimitive());
  // Integer patterns are kept canonical for their kind.
  EXPECT_EQ(ScriptValue::Integer(ValueKind::Byte, 257).AsInt64Bits(), 1);
  // 257 keeps its low eight bits, which is 1, and 255 has all eight bits set, which reads as -1 in
  // a signed byte.
  EXPECT_EQ(ScriptValue::Integer(ValueKind::SByte, 255).AsInt64Bits(), -1);
  EXPECT_EQ(ScriptValue::UInt64(UINT64_MAX).AsUInt64(), UINT64_MAX);
  EXPECT_EQ(ScriptValue::Single(1.5f).AsDouble(), 1.5);
  try {
    ScriptValue::String("x").AsBool();
    FAIL() << "a text is not a boolean";
  } catch (const ScriptError& e) {
    EXPECT_STREQ(e.what(), "Cannot convert System.String to System.Boolean");
  }
  // The accessors do not convert. Null is not read as an empty text, and an Int32 is refused by
  // `AsDouble` although the number would fit; a Single is accepted.
  EXPECT_THROW(ScriptValue().AsString(), ScriptError);
  EXPECT_THROW(ScriptValue::Int32(1).AsDouble(), ScriptError);
  // Factories of reference kinds turn a null pointer into the null value.
  EXPECT_TRUE(ScriptValue::Object(C().Object, nullptr).IsNull());
  EXPECT_TRUE(ScriptValue::Type(nullptr).IsNull());
  EXPECT_TRUE(ScriptValue::Function(nullptr).IsNull());
}

TEST(ScriptValue, SameReferenceIsIdentityForHeapValues) {
  ScriptValue a = ScriptValue::String("same");
  ScriptValue b = ScriptValue::String("same");
  EXPECT_TRUE(a.SameReference(a));
  // Equal text is not enough: each factory call made its own string.
  EXPECT_FALSE(a.SameReference(b));
  EXPECT_TRUE(ScriptValue::Int64(3).SameReference(ScriptValue::Int64(3)));
  // Inline values compare by kind as well as by number, so 3 as Int64 is not the same as 3 as
  // Int32.
  EXPECT_FALSE(ScriptValue::Int64(3).SameReference(ScriptValue::Int32(3)));
  EXPECT_TRUE(ScriptValue::Type(C().Int32).SameReference(ScriptValue::Type(C().Int32)));
  EXPECT_FALSE(ScriptValue::Type(C().Int32).SameReference(ScriptValue::Type(C().Int64)));
  EXPECT_TRUE(ScriptValue().SameReference(ScriptValue()));
}

// Copy, move and assignment between every pair of kinds: inline and heap payloads share one
// slot, so a wrong switch on the kind shows here as a lost payload, a leaked or doubly released
// reference, or a moved-from value in a state the interpreter cannot read.
TEST(ScriptValue, CopyMoveAndAssignAcrossKinds) {
  Register();
  // Resolved once and shared by the method group cases, which lets `make` below recognise it by
  // ownership.
  auto group = TypeConversions::ResolveMethod(TypeTable::Find("HugeNumber"), "op_Multiply");
  ASSERT_TRUE(group);
  // Holds a function rather than a finished value, so each case starts with its own payload and
  // its own reference count.
  struct Maker {
    const char* text;
    std::function<ScriptValue()> make;
  };
  // Thirteen makers give 169 ordered pairs, including each kind assigned to itself.
  const Maker makers[] = {
      {"", [] { return ScriptValue(); }},
      {"True", [] { return ScriptValue::Boolean(true); }},
      {"-7", [] { return ScriptValue::Int32(-7); }},
      {"-9223372036854775808", [] { return ScriptValue::Int64(INT64_MIN); }},
      {"2.5", [] { return ScriptValue::Double(2.5); }},
      {"Busy", [] { return bind::Value(Mood::Busy); }},
      {"System.Int32", [] { return ScriptValue::Type(C().Int32); }},
      {"1.25", [] { return ScriptValue::FromDecimal(*ParseDecimal("1.25")); }},
      {"text", [] { return ScriptValue::String("text"); }},
      {"SvTest.Gadget", [] { return bind::Value(std::make_shared<Gadget>()); }},
      {"1.2m", [] { return bind::Value(HugeNumber(1234567)); }},
      {"HugeNumber.op_Multiply (1 overloads)", [&] { return ScriptValue::MethodGroup(group); }},
      {"HugeNumber.op_Multiply (1 overloads)",
       [&] { return ScriptValue::BoundMethodGroup(group, ScriptValue::String("receiver"), 5); }},
  };
  // Every heap object a case made; all must be gone once the case's values are.
  std::vector<std::weak_ptr<void>> made;
  auto make = [&](const Maker& m) {
    ScriptValue v = m.make();
    // The shared group itself lives on in the type's method cache.
    const bool sharesGroup = !v.Ref().owner_before(group) && !group.owner_before(v.Ref());
    // Inline values have no reference to watch. The shared group outlives every case, so recording
    // it would make the expiry checks fail.
    if (v.Ref() && !sharesGroup) made.push_back(v.Ref());
    return v;
  };
  // A value is null exactly when it has no type, and this must hold after each operation as well.
  auto expectIntact = [](const ScriptValue& v, const Maker& m, const std::string& where) {
    EXPECT_EQ(v.ToString(), m.text) << where;
    EXPECT_EQ(v.IsNull(), v.GetType() == nullptr) << where;
  };
  for (const Maker& from : makers) {
    for (const Maker& to : makers) {
      const std::string where = std::string(to.text) + " <- " + from.text;
      {
        ScriptValue source = make(from);
        // Taken before any copy exists, so the later counts can be compared with it. It is 0 for
        // an inline value.
        const long holders = source.Ref().use_count();
        // Starts out as the target kind, so the assignment has to drop that payload before the
        // slot means something else.
        ScriptValue copied = make(to);
        copied = source;
        expectIntact(copied, from, "copy-assigned " + where);
        expectIntact(source, from, "copy source " + where);
        EXPECT_TRUE(copied.SameReference(source)) << where;
        if (source.Ref()) {
          // A copy adds exactly one holder.
          EXPECT_EQ(source.Ref().use_count(), holders + 1) << where;
        }

        ScriptValue moved = make(to);
        moved = std::move(copied);
        expectIntact(moved, from, "move-assigned " + where);
        // The moved-from value keeps its kind; only a heap reference leaves it.
        EXPECT_EQ(copied.Kind(), source.Kind()) << where;
        EXPECT_EQ(copied.GetType(), source.GetType()) << where;
        // A moved-from heap value still names its kind but points at nothing, so the raw pointer
        // and the bound receiver must both read as null and not as stale addresses.
        if (ScriptValue::IsHeapKind(copied.Kind())) {
          EXPECT_FALSE(copied.Ref()) << where;
          EXPECT_EQ(copied.RawPointer(), nullptr) << where;
          uint64_t scope = 0;
          EXPECT_EQ(copied.BoundReceiver(scope), nullptr) << where;
        } else {
          expectIntact(copied, from, "moved-from inline " + where);
        }
        if (source.Ref()) {
          // The move handed over the reference held by `copied` without adding one, so the count
          // is the same as after the copy.
          EXPECT_EQ(source.Ref().use_count(), holders + 1) << where;
        }
        // A moved-from value takes a new value like any other.
        copied = make(to);
        expectIntact(copied, to, "reused " + where);
      }
      // The block above has ended and destroyed its values, so a pointer that has not expired
      // means a reference was leaked by this pair.
      for (const std::weak_ptr<void>& w : made) EXPECT_TRUE(w.expired()) << where;
      made.clear();
    }
  }
  // Assigning a value to itself, by copy or by move, leaves it as it was.
  for (const Maker& m : makers) {
    {
      ScriptValue v = make(m);
      const long holders = v.Ref().use_count();
      // Makes both sides of the assignment the same object without writing `v = v`, which
      // compilers warn about.
      ScriptValue& alias = v;
      v = alias;
      expectIntact(v, m, "self-copied");
      v = std::move(alias);
      expectIntact(v, m, "self-moved");
      // Self-assignment must neither add a holder nor give up the one the value had.
      EXPECT_EQ(v.Ref().use_count(), holders) << m.text;
    }
    for (const std::weak_ptr<void>& w : made) EXPECT_TRUE(w.expired()) << m.text;
    made.clear();
  }
}

// A value is assigned something that only its own old content keeps alive (an element of the
// array it holds, the receiver of its bound group): the new content must be taken before the
// old is released.
TEST(ScriptValue, AssignmentTakesTheNewValueBeforeReleasingTheOld) {
  const HostType* texts = C().String->MakeArrayType(1);
  const HostType* numbers = C().Int64->MakeArrayType(1);
  for (bool byMove : {false, true}) {
    // The text array has heap elements and the number array inline ones, so both ways of taking
    // over a payload are covered, each by copy and by move.
    for (const HostType* arrayType : {texts, numbers}) {
      auto array = std::make_shared<ScriptArray>(arrayType, std::vector<int64_t>{1});
      array->Elements()[0] =
          arrayType == texts ? ScriptValue::String("inner") : ScriptValue::Int64(42);
      ScriptValue holder = ScriptValue::Array(array);
      std::weak_ptr<ScriptArray> arrayAlive = array;
      // Leaves `holder` as the only owner, so overwriting `holder` destroys the array together
      // with the element being assigned from it.
      array.reset();
      // Refers into the array's own storage. It dangles once `holder` has been assigned and must
      // not be used after that.
      ScriptValue& element = static_cast<ScriptArray*>(holder.RawPointer())->Elements()[0];
      if (byMove)
        holder = std::move(element);
      else
        holder = element;
      // The array is gone, yet the value read from it has survived.
      EXPECT_TRUE(arrayAlive.expired());
      EXPECT_EQ(holder.ToString(), arrayType == texts ? "inner" : "42");
    }
  }
  auto group = TypeConversions::ResolveMethod(TypeTable::Find("HugeNumber"), "op_Multiply");
  ScriptValue bound = ScriptValue::BoundMethodGroup(group, ScriptValue::String("mine"), 9);
  uint64_t scope = 0;
  // Points into the binding that `bound` holds, so it is valid only while some copy of the bound
  // group remains. The scope number comes back through the argument.
  const ScriptValue* receiver = bound.BoundReceiver(scope);
  ASSERT_NE(receiver, nullptr);
  EXPECT_EQ(scope, 9u);
  EXPECT_EQ(bound.RawPointer(), group.get());
  EXPECT_EQ(bound.AsMethodGroup(), group);
  // Identity looks at the group alone: a bound value and an unbound one over the same group are
  // the same reference.
  EXPECT_TRUE(bound.SameReference(ScriptValue::MethodGroup(group)));
  ScriptValue copy = bound;
  EXPECT_EQ(copy.BoundReceiver(scope), receiver);  // copies share one binding
  bound = *receiver;
  // `bound` has already let go, so `copy` is the last holder of the binding. This assignment is
  // therefore the one that destroys the place it reads from.
  copy = *copy.BoundReceiver(scope);
  EXPECT_EQ(bound.ToString(), "mine");
  EXPECT_EQ(copy.ToString(), "mine");
  // Both values now share the one text "mine", so it has two holders and the call returns the
  // address of that very string. The cast only makes the pointer types match.
  EXPECT_EQ(bound.TextIfHeldBy(2), &const_cast<std::string&>(bound.AsString()));

  // The receiver goes with the last value of its bound group, even while a weak reference to
  // the group's reference remains.
  Register();
  auto target = std::make_shared<Gadget>();
  std::weak_ptr<Gadget> targetAlive = target;
  ScriptValue onTarget = ScriptValue::BoundMethodGroup(group, bind::Value(target), 1);
  // From here the bound group alone keeps the gadget alive, and `targetAlive` can report when it
  // is released.
  target.reset();
  // Stays in scope to the end of the test. If the receiver were freed only along with the
  // reference's control block, this weak pointer would keep it alive and the last check would
  // fail.
  std::weak_ptr<void> groupReference = onTarget.Ref();
  ScriptValue second = onTarget;
  onTarget = ScriptValue();
  // `second` still holds the binding, so dropping the first value must not release the receiver.
  EXPECT_FALSE(targetAlive.expired());
  // An inline value replaces the last bound group, which has to release the receiver at once.
  second = ScriptValue::Int32(0);
  EXPECT_TRUE(targetAlive.expired());
}

TEST(ScriptValue, ErrorsCarryTheirInnerFailure) {
  ScriptError inner("inner text");
  // The inner error travels as an exception pointer. Its text is kept apart from the outer one and
  // is not joined into `what()`.
  ScriptError outer("outer text", std::make_exception_ptr(inner));
  EXPECT_STREQ(outer.what(), "outer text");
  EXPECT_EQ(outer.InnerMessage(), "inner text");
  EXPECT_EQ(ScriptError("alone").InnerMessage(), "");
}

TEST(ScriptArray, ShapeElementsAndBounds) {
  const HostType* grid = C().Int32->MakeArrayType(2);
  ScriptArray a(grid, {2, 3});
  EXPECT_EQ(a.Rank(), 2);
  EXPECT_EQ(a.Length(), 6);
  EXPECT_EQ(a.GetLength(1), 3);
  // In a 2 by 3 grid this is element 1 * 3 + 2 = 5, the last of the six, which is why the check
  // below can look at `back()`.
  const int64_t at[] = {1, 2};
  EXPECT_EQ(a.Get(at).ToString(), "0");
  a.Set(at, ScriptValue::Int32(9));
  EXPECT_EQ(a.Elements().back().ToString(), "9");  // row-major: the last index runs fastest
  // The second index is valid, so it is the first dimension alone that must be rejected.
  const int64_t out[] = {2, 0};
  try {
    a.Get(out);
    FAIL() << "index 2 of length 2";
  } catch (const ScriptError& e) {
    EXPECT_STREQ(e.what(), "Index was outside the bounds of the array.");
  }
  const int64_t one[] = {0};
  // The number of indices must match the rank: one index into a two-dimensional array throws and
  // is not taken as a flat position.
  EXPECT_THROW(a.Get(one), ScriptError);
  EXPECT_THROW(ScriptArray(grid, {-1, 2}), ScriptError);
  // Each length fits an int, but the product is 2^40 elements. The constructor must refuse it with
  // a script error rather than try to allocate it.
  EXPECT_THROW(ScriptArray(grid, {1 << 20, 1 << 20}), ScriptError);

  // Reference elements start null; each structure element has its own box.
  ScriptArray texts(C().String->MakeArrayType(1), {2});
  EXPECT_TRUE(texts.Elements()[0].IsNull());
  ScriptArray amounts(TypeTable::Find("HugeNumber")->MakeArrayType(1), {2});
  EXPECT_EQ(amounts.Elements()[0].ToString(), "0");
  // With a shared box, changing one element in place would change the other too.
  EXPECT_NE(amounts.Elements()[0].RawPointer(), amounts.Elements()[1].RawPointer());

  ScriptValue v =
      ScriptValue::Array(std::make_shared<ScriptArray>(grid, std::vector<int64_t>{2, 2}));
  // Read through the type's property table rather than the C++ methods: 2 * 2 gives 4.
  EXPECT_EQ(v.GetType()->GetProperty("Length")->GetValue(v).ToString(), "4");
  EXPECT_EQ(v.GetType()->GetProperty("Rank")->GetValue(v).ToString(), "2");
  std::string seen;
  // The callback returns true after each element, and all four zeros are seen.
  v.GetType()->Enumerate(v, [&](const ScriptValue& e) {
    seen += e.ToString();
    return true;
  });
  EXPECT_EQ(seen, "0000");
}

TEST(NumberText, DecimalHelpers) {
  EXPECT_EQ(FormatDecimal(*ParseDecimal("0.000")), "0");
  // The result is the short decimal 0.1, not the long expansion of the nearest binary fraction.
  EXPECT_EQ(FormatDecimal(DecimalFromDouble(0.1)), "0.1");
  EXPECT_EQ(FormatDecimal(DecimalFromDouble(1e20)), "100000000000000000000");
  // Halves round to the even neighbour: 2.5 gives 2 and, below, -3.5 gives -4. Rounding away from
  // zero would give 3 for the first.
  EXPECT_EQ(DecimalToInt64(*ParseDecimal("2.5")), 2);
  EXPECT_EQ(DecimalToInt64(*ParseDecimal("-3.5")), -4);
  // The number is above the Int64 maximum of about 9.22e18. The result is empty rather than
  // clamped or wrapped, as it is for a negative number asked for as UInt64.
  EXPECT_EQ(DecimalToInt64(*ParseDecimal("99999999999999999999")), std::nullopt);
  EXPECT_EQ(DecimalToUInt64(*ParseDecimal("-1")), std::nullopt);
  EXPECT_FALSE(ParseDecimal("1.2.3").has_value());
  EXPECT_FALSE(ParseDecimal("").has_value());
  // The two UTF-8 bytes form one UTF-16 code unit, so the count is of code units and not of bytes.
  // "ab" is two units and gives no result.
  EXPECT_EQ(SingleCodeUnit("\xc3\xa9"), std::optional<char16_t>(u'\u00e9'));
  EXPECT_EQ(SingleCodeUnit("ab"), std::nullopt);
}

}  // namespace
}  // namespace qob
