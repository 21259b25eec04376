// Hooks by event name, and their script binding (QobScript.ScriptHook).
#include "script/runtime/script_hook.h"

#include <functional>
#include <map>

#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "script/runtime/bind.h"
#include "script/runtime/eval_support.h"
#include "script/runtime/script_runtime_types.h"

namespace qob {

namespace {

// Hides the component class behind two functions, so a table keyed by event name can look up or
// add a hook without knowing its type. The pointers they return carry no ownership.
struct HookClass {
  std::function<ScriptHook*(engine::SceneObject&)> find;
  std::function<ScriptHook*(engine::SceneObject&)> create;
};

// T must derive from ScriptHook, since both lambdas return its pointer as the base type.
template <class T>
HookClass ClassOf() {
  return {[](engine::SceneObject& o) -> ScriptHook* { return o.GetComponent<T>(); },
          [](engine::SceneObject& o) -> ScriptHook* { return o.AddComponent<T>(); }};
}

// _hookTypes: the five event names and their hook classes.
const std::map<std::string, HookClass, std::less<>>& HookTypes() {
  // Built on the first lookup and shared from then on. Keys must match exactly, so "update" is
  // unknown. A new event needs a hook class that overrides the matching engine method, an entry
  // here and a binding in RegisterScriptHookType.
  static const std::map<std::string, HookClass, std::less<>> types = {
      {"Update", ClassOf<ScriptHookUpdate>()},
      {"FixedUpdate", ClassOf<ScriptHookFixedUpdate>()},
      {"OnDisable", ClassOf<ScriptHookOnDisable>()},
      {"OnEnable", ClassOf<ScriptHookOnEnable>()},
      {"OnDestroy", ClassOf<ScriptHookOnDestroy>()},
  };
  return types;
}

// The hook's world is asked to destroy it; nothing here deletes it, because hooks are shared
// objects and a script may still hold one through GetHook.
void DestroyHook(ScriptHook& hook) {
  hook.GetWorld().Destroy(&hook);
}

}  // namespace

ScriptHook* ScriptHook::GetHook(engine::SceneObject& target, const std::string& eventName,
                                bool create) {
  auto it = HookTypes().find(eventName);
  // Checked before the target is touched and whatever [create] says, so RemoveHook and ClearHook
  // also raise on an unknown name instead of doing nothing.
  if (it == HookTypes().end()) throw ScriptError("Invalid Hook eventName " + eventName);
  ScriptHook* hook = it->second.find(target);
  // Looking before adding is what keeps a scene object to one hook per event when hooks are made
  // through here.
  if (hook || !create) return hook;
  return it->second.create(target);
}

void ScriptHook::SetHook(engine::SceneObject& target, const std::string& eventName,
                         std::shared_ptr<ICallable> callback) {
  // Callbacks that other scripts put on this event are dropped too. When a callback does this to
  // the hook that is firing, the list version changes, ScriptEvent::Call stops after that callback
  // with an error, and CallEvent logs it.
  GetHook(target, eventName, true)->_event->SetCallback(std::move(callback));
}

void ScriptHook::AddHook(engine::SceneObject& target, const std::string& eventName,
                         std::shared_ptr<ICallable> callback) {
  // Adding the same callable twice makes it run twice per event, and each RemoveHook takes away
  // one of the two.
  GetHook(target, eventName, true)->_event->AddCallback(std::move(callback));
}

void ScriptHook::RemoveHook(engine::SceneObject& target, const std::string& eventName,
                            const std::shared_ptr<ICallable>& callback) {
  // Callables are compared by identity, so a script must pass the same function object it added.
  // The hook stays on the object even when its list becomes empty.
  if (ScriptHook* hook = GetHook(target, eventName, false)) hook->_event->RemoveCallback(callback);
}

void ScriptHook::ClearHook(engine::SceneObject& target, const std::string& eventName) {
  if (ScriptHook* hook = GetHook(target, eventName, false)) DestroyHook(*hook);
}

void ScriptHook::ClearHooks(engine::SceneObject& target, bool recursive) {
  for (ScriptHook* hook : target.GetComponents<ScriptHook>()) DestroyHook(*hook);
  if (!recursive) return;
  // An inactive child cuts off its whole branch: hooks on an active grandchild below it stay. The
  // starting target is not tested, so its own hooks go even when it is inactive.
  for (const auto& child : target.Children())
    if (!child->IsDestroyed() && child->ActiveSelf()) ClearHooks(*child, true);
}

// ScriptEvent::Call already logs each failing callback. What arrives here is mainly its error
// about a list changed during the firing, or a failure to build the argument; catching it keeps it
// out of the engine's Update, OnDestroy and similar calls.
void ScriptHook::CallEvent() {
  try {
    _event->Call({eval::SceneObjectValue(OwnerPtr(), true)});
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
  }
}

// --- Binding.

namespace {

// Turns a script value into the reference the static operations need, so a null or a value of
// another kind gives a script error instead of a null dereference.
engine::SceneObject& TargetOf(const ScriptValue& v) {
  engine::SceneObject* target = eval::AsSceneObject(v);
  if (!target) throw ScriptError("The hook target must be a scene object");
  return *target;
}

}  // namespace

void RegisterScriptHookType() {
  bind::RegisterOnce("QobScript.ScriptHook", [] {
    const HostType* sceneObject = eval::SceneObjectType();
    // The lambdas take the target as a plain ScriptValue, which says nothing of its type. Each
    // ParamTypes call supplies the types for the method bound just before it, so the two must stay
    // together and list the parameters in the same order.
    bind::Class<ScriptHook>("QobScript.ScriptHook")
        .Base<engine::Component>()
        .StaticMethod("SetHook",
                      [](ScriptValue target, std::string name, std::shared_ptr<ICallable> c) {
                        ScriptHook::SetHook(TargetOf(target), name, std::move(c));
                      })
        .ParamTypes({sceneObject, TypeTable::Core().String, TypeTable::Core().ICallable})
        .StaticMethod("AddHook",
                      [](ScriptValue target, std::string name, std::shared_ptr<ICallable> c) {
                        ScriptHook::AddHook(TargetOf(target), name, std::move(c));
                      })
        .ParamTypes({sceneObject, TypeTable::Core().String, TypeTable::Core().ICallable})
        .StaticMethod("RemoveHook",
                      [](ScriptValue target, std::string name, std::shared_ptr<ICallable> c) {
                        ScriptHook::RemoveHook(TargetOf(target), name, c);
                      })
        .ParamTypes({sceneObject, TypeTable::Core().String, TypeTable::Core().ICallable})
        .StaticMethod(
            "GetHook",
            [](ScriptValue target, std::string name, bool create) -> std::shared_ptr<ScriptHook> {
              ScriptHook* hook = ScriptHook::GetHook(TargetOf(target), name, create);
              // A missing hook reaches the script as null when [create] is false.
              if (!hook) return nullptr;
              // Shares ownership with the component while pointing at its ScriptHook part, so the
              // C++ object lives as long as a script holds it, even after ClearHook.
              return std::shared_ptr<ScriptHook>(hook->shared_from_this(), hook);
            })
        .ParamTypes({sceneObject, TypeTable::Core().String, TypeTable::Core().Boolean})
        .StaticMethod("ClearHook",
                      [](ScriptValue target, std::string name) {
                        ScriptHook::ClearHook(TargetOf(target), name);
                      })
        .ParamTypes({sceneObject, TypeTable::Core().String})
        .StaticMethod("ClearHooks",
                      [](ScriptValue target, bool recursive) {
                        // Scripts may leave out the second argument; the default of false then
                        // clears the target alone.
                        ScriptHook::ClearHooks(TargetOf(target), recursive);
                      })
        .ParamTypes({sceneObject, TypeTable::Core().Boolean})
        .Defaults({ScriptValue::Boolean(false)})
        .Method("CallEvent", &ScriptHook::CallEvent);
    // Each hook class is visible too, so a scene object's hook reads as a component by name.
    bind::Class<ScriptHookUpdate>("QobScript.ScriptHookUpdate").Base<ScriptHook>();
    // These names match what each class returns from TypeName, with "QobScript." in front; keep
    // the two in step when renaming.
    bind::Class<ScriptHookFixedUpdate>("QobScript.ScriptHookFixedUpdate").Base<ScriptHook>();
    bind::Class<ScriptHookOnDisable>("QobScript.ScriptHookOnDisable").Base<ScriptHook>();
    bind::Class<ScriptHookOnEnable>("QobScript.ScriptHookOnEnable").Base<ScriptHook>();
    bind::Class<ScriptHookOnDestroy>("QobScript.ScriptHookOnDestroy").Base<ScriptHook>();
  });
}

}  // namespace qob
