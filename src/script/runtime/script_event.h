// A slot of script callables that game code fires at a fixed moment with fixed arguments.
//
// Game code holds a slot as std::shared_ptr<ScriptEvent>, null until configuration code stores
// an event there, and fires it with ScriptEvent::Fire(slot, {args...}), which skips an empty
// slot. Callbacks run in the global script context; a failing callback is logged as an
// exception and the others still run. Changing the list from inside one of its own callbacks
// ends the firing after that callback with an error (the change itself stays).
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "script/runtime/icallable.h"
#include "script/runtime/script_value.h"

namespace qob {

class ScriptEvent {
 public:
  ScriptEvent() = default;

  // In call order; none until the first SetCallback or AddCallback.
  std::optional<std::vector<std::shared_ptr<ICallable>>> callbacks;

  // The list becomes exactly [callback].
  void SetCallback(std::shared_ptr<ICallable> callback);
  // Appends, also when [callback] is already in the list.
  void AddCallback(std::shared_ptr<ICallable> callback);
  // Removes the first occurrence; nothing when absent.
  void RemoveCallback(const std::shared_ptr<ICallable>& callback);
  // Calls every callback in order with [parametters] in the global context.
  void Call(const std::vector<ScriptValue>& parametters);

  // Fires [slot] when it holds an event; an empty slot does nothing.
  static void Fire(const std::shared_ptr<ScriptEvent>& slot,
                   const std::vector<ScriptValue>& parametters = {}) {
    if (slot) slot->Call(parametters);
  }

 private:
  // Bumped by every change of the list, so a firing notices a change made by a callback.
  uint64_t _version = 0;
};

using ScriptEventSlot = std::shared_ptr<ScriptEvent>;

}  // namespace qob
