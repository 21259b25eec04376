// The fixed set of types the shipped script test file ("scriptTest") exercises, kept in the game
// so the developer command that runs it has something stable to call: an enumeration, a
// structure, and a small class hierarchy with fields, statics, overloads and a generic method.
// Script names live in the namespace "Test".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace qob::Test {

enum class TestEnum : int32_t { A = 1, B = 2 };

struct TestStruct {
  int32_t a = 0;
  int32_t b = 0;
  TestEnum e{};
  TestStruct() = default;
  TestStruct(int32_t a, int32_t b, TestEnum e) : a(a), b(b), e(e) {}
};

class TestObjectBase {
 public:
  virtual ~TestObjectBase() = default;
  int32_t b = 0;
  std::string BaseMethod() { return "TestObjectBase.BaseMethod"; }
  virtual std::string VirtualMethod() { return "TestObjectBase.VirtualMethod"; }
  static std::string StaticBaseMethod() { return "TestObjectBase.StaticBaseMethod"; }
};

class TestObject : public TestObjectBase {
 public:
  int32_t a = 0;
  std::shared_ptr<TestObject> t;
  TestEnum e{};
  static std::string StaticField;
  static std::string StaticPropertyValue;

  std::string VirtualMethod() override { return "TestObject.VirtualMethod"; }
  int32_t foo(int32_t x, int32_t y) { return x + y; }
  static std::string StaticMethod() { return "TestObjectBase.StaticMethod"; }
  // Game code only: not bound, so scripts cannot reach it.
  void InternalMethod();
};

// Registers the types with the binding; later calls do nothing.
void RegisterTestTypes();

}  // namespace qob::Test
