// Firing an event: every callback in order, in the global context, each failure logged on its
// own so one broken callback does not silence the others.
#include "script/runtime/script_event.h"

#include <algorithm>

#include "platform/engine/log.h"
#include "script/runtime/script_context.h"

namespace qob {

void ScriptEvent::SetCallback(std::shared_ptr<ICallable> callback) {
  callbacks.emplace();
  callbacks->push_back(std::move(callback));
  ++_version;
}

void ScriptEvent::AddCallback(std::shared_ptr<ICallable> callback) {
  if (!callbacks) callbacks.emplace();
  callbacks->push_back(std::move(callback));
  ++_version;
}

void ScriptEvent::RemoveCallback(const std::shared_ptr<ICallable>& callback) {
  if (!callbacks) return;
  auto it = std::find(callbacks->begin(), callbacks->end(), callback);
  if (it == callbacks->end()) return;
  callbacks->erase(it);
  ++_version;
}

void ScriptEvent::Call(const std::vector<ScriptValue>& parametters) {
  if (!callbacks) return;
  uint64_t version = _version;
  ScriptContext& global = ScriptContext::GlobalContext();
  for (size_t i = 0; callbacks && i < callbacks->size(); ++i) {
    // The callback is held while it runs, so removing itself cannot destroy it mid-call.
    std::shared_ptr<ICallable> callback = (*callbacks)[i];
    try {
      if (callback) callback->Call(global, parametters);
    } catch (const std::exception& e) {
      engine::Log::Exception(e);
    }
    if (_version != version)
      throw ScriptError("Collection was modified; enumeration operation may not execute.");
  }
}

}  // namespace qob
