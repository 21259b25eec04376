// Script hooks: components that fire a ScriptEvent on one frame or life-cycle event of the scene
// object they sit on. Scripts attach functions through the static operations (SetHook, AddHook
// ...) by event name; a scene object carries at most one hook per event name, and several
// callbacks share it. The hook passes its scene object as the one argument of every callback.
//
// Event names, exact and case-sensitive: "Update", "FixedUpdate", "OnDisable", "OnEnable",
// "OnDestroy". A hook is created enabled, so the OnEnable delivered at its creation finds no
// callback yet; its callbacks first run at the next re-enabling.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/component.h"
#include "script/runtime/script_event.h"

namespace qob {

class ScriptHook : public engine::Component {
 public:
  ScriptHook() : _event(std::make_shared<ScriptEvent>()) {}
  // A copied hook (Instantiate) gets its own event with the same callbacks.
  ScriptHook(const ScriptHook& other)
      : engine::Component(other), _event(std::make_shared<ScriptEvent>(*other._event)) {}

  // The hook of [eventName] on [target], created when missing; its callbacks become [callback].
  static void SetHook(engine::SceneObject& target, const std::string& eventName,
                      std::shared_ptr<ICallable> callback);
  // The hook, created when missing; [callback] is appended.
  static void AddHook(engine::SceneObject& target, const std::string& eventName,
                      std::shared_ptr<ICallable> callback);
  // Removes [callback] from an existing hook; creates nothing.
  static void RemoveHook(engine::SceneObject& target, const std::string& eventName,
                         const std::shared_ptr<ICallable>& callback);
  // The first hook of that event on [target], created when missing and [create]; none
  // otherwise. An unknown [eventName] raises "Invalid Hook eventName " + eventName.
  static ScriptHook* GetHook(engine::SceneObject& target, const std::string& eventName,
                             bool create);
  // Destroys the hook of that event on [target], with its callbacks.
  static void ClearHook(engine::SceneObject& target, const std::string& eventName);
  // Destroys every hook on [target], and with [recursive] those on its active descendants.
  static void ClearHooks(engine::SceneObject& target, bool recursive);

  // Fires the event with [the hook's scene object]; an escaping error is logged.
  void CallEvent();

  const std::shared_ptr<ScriptEvent>& Event() const { return _event; }
  std::string_view TypeName() const override { return "ScriptHook"; }

 protected:
  std::shared_ptr<ScriptEvent> _event;
};

class ScriptHookUpdate : public ScriptHook {
 public:
  std::string_view TypeName() const override { return "ScriptHookUpdate"; }

 protected:
  void Update() override { CallEvent(); }
};

class ScriptHookFixedUpdate : public ScriptHook {
 public:
  std::string_view TypeName() const override { return "ScriptHookFixedUpdate"; }

 protected:
  void FixedUpdate() override { CallEvent(); }
};

class ScriptHookOnDisable : public ScriptHook {
 public:
  std::string_view TypeName() const override { return "ScriptHookOnDisable"; }

 protected:
  void OnDisable() override { CallEvent(); }
};

class ScriptHookOnEnable : public ScriptHook {
 public:
  std::string_view TypeName() const override { return "ScriptHookOnEnable"; }

 protected:
  void OnEnable() override { CallEvent(); }
};

class ScriptHookOnDestroy : public ScriptHook {
 public:
  std::string_view TypeName() const override { return "ScriptHookOnDestroy"; }

 protected:
  void OnDestroy() override { CallEvent(); }
};

}  // namespace qob
