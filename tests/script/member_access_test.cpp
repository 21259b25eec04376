// Member reads and writes on bound objects and structures: the plain numeric fields that are
// read and written straight in the object's storage must behave exactly as the accessors do,
// whatever shape of object a site meets from one run to the next. Every case runs its accesses
// more than once at the same site, since a site learns where a field lies on its first run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "script/runtime/bind.h"
#include "script/runtime/binding_test_types.h"
#include "script_test_support.h"

namespace qob {
namespace {

// A base with a virtual table, so the fields of the derived type lie at other distances from
// the object's start than those of the base and of the test structure.
struct Gauge {
  virtual ~Gauge() = default;
  int32_t level = 0;
};
struct Meter : Gauge {
  double reading = 0;
  int64_t total = 0;
  bool on = false;
  float ratio = 0;
  const int32_t limit = 9;
  int32_t writes = 0;  // counts the writes of Percent and Doubled
  int32_t percent = 0;
};

void RegisterFixture() {
  Test::RegisterTestTypes();
  bind::RegisterOnce("member_access_test", [] {
    bind::Class<Gauge>("MaTest.Gauge").Constructor<>().Field("level", &Gauge::level);
    bind::Class<Meter>("MaTest.Meter")
        .Base<Gauge>()
        .Constructor<>()
        .Field("reading", &Meter::reading)
        .Field("total", &Meter::total)
        .Field("on", &Meter::on)
        .Field("ratio", &Meter::ratio)
        .Field("limit", &Meter::limit)
        .Field("writes", &Meter::writes)
        // A property whose setter does more than store: it clamps and counts.
        .Property(
            "Percent", [](Meter& m) { return m.percent; },
            [](Meter& m, int32_t v) {
              m.percent = std::clamp(v, 0, 100);
              ++m.writes;
            })
        // A field that scripts see as a field but that game code computes.
        .FieldAccessors(
            "Doubled", [](Meter& m) { return m.level * 2; },
            [](Meter& m, int32_t v) {
              m.level = v / 2;
              ++m.writes;
            });
  });
}

constexpr const char* kUsings =
    "using Test.TestObject; using Test.TestObjectBase; using Test.TestStruct; "
    "using Test.TestEnum; using MaTest.Meter; using MaTest.Gauge;\n";

struct Case {
  const char* name;
  const char* script;  // after kUsings, so its first line is line 2
  const char* result;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class MemberResult : public ::testing::TestWithParam<Case> {};

TEST_P(MemberResult, GivesResult) {
  RegisterFixture();
  auto r = qob::testing::Run(std::string(kUsings) + GetParam().script);
  ASSERT_FALSE(r.failed) << r.error;
  EXPECT_EQ(r.result, GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, MemberResult,
    ::testing::Values(
        // One read and one write site meet an object, its base type and a structure in turn;
        // the field lies elsewhere in each. The structure is the variable's own copy.
        Case{"TypeChangesAtASite",
             "TestObject o = new TestObject(); o.a = 1; o.b = 2; "
             "TestObjectBase p = new TestObjectBase(); p.b = 30; "
             "TestStruct v = new TestStruct(4, 5, TestEnum.A); string s = \"\"; "
             "for (int i = 0; i < 6; i++) { object x = o; if (i % 3 == 1) x = p; "
             "if (i % 3 == 2) x = v; x.b = x.b + 1; s = s + x.b + \",\"; } "
             "$result = s + o.b + \",\" + p.b + \",\" + v.b + \",\" + o.a;",
             "3,31,6,4,32,6,4,32,5,1"},
        Case{"FieldOfABaseTypeAndOwnFields",
             "Meter m = new Meter(); Gauge g = new Gauge(); "
             "for (int i = 0; i < 3; i++) { m.level = m.level + 2; g.level = g.level + 5; "
             "m.writes = m.writes + m.level; } $result = m.level + \",\" + g.level + \",\" + "
             "m.writes;",
             "6,15,12"},
        // Every kind of field stored in place, each value converted to the field's type first.
        Case{"EachKindConvertsOnWrite",
             "Meter m = new Meter(); for (int i = 0; i < 2; i++) { m.reading = 1; "
             "m.reading = m.reading / 4; m.total = 3000000000; m.total = m.total * 2; "
             "m.on = i == 1; m.ratio = 0.5; m.ratio = m.ratio + 1; m.level = 2.6; } "
             "$result = m.reading + \" \" + m.total + \" \" + m.on + \" \" + m.ratio + \" \" + "
             "m.level;",
             "0.25 6000000000 True 1.5 3"},
        Case{"CompoundAssignments",
             "Meter m = new Meter(); for (int i = 0; i < 3; i++) { m.level += 4; m.total -= 1; "
             "m.reading *= 2; m.reading += 1; } $result = m.level + \",\" + m.total + \",\" + "
             "m.reading;",
             "12,-3,7"},
        Case{"AssignmentGivesTheConvertedValue",
             "Meter m = new Meter(); int k = 0; double d = 0; "
             "for (int i = 0; i < 2; i++) { d = m.level = 7.7; k = m.Percent = 250; } "
             "$result = d + \",\" + k + \",\" + m.Percent;",
             "8,250,100"},
        // Setters with side effects run on every write, also where fields around them are
        // written in place.
        Case{"PropertySetterRunsEachTime",
             "Meter m = new Meter(); for (int i = 0; i < 3; i++) { m.Percent = m.Percent + 60; "
             "m.level = m.level + 1; } $result = m.Percent + \",\" + m.writes;",
             "100,3"},
        Case{"ComputedFieldKeepsItsAccessors",
             "Meter m = new Meter(); for (int i = 0; i < 2; i++) { m.Doubled = m.Doubled + 10; } "
             "$result = m.level + \",\" + m.Doubled + \",\" + m.writes;",
             "10,20,2"},
        // Structures: a variable owns its copy; one read through an indexer is stored back.
        Case{"StructureVariablesOwnTheirCopies",
             "TestStruct a = new TestStruct(1, 2, TestEnum.A); TestStruct b = a; "
             "for (int i = 0; i < 3; i++) { b.a = b.a + 1; } object c = b; c.a = 100; "
             "$result = a.a + \",\" + b.a + \",\" + c.a;",
             "1,4,100"},
        Case{"StructuresStoredBackIntoTheirContainers",
             "TestStruct[] arr = new TestStruct[2]; List<TestStruct> l = new List<TestStruct>(); "
             "l.Add(new TestStruct(1, 2, TestEnum.A)); for (int i = 0; i < 3; i++) { "
             "arr[1].a = arr[1].a + 2; l[0].b = l[0].b + 1; } "
             "$result = arr[1].a + \",\" + arr[0].a + \",\" + l[0].b;",
             "6,0,5"},
        Case{"ObjectFieldOfAnObject",
             "TestObject o = new TestObject(); o.t = new TestObject(); TestObject inner = o.t; "
             "for (int i = 0; i < 2; i++) { o.t.a = o.t.a + 3; inner.a = inner.a + 1; } "
             "$result = o.t.a;",
             "8"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

struct ErrorCase {
  const char* name;
  const char* script;  // after kUsings, so its first line is line 2
  const char* error;
  std::vector<std::string> log;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
  *os << c.name;
}

class MemberError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(MemberError, RaisesAndLogs) {
  RegisterFixture();
  auto r = qob::testing::Run(std::string(kUsings) + GetParam().script);
  ASSERT_TRUE(r.failed);
  EXPECT_EQ(r.error, GetParam().error);
  EXPECT_EQ(r.log, GetParam().log);
}

// Each failing access ran without failing before at the same site.
INSTANTIATE_TEST_SUITE_P(
    Fields, MemberError,
    ::testing::Values(
        ErrorCase{"ValueThatDoesNotConvert",
                  "Meter m = new Meter();\nfor (int i = 0; i < 2; i++) {\n"
                  "  object v = 1; if (i == 1) v = \"x\";\n  m.level = v;\n}",
                  "Input string was not in a correct format.",
                  {"Script error at line 5 Setting MemberAccessNode : level",
                   "Script error at line 5 Evaluating AssignmentNode : Operator: =",
                   "Script error at line 3 Evaluating LoopNode"}},
        ErrorCase{"ValueOutOfTheFieldsRange",
                  "Meter m = new Meter();\nfor (long i = 2147483646; i < 2147483649; i++) {\n"
                  "  m.level = i;\n}",
                  "Value was either too large or too small for an Int32.",
                  {"Script error at line 4 Setting MemberAccessNode : level",
                   "Script error at line 4 Evaluating AssignmentNode : Operator: =",
                   "Script error at line 3 Evaluating LoopNode"}},
        ErrorCase{"ReadOnlyFieldReadThenWritten",
                  "Meter m = new Meter();\nint k = m.limit;\nm.limit += 1;",
                  "Cannot set member limit of MaTest.Meter",
                  {"Script error at line 4 Setting MemberAccessNode : limit",
                   "Script error at line 4 Evaluating AssignmentNode : Operator: +="}},
        ErrorCase{"ObjectBecomesNull",
                  "TestObject o = new TestObject();\nfor (int i = 0; i < 2; i++) {\n"
                  "  o.a = 1;\n  o = null;\n}",
                  "Object reference not set to an instance of an object.",
                  {"Script error at line 4 Setting MemberAccessNode : a",
                   "Script error at line 4 Evaluating AssignmentNode : Operator: =",
                   "Script error at line 3 Evaluating LoopNode"}},
        ErrorCase{"ObjectOfATypeWithoutTheField",
                  "object x = new Meter();\nfor (int i = 0; i < 2; i++) {\n"
                  "  x.reading = x.reading + 1;\n  x = new TestObject();\n}",
                  "Invalid Member reading on Test.TestObject",
                  {"Script error at line 4 Evaluating MemberAccessNode : reading",
                   "Script error at line 4 Evaluating BinaryOperatorNode : Operator: +",
                   "Script error at line 4 Evaluating AssignmentNode : Operator: =",
                   "Script error at line 3 Evaluating LoopNode"}}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qob
