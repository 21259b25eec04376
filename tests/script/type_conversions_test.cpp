// Literal parsing, operators, conversions and conversion scores of the script runtime, as tables
// of inputs against the exact values or message texts a script would see.
#include "script/runtime/type_conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bignum/huge_number.h"
#include "script/runtime/bind.h"
#include "script/runtime/number_text.h"

namespace qob {
namespace {

// Checks the script runtime's literal parsing, operators, conversions and conversion scores
// against exact results. Most tests walk a table whose rows go through Describe, which turns a
// returned value into "type:text" and a thrown ScriptError into "error:message", so successes and
// failures share one expected column. Operands are wrapped in small factories, so each value is
// built inside Describe's try block and again for each evaluation. Tests that use the ConvTest
// types call RegisterFixtures before looking them up or boxing them, while HugeNumber needs no
// such step. The using resolver is shared state, and the test that sets it also clears it.
const CoreTypes& C() {
  return TypeTable::Core();
}

// A value without a type stands for null, which is why null results appear in the tables as
// "null:" with nothing after the colon.
std::string TypeName(const ScriptValue& v) {
  return v.GetType() ? v.GetType()->FullName() : "null";
}

// "System.Int64:255" style summary of a value, or "error:<message>".
std::string Describe(const std::function<ScriptValue()>& f) {
  // Only ScriptError becomes text. Any other exception leaves Describe and fails the test instead
  // of matching an expected string.
  try {
    ScriptValue v = f();
    // The text is built inside the try block, so a ScriptError raised while formatting is also
    // reported as an error row.
    return TypeName(v) + ":" + v.ToString();
  } catch (const ScriptError& e) {
    return std::string("error:") + e.what();
  }
}

// Boxes an amount as HugeNumber. Its text form is abbreviated, so an expected "3k" stands for 3000
// and "1.2m" for 1234567 cut to one decimal.
ScriptValue Huge(double v) {
  return bind::Value(HugeNumber(v));
}

// A structure without operators: equality falls back to its fields.
struct PlainPoint {
  int32_t x = 0;
  int32_t y = 0;
};
// A class without operators: equality is identity.
struct PlainThing {
  int32_t n = 0;
};
// The members are separate bits, so Red | Green is 1 | 2 = 3, a value that equals neither member.
enum class Color { Red = 1, Green = 2 };
// Round shares the number 1 with Color::Red, so a comparison of the two can only come out false if
// the enum type counts as well as the number.
enum class Shape { Round = 1 };

// Each test that needs these types calls this first, so a test run alone through a filter still
// finds them. The key passed to RegisterOnce identifies this set of registrations.
void RegisterFixtures() {
  bind::RegisterOnce("type_conversions_test", [] {
    bind::Struct<PlainPoint>("ConvTest.PlainPoint")
        .Field("x", &PlainPoint::x)
        .Field("y", &PlainPoint::y);
    // PlainThing goes in as a class and PlainPoint as a structure. That choice selects identity or
    // field comparison in the equality tests below.
    bind::Class<PlainThing>("ConvTest.PlainThing").Field("n", &PlainThing::n).Constructor<>();
    // Only Color passes the extra true. Its combined value 3 is expected to print as "Red, Green"
    // in the conversion test.
    bind::Enum<Color>("ConvTest.Color", true).Value("Red", Color::Red).Value("Green", Color::Green);
    bind::Enum<Shape>("ConvTest.Shape").Value("Round", Shape::Round);
  });
}

// The decimal point decides the number type: 5f loses its suffix and is Int64 5, while 1.5f is
// Double. An exponent is accepted together with a point (1.5e3) but not alone (1e5). The suffixes
// L and u are not stripped, so 10L and 5u fail as badly formed numbers.
TEST(ParseLitteral, LiteralTextsGiveTheirValues) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Hex is recognised before suffixes are dropped, so 0xff keeps its final f digits and gives 255.
  // Sixteen F digits fill all 64 bits and are reread as signed, giving -1; a seventeenth digit
  // overflows the UInt64. A char literal yields the first character after the quote, so '\n' gives
  // a backslash. Ordinary strings resolve escapes, while @ strings keep backslashes and doubled
  // quotes as written.
  const Case cases[] = {
      {"1.5f", "System.Double:1.5"},
      {"5f", "System.Int64:5"},
      {"2.5m", "System.Double:2.5"},
      {"42", "System.Int64:42"},
      {"0xff", "System.Int64:255"},
      {"0XFF", "System.Int64:255"},
      {"0xFFFFFFFFFFFFFFFF", "System.Int64:-1"},
      {"1.5e3", "System.Double:1500"},
      {"true", "System.Boolean:True"},
      {"false", "System.Boolean:False"},
      {"null", "null:"},
      {"'a'", "System.Char:a"},
      {"'\\n'", "System.Char:\\"},
      {"\"a\\tb\"", "System.String:a\tb"},
      {"@\"say \"\"hi\"\"\"", "System.String:say \"\"hi\"\""},
      {"@\"c:\\dir\"", "System.String:c:\\dir"},
      {"10L", "error:Input string was not in a correct format."},
      {"1e5", "error:Input string was not in a correct format."},
      {"5u", "error:Input string was not in a correct format."},
      {"99999999999999999999", "error:Value was either too large or too small for an Int64."},
      {"0x1FFFFFFFFFFFFFFFF", "error:Value was either too large or too small for a UInt64."},
  };
  for (const Case& c : cases) {
    // The call is deferred in a lambda so that its exception is thrown inside Describe, not while
    // the arguments of EXPECT_EQ are evaluated.
    EXPECT_EQ(Describe([&] { return TypeConversions::ParseLitteral(c.text); }), c.expected)
        << c.text;
  }
}

// The input is the body of a string without its quotes, and the result is UTF-8 text.
TEST(StringSubstitutions, EscapesResolveOrFail) {
  struct Case {
    const char* body;
    std::string expected;
  };
  const Case cases[] = {
      {"a\\nb", "a\nb"},
      {"\\a\\b\\t\\v\\f\\r\\e", "\a\b\t\v\f\r\x1b"},
      {"\\x41\\u0042", "AB"},
      {"\\u00e9", "\xc3\xa9"},
      {"\\uD83D\\uDE00", "\xf0\x9f\x98\x80"},
      {"\\cA", "\x01"},
      {"\\101\\60", "A0"},
      {"\\\"\\\\\\.", "\"\\."},
      {"\\q", "error:Unrecognized escape sequence \\q."},
      {"\\_", "error:Unrecognized escape sequence \\_."},
      {"\\x4", "error:Insufficient hexadecimal digits."},
      {"end\\", "error:Illegal \\ at end of pattern."},
  };
  for (const Case& c : cases) {
    std::string got;
    // StringSubstitutions returns plain text rather than a ScriptValue, so Describe does not fit
    // and the error prefix is added here in the same form.
    try {
      got = TypeConversions::StringSubstitutions(c.body);
    } catch (const ScriptError& e) {
      got = std::string("error:") + e.what();
    }
    EXPECT_EQ(got, c.expected) << c.body;
  }
}

// Trailing d, f and m qualifiers come off one after another, so 2dMfF ends as 2. L is not one of
// them and stays. A text made only of qualifiers becomes empty, which a caller must be ready for.
TEST(StripTypeQualifiers, RemovesEveryTrailingQualifier) {
  EXPECT_EQ(TypeConversions::StripTypeQualifiers("1.5f"), "1.5");
  EXPECT_EQ(TypeConversions::StripTypeQualifiers("2dMfF"), "2");
  EXPECT_EQ(TypeConversions::StripTypeQualifiers("7L"), "7L");
  EXPECT_EQ(TypeConversions::StripTypeQualifiers("f"), "");
}

TEST(ResolveType, KeywordsAndFullNames) {
  // Keywords map to their System types, while full names, including the generic form with its
  // backtick and argument count, are found as they stand.
  const std::pair<const char*, const char*> cases[] = {
      {"string", "System.String"},
      {"decimal", "System.Decimal"},
      {"ushort", "System.UInt16"},
      {"byte", "System.Byte"},
      {"int", "System.Int32"},
      {"ulong", "System.UInt64"},
      {"double", "System.Double"},
      {"float", "System.Single"},
      {"char", "System.Char"},
      {"object", "System.Object"},
      {"short", "System.Int16"},
      {"long", "System.Int64"},
      {"bool", "System.Boolean"},
      {"uint", "System.UInt32"},
      {"sbyte", "System.SByte"},
      {"System.Math", "System.Math"},
      {"HugeNumber", "HugeNumber"},
      {"System.Collections.Generic.List`1", "System.Collections.Generic.List`1"},
  };
  for (auto [name, full] : cases) {
    const HostType* t = TypeConversions::ResolveType(name);
    // Stops the test here on a failed lookup, because the next line dereferences the type.
    ASSERT_NE(t, nullptr) << name;
    EXPECT_EQ(t->FullName(), full);
  }
  // void, var and dynamic name no concrete type. Int and system.string show that the lookup is
  // case sensitive, and an empty name gives null rather than an error.
  for (const char* none : {"void", "var", "dynamic", "Int", "system.string", "NoSuchType", ""}) {
    EXPECT_EQ(TypeConversions::ResolveType(none), nullptr) << none;
  }
}

TEST(ResolveType, ConsultsTheUsingResolver) {
  // The resolver rewrites one short name and hands every other name back unchanged, so int must
  // still resolve while it is installed.
  TypeConversions::SetUsingResolver(
      [](const std::string& n) { return n == "Mth" ? std::string("System.Math") : n; });
  EXPECT_EQ(TypeConversions::ResolveType("Mth"), TypeTable::Find("System.Math"));
  EXPECT_EQ(TypeConversions::ResolveType("int"), C().Int32);
  // The resolver is set on TypeConversions itself, not on an object owned by this test, so leaving
  // it installed would affect later tests. The lookup that follows proves it is gone.
  TypeConversions::SetUsingResolver(nullptr);
  EXPECT_EQ(TypeConversions::ResolveType("Mth"), nullptr);
}

// One row of an operator table. The operands are factories rather than values, so a row can box a
// new object whenever it is evaluated.
struct OpCase {
  std::function<ScriptValue()> a;
  std::function<ScriptValue()> b;
  const char* op;
  std::string expected;
};

// Evaluates each row through the overload that takes the operator as text. The row index goes into
// the failure message because the operand factories cannot be printed.
void RunOps(const std::vector<OpCase>& cases) {
  for (size_t i = 0; i < cases.size(); ++i) {
    const OpCase& c = cases[i];
    EXPECT_EQ(Describe([&] { return TypeConversions::Operation(c.a(), c.b(), c.op); }), c.expected)
        << "case " << i << " op " << c.op;
  }
}

// Each of these helpers returns a lambda that captures its argument by value and converts to the
// std::function in OpCase and ConvCase.
auto I64(int64_t v) {
  return [v] { return ScriptValue::Int64(v); };
}
auto I32(int32_t v) {
  return [v] { return ScriptValue::Int32(v); };
}
auto D(double v) {
  return [v] { return ScriptValue::Double(v); };
}
// Captures the pointer, not the characters, so the text must outlive the table. String literals
// do.
auto S(const char* v) {
  return [v] { return ScriptValue::String(v); };
}
auto B(bool v) {
  return [v] { return ScriptValue::Boolean(v); };
}
// A default-constructed ScriptValue is the script's null.
auto Null() {
  return [] { return ScriptValue(); };
}

// Null is checked before text: with a null on either side only == and != work, so "a" + null is an
// error rather than a join.
TEST(Operation, NullAndTextBranches) {
  // A string on either side turns the other operand into text. + joins the two, and == compares
  // them with case, so "1" == 1 and "True" == true hold while "a" == "A" does not. Ordering and
  // arithmetic on text are errors.
  RunOps({
      {Null(), Null(), "==", "System.Boolean:True"},
      {Null(), I64(0), "!=", "System.Boolean:True"},
      {Null(), Null(), "!=", "System.Boolean:False"},
      {S("a"), Null(), "+", "error:Unhandled null operation"},
      {Null(), S("a"), "+", "error:Unhandled null operation"},
      {Null(), I64(1), "<", "error:Unhandled null operation"},
      {S("n="), I64(5), "+", "System.String:n=5"},
      {I64(5), S("=n"), "+", "System.String:5=n"},
      {D(1.5), S("x"), "+", "System.String:1.5x"},
      {S("1"), I64(1), "==", "System.Boolean:True"},
      {S("a"), S("A"), "==", "System.Boolean:False"},
      {S("True"), B(true), "==", "System.Boolean:True"},
      {S("a"), S("b"), "!=", "System.Boolean:True"},
      {S("a"), S("b"), "<", "error:Unhandled string operator"},
      {S("a"), I64(2), "*", "error:Unhandled string operator"},
  });
}

TEST(Operation, NumbersFollowIntegerAndFloatingRules) {
  // Integer division by zero yields 0 and the integer remainder by zero yields the left operand,
  // while floating division follows IEEE with infinities and NaN. Remainders take the sign of the
  // left operand, so -7 % 3 is -1. Int64 results wrap: the maximum plus 1 becomes the minimum, and
  // the minimum divided by -1 stays itself. A shift count of 65 acts as a shift by 1. Char adds to
  // an integer (97 + 1 = 98) but has no conversion to Double, unlike Boolean.
  RunOps({
      {I64(7), I64(2), "/", "System.Int64:3"},
      {I64(7), D(2.0), "/", "System.Double:3.5"},
      {I64(7), I64(0), "/", "System.Int64:0"},
      {I64(7), I64(0), "%", "System.Int64:7"},
      {D(7.0), I64(0), "/", "System.Double:Infinity"},
      {D(-7.0), I64(0), "/", "System.Double:-Infinity"},
      {D(0.0), I64(0), "/", "System.Double:NaN"},
      {D(7.0), I64(0), "%", "System.Double:NaN"},
      {I64(-7), I64(3), "%", "System.Int64:-1"},
      {D(-7.5), I64(2), "%", "System.Double:-1.5"},
      {I64(INT64_MIN), I64(-1), "/", "System.Int64:-9223372036854775808"},
      {I64(INT64_MAX), I64(1), "+", "System.Int64:-9223372036854775808"},
      {[] { return ScriptValue::Byte(200); }, [] { return ScriptValue::Byte(100); }, "+",
       "System.Int64:300"},
      {I32(1), I64(65), "<<", "System.Int64:2"},
      {I64(-8), I64(1), ">>", "System.Int64:-4"},
      {I64(6), I64(3), "&", "System.Int64:2"},
      {I64(6), I64(3), "|", "System.Int64:7"},
      {I64(6), I64(3), "^", "System.Int64:5"},
      {I64(2), I64(3), "<=", "System.Boolean:True"},
      {[] { return ScriptValue::Char(u'a'); }, I64(1), "+", "System.Int64:98"},
      {[] { return ScriptValue::UInt64(UINT64_MAX); }, I64(1), "+",
       "error:Value was either too large or too small for an Int64."},
      {D(std::nan("")), D(std::nan("")), "==", "System.Boolean:False"},
      {D(std::nan("")), D(1), "!=", "System.Boolean:True"},
      {D(1), D(2), "&", "error:Invalid & operation between System.Double and System.Double"},
      {B(true), D(2), "+", "System.Double:3"},
      {[] { return ScriptValue::Char(u'a'); }, D(1), "+",
       "error:Invalid cast from 'Char' to 'Double'."},
      {D(2), [] { return Huge(3); }, "*",
       "error:Invalid * operation between System.Double and HugeNumber"},
  });
}

// Boolean and enum pairs are not treated as numbers here: true == 1 and Red == 1 are both false,
// with no conversion tried. The exception in the table is | on two Color values, which gives the
// plain Int64 3.
TEST(Operation, OtherSimplePairsOnlyCompare) {
  RegisterFixtures();
  auto red = [] { return bind::Value(Color::Red); };
  auto green = [] { return bind::Value(Color::Green); };
  auto round = [] { return bind::Value(Shape::Round); };
  // The last two rows have a simple left operand and a HugeNumber on the right. Multiplication is
  // then an error and == is false even for equal amounts; with the HugeNumber on the left, as in
  // the next test, operator methods are used.
  RunOps({
      {B(true), B(true), "==", "System.Boolean:True"},
      {B(true), I64(1), "==", "System.Boolean:False"},
      {B(true), I64(1), "!=", "System.Boolean:True"},
      {B(true), I64(1), "+", "error:Invalid + operation between System.Boolean and System.Int64"},
      {B(true), B(false), "&",
       "error:Invalid & operation between System.Boolean and System.Boolean"},
      {red, green, "|", "System.Int64:3"},
      {red, red, "==", "System.Boolean:True"},
      {red, round, "==", "System.Boolean:False"},
      {red, I64(1), "==", "System.Boolean:False"},
      {red, I64(1), "+", "error:Invalid + operation between ConvTest.Color and System.Int64"},
      {I64(2), [] { return Huge(3); }, "*",
       "error:Invalid * operation between System.Int64 and HugeNumber"},
      {I64(2), [] { return Huge(2); }, "==", "System.Boolean:False"},
  });
}

// An operator known to the parser but missing on the type, such as % on HugeNumber, gives "Invalid
// operator", while an unknown text such as <> already fails in the operator lookup. A string
// operand still wins over operator methods, so an amount of 1 plus "k" is the text 1k.
TEST(Operation, StructuresAndObjectsUseOperatorMethodsOrEquality) {
  RegisterFixtures();
  // Each evaluation boxes a new structure, so a true == can only come from comparing the fields.
  auto point = [](int x, int y) { return [x, y] { return bind::Value(PlainPoint{x, y}); }; };
  auto thing = std::make_shared<PlainThing>();
  // The captured shared_ptr makes both operands refer to the same object.
  auto sameThing = [thing] { return bind::Value(thing); };
  // Creates a new object on each call. Its n equals that of the first object, so the expected
  // false shows that fields play no part for classes.
  auto otherThing = [] { return bind::Value(std::make_shared<PlainThing>()); };
  // HugeNumber on the left accepts an Int64 or Double on the right: 1500 * 2 prints as 3k.
  // PlainPoint has no operator methods, so == and != fall back to fields and + is an error.
  // Decimal division by zero throws, unlike the Int64 division above, which gives 0.
  RunOps({
      {[] { return Huge(1500); }, I64(2), "*", "HugeNumber:3k"},
      {[] { return Huge(2000); }, [] { return Huge(2000); }, "==", "System.Boolean:True"},
      {[] { return Huge(2000); }, D(2000), "==", "System.Boolean:True"},
      {[] { return Huge(999); }, [] { return Huge(1000); }, "<", "System.Boolean:True"},
      {[] { return Huge(1); }, S("k"), "+", "System.String:1k"},
      {[] { return Huge(1); }, [] { return Huge(1); }, "%",
       "error:Invalid operator % between HugeNumber and HugeNumber"},
      {[] { return Huge(1); }, [] { return Huge(1); }, "<>",
       "error:The given key '<>' was not present in the dictionary."},
      {point(1, 2), point(1, 2), "==", "System.Boolean:True"},
      {point(1, 2), point(1, 3), "==", "System.Boolean:False"},
      {point(1, 2), point(1, 3), "!=", "System.Boolean:True"},
      {point(1, 2), point(1, 2), "+",
       "error:Invalid operator + between ConvTest.PlainPoint and ConvTest.PlainPoint"},
      {sameThing, sameThing, "==", "System.Boolean:True"},
      {sameThing, otherThing, "==", "System.Boolean:False"},
      {[] { return ScriptValue::Type(TypeTable::Core().Int32); },
       [] { return ScriptValue::Type(TypeTable::Core().Int32); }, "==", "System.Boolean:True"},
      {[] { return ScriptValue::FromDecimal(DecimalFromInt64(3)); }, I64(2), "*",
       "System.Decimal:6"},
      {[] { return ScriptValue::FromDecimal(DecimalFromInt64(1)); },
       [] { return ScriptValue::FromDecimal(DecimalFromInt64(0)); }, "/",
       "error:Attempted to divide by zero."},
  });
}

// Unknown operators are reported by value, not by exception: ParseOperator returns
// BinaryOp::Unknown and OperatorMethodName returns a null pointer.
TEST(Operation, EnumOperatorOverloadParsing) {
  EXPECT_EQ(TypeConversions::ParseOperator("<<"), BinaryOp::LeftShift);
  EXPECT_EQ(TypeConversions::ParseOperator("&&"), BinaryOp::Unknown);
  EXPECT_EQ(TypeConversions::OperatorText(BinaryOp::GreaterEqual), ">=");
  // OperatorMethodName returns a C string, so the characters are compared, not the addresses. It
  // also knows unary operators such as ~.
  EXPECT_STREQ(TypeConversions::OperatorMethodName("~"), "op_OnesComplement");
  EXPECT_EQ(TypeConversions::OperatorMethodName("??"), nullptr);
  EXPECT_EQ(
      TypeConversions::Operation(ScriptValue::Int64(3), ScriptValue::Int64(4), BinaryOp::Multiply)
          .AsInt64Bits(),
      12);
}

struct ConvCase {
  std::function<ScriptValue()> value;
  // A pointer to a member of CoreTypes, so the table names the target type without reading it; the
  // loop resolves it with C().*c.target.
  const HostType* CoreTypes::*target;
  std::string expected;
};

// Doubles round to the nearest integer with ties going to the even one: 2.5 gives 2, 3.5 gives 4
// and -2.5 gives -2. Integer targets are range checked, and NaN counts as out of range. Any
// nonzero number is True, so 0.5 converts to True. Char converts to and from integers only, with
// no path to Double or Boolean.
TEST(ConvertType, PrimitiveAndTextConversions) {
  // Text is trimmed before parsing, and Boolean words ignore case, but "yes" is refused. Char
  // needs a text of exactly one character. 0.1 + 0.2 prints as 0.3 because the text form drops the
  // last noise digits. Converting to Object leaves an Int64 as it is, and null stays null even for
  // the value type Int32. HugeNumber becomes a string but not a Double or Int32.
  const std::vector<ConvCase> cases = {
      {I64(5), &CoreTypes::Int32, "System.Int32:5"},
      {I64(300), &CoreTypes::Byte,
       "error:Value was either too large or too small for an unsigned byte."},
      {I64(-1), &CoreTypes::UInt32, "error:Value was either too large or too small for a UInt32."},
      {D(2.5), &CoreTypes::Int32, "System.Int32:2"},
      {D(3.5), &CoreTypes::Int32, "System.Int32:4"},
      {D(-2.5), &CoreTypes::Int64, "System.Int64:-2"},
      {D(3e10), &CoreTypes::Int32, "error:Value was either too large or too small for an Int32."},
      {D(std::nan("")), &CoreTypes::Int32,
       "error:Value was either too large or too small for an Int32."},
      {D(0.1), &CoreTypes::Decimal, "System.Decimal:0.1"},
      {D(1.5), &CoreTypes::Single, "System.Single:1.5"},
      {B(true), &CoreTypes::Int32, "System.Int32:1"},
      {B(true), &CoreTypes::Double, "System.Double:1"},
      {I64(0), &CoreTypes::Boolean, "System.Boolean:False"},
      {D(0.5), &CoreTypes::Boolean, "System.Boolean:True"},
      {I64(65), &CoreTypes::Char, "System.Char:A"},
      {I64(70000), &CoreTypes::Char,
       "error:Value was either too large or too small for a character."},
      {[] { return ScriptValue::Char(u'A'); }, &CoreTypes::Int32, "System.Int32:65"},
      {[] { return ScriptValue::Char(u'A'); }, &CoreTypes::Double,
       "error:Invalid cast from 'Char' to 'Double'."},
      {[] { return ScriptValue::Char(u'A'); }, &CoreTypes::Boolean,
       "error:Invalid cast from 'Char' to 'Boolean'."},
      {B(true), &CoreTypes::Char, "error:Invalid cast from 'Boolean' to 'Char'."},
      {S("42"), &CoreTypes::Int32, "System.Int32:42"},
      {S(" 1.25 "), &CoreTypes::Double, "System.Double:1.25"},
      {S("abc"), &CoreTypes::Int32, "error:Input string was not in a correct format."},
      {S("99999999999"), &CoreTypes::Int32,
       "error:Value was either too large or too small for an Int32."},
      {S("  tRUe "), &CoreTypes::Boolean, "System.Boolean:True"},
      {S("yes"), &CoreTypes::Boolean, "error:String 'yes' was not recognized as a valid Boolean."},
      {S("x"), &CoreTypes::Char, "System.Char:x"},
      {S("xy"), &CoreTypes::Char, "error:String must be exactly one character long."},
      {S("12.5"), &CoreTypes::Decimal, "System.Decimal:12.5"},
      {I64(7), &CoreTypes::String, "System.String:7"},
      {D(0.1 + 0.2), &CoreTypes::String, "System.String:0.3"},
      {B(false), &CoreTypes::String, "System.String:False"},
      {I64(7), &CoreTypes::Object, "System.Int64:7"},
      {[] { return Huge(1234567); }, &CoreTypes::String, "System.String:1.2m"},
      {[] { return Huge(2); }, &CoreTypes::Double,
       "error:Cannot convert HugeNumber to System.Double"},
      {[] { return Huge(2); }, &CoreTypes::Int32,
       "error:Cannot convert HugeNumber to System.Int32"},
      {B(true), &CoreTypes::Type, "error:Cannot convert System.Boolean to System.Type"},
      {Null(), &CoreTypes::Int32, "null:"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const ConvCase& c = cases[i];
    EXPECT_EQ(Describe([&] { return TypeConversions::ConvertType(c.value(), C().*c.target); }),
              c.expected)
        << "case " << i;
  }
}

TEST(ConvertType, EnumerationsAndCasts) {
  RegisterFixtures();
  // Valid only after RegisterFixtures, which makes the ConvTest names known to the type table.
  const HostType* color = TypeTable::Find("ConvTest.Color");
  const HostType* huge = TypeTable::Find("HugeNumber");
  EXPECT_EQ(Describe([&] { return TypeConversions::ConvertType(ScriptValue::Int64(2), color); }),
            "ConvTest.Color:Green");
  // 3 is made up of the bits of Red (1) and Green (2), so both names are printed.
  EXPECT_EQ(Describe([&] { return TypeConversions::ConvertType(ScriptValue::Int64(3), color); }),
            "ConvTest.Color:Red, Green");
  // 8 matches no member. The conversion still succeeds and the value prints as its number.
  EXPECT_EQ(Describe([&] { return TypeConversions::ConvertType(ScriptValue::Int64(8), color); }),
            "ConvTest.Color:8");
  // 1 would be Red as an integer, but a Double is refused as a source for an enum whatever its
  // value.
  EXPECT_EQ(
      Describe([&] { return TypeConversions::ConvertType(ScriptValue::Double(1), color); }),
      "error:The value passed in must be an enum base or an underlying type for an enum, such as "
      "an Int32. (Parameter 'value')");
  EXPECT_EQ(
      Describe([&] { return TypeConversions::ConvertType(bind::Value(Color::Green), C().Int32); }),
      "System.Int32:2");
  // Integers and doubles become amounts through the implicit conversion from double.
  EXPECT_EQ(Describe([&] { return TypeConversions::ConvertType(ScriptValue::Int64(1500), huge); }),
            "HugeNumber:1.5k");
  EXPECT_EQ(Describe([&] { return TypeConversions::ConvertType(ScriptValue::Int32(7), huge); }),
            "HugeNumber:7");
  EXPECT_EQ(
      Describe([&] { return TypeConversions::ConvertType(ScriptValue::Double(2.5e6), huge); }),
      "HugeNumber:2.5m");
  // The operator takes a double, and text is not parsed on the way to it, so even "5" is refused.
  EXPECT_EQ(Describe([&] { return TypeConversions::ConvertType(ScriptValue::String("5"), huge); }),
            "error:Cannot convert System.String to HugeNumber");
  // An object stays the same object when the wanted type accepts it.
  ScriptValue thing = bind::Value(std::make_shared<PlainThing>());
  // Equal raw pointers show that no copy was made.
  EXPECT_EQ(TypeConversions::ConvertType(thing, C().Object).RawPointer(), thing.RawPointer());
}

// Scores are costs: 0 is an exact match, larger means a less direct conversion, and kIncompatible
// rules the argument out.
TEST(ConversionScore, CostsOfPassingArguments) {
  RegisterFixtures();
  const HostType* huge = TypeTable::Find("HugeNumber");
  const HostType* thing = TypeTable::Find("ConvTest.PlainThing");
  const HostType* point = TypeTable::Find("ConvTest.PlainPoint");
  const int32_t X = TypeConversions::kIncompatible;
  struct Case {
    const HostType* from;
    const HostType* to;
    int32_t score;
  };
  // Null costs nothing for String, a class or an array, but cannot go to a value type. Object and
  // an implemented interface cost 1. Int64 to Double costs 2, Int32 to Byte 5, any shown
  // conversion to String 10, and a user-defined operator 50. Boolean to Int32 is incompatible here
  // although ConvertType turns true into 1, so scoring is stricter than converting.
  const Case cases[] = {
      {C().Int32, C().Int32, 0},
      {nullptr, C().String, 0},
      {nullptr, thing, 0},
      {nullptr, C().Int32->MakeArrayType(1), 0},
      {nullptr, C().Int32, X},
      {nullptr, point, X},
      {nullptr, C().IEnumerable, X},
      {C().Int64, C().String, 10},
      {huge, C().String, 10},
      {C().Int32, C().Object, 1},
      {thing, C().Object, 1},
      {C().String, C().IEnumerable, 1},
      {C().Int64, C().Double, 2},
      {C().Int64, C().Int32, 2},
      {C().Int32, C().Byte, 5},
      {C().Char, C().Decimal, 11},
      {C().Boolean, C().Int32, X},
      {C().Int64, huge, 50},
      {C().Double, huge, 50},
      {huge, C().Double, X},
      {point, thing, X},
  };
  for (const Case& c : cases) {
    // A row may have a null source type, meaning a null argument, but its target is dereferenced
    // and must be set.
    EXPECT_EQ(TypeConversions::ConversionScore(c.from, c.to), c.score)
        << (c.from ? c.from->FullName() : "null") << " -> " << c.to->FullName();
  }
}

TEST(ConversionOperators, GetCastPicksTheDeclaredOperator) {
  const HostType* huge = TypeTable::Find("HugeNumber");
  // HugeNumber's operator takes a Double. An Int64 source finds it because Int64 widens to Double.
  const HostMethod* cast = TypeConversions::GetCast(C().Int64, huge);
  ASSERT_NE(cast, nullptr);
  EXPECT_EQ(cast->name, "op_Implicit");
  EXPECT_EQ(cast->parameters[0].parameterType, C().Double);
  EXPECT_TRUE(TypeConversions::CanConvertCast(C().Double, huge));
  // Bool does not widen to double, so there is no operator for it.
  EXPECT_FALSE(TypeConversions::CanConvertCast(C().Boolean, huge));
  // The reverse question re-enters itself and ends with no conversion.
  EXPECT_EQ(TypeConversions::GetCast(huge, C().Double), nullptr);
  // A missing operator gives an empty optional, where ConvertType throws an error for a failed
  // conversion.
  EXPECT_FALSE(TypeConversions::ConvertCast(ScriptValue::Boolean(true), huge).has_value());
  auto made = TypeConversions::ConvertCast(ScriptValue::Int64(2000), huge);
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(made->ToString(), "2k");
}

TEST(InstancesAreEqual, StructuresByFieldObjectsByIdentity) {
  RegisterFixtures();
  auto thing = std::make_shared<PlainThing>();
  // Two separate boxes with equal fields are equal.
  EXPECT_TRUE(TypeConversions::InstancesAreEqual(bind::Value(PlainPoint{1, 2}),
                                                 bind::Value(PlainPoint{1, 2})));
  EXPECT_FALSE(TypeConversions::InstancesAreEqual(bind::Value(PlainPoint{1, 2}),
                                                  bind::Value(PlainPoint{2, 1})));
  EXPECT_TRUE(TypeConversions::InstancesAreEqual(bind::Value(thing), bind::Value(thing)));
  EXPECT_FALSE(TypeConversions::InstancesAreEqual(bind::Value(thing),
                                                  bind::Value(std::make_shared<PlainThing>())));
  // The types must match: Int32 1 and Int64 1 differ, as no numeric conversion takes place. Null
  // equals null but not 0.
  EXPECT_FALSE(TypeConversions::InstancesAreEqual(ScriptValue::Int32(1), ScriptValue::Int64(1)));
  EXPECT_FALSE(TypeConversions::InstancesAreEqual(ScriptValue(), ScriptValue::Int64(0)));
  EXPECT_TRUE(TypeConversions::InstancesAreEqual(ScriptValue(), ScriptValue()));
}

TEST(ShallowCopyValues, CopiesIntoTheDestinationOrAFreshBox) {
  RegisterFixtures();
  ScriptValue source = bind::Value(PlainPoint{3, 4});
  // With null as the destination there is nothing to copy into, so a new box is returned that is
  // equal to the source but has its own storage.
  ScriptValue fresh = TypeConversions::ShallowCopyValues(source, ScriptValue());
  EXPECT_NE(fresh.RawPointer(), source.RawPointer());
  EXPECT_TRUE(TypeConversions::InstancesAreEqual(fresh, source));

  ScriptValue dest = bind::Value(PlainPoint{0, 0});
  // Remembered before the copy to prove that the destination's own storage is reused and returned.
  // It is valid only while dest or copied keeps the box alive.
  void* storage = dest.RawPointer();
  ScriptValue copied = TypeConversions::ShallowCopyValues(source, dest);
  EXPECT_EQ(copied.RawPointer(), storage);
  EXPECT_EQ(static_cast<PlainPoint*>(storage)->y, 4);
  // A later change of the source does not show in the copy.
  static_cast<PlainPoint*>(source.RawPointer())->y = 99;
  EXPECT_EQ(static_cast<PlainPoint*>(storage)->y, 4);

  // A destination of another type is replaced by a fresh box.
  ScriptValue other = TypeConversions::ShallowCopyValues(source, Huge(1));
  // The HugeNumber box cannot hold a PlainPoint, so the result takes the type of the source.
  EXPECT_EQ(other.GetType()->FullName(), "ConvTest.PlainPoint");
  // isStruct means a structure with copyable contents: Decimal counts, while the primitive Int32
  // and enums do not.
  EXPECT_TRUE(TypeConversions::isStruct(source.GetType()));
  EXPECT_TRUE(TypeConversions::isStruct(C().Decimal));
  EXPECT_FALSE(TypeConversions::isStruct(C().Int32));
  EXPECT_FALSE(TypeConversions::isStruct(TypeTable::Find("ConvTest.Color")));
}

TEST(IntegerHelpers, ToInt32AndToInt64) {
  // Null counts as 0 here, while ConvertType keeps it null. The other calls follow the conversion
  // rules above: 2.5 rounds to the even 2, text is parsed, and 2^40 does not fit an Int32 and
  // throws.
  EXPECT_EQ(TypeConversions::ToInt32(ScriptValue()), 0);
  EXPECT_EQ(TypeConversions::ToInt32(ScriptValue::Double(2.5)), 2);
  EXPECT_EQ(TypeConversions::ToInt64(ScriptValue::String("12")), 12);
  EXPECT_THROW(TypeConversions::ToInt32(ScriptValue::Int64(int64_t{1} << 40)), ScriptError);
}

}  // namespace
}  // namespace qob
