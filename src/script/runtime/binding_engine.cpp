// The platform types scripts reach through the default usings (Engine.*): the vector values,
// scene objects and their components, the debug log and the float maths helpers. Member names
// follow what scene scripts conventionally write (position, SetActive, Clamp01).
#include <algorithm>
#include <cmath>

#include "platform/engine/component.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/transform.h"
#include "script/runtime/core_bindings.h"

namespace qob {

namespace {

// Empty types that give the static script classes Debug and Mathf a C++ type to be bound under;
// they hold no data.
struct DebugTag {};
struct MathfTag {};

// Joins the components in the order given, so 1, 2.5 and -3 print as "(1.0, 2.5, -3.0)". The
// rounding affects the text only, and two vectors that differ slightly can print alike.
template <class V>
std::string VectorText(std::initializer_list<float> parts) {
  // One decimal per component, the way vectors print in a console.
  std::string out = "(";
  bool first = true;
  for (float f : parts) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", f);
    if (!first) out += ", ";
    out += buf;
    first = false;
  }
  return out + ")";
}

// The vectors are bound as structures with their operators as static op_ methods. Inequality is
// written as the negation of equality in each type, so the two cannot disagree, even when a
// component is NaN.
void BindVectors() {
  using engine::Vector2;
  using engine::Vector3;
  using engine::Vector4;
  bind::Struct<Vector2>("Engine.Vector2")
      .Field("x", &Vector2::x)
      .Field("y", &Vector2::y)
      .Constructor<float, float>()
      .Property("magnitude", &Vector2::Magnitude)
      .StaticProperty("zero", [] { return Vector2{}; })
      .StaticProperty("one",
                      [] {
                        return Vector2{1, 1};
                      })
      .StaticMethod("op_Addition", [](Vector2 a, Vector2 b) { return a + b; })
      .StaticMethod("op_Subtraction", [](Vector2 a, Vector2 b) { return a - b; })
      .StaticMethod("op_Multiply", [](Vector2 a, float s) { return a * s; })
      .StaticMethod("op_Division", [](Vector2 a, float s) { return a / s; })
      .StaticMethod("op_Equality", [](Vector2 a, Vector2 b) { return a == b; })
      .StaticMethod("op_Inequality", [](Vector2 a, Vector2 b) { return !(a == b); })
      .ToText([](const Vector2& v) {
        return VectorText<Vector2>({v.x, v.y});
      });

  bind::Struct<Vector3>("Engine.Vector3")
      .Field("x", &Vector3::x)
      .Field("y", &Vector3::y)
      .Field("z", &Vector3::z)
      .Constructor<float, float, float>()
      .Factory([](float x, float y) {
        // A second way to construct the vector, beside the three-float constructor: arguments 1
        // and 2 give (1, 2, 0).
        return Vector3{x, y, 0};
      })
      .Property("magnitude", &Vector3::Magnitude)
      .Property("normalized", &Vector3::Normalized)
      .StaticProperty("zero", [] { return Vector3::Zero(); })
      .StaticProperty("one", [] { return Vector3::One(); })
      .StaticProperty("up", [] { return Vector3::Up(); })
      .StaticProperty("forward", [] { return Vector3::Forward(); })
      .StaticProperty("right", [] { return Vector3::Right(); })
      .StaticMethod("Dot", &Vector3::Dot)
      .StaticMethod("Cross", &Vector3::Cross)
      .StaticMethod("Distance", &Vector3::Distance)
      .StaticMethod("Lerp", &Vector3::Lerp)
      .StaticMethod("Scale", &Vector3::Scale)
      .StaticMethod("op_Addition", [](Vector3 a, Vector3 b) { return a + b; })
      .StaticMethod("op_Subtraction", [](Vector3 a, Vector3 b) { return a - b; })
      .StaticMethod("op_Multiply", [](Vector3 a, float s) { return a * s; })
      .StaticMethod("op_Division", [](Vector3 a, float s) { return a / s; })
      .StaticMethod("op_Equality", [](Vector3 a, Vector3 b) { return a == b; })
      .StaticMethod("op_Inequality", [](Vector3 a, Vector3 b) { return !(a == b); })
      .StaticMethod("op_Implicit",
                    [](Vector2 v) {
                      // Lets a Vector2 be used where a Vector3 is expected. The new component is
                      // zero, so (3, 4) becomes (3, 4, 0) and keeps its length of 5.
                      return Vector3{v.x, v.y, 0};
                    })
      .ToText([](const Vector3& v) {
        return VectorText<Vector3>({v.x, v.y, v.z});
      });

  bind::Struct<Vector4>("Engine.Vector4")
      .Field("x", &Vector4::x)
      .Field("y", &Vector4::y)
      .Field("z", &Vector4::z)
      .Field("w", &Vector4::w)
      .Constructor<float, float, float, float>()
      .StaticProperty("zero", [] { return Vector4{}; })
      .StaticMethod("op_Equality", [](Vector4 a, Vector4 b) { return a == b; })
      .StaticMethod("op_Inequality", [](Vector4 a, Vector4 b) { return !(a == b); })
      .ToText([](const Vector4& v) {
        return VectorText<Vector4>({v.x, v.y, v.z, v.w});
      });
}

void BindSceneObjects() {
  using engine::Component;
  using engine::SceneObject;
  using engine::Vector3;
  // Declared first: components and scene objects refer to each other.
  bind::Class<SceneObject>("Engine.SceneObject");
  // Only enabled has a setter here; the name, the active state and the owning object are read-only
  // for scripts. A component named Door whose type name is Light prints as "Door (Light)".
  bind::Class<Component>("Engine.Behaviour")
      .Property("name", [](const Component& c) { return c.Name(); })
      .Property("enabled", &Component::Enabled, &Component::SetEnabled)
      .Property("isActiveAndEnabled", &Component::IsActiveAndEnabled)
      .Property("gameObject", [](const Component& c) { return c.OwnerPtr(); })
      .ToText([](const Component& c) { return c.Name() + " (" + std::string(c.TypeName()) + ")"; });

  // Transform values are offered directly on the scene object, so a script writes position without
  // going through a transform. The explicit reference return type matters: plain deduction would
  // drop the reference, and the setters would then change a copy. The bound lambdas capture this
  // helper by value because they outlive the function.
  auto transform = [](SceneObject& o) -> engine::Transform& { return o.GetTransform(); };
  // Continues the type declared at the top of this function. The vector getters return by value,
  // so a script receives a copy, and the object moves when a whole vector is given to the setter.
  // Properties bound with a getter alone, such as parent, childCount and path, cannot be assigned.
  bind::Class<SceneObject>("Engine.SceneObject")
      .Property(
          "name", [](const SceneObject& o) { return o.Name(); },
          [](SceneObject& o, const std::string& n) { o.SetName(n); })
      .Property("tag", &SceneObject::Tag, [](SceneObject& o, const std::string& t) { o.SetTag(t); })
      .Property("layer", &SceneObject::Layer, &SceneObject::SetLayer)
      .Property("activeSelf", &SceneObject::ActiveSelf)
      .Property("activeInHierarchy", &SceneObject::ActiveInHierarchy)
      .Method("SetActive", &SceneObject::SetActive)
      .Method("CompareTag",
              [](const SceneObject& o, const std::string& t) { return o.CompareTag(t); })
      .Property(
          "position", [transform](SceneObject& o) { return transform(o).Position(); },
          [transform](SceneObject& o, Vector3 p) { transform(o).SetPosition(p); })
      .Property(
          "localPosition", [transform](SceneObject& o) { return transform(o).LocalPosition(); },
          [transform](SceneObject& o, Vector3 p) { transform(o).SetLocalPosition(p); })
      .Property(
          "localScale", [transform](SceneObject& o) { return transform(o).LocalScale(); },
          [transform](SceneObject& o, Vector3 s) { transform(o).SetLocalScale(s); })
      .Property(
          "eulerAngles", [transform](SceneObject& o) { return transform(o).EulerAngles(); },
          [transform](SceneObject& o, Vector3 e) { transform(o).SetEulerAngles(e); })
      .Property(
          "localEulerAngles",
          [transform](SceneObject& o) { return transform(o).LocalEulerAngles(); },
          [transform](SceneObject& o, Vector3 e) { transform(o).SetLocalEulerAngles(e); })
      .Property("parent", &SceneObject::Parent)
      .Property("childCount", &SceneObject::ChildCount)
      .Property("path", &SceneObject::Path)
      .Method("GetChild",
              [](const SceneObject& o, int32_t i) {
                // The range is tested before the engine is asked, so a bad index becomes a script
                // error. With two children 0 and 1 are valid, and an object without children
                // refuses every index.
                if (i < 0 || i >= o.ChildCount())
                  throw ScriptError("Transform child out of bounds");
                return o.GetChild(i);
              })
      .Method("Find", [](const SceneObject& o, const std::string& path) { return o.Find(path); })
      .Method("GetComponent",
              [](const SceneObject& o, const std::string& typeName) {
                // The component is chosen by the text of its type name, not by a type argument.
                return o.GetComponentByTypeName(typeName);
              })
      .Method("Destroy", &SceneObject::Destroy)
      .ToText([](const SceneObject& o) { return o.Name(); });
}

// The three log methods share this, so a null value shows up as the word "Null" in the log.
std::string DebugText(const ScriptValue& v) {
  return v.IsNull() ? "Null" : v.ToString();
}

void BindDebugAndMathf() {
  bind::Class<DebugTag>("Engine.Debug", TypeFlags::Static)
      .StaticMethod("Log", [](const ScriptValue& v) { engine::Log::Info(DebugText(v)); })
      .StaticMethod("LogWarning", [](const ScriptValue& v) { engine::Log::Warning(DebugText(v)); })
      .StaticMethod("LogError", [](const ScriptValue& v) { engine::Log::Error(DebugText(v)); });

  // StaticField is given an address, so these constants are function statics and live on after the
  // function returns. kPI comes first because the two angle factors are computed from it.
  static const float kPI = 3.14159265358979f;
  static const float kInfinity = INFINITY;
  static const float kNegInfinity = -INFINITY;
  // The smallest positive float, a denormal. It is not the spacing of floats near 1, so adding it
  // to 1 changes nothing; Approximately uses it as a floor for its tolerance.
  static const float kEpsilon = 1.401298e-45f;
  // About 0.0174533, so 180 degrees becomes pi; the factor below is its inverse, about 57.29578
  // degrees to one radian.
  static const float kDeg2Rad = kPI / 180.0f;
  static const float kRad2Deg = 180.0f / kPI;
  // Abs, Min, Max and Clamp have an integer overload beside the float one, so integer arguments
  // give an integer. Any comparison with NaN is false, so the float Min and Max return their
  // second argument when either is NaN. Clamp accepts reversed limits without an error, testing
  // the lower one first: Clamp(5, 10, 0) gives 10. Round and RoundToInt take ties to the even
  // number in the default rounding mode, so 2.5 gives 2 and 3.5 gives 4.
  bind::Class<MathfTag>("Engine.Mathf", TypeFlags::Static)
      .StaticField("PI", &kPI)
      .StaticField("Infinity", &kInfinity)
      .StaticField("NegativeInfinity", &kNegInfinity)
      .StaticField("Epsilon", &kEpsilon)
      .StaticField("Deg2Rad", &kDeg2Rad)
      .StaticField("Rad2Deg", &kRad2Deg)
      .StaticMethod("Abs", [](float v) { return std::fabs(v); })
      .StaticMethod("Abs",
                    [](int32_t v) {
                      // The most negative value stays itself instead of overflowing.
                      return v < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : v;
                    })
      .StaticMethod("Min", [](float a, float b) { return a < b ? a : b; })
      .StaticMethod("Min", [](int32_t a, int32_t b) { return a < b ? a : b; })
      .StaticMethod("Max", [](float a, float b) { return a > b ? a : b; })
      .StaticMethod("Max", [](int32_t a, int32_t b) { return a > b ? a : b; })
      .StaticMethod("Clamp",
                    [](float v, float lo, float hi) { return v < lo   ? lo
                                                             : v > hi ? hi
                                                                      : v; })
      .StaticMethod("Clamp",
                    [](int32_t v, int32_t lo, int32_t hi) { return v < lo   ? lo
                                                                   : v > hi ? hi
                                                                            : v; })
      .StaticMethod("Clamp01", [](float v) { return v < 0   ? 0.0f
                                                    : v > 1 ? 1.0f
                                                            : v; })
      .StaticMethod("Lerp",
                    [](float a, float b, float t) {
                      // The fraction is held between 0 and 1, so the result stays between the two
                      // ends: from 0 to 10 with t at 1.5 this gives 10, where LerpUnclamped gives
                      // 15.
                      t = t < 0 ? 0 : t > 1 ? 1 : t;
                      return a + (b - a) * t;
                    })
      .StaticMethod("LerpUnclamped", [](float a, float b, float t) { return a + (b - a) * t; })
      .StaticMethod("InverseLerp",
                    [](float a, float b, float v) {
                      // Equal ends would make the next line divide by zero, so an empty range
                      // answers 0 for any value.
                      if (a == b) return 0.0f;
                      // A value of 15 between 10 and 20 gives 0.5. The range may also run
                      // downward: from 20 to 10 it is -5 / -10, again 0.5. Values outside the
                      // range are held to 0 or 1.
                      float t = (v - a) / (b - a);
                      return t < 0 ? 0.0f : t > 1 ? 1.0f : t;
                    })
      .StaticMethod("Sqrt", [](float v) { return std::sqrt(v); })
      .StaticMethod("Pow", [](float a, float b) { return std::pow(a, b); })
      .StaticMethod("Exp", [](float v) { return std::exp(v); })
      .StaticMethod("Log", [](float v) { return std::log(v); })
      .StaticMethod("Log10", [](float v) { return std::log10(v); })
      .StaticMethod("Sin", [](float v) { return std::sin(v); })
      .StaticMethod("Cos", [](float v) { return std::cos(v); })
      .StaticMethod("Tan", [](float v) { return std::tan(v); })
      .StaticMethod("Atan2", [](float y, float x) { return std::atan2(y, x); })
      .StaticMethod("Floor", [](float v) { return std::floor(v); })
      .StaticMethod("Ceil", [](float v) { return std::ceil(v); })
      .StaticMethod("Round", [](float v) { return std::nearbyint(v); })
      .StaticMethod("FloorToInt", [](float v) { return static_cast<int32_t>(std::floor(v)); })
      .StaticMethod("CeilToInt", [](float v) { return static_cast<int32_t>(std::ceil(v)); })
      .StaticMethod("RoundToInt", [](float v) { return static_cast<int32_t>(std::nearbyint(v)); })
      .StaticMethod("Sign", [](float v) { return v >= 0 ? 1.0f : -1.0f; })
      .StaticMethod("Approximately", [](float a, float b) {
        // The tolerance is a millionth of the larger magnitude, so values near 1000 may differ by
        // almost 0.001. The floor of eight times epsilon serves values at or near zero: comparing
        // 0 with 0 would otherwise ask whether 0 is less than 0 and answer false.
        return std::fabs(b - a) <
               std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), kEpsilon * 8);
      });
}

}  // namespace

// The vectors come first, so Vector3 is already bound when the scene object properties that carry
// it are declared.
void RegisterEngineTypes() {
  BindVectors();
  BindSceneObjects();
  BindDebugAndMathf();
}

}  // namespace qob
