// Script view of events: QobScript.ScriptEvent with its parameterless constructor and the list
// operations. Call takes its arguments as one sequence (an array or a list), or a single value.
#include "script/runtime/bind.h"
#include "script/runtime/script_event.h"
#include "script/runtime/script_runtime_types.h"

namespace qob {

namespace {
std::vector<ScriptValue> ArgumentsOf(const ScriptValue& v) {
  std::vector<ScriptValue> args;
  if (v.IsNull()) return args;
  if (v.IsArray()) return v.AsArray()->Elements();
  if (!v.IsString() && v.GetType()->IsEnumerable()) {
    v.GetType()->Enumerate(v, [&](const ScriptValue& e) {
      args.push_back(e);
      return true;
    });
    return args;
  }
  args.push_back(v);
  return args;
}
}  // namespace

void RegisterScriptEventType() {
  bind::RegisterOnce("QobScript.ScriptEvent", [] {
    bind::Class<ScriptEvent>("QobScript.ScriptEvent")
        .Constructor<>()
        .Method("SetCallback", &ScriptEvent::SetCallback)
        .Method("AddCallback", &ScriptEvent::AddCallback)
        .Method("RemoveCallback",
                [](ScriptEvent& ev, std::shared_ptr<ICallable> c) { ev.RemoveCallback(c); })
        .Method("Call", [](ScriptEvent& ev, ScriptValue args) { ev.Call(ArgumentsOf(args)); })
        .Defaults({ScriptValue()});
  });
}

}  // namespace qob
