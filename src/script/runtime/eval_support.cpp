// Scene lookups behind identifiers and member access, and the text form of bound methods.
// Scene objects are found in the current world (the most recent live one); a destroyed object
// is never found, so a script cannot reach an object the game has already let go.
#include "script/runtime/eval_support.h"

#include <typeindex>

#include "platform/engine/world.h"
#include "script/runtime/bind.h"
#include "script/runtime/script_context.h"

namespace qob::eval {

const HostType* SceneObjectType() {
  if (const HostType* t = TypeTable::Find("Engine.SceneObject")) return t;
  bind::Class<engine::SceneObject>("Engine.SceneObject");
  return TypeTable::Find("Engine.SceneObject");
}

ScriptValue SceneObjectValue(engine::SceneObject* object, bool evenIfDestroyed) {
  if (!object || (object->IsDestroyed() && !evenIfDestroyed)) return ScriptValue();
  const HostType* type = SceneObjectType();
  if (type->CppType() != std::type_index(typeid(engine::SceneObject)))
    throw ScriptError("Engine.SceneObject is bound to another native type");
  return ScriptValue::Object(type, std::shared_ptr<void>(object->shared_from_this(), object));
}

engine::SceneObject* AsSceneObject(const ScriptValue& v) {
  if (!v.IsObject() || v.GetType() != SceneObjectType()) return nullptr;
  auto* object = static_cast<engine::SceneObject*>(v.RawPointer());
  return object && !object->IsDestroyed() ? object : nullptr;
}

namespace {
std::string_view StripLeadingSlash(std::string_view path) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  return path;
}
}  // namespace

ScriptValue FindScenePath(std::string_view path) {
  engine::World* world = engine::World::Current();
  if (!world) return ScriptValue();
  return SceneObjectValue(world->FindPath(StripLeadingSlash(path)));
}

ScriptValue FindSceneObjectByName(std::string_view name) {
  engine::World* world = engine::World::Current();
  if (!world) return ScriptValue();
  return SceneObjectValue(world->Find(name));
}

bool IsSceneObject(const ScriptValue& v) {
  return AsSceneObject(v) != nullptr;
}

ScriptValue ComponentByTypeName(const ScriptValue& v, std::string_view typeName) {
  engine::SceneObject* object = AsSceneObject(v);
  if (!object) return ScriptValue();
  engine::Component* component = object->GetComponentByTypeName(typeName);
  if (!component) return ScriptValue();
  const HostType* type = TypeTable::FindByCppType(std::type_index(typeid(*component)));
  if (!type) throw ScriptError("The component " + std::string(typeName) + " has no script binding");
  // Values point at the most derived object, the C++ type the binding registered.
  void* exact = dynamic_cast<void*>(component);
  return ScriptValue::Object(type, std::shared_ptr<void>(component->shared_from_this(), exact));
}

const HostType* ResolveType(std::string_view name) {
  return TypeConversions::ResolveType(ScriptContext::ResolveUsing(std::string(name)));
}

std::string MethodText(const HostMethod* m) {
  std::string out = m->ReturnType() ? m->ReturnType()->FullName() : "System.Void";
  out += ' ';
  out += m->Name();
  out += '(';
  const HostParameters& params = m->GetParameters();
  for (size_t i = 0; i < params.size(); ++i) {
    if (i) out += ", ";
    out += params[i].ParameterType() ? params[i].ParameterType()->FullName() : "null";
  }
  return out + ')';
}

}  // namespace qob::eval
