// Binding of the script test types under the namespace "Test".
#include "script/runtime/binding_test_types.h"

#include <fmt/format.h>

#include "platform/engine/log.h"
#include "script/runtime/bind.h"

namespace qob::Test {

// Describes an enum, a struct and a two-level class hierarchy to the script binding, and defines
// the static strings it exposes. One lambda handed to RegisterOnce does all the registration.
// Plain members are bound by pointer, while lambdas supply the struct's factory and text form, the
// static property and the generic method.
std::string TestObject::StaticField;
std::string TestObject::StaticPropertyValue;

void TestObject::InternalMethod() {
  engine::Log::Info("Internal Method");
}

void RegisterTestTypes() {
  bind::RegisterOnce("Test types", [] {
    bind::Enum<TestEnum>("Test.TestEnum", true).Value("A", TestEnum::A).Value("B", TestEnum::B);

    bind::Struct<TestStruct>("Test.TestStruct")
        .Field("a", &TestStruct::a)
        .Field("b", &TestStruct::b)
        .Field("e", &TestStruct::e)
        .Factory([](int32_t a, int32_t b, TestEnum e) { return TestStruct(a, b, e); })
        .ToText([](const TestStruct& s) {
          // The registered enum type is read when the text is requested, not while the struct is
          // being registered.
          std::string e =
              ScriptValue::Enum(bind::registeredType<TestEnum>, static_cast<int64_t>(s.e))
                  .ToString();
          // With a = 1 and b = 2 this gives "(1,2," followed by the enum text and ")".
          return fmt::format("({},{},{})", s.a, s.b, e);
        });

    bind::Class<TestObjectBase>("Test.TestObjectBase")
        .Constructor<>()
        .Field("b", &TestObjectBase::b)
        .Method("BaseMethod", &TestObjectBase::BaseMethod)
        .Method("VirtualMethod", &TestObjectBase::VirtualMethod)
        .StaticMethod("StaticBaseMethod", &TestObjectBase::StaticBaseMethod);

    // StaticField is bound by address; StaticProperty instead goes through lambdas over
    // StaticPropertyValue, whose getter returns a copy.
    bind::Class<TestObject>("Test.TestObject")
        .Base<TestObjectBase>()
        .Constructor<>()
        .Field("a", &TestObject::a)
        .Field("t", &TestObject::t)
        .Field("e", &TestObject::e)
        .StaticField("StaticField", &TestObject::StaticField)
        .StaticProperty(
            "StaticProperty", [] { return TestObject::StaticPropertyValue; },
            [](std::string v) { TestObject::StaticPropertyValue = std::move(v); })
        .Method("VirtualMethod", &TestObject::VirtualMethod)
        .Method("foo", &TestObject::foo)
        .GenericMethod("GenericMethod", 1, false,
                       [](std::span<const HostType* const> args) {
                         // An empty list or a null first type gives "null". The method built below
                         // captures this string by value, so it does not need args after the
                         // callback returns.
                         std::string name = args.empty() || !args[0] ? "null" : args[0]->FullName();
                         return bind::MakeMethod<TestObject>(
                             "GenericMethod", [name](TestObject&) { return name; },
                             bind::registeredType<TestObject>);
                       })
        .StaticMethod("StaticMethod", &TestObject::StaticMethod);
  });
}

}  // namespace qob::Test
